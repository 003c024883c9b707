#include "VelmoraApp.h"

#include "Views/ContentView.h"

#include <QMainWindow>

VelmoraApp::VelmoraApp(QObject* parent)
    : QObject(parent)
{
}

VelmoraApp::~VelmoraApp() = default;

QMainWindow* VelmoraApp::openMainWindow()
{
    auto* window = new QMainWindow();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Velmora"));
    window->setCentralWidget(new ContentView(window));
    window->resize(defaultWindowWidth, defaultWindowHeight);
    window->show();
    return window;
}
