#include "FilePanels.h"

#include <QFileDialog>

namespace {

class SystemFilePanels final : public FilePanels {
public:
    QStringList chooseFilesToUpload(QWidget* parent) override
    {
        return QFileDialog::getOpenFileNames(parent, QString::fromLatin1(uploadTitle));
    }

    std::optional<QString> chooseFolderToUpload(QWidget* parent) override
    {
        return nonEmpty(QFileDialog::getExistingDirectory(parent, QString::fromLatin1(uploadTitle)));
    }

    std::optional<QString> chooseDownloadFolder(QWidget* parent) override
    {
        return nonEmpty(QFileDialog::getExistingDirectory(parent, QString::fromLatin1(downloadTitle)));
    }

private:
    static std::optional<QString> nonEmpty(const QString& path)
    {
        if (path.isEmpty())
            return std::nullopt;
        return path;
    }
};

} // namespace

FilePanels& FilePanels::system()
{
    static SystemFilePanels panels;
    return panels;
}
