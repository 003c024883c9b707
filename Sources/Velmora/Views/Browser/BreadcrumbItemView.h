#pragma once

#include "Views/Browser/BreadcrumbBarController.h"
#include "Views/Browser/BreadcrumbDropDelegate.h"

#include <QAbstractButton>
#include <QPointer>
#include <QString>

class QContextMenuEvent;
class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QMenu;
class QPaintEvent;

// One crumb of the path bar: the folder's name, bold for the folder on screen, on a tinted rounded
// rectangle while it is the folder on screen or a drop hovers over it. A click opens the folder; its
// context menu adds the folder to the favourites or removes it; drops follow its drop delegate.
class BreadcrumbItemView : public QAbstractButton {
    Q_OBJECT

public:
    // controller must outlive the crumb.
    BreadcrumbItemView(const BreadcrumbBarController::Crumb& crumb, const BreadcrumbBarController& controller,
        QPointer<FileBrowserViewModel> viewModel, QPointer<TransferViewModel> transfers,
        BreadcrumbDropDelegate::Actions dropActions, QWidget* parent = nullptr);

    const QString& path() const { return m_crumb.path; }
    bool isCurrent() const { return m_crumb.isCurrent; }
    // A drop hovers over the crumb.
    bool isTargeted() const { return m_isTargeted; }
    const BreadcrumbDropDelegate& dropDelegate() const { return m_drop; }

    // The context menu as it is now: one favourites entry, or none without a device. The caller owns it.
    QMenu* createContextMenu();

    // True while one of the crumb's handlers runs (a click, a drop, its open context menu): the crumb
    // must not be deleted then. handlerEnded() follows when the last one has returned.
    bool isHandling() const { return m_handlersRunning > 0; }

    // Marks one of the crumb's handlers as running for the scope's life; a crumb that went meanwhile
    // (with its whole pane) is left alone.
    class HandlerScope {
    public:
        explicit HandlerScope(BreadcrumbItemView& crumb);
        ~HandlerScope();
        HandlerScope(const HandlerScope&) = delete;
        HandlerScope& operator=(const HandlerScope&) = delete;

    private:
        QPointer<BreadcrumbItemView> m_crumb;
    };

    QSize sizeHint() const override;

signals:
    void handlerEnded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The drop actions with the crumb's highlight as their target.
    static BreadcrumbDropDelegate::Actions highlighting(
        BreadcrumbDropDelegate::Actions actions, BreadcrumbItemView* crumb);
    void setTargeted(bool isTargeted);
    void beginHandler();
    void endHandler();
    static void propose(QDropEvent* event, DropOperation operation);

    BreadcrumbBarController::Crumb m_crumb;
    const BreadcrumbBarController& m_controller;
    BreadcrumbDropDelegate m_drop;
    bool m_isTargeted = false;
    int m_handlersRunning = 0;
};
