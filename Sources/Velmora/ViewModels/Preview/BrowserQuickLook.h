#pragma once

#include "Models/Files/FileItem.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>

class FileBrowserViewModel;
class PreviewPanel;

// How a browser pane drives the preview window: a preview of one file entry is prepared (a local copy
// made by the view model) and then shown; Space and the toolbar toggle it for the selection; while it is
// open it follows the selection, and it closes when the pane opens another folder.
//
// At most one preparation counts: starting another or closing abandons the one under way, whose copy
// is then stopped (where nothing else wants it) and never shown, so moving quickly through the entries
// copies and shows only the last one.
//
// A toggle that comes at most toggleGuard after the last opening or closing is ignored: a key that
// repeats, or one press reaching both the window and the panel, must not open and at once close again.
//
// Lives on the GUI thread.
class BrowserQuickLook : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr std::chrono::milliseconds toggleGuard { 250 };

    // Follows the view model's selection and folder. The view model and the panel must outlive this.
    BrowserQuickLook(
        FileBrowserViewModel& viewModel, PreviewPanel& panel, Clock clock = {}, QObject* parent = nullptr);
    ~BrowserQuickLook() override;

    // Takes the panel's callbacks (the pane came on screen), or gives them up and closes (it went).
    void attach();
    void detach();

    // Prepares and shows the preview of a file entry; a folder entry is ignored.
    void triggerQuickLook(const FileItem& item);
    // Space and the toolbar: closes an open or preparing preview, else previews the single selected
    // file; with no single file selected nothing happens.
    void performQuickLookForSelection();
    // Abandons a preparation and closes the panel.
    void closeQuickLook();
    // The arrows in the panel: the previous entry for a step below 1, else the next.
    void navigateSelection(int step);

    // The toolbar's Quick Look command is enabled only while a single file is selected.
    bool canToggle() const { return selectedSingleFile().has_value(); }
    // A preview is being prepared.
    bool isPreparing() const { return m_preparation.has_value(); }
    bool isPanelOpen() const;
    // Identity of the entry last asked to be previewed; none after closing.
    const std::optional<QString>& previewedItemID() const { return m_previewedItemID; }

private:
    void handleSelectionChange();
    void handlePathChange();
    std::optional<FileItem> selectedSingleFile() const;
    void abandonPreparation();

    FileBrowserViewModel& m_viewModel;
    PreviewPanel& m_panel;
    Clock m_clock;
    std::optional<quint64> m_preparation; // the number of the preparation that counts
    quint64 m_lastPreparation = 0;
    QFuture<std::optional<QString>> m_copy;
    std::stop_source m_copyWanted; // requested once the preparation is abandoned
    std::optional<QString> m_previewedItemID;
    std::optional<std::chrono::steady_clock::time_point> m_lastToggleTime; // none: the distant past
    bool m_attached = false;
};
