/*
 * Implements FilePanels with Qt's file dialogs. Each choice builds a dialog on the heap; run shows
 * it modally and deletes it, and firstOf reduces the result to one path. Cancel, an empty
 * selection, or a parent destroyed while the dialog runs all come back as no choice.
 */
#include "FilePanels.h"

#include <QFileDialog>
#include <QPointer>

namespace {

class SystemFilePanels final : public FilePanels {
public:
    QStringList chooseFilesToUpload(QWidget* parent) override
    {
        auto* dialog = new QFileDialog(parent, QString::fromLatin1(uploadTitle));
        dialog->setFileMode(QFileDialog::ExistingFiles);
        // A cancelled dialog gives an empty list rather than no value.
        return run(dialog).value_or(QStringList());
    }

    std::optional<QString> chooseFolderToUpload(QWidget* parent) override
    {
        return firstOf(run(folderDialog(parent, QString::fromLatin1(uploadTitle))));
    }

    std::optional<QString> chooseDownloadFolder(QWidget* parent) override
    {
        return firstOf(run(folderDialog(parent, QString::fromLatin1(downloadTitle))));
    }

    std::optional<QString> chooseSyncFolder(QWidget* parent, const QString& prompt, const QString& message) override
    {
        QFileDialog* dialog = folderDialog(parent, message);
        // The message becomes the window title and the prompt labels the accept button.
        dialog->setLabelText(QFileDialog::Accept, prompt);
        return firstOf(run(dialog));
    }

private:
    static QFileDialog* folderDialog(QWidget* parent, const QString& title)
    {
        auto* dialog = new QFileDialog(parent, title);
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        return dialog;
    }

    // Runs the dialog modally and deletes it. The dialog is made on the heap because its parent may go
    // while the dialog's loop runs, and takes its children with it: then nothing was chosen.
    static std::optional<QStringList> run(QFileDialog* made)
    {
        const QPointer<QFileDialog> dialog = made;
        const bool accepted = dialog->exec() == QDialog::Accepted;
        if (!dialog)
            return std::nullopt;
        // The selection is read before the dialog is deleted, since it lives in the dialog.
        const QStringList chosen = dialog->selectedFiles();
        delete dialog.data();
        if (!accepted)
            return std::nullopt;
        return chosen;
    }

    static std::optional<QString> firstOf(const std::optional<QStringList>& chosen)
    {
        if (!chosen || chosen->isEmpty() || chosen->constFirst().isEmpty())
            return std::nullopt;
        return chosen->constFirst();
    }
};

} // namespace

FilePanels& FilePanels::desktop()
{
    // A function-local static: built on the first call and shared by every caller after.
    static SystemFilePanels panels;
    return panels;
}
