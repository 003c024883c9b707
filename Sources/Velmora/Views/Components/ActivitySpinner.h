#pragma once

#include <QTimer>
#include <QWidget>

// A small indeterminate progress indicator: a ring of dots that turns while the spinner is shown.
class ActivitySpinner : public QWidget {
    Q_OBJECT
public:
    explicit ActivitySpinner(QWidget* parent = nullptr, int diameter = 16);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    static constexpr int dotCount = 8;

    int m_diameter;
    int m_step = 0;
    QTimer m_timer;
};
