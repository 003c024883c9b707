#pragma once

#include "Views/Browser/BreadcrumbBarController.h"
#include "Views/Browser/BreadcrumbDropDelegate.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class BreadcrumbItemView;
class FavoritesManager;
class FileBrowserViewModel;
class QAbstractButton;
class QEvent;
class QFrame;
class QHBoxLayout;
class QScrollArea;
class QToolButton;
class SearchField;
class TransferViewModel;

// The row at the top of a browser pane, left to right: the way back to the app list, history back and
// forward, the crumbs of the folder on screen, the favourite star of that folder, the list/grid switch
// and the filter field. It shows what the pane's view model and the favourites store publish and hands
// every click, key and drop to its controller and the crumbs' drop delegates.
class BreadcrumbBar : public QWidget {
    Q_OBJECT

public:
    // viewModel, and favorites and transfers when given, must outlive the bar. Without favorites there
    // is no star and no crumb menu; without transfers (the window's queue) drops of files upload nothing.
    BreadcrumbBar(FileBrowserViewModel& viewModel, FavoritesManager* favorites, TransferViewModel* transfers,
        QWidget* parent = nullptr);

    BreadcrumbBarController& controller() { return m_controller; }

    // See BreadcrumbBarController; each shows at once.
    void setOnNavigate(std::function<void(const QString& path)> onNavigate);
    void setOnBackToApps(std::function<void()> onBackToApps);
    void setOnSubmitFilter(std::function<void()> onSubmitFilter);
    void setLocation(std::optional<DeviceInfo> device, std::optional<AppInfo> app);
    // How a drag of the pane's own entries onto a crumb moves them, and whether it would; the view
    // model's own move when not set.
    void setMoveItemsAction(BreadcrumbDropDelegate::MoveItemsAction moveItems);
    void setMovePermission(BreadcrumbDropDelegate::MovePermission canMove);

    SearchField* filterField() const { return m_filterField; }
    QList<BreadcrumbItemView*> crumbViews() const { return m_crumbViews; }

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // As tall as its tallest part, and never lower than at the usual font.
    void fitHeight();
    QWidget* createNavigationGroup();
    QWidget* createCrumbArea();
    QWidget* createFavoriteStar();
    QWidget* createViewModeSwitch();
    QWidget* createFilterField();
    QToolButton* createNavigationButton(const QString& objectName, const QString& symbolName);

    void rebuildCrumbs();
    void rebuildIfPending();
    void updateNavigation();
    void updateFavoriteStar();
    void updateViewMode();
    void updateTexts();

    FileBrowserViewModel& m_viewModel;
    QPointer<TransferViewModel> m_transfers;
    BreadcrumbBarController m_controller;
    BreadcrumbDropDelegate::Actions m_dropActions;

    QWidget* m_navigationGroup = nullptr;
    QToolButton* m_appsButton = nullptr;
    QFrame* m_appsDivider = nullptr;
    QToolButton* m_backButton = nullptr;
    QToolButton* m_forwardButton = nullptr;
    QScrollArea* m_crumbArea = nullptr;
    QHBoxLayout* m_crumbRow = nullptr;
    QList<BreadcrumbItemView*> m_crumbViews;
    // A rebuild waits for a crumb's handler to return.
    bool m_rebuildPending = false;
    QToolButton* m_favoriteStar = nullptr;
    QWidget* m_viewModeSwitch = nullptr;
    QToolButton* m_listModeButton = nullptr;
    QToolButton* m_gridModeButton = nullptr;
    SearchField* m_filterField = nullptr;
};
