#include "SourceReport.h"

#include "SourceScene.h"

#include "ViewModels/Transfers/TransferViewModel.h"
#include "Views/Browser/FileBrowserView.h"
#include "Views/Browser/FileListModel.h"
#include "Views/Browser/FileTableView.h"

#include <QWidget>

#include <cstdio>

SourceReport::SourceReport(SourceScene& scene)
    : m_scene(scene)
    , m_transfers(&scene.transfers())
{
    connect(m_transfers, &TransferViewModel::jobsChanged, this, &SourceReport::tellJobs);
    connect(&m_looks, &QTimer::timeout, this, &SourceReport::look);
    connect(&scene.browser(), &QObject::destroyed, this, [] { line(QStringLiteral("pane closed")); });
    m_looks.start(10);
}

void SourceReport::line(const QString& text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

void SourceReport::tellReady()
{
    line(QStringLiteral("window %1").arg(m_scene.window().winId()));
    FileBrowserView& browser = m_scene.browser();
    const FileListModel& model = browser.listModel();
    QWidget* viewport = browser.tableView()->viewport();
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        const QPoint centre = viewport->mapToGlobal(browser.tableView()->visualRect(index).center());
        line(QStringLiteral("entry %1 %2 %3")
                 .arg(model.data(index).toString())
                 .arg(centre.x())
                 .arg(centre.y()));
    }
    line(QStringLiteral("ready"));
}

void SourceReport::tellJobs()
{
    if (!m_transfers)
        return;
    for (const TransferJob& job : m_transfers->jobs()) {
        const QString state = rawValue(job.status);
        const QString key = job.id.toString();
        if (m_toldStates.value(key) == state)
            continue;
        m_toldStates.insert(key, state);
        m_workSinceIdle = true;
        line(QStringLiteral("job %1 %2").arg(job.sourcePath, state));
    }
}

void SourceReport::look()
{
    const bool holding = m_scene.isHolding();
    if (holding != m_holding) {
        m_holding = holding;
        line(holding ? QStringLiteral("holding") : QStringLiteral("released"));
    }
    // A job is listed before its work is queued, and the queue stays busy from then until its last job
    // has ended: a short job may begin and end between two looks.
    if (!m_transfers || !m_workSinceIdle || m_idleComing || m_transfers->isBusy())
        return;
    // The engine posts a job's end before it stops being busy: once what is posted now has been
    // handled, the states told are the final ones.
    m_idleComing = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this] {
            tellJobs();
            m_workSinceIdle = false;
            m_idleComing = false;
            line(QStringLiteral("idle"));
        },
        Qt::QueuedConnection);
}
