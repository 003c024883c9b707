#pragma once

#include "Models/Devices/AppInfo.h"
#include "Models/Devices/DeviceInfo.h"
#include "ViewModels/AppList/AppListViewModel.h"

#include <QHash>
#include <QString>
#include <QWidget>

#include <optional>

class AppRow;
class AppRowClicks;
class CustomEmptyStateView;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolBar;
class QVBoxLayout;

// The detail pane of an iOS device while no app is chosen: the apps that share their documents, to
// be picked with the mouse (double click) or the keyboard (arrows, type-ahead, Return, Ctrl+O,
// Ctrl+Down). Loading, error (with "Retry") and empty states take the list's place. The apps are
// loaded when the list first comes on screen. While it is shown, keys typed in its window reach it,
// except in a text field and in another part of the window that holds the keyboard (the sidebar).
class AppListView : public QWidget {
    Q_OBJECT
public:
    AppListView(
        const DeviceInfo& device, AppListViewModel::Dependencies dependencies, QWidget* parent = nullptr);
    ~AppListView() override;

    AppListViewModel& viewModel() { return *m_viewModel; }
    // The page on show: "loading", "error", "empty" or "list".
    QString currentStateName() const;
    AppRow* rowOf(const QString& bundleIdentifier) const { return m_rows.value(bundleIdentifier); }
    // What the presses on the rows mean.
    AppRowClicks& rowClicks() const { return *m_clicks; }
    QString title() const { return m_viewModel->windowTitle(); }
    // Places the sync menu in a toolbar above the list, at its trailing end.
    void setSyncMenu(QWidget* menu);
    // Gives the keyboard to the list on show, else to the pane itself, where the list's keys act too.
    void takeKeyboard();

signals:
    // The user opened this app: the window shows its container now.
    void appOpened(const AppInfo& app);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* createLoadingPage();
    QWidget* createErrorPage();
    QWidget* createListPage();
    void updatePage();
    void rebuildRows();
    void updateHighlight();
    void updateOpening();
    std::optional<AppInfo> appWithIdentifier(const QString& bundleIdentifier) const;

    AppListViewModel* m_viewModel;
    AppRowClicks* m_clicks;
    QStackedWidget* m_pages;
    QToolBar* m_toolBar = nullptr;
    QWidget* m_loadingPage;
    QWidget* m_errorPage;
    QVBoxLayout* m_errorLayout;
    CustomEmptyStateView* m_errorState = nullptr;
    CustomEmptyStateView* m_emptyPage;
    QScrollArea* m_listPage;
    QVBoxLayout* m_rowLayout;
    QHash<QString, AppRow*> m_rows;
    bool m_loadStarted = false;
    bool m_monitoring = false;
};
