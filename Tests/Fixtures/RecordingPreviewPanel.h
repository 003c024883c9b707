#pragma once

#include "ViewModels/Preview/PreviewPanel.h"

#include <QFileInfo>
#include <QStringList>

#include <functional>
#include <utility>

// The preview window as a test sees it: it records the names of the files it was asked to show, in
// order, and how often it was closed, and keeps the callbacks the browser gives it so that the test can
// press the window's keys.
class RecordingPreviewPanel : public PreviewPanel {
public:
    bool isOpen() const override { return open; }
    void preview(const QString& localPath) override
    {
        open = true;
        shown.append(QFileInfo(localPath).fileName());
    }
    void close() override
    {
        open = false;
        ++closings;
    }
    void setOnCloseRequested(std::function<void()> callback) override
    {
        onCloseRequested = std::move(callback);
    }
    void setOnNavigateSelection(std::function<void(int)> callback) override
    {
        onNavigateSelection = std::move(callback);
    }

    bool open = false;
    QStringList shown;
    int closings = 0;
    std::function<void()> onCloseRequested;
    std::function<void(int)> onNavigateSelection;
};
