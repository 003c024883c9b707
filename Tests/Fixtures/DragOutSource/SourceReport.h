#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class SourceScene;
class TransferViewModel;

// Tells the test, one line at a time on standard output, what it waits for: where the listed entries
// are on the screen, each change of a transfer's state ("job <name> <state>"), the phone holding a
// download and letting it go ("holding", "released"), the queue's work ending ("idle", once the
// states of the work that ended have been told), and the browser pane going ("pane closed").
class SourceReport : public QObject {
    Q_OBJECT
public:
    explicit SourceReport(SourceScene& scene);

    static void line(const QString& text);
    // "window <X id>", then "entry <name> <x> <y>" for each listed entry, the centre of its name cell in
    // screen coordinates, then "ready".
    void tellReady();

private:
    void tellJobs();
    void look();

    SourceScene& m_scene;
    // Goes with its window when the application closes it.
    QPointer<TransferViewModel> m_transfers;
    QHash<QString, QString> m_toldStates;
    // Nothing announces the phone holding or the queue's work ending: they are looked at.
    QTimer m_looks;
    bool m_holding = false;
    // Some job changed its state since "idle" was last told.
    bool m_workSinceIdle = false;
    bool m_idleComing = false;
};
