#pragma once

#include <QList>
#include <QWidget>

class QVBoxLayout;
class TransferRowView;
class TransferViewModel;

// The transfers panel below a browser's content: a header with "Clear Completed" and one row per job
// of the window's transfer queue, in queue order. Rows are kept and updated in place as jobs change.
class TransferProgressView : public QWidget {
    Q_OBJECT
public:
    explicit TransferProgressView(TransferViewModel& transfers, QWidget* parent = nullptr);

    QList<TransferRowView*> rows() const { return m_rows; }

    static constexpr int minimumPanelHeight = 120;
    static constexpr int maximumPanelHeight = 200;

private:
    void syncRows();

    TransferViewModel& m_transfers;
    QVBoxLayout* m_rowLayout;
    QList<TransferRowView*> m_rows;
};
