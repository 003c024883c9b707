#pragma once

#include <QString>

#include <functional>

// The preview window as the browser drives it: shows one local file at a time, and passes on the keys
// that the user presses in it as requests to close or to move the selection. QuickLookPreviewManager
// is the real one; tests may stand in their own.
class PreviewPanel {
public:
    virtual ~PreviewPanel() = default;

    // True from preview() until close() or until the user closes the window.
    virtual bool isOpen() const = 0;
    // Shows the file, opening the window or showing the new file in the open one.
    virtual void preview(const QString& localPath) = 0;
    // Hides the window and forgets the file.
    virtual void close() = 0;
    // Space and Escape in the window call this when set, instead of closing it.
    virtual void setOnCloseRequested(std::function<void()> onCloseRequested) = 0;
    // The down and up arrows in the window call this with +1 and -1.
    virtual void setOnNavigateSelection(std::function<void(int step)> onNavigateSelection) = 0;
};
