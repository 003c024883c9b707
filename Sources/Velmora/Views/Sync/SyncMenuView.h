#pragma once

#include "Services/Sync/SyncManager.h"
#include "ViewModels/Sync/SyncMenuModel.h"
#include "Views/Sync/SyncSettingsSheet.h"

#include <QPointer>
#include <QToolButton>

class ActivitySpinner;
class DeletionConfirmationQueue;
class FilePanels;
class SyncMenuPopover;

// The toolbar control of folder sync: a button whose badge tells whether the listed pairs exist and
// one of them runs, opening a popup (SyncMenuPopover) that lists them, runs one or all, adds a pair for
// the folder on screen and opens a pair's settings sheet. Its rules are SyncMenuModel's; the deletion
// questions of the runs it starts are asked by the application, not by the menu.
class SyncMenuView : public QToolButton {
    Q_OBJECT
public:
    // What the menu works with, all application-wide.
    struct Environment {
        SyncManager& syncManager;
        SyncManager::ConnectedDevices devices;
        DeletionConfirmationQueue& deletionConfirmations;
        FilePanels& panels;
    };

    // How long after a folder was chosen the new pair's sheet opens: the popup has closed by then.
    static constexpr int settingsDelayMilliseconds = 100;

    explicit SyncMenuView(Environment environment, QWidget* parent = nullptr);
    ~SyncMenuView() override;

    SyncMenuModel& model() { return m_model; }
    // The popup while it is open; none otherwise.
    SyncMenuPopover* popover() const;
    // The settings sheet while it is open; none otherwise.
    SyncSettingsSheet* settingsSheet() const { return m_sheet; }

    void togglePopover();
    // Opens the popup under the button (it refreshes first); nothing more when it is open.
    void showPopover();
    // Asks for a computer folder and pairs it with the folder on screen (see SyncMenuModel).
    void addSync();
    // Opens the settings sheet of the pair with that id; nothing when no pair has it any more.
    void openSettings(const QUuid& pairID);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    SyncMenuModel m_model;
    FilePanels& m_panels;
    SyncMenuPopover* m_popover = nullptr;
    ActivitySpinner* m_spinner;
    QPointer<SyncSettingsSheet> m_sheet;
};
