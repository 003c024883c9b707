#pragma once

#include "Models/Transfers/TransferJob.h"
#include "ViewModels/Transfers/TransferRowPresentation.h"

#include <QUuid>
#include <QWidget>

class QLabel;
class QProgressBar;
class QToolButton;

// One job of the transfers panel: direction symbol, source, counts, and a progress bar or a badge,
// with a cancel button while the job has not ended.
class TransferRowView : public QWidget {
    Q_OBJECT
public:
    explicit TransferRowView(const TransferJob& job, QWidget* parent = nullptr);

    const QUuid& jobId() const { return m_jobId; }
    const TransferRowPresentation& presentation() const { return m_presentation; }
    void setJob(const TransferJob& job);

signals:
    void cancelRequested(const QUuid& jobId);

private:
    void updateSymbol();

    QUuid m_jobId;
    TransferRowPresentation m_presentation;
    QLabel* m_symbol;
    QLabel* m_title;
    QLabel* m_detail;
    QProgressBar* m_bar;
    QLabel* m_badge;
    QToolButton* m_cancel;
};
