#pragma once

#include "Models/Devices/DeviceFavorite.h"
#include "ViewModels/Browser/FileBrowserController.h"
#include "Views/Shell/AppContext.h"

#include <QString>
#include <QWidget>

#include <optional>

class ContentSelection;
class DeviceSidebarModel;
class QSplitter;
class TransferViewModel;

// The content of a main window: the device sidebar beside a detail pane that shows the welcome view,
// the app list of an iOS device, or the file browser. It owns the window's selection and transfer
// queue, follows the published device list with that selection, and builds a new detail view whenever
// the selection's detail identity changes (an equal identity keeps the view and its state).
class ContentView : public QWidget {
    Q_OBJECT
public:
    explicit ContentView(AppContext& context, QWidget* parent = nullptr);
    ~ContentView() override;

    ContentSelection& selection() { return *m_selection; }
    TransferViewModel& transferViewModel() { return *m_transferViewModel; }
    DeviceSidebarModel& sidebarModel() { return *m_sidebarModel; }
    // The detail pane's current view.
    QWidget* detailView() const { return m_detailView; }
    // The window's title: the detail pane's title (the browsed device or app list's device), else
    // "Velmora" where the pane has none (the welcome view).
    QString windowTitle() const;

    static inline const QString applicationTitle = QStringLiteral("Velmora");

    // The sidebar's favourite callback: opens the favourite when its device is attached.
    void openFavorite(const DeviceFavorite& favorite);
    // A storage card or shortcut of the phone on screen was chosen (the selection holds its folder by
    // now).
    void showAndroidFolder(const QString& path);

    static constexpr int sidebarMinimumWidth = 220;
    static constexpr int sidebarIdealWidth = 260;
    static constexpr int sidebarMaximumWidth = 320;
    static constexpr QSize minimumFrame { 850, 550 };
    static constexpr int maximumFrameHeight = 960;

signals:
    void windowTitleChanged(const QString& title);

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    QWidget* createSidebar();
    void updateDetail();
    QWidget* makeDetailView();
    QWidget* makeAppList(const DeviceInfo& device);
    QWidget* makeBrowser(FileBrowserController::Inputs inputs);
    // The toolbar's sync menu of an app list or a browser.
    QWidget* makeSyncMenu();
    void followDeviceList();
    // The detail pane takes the keyboard when the window would give it to the first widget of its chain.
    void keepKeyboardInPane();

    AppContext& m_context;
    ContentSelection* m_selection;
    TransferViewModel* m_transferViewModel;
    DeviceSidebarModel* m_sidebarModel = nullptr;
    QSplitter* m_splitter;
    QWidget* m_detailView = nullptr;
    std::optional<QString> m_detailIdentity;
};
