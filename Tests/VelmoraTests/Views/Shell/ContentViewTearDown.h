#pragma once

#include "Fixtures/BackgroundWork.h"
#include "Services/Devices/DeviceManager.h"
#include "Views/Shell/ContentView.h"

#include <QCoreApplication>

#include <memory>

// Ends a test's window content: the view, the panes it replaced, the device manager's listening, and
// the work still running in the pools, before the fixture's managers go.
inline void closeContentView(std::unique_ptr<ContentView>& view, DeviceManager& manager)
{
    view.reset();
    // A pane the view replaced waits for the event loop to delete it; it must go before the
    // managers it reads, not linger into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (manager.isListening())
        manager.stopListening();
    waitForBackgroundWork();
}
