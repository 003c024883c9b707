#pragma once

#include "Views/Shell/AppContext.h"

#include <QWidget>

// The application's one settings window, opened by the Settings… command. It is not a main window:
// it does not keep the application running once the last main window has closed.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindow(AppContext& context, QWidget* parent = nullptr);
};
