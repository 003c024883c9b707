#pragma once

#include "Models/Devices/AppInfo.h"

#include <QWidget>

class QLabel;
class QProgressBar;

// One app of the app list: its symbol, display name and bundle identifier, highlighted when it is the
// keyboard cursor, and "Opening…" while its container is being opened. The whole row takes clicks.
class AppRow : public QWidget {
    Q_OBJECT
public:
    explicit AppRow(const AppInfo& app, QWidget* parent = nullptr);

    const AppInfo& app() const { return m_app; }
    bool isSelected() const { return m_isSelected; }
    bool isOpening() const { return m_isOpening; }
    void setSelected(bool selected);
    void setOpening(bool opening);

signals:
    // A press of the left button, at the event's time in milliseconds, and whether the window system
    // took it for the second press of a double click; what a series of presses means is the app list's
    // to decide.
    void pressed(quint64 timestamp, bool isDoubleClick);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void updateColours();

    AppInfo m_app;
    bool m_isSelected = false;
    bool m_isOpening = false;
    QLabel* m_symbol;
    QLabel* m_name;
    QLabel* m_bundle;
    QWidget* m_opening;
    QLabel* m_openingText;
};
