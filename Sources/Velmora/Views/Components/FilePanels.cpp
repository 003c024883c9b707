#include "FilePanels.h"

#include <QFileDialog>
#include <QPointer>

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
        // On the heap: the parent may go while the dialog's loop runs, and takes its children with it.
        const QPointer<QFileDialog> dialog = new QFileDialog(parent, message);
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        dialog->setLabelText(QFileDialog::Accept, prompt);
        const bool accepted = dialog->exec() == QDialog::Accepted;
        if (!dialog)
            return std::nullopt;
        const QStringList chosen = dialog->selectedFiles();
        delete dialog.data();
        if (!accepted || chosen.isEmpty())
            return std::nullopt;
        return nonEmpty(chosen.constFirst());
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

FilePanels& FilePanels::desktop()
{
    static SystemFilePanels panels;
    return panels;
}
