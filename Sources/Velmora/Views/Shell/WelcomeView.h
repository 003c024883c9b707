#pragma once

#include <QWidget>

// What the main window's detail pane shows while no device is selected: the product's symbol and name
// and how to begin. The texts are fixed English, whatever the interface language.
class WelcomeView : public QWidget {
    Q_OBJECT
public:
    explicit WelcomeView(QWidget* parent = nullptr);

    static constexpr const char* symbolName = "externaldrive.connected.to.line.below.fill";
    static constexpr int symbolSide = 64;
    static constexpr int spacing = 16;
};
