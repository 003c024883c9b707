#include "TransferProgressView.h"

#include "ViewModels/Transfers/TransferViewModel.h"
#include "Views/Components/ViewStyle.h"
#include "Views/Transfers/TransferRowView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

TransferProgressView::TransferProgressView(TransferViewModel& transfers, QWidget* parent)
    : QWidget(parent)
    , m_transfers(transfers)
{
    setObjectName(QStringLiteral("transferProgressView"));
    setMinimumHeight(minimumPanelHeight);
    setMaximumHeight(maximumPanelHeight);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("transfersHeader"));
    header->setAutoFillBackground(true);
    header->setBackgroundRole(QPalette::Button);
    auto* title = new QLabel(QStringLiteral("Transfers"), header);
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    auto* clear = new QPushButton(QStringLiteral("Clear Completed"), header);
    clear->setObjectName(QStringLiteral("clearCompletedButton"));
    clear->setFlat(true);
    clear->setFont(ViewStyle::captionFont(font()));
    connect(clear, &QPushButton::clicked, &m_transfers, &TransferViewModel::clearCompleted);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(12, 6, 12, 6);
    headerLayout->addWidget(title);
    headerLayout->addStretch(1);
    headerLayout->addWidget(clear);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);

    auto* rowsArea = new QScrollArea(this);
    rowsArea->setObjectName(QStringLiteral("transferRows"));
    rowsArea->setFrameShape(QFrame::NoFrame);
    rowsArea->setWidgetResizable(true);
    rowsArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // It shows no focus and has no keys of its own (the wheel and the scroll bar scroll it): a click on
    // a row's text leaves the keyboard where it was, and Tab passes the rows by to their buttons.
    rowsArea->setFocusPolicy(Qt::NoFocus);
    auto* rowsContainer = new QWidget(rowsArea);
    m_rowLayout = new QVBoxLayout(rowsContainer);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(0);
    // The rows' own least height is the container's, so that the area scrolls rather than squeezing
    // them when they grow after it last measured them (a larger font, a badge that appeared).
    m_rowLayout->setSizeConstraint(QLayout::SetMinimumSize);
    m_rowLayout->addStretch(1);
    rowsArea->setWidget(rowsContainer);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(divider);
    layout->addWidget(rowsArea, 1);

    connect(&m_transfers, &TransferViewModel::jobsChanged, this, &TransferProgressView::syncRows);
    syncRows();
}

void TransferProgressView::syncRows()
{
    const QList<TransferJob>& jobs = m_transfers.jobs();
    // Rows of jobs no longer listed go; the others keep their widgets (jobs never change order).
    QSet<QUuid> listed;
    for (const TransferJob& job : jobs)
        listed.insert(job.id);
    for (qsizetype index = m_rows.size() - 1; index >= 0; --index) {
        if (!listed.contains(m_rows.at(index)->jobId())) {
            delete m_rows.at(index);
            m_rows.removeAt(index);
        }
    }
    for (qsizetype index = 0; index < jobs.size(); ++index) {
        const TransferJob& job = jobs.at(index);
        if (index < m_rows.size() && m_rows.at(index)->jobId() == job.id) {
            m_rows.at(index)->setJob(job);
            continue;
        }
        auto* row = new TransferRowView(job);
        connect(row, &TransferRowView::cancelRequested, &m_transfers, &TransferViewModel::cancelJob);
        m_rowLayout->insertWidget(int(index), row);
        m_rows.insert(index, row);
    }
}
