#pragma once

#include "ViewModels/Sync/SyncMenuModel.h"
#include "Views/Components/RoundedPanel.h"

class ActivitySpinner;
class PlainLabel;
class QProgressBar;
class QToolButton;
class SymbolView;

// One pair in the sync menu, as a card: its device folder and computer folder, Sync Now and Sync
// Settings, the progress of a running sync, and its mode, last sync and status. setRow() redraws it.
class SyncPairRow : public RoundedPanel {
    Q_OBJECT
public:
    explicit SyncPairRow(const SyncMenuModel::Row& row, QWidget* parent = nullptr);

    const SyncMenuModel::Row& row() const { return m_row; }
    void setRow(const SyncMenuModel::Row& row);

signals:
    void syncNowClicked(const SyncPair& pair);
    void settingsClicked(const QUuid& pairID);

private:
    QWidget* createProgress();
    void refresh();

    SyncMenuModel::Row m_row;
    PlainLabel* m_title;
    PlainLabel* m_localFolder;
    QToolButton* m_syncNow;
    ActivitySpinner* m_syncNowSpinner;
    QToolButton* m_settings;
    QWidget* m_progress;
    QWidget* m_indeterminate;
    PlainLabel* m_statusLabel;
    QWidget* m_determinate;
    QProgressBar* m_bar;
    PlainLabel* m_stage;
    PlainLabel* m_bytes;
    PlainLabel* m_files;
    SymbolView* m_modeSymbol;
    PlainLabel* m_mode;
    PlainLabel* m_lastSync;
    PlainLabel* m_status;
};
