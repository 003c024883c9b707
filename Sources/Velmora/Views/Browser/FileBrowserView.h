#pragma once

#include "ViewModels/Browser/FileBrowserController.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QWidget>

#include <memory>

class BreadcrumbBar;
class BrowserDialogActions;
class BrowserDialogs;
class BrowserKeyMonitor;
class BrowserKeyboardController;
class BrowserQuickLook;
class FavoritesManager;
class FileGridView;
class FileListModel;
class FilePanels;
class FileTableView;
class QAction;
class QLabel;
class QSplitter;
class QStackedWidget;
class QToolBar;
class QVBoxLayout;
class TransferProgressView;
class TransferViewModel;

// The browser pane of one device: an iOS app's container or an Android phone's storage. Top to bottom:
// the toolbar, the path bar (the breadcrumb bar with the filter field), the content area (the error, loading,
// guide, no-results and empty states, or the listing) and, while the window's transfer queue holds jobs, the
// transfers panel. The pane connects when it is first shown; its rules live in its FileBrowserController.
//
// The parts are made by create…() members so that later parts take their places: the sync banner and
// menu slots are empty. The list and the grid show one item model and the view model's selection;
// switching between them keeps the entry in view that was in view.
class FileBrowserView : public QWidget {
    Q_OBJECT
public:
    FileBrowserView(FileBrowserController::Inputs inputs, FileBrowserController::Environment environment,
        TransferViewModel& transfers, FilePanels& panels, FileBrowserViewModel::Dependencies browsing = {},
        QWidget* parent = nullptr);
    ~FileBrowserView() override;

    FileBrowserController& controller() { return *m_controller; }
    FileBrowserViewModel& viewModel() { return m_controller->viewModel(); }
    FileListModel& listModel() { return *m_listModel; }
    FileTableView* tableView() const { return m_table; }
    FileGridView* gridView() const { return m_grid; }
    TransferProgressView* transfersPanel() const { return m_transfersPanel; }
    BreadcrumbBar* breadcrumbBar() const { return m_breadcrumbBar; }
    QString title() const { return m_controller->windowTitle(); }
    BrowserQuickLook& quickLook() { return *m_quickLook; }
    // The content page on show, by its object name.
    QString currentContentName() const;

    // The toolbar's commands, for the menus and shortcuts that share them.
    void uploadFiles();
    void uploadFolder();
    void downloadSelected(const QSet<QString>& ids);
    // Places the sync menu at the end of the toolbar, after the commands.
    void setSyncMenu(QWidget* menu);
    // Gives the keyboard to the listing on show, else to the pane itself, where the browser's keys act
    // too: the window hands it here when it would otherwise fall to the first widget of its chain.
    void takeKeyboard();

signals:
    // The window shows the app list again (iOS only).
    void backToAppsRequested();
    void titleChanged(const QString& title);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QToolBar* createToolBar();
    QWidget* createPathBar(FavoritesManager* favorites, TransferViewModel& transfers);
    // The new-folder, rename and delete dialogs that the toolbar, the keys and the menus ask for.
    void createDialogs(FavoritesManager* favorites);
    QWidget* createContent();
    QWidget* createErrorState();
    QWidget* createLoadingState();
    FileGridView* createGrid();
    // Shows the list or the grid, scrolled to what the other one showed: the selection, else its top.
    void showListing(QWidget* listing);
    void updateContent();
    void showContentState();
    void updateCommands();
    void updateTransfersPanel();
    void showContentPage(FileBrowserController::ContentState state, QWidget* page);
    void releaseKeyboardFocus();
    void createKeyboardHandling();
    // The missing-favourite dialog: "Remove from Favorites" or "Keep".
    void askAboutStaleFavorite(const QString& path);

    FileBrowserController* m_controller;
    BrowserQuickLook* m_quickLook;
    std::unique_ptr<BrowserKeyboardController> m_keyboard;
    BrowserKeyMonitor* m_keyMonitor = nullptr;
    std::unique_ptr<BrowserDialogActions> m_dialogActions;
    BrowserDialogs* m_dialogs = nullptr;
    FilePanels& m_panels;
    FileListModel* m_listModel;
    QVBoxLayout* m_topLayout = nullptr;
    QSplitter* m_split = nullptr;
    QStackedWidget* m_content = nullptr;
    FileTableView* m_table = nullptr;
    FileGridView* m_grid = nullptr;
    QHash<int, QWidget*> m_statePages;
    QLabel* m_errorText = nullptr;
    QLabel* m_loadingText = nullptr;
    BreadcrumbBar* m_breadcrumbBar = nullptr;
    TransferProgressView* m_transfersPanel = nullptr;
    QToolBar* m_toolBar = nullptr;
    QAction* m_backToApps = nullptr;
    QAction* m_goUp = nullptr;
    QAction* m_refresh = nullptr;
    QAction* m_quickLookAction = nullptr;
    QAction* m_newFolder = nullptr;
    QAction* m_rename = nullptr;
    QAction* m_upload = nullptr;
    QAction* m_download = nullptr;
    bool m_connected = false;
};
