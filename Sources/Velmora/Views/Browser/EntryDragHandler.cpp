#include "Views/Browser/EntryDragHandler.h"

#include "ViewModels/Browser/BrowserDragSource.h"
#include "ViewModels/Browser/FileBrowserController.h"
#include "Views/Components/Icons.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

EntryDragHandler::EntryDragHandler(QWidget& source, FileBrowserController& controller, EntryAt entryAt)
    : QObject(&source)
    , m_source(source)
    , m_controller(controller)
    , m_entryAt(std::move(entryAt))
    , m_runDrag(&EntryDragHandler::runPlatformDrag)
    , m_rules(DragSourceController::Callbacks {
          [this](Qt::KeyboardModifiers modifiers) {
              if (!m_pressed)
                  return;
              if (m_click)
                  m_click(*m_pressed, modifiers);
              else
                  m_controller.viewModel().selectItem(*m_pressed, modifiers);
          },
          [this] {
              if (m_pressed)
                  m_controller.openItem(*m_pressed);
          },
          [this] { return beginDrag(); },
      })
{
    m_source.installEventFilter(this);
}

bool EntryDragHandler::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_source)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return mousePress(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonDblClick:
        return mouseDoubleClick(static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove:
        return mouseMove(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
        return mouseRelease(static_cast<QMouseEvent*>(event));
    default:
        return false;
    }
}

bool EntryDragHandler::mousePress(QMouseEvent* event)
{
    return press(event, 1);
}

bool EntryDragHandler::mouseDoubleClick(QMouseEvent* event)
{
    return press(event, 2);
}

bool EntryDragHandler::press(QMouseEvent* event, int clickCount)
{
    if (event->button() != Qt::LeftButton)
        return false;
    m_pressed = m_entryAt(event->position().toPoint());
    if (!m_pressed)
        return false;
    // Pressing an entry takes the keyboard focus from any text field (the filter field among them).
    m_source.setFocus(Qt::MouseFocusReason);
    m_rules.press(event->scenePosition(), clickCount, event->modifiers(),
        m_controller.viewModel().selectedItems().contains(m_pressed->id()));
    event->accept();
    return true;
}

bool EntryDragHandler::mouseMove(QMouseEvent* event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton))
        return false;
    event->accept();
    if (m_rules.move(event->scenePosition()))
        runPreparedDrag();
    // Nothing of the handler from here on: it may have gone with its pane during the drag.
    return true;
}

bool EntryDragHandler::mouseRelease(QMouseEvent* event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return false;
    m_rules.release(event->modifiers());
    m_pressed.reset();
    event->accept();
    return true;
}

bool EntryDragHandler::beginDrag()
{
    if (!m_pressed)
        return false;
    const QList<FileItem> items = BrowserDragSource::itemsToDrag(*m_pressed, m_controller.viewModel());
    if (items.isEmpty())
        return false;
    const FileItem& first = items.first();
    // Run by mouseMove once the rules have settled: the drag's loop may outlive this handler.
    m_preparedDrag = PreparedDrag {
        BrowserDragSource::mimeData(items, m_controller.viewModel(), m_controller.transfers()),
        Icons::pixmap(first.iconName(), dragImageSize, m_source.devicePixelRatioF()),
    };
    return true;
}

void EntryDragHandler::runPreparedDrag()
{
    if (!m_preparedDrag)
        return;
    PreparedDrag drag = std::move(*m_preparedDrag);
    m_preparedDrag.reset();
    // The drag runs a nested event loop, in which the pane, this handler and the source widget may go
    // (the phone unplugged mid-drag): the runner is called from a copy, and nothing is touched after it.
    const DragRunner runner = m_runDrag;
    runner(m_source, std::move(drag.mimeData), drag.pixmap);
}

void EntryDragHandler::runPlatformDrag(
    QWidget& source, std::unique_ptr<QMimeData> mimeData, const QPixmap& pixmap)
{
    // A child of the source while the drag runs, so that a source going mid-drag takes it along; Qt's
    // drag loop copes with that.
    const QPointer<QDrag> drag = new QDrag(&source);
    drag->setMimeData(mimeData.release());
    drag->setPixmap(pixmap);
    // The image is centred on the pointer.
    drag->setHotSpot(QPoint(dragImageSize / 2, dragImageSize / 2));
    // Other programs copy the promised files; the browser's own folders move its entries.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    // Qt deletes the drag, and its data with it, once the platform is done with it. On X11 exec() returns
    // at the drop, and the receiver asks for the files only afterwards, then finishes the drop: until
    // then the drag must stay, also when its pane goes meanwhile (the promises hold what they fetch with).
    if (drag)
        drag->setParent(nullptr);
}
