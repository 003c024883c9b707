#pragma once

#include "ViewModels/Preview/PreviewDocumentLoader.h"
#include "ViewModels/Preview/PreviewPanel.h"
#include "Views/Preview/QuickLookPreviewWindow.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

// The one preview window of the application, shared by every browser pane: shows one local file at a
// time, turns the keys pressed in it into requests to the pane (Space and Escape close, the arrows move
// the selection) and notices when the user closes it. The window is made on the first preview.
//
// Lives on the GUI thread.
class QuickLookPreviewManager : public QObject, public PreviewPanel {
    Q_OBJECT
public:
    // The process-wide manager, made on first use.
    static QuickLookPreviewManager& shared();

    explicit QuickLookPreviewManager(PreviewDocumentLoader loader = {}, QObject* parent = nullptr);
    ~QuickLookPreviewManager() override;

    bool isOpen() const override { return m_isOpen; }
    void preview(const QString& localPath) override;
    void close() override;
    void setOnCloseRequested(std::function<void()> onCloseRequested) override;
    void setOnNavigateSelection(std::function<void(int step)> onNavigateSelection) override;

    const std::optional<QString>& currentPreviewURL() const { return m_currentPreviewURL; }
    // The window's items: the current file, whatever the index; none without one.
    int numberOfPreviewItems() const { return m_currentPreviewURL ? 1 : 0; }
    std::optional<QString> previewItem(int index) const;
    // A key pressed in the window; true when it was handled here.
    bool handlePanelEvent(QEvent* event);
    // None until the first preview.
    QuickLookPreviewWindow* window() const { return m_window; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void windowWillClose();
    void requestClose();

    PreviewDocumentLoader m_loader;
    QPointer<QuickLookPreviewWindow> m_window;
    std::optional<QString> m_currentPreviewURL;
    std::function<void(int)> m_onNavigateSelection;
    std::function<void()> m_onCloseRequested;
    bool m_isOpen = false;
};
