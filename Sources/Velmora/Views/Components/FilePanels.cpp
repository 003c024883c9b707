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

    std::optional<QString> chooseSyncFolder(QWidget* parent, const QString& prompt, const QString& message) override
    {
        QFileDialog dialog(parent, message);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setLabelText(QFileDialog::Accept, prompt);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return nonEmpty(dialog.selectedFiles().constFirst());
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
