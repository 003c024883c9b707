#pragma once

#include <QWidget>

// The content of a main window.
class ContentView : public QWidget {
    Q_OBJECT
public:
    explicit ContentView(QWidget* parent = nullptr);
};
