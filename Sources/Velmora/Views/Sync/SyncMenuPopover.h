#pragma once

#include <QFrame>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QUuid>

class PlainLabel;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class SyncMenuModel;
class SyncPairRow;

// The sync menu's popup: the header ("Sync Folders", Sync All, Add Sync) over the listed pairs' rows
// or, without pairs, a hint how to add one. It follows the sync manager while it is open; runs go on
// when it closes. Add Sync and a row's settings are asked of the menu, which owns the panels and sheets.
class SyncMenuPopover : public QFrame {
    Q_OBJECT
public:
    static constexpr int popoverWidth = 380;
    static constexpr int maximumListHeight = 400;

    // anchor: the button that opens the popup; a click on it while the popup is open only closes it.
    SyncMenuPopover(SyncMenuModel& model, QWidget* anchor);

    SyncPairRow* rowOf(const QUuid& pairID) const { return m_rows.value(pairID); }
    QList<SyncPairRow*> rows() const;
    // Redraws from the model; the rows are made anew only when the listed pairs change.
    void refresh();

signals:
    void addSyncRequested();
    void settingsRequested(const QUuid& pairID);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QWidget* createHeader();
    QWidget* createEmptyState();
    void rebuildBody(const QList<QUuid>& listed);
    void fitSize();
    static int heightAtWidth(QWidget& widget, int width);

    SyncMenuModel& m_model;
    QPointer<QWidget> m_anchor;
    QPushButton* m_syncAll;
    QPushButton* m_addSync;
    QWidget* m_header = nullptr;
    QLabel* m_title = nullptr;
    QFrame* m_divider = nullptr;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_body = nullptr;
    PlainLabel* m_emptyTitle = nullptr;
    QHash<QUuid, SyncPairRow*> m_rows;
    QList<QUuid> m_listed;
    bool m_built = false;
};
