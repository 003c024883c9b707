#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// The open panels through which the user picks what to upload and where to download to. Views ask
// through this interface so that tests answer instead of a modal dialog.
class FilePanels {
public:
    static constexpr const char* uploadTitle = "Select files or folders to upload";
    static constexpr const char* downloadTitle = "Select download destination";

    virtual ~FilePanels() = default;

    // Files to upload (several may be chosen); empty when the user cancelled.
    virtual QStringList chooseFilesToUpload(QWidget* parent) = 0;
    // One folder to upload with its whole tree; absent when the user cancelled.
    virtual std::optional<QString> chooseFolderToUpload(QWidget* parent) = 0;
    // The folder downloads go into; absent when the user cancelled.
    virtual std::optional<QString> chooseDownloadFolder(QWidget* parent) = 0;
    // The computer folder of a sync pair, with prompt on the confirming button and message as the
    // panel's title; absent when the user cancelled. Panels that offer no sync folder choose nothing.
    virtual std::optional<QString> chooseSyncFolder(QWidget* parent, const QString& prompt, const QString& message)
    {
        Q_UNUSED(parent);
        Q_UNUSED(prompt);
        Q_UNUSED(message);
        return std::nullopt;
    }

    // The desktop's file dialogs, modal.
    static FilePanels& system();
};
