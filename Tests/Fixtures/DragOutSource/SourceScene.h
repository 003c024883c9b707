#pragma once

#include <QString>

class FileBrowserView;
class QWidget;
class TransferViewModel;

// What a drag source program shows and drives: a window whose browser lists a phone's folder, the
// window's transfer queue, and the phone, which can hold the download of one of its files.
class SourceScene {
public:
    virtual ~SourceScene() = default;

    // The top-level window the browser is in.
    virtual QWidget& window() = 0;
    virtual FileBrowserView& browser() = 0;
    virtual TransferViewModel& transfers() = 0;

    // The phone holds the download of the file at relativePath (in the listed folder) once it has
    // begun, until release().
    virtual void holdDownloadOf(const QString& relativePath) = 0;
    virtual bool isHolding() const = 0;
    virtual void release() = 0;

    // The browser pane goes, as when the user opens another app or folder of the sidebar.
    virtual void closeBrowser() = 0;
};
