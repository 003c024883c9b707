#pragma once

#include "Models/Files/FileItem.h"
#include "ViewModels/Browser/DragSourceController.h"

#include <QMimeData>
#include <QObject>
#include <QPixmap>
#include <QPoint>

#include <functional>
#include <memory>
#include <optional>

class FileBrowserController;
class QMouseEvent;
class QWidget;

// The mouse handling of the entries of a browser listing, shared by the list (its name cells) and the
// grid (its tiles): clicks select through the pane's click rules, a double click opens the entry, and
// moving a pressed entry drags it, or the whole selection it belongs to, out as file promises
// (BrowserDragSource). The click and drag rules are DragSourceController's; this class only feeds it
// the view's events and runs the drag.
//
// It watches the mouse events of the widget the drags start from (an item view's viewport), which it is
// made for and lives as long as: events over an entry are its own, all others go on to the widget.
class EntryDragHandler : public QObject {
    Q_OBJECT

public:
    // The entry under a position of the source widget, if any.
    using EntryAt = std::function<std::optional<FileItem>(const QPoint& position)>;
    // Runs a drag of that data from source and returns when it has ended (QDrag::exec by default; tests
    // take the data instead, since a real drag waits for the platform's drag loop).
    using DragRunner
        = std::function<void(QWidget& source, std::unique_ptr<QMimeData> mimeData, const QPixmap& pixmap)>;

    // The side of the image that follows the pointer during a drag.
    static constexpr int dragImageSize = 32;

    EntryDragHandler(QWidget& source, FileBrowserController& controller, EntryAt entryAt);

    // Applies a single click to the selection; the pane's click rules by default. The grid applies its
    // own, which range from an anchor of its own.
    using ClickRule = std::function<void(const FileItem& item, Qt::KeyboardModifiers modifiers)>;

    void setDragRunner(DragRunner runner) { m_runDrag = std::move(runner); }
    void setClickRule(ClickRule rule) { m_click = std::move(rule); }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool mousePress(QMouseEvent* event);
    bool mouseDoubleClick(QMouseEvent* event);
    bool mouseMove(QMouseEvent* event);
    bool mouseRelease(QMouseEvent* event);
    bool press(QMouseEvent* event, int clickCount);
    // Builds the drag of the pressed entry (or its selection); false when there is nothing to drag.
    bool beginDrag();
    void runPreparedDrag();
    static void runPlatformDrag(QWidget& source, std::unique_ptr<QMimeData> mimeData, const QPixmap& pixmap);

    QWidget& m_source;
    FileBrowserController& m_controller;
    EntryAt m_entryAt;
    DragRunner m_runDrag;
    ClickRule m_click;
    DragSourceController m_rules;
    std::optional<FileItem> m_pressed;

    struct PreparedDrag {
        std::unique_ptr<QMimeData> mimeData;
        QPixmap pixmap;
    };
    std::optional<PreparedDrag> m_preparedDrag;
};
