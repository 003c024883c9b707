#pragma once

#include <QPointer>
#include <QToolButton>

class QFrame;

// The small info button of an iOS device's storage line; pressing it opens (and pressing again closes)
// a popup that explains why the free figure can differ from the file manager's.
class StorageInfoButton : public QToolButton {
    Q_OBJECT

public:
    static inline const QString explanation = QStringLiteral(
        "This shows actual free disk space, which may be less than what the file manager reports. The file "
        "manager includes "
        "purgeable storage (caches, offline content, etc.) that iOS can automatically reclaim when more "
        "space is needed.");

    explicit StorageInfoButton(QWidget* parent = nullptr);

    bool isPopoverShown() const;
    QFrame* popover() const { return m_popover; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateIcon();
    void togglePopover();

    QPointer<QFrame> m_popover;
};
