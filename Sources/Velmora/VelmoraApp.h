#pragma once

#include <QObject>

#include <memory>

class QMainWindow;

// The application object: owns the shared services for the whole run and opens the main window.
class VelmoraApp : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultWindowWidth = 1200;
    static constexpr int defaultWindowHeight = 800;

    explicit VelmoraApp(QObject* parent = nullptr);
    ~VelmoraApp() override;

    QMainWindow* openMainWindow();
};
