#pragma once

#include "Models/Sync/SyncPair.h"

#include <QWidget>

class ActivitySpinner;
class PlainLabel;
class QProgressBar;

// The one-line strip above a browser's content while a sync pair of its device runs: "Syncing:" with
// the run's message and a spinner until the run has counted its bytes, then a bar with the byte,
// percentage, current file and file count figures. Drawn from the pair alone; setPair() redraws it.
class SyncProgressBannerView : public QWidget {
    Q_OBJECT
public:
    static constexpr int barWidth = 150;

    explicit SyncProgressBannerView(const SyncPair& pair, QWidget* parent = nullptr);

    const SyncPair& pair() const { return m_pair; }
    void setPair(const SyncPair& pair);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    SyncPair m_pair;
    QProgressBar* m_bar;
    PlainLabel* m_bytes;
    PlainLabel* m_file;
    PlainLabel* m_files;
    ActivitySpinner* m_spinner;
    PlainLabel* m_status;
};
