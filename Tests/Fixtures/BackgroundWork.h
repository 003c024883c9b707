#pragma once

#include "Platform/Background.h"

#include <QThreadPool>

// Waits until the application's background tasks have ended, on both of its pools: the global one (device
// scans, detail fetches) and the one for long work (transfers, staging copies, and a browser pane's
// listings and changes of a device, which may wait for a transfer). A test calls it once nothing starts
// new work (its panes gone, or idle), before the devices, services and folders that the work uses go.
inline void waitForBackgroundWork()
{
    longRunningPool().waitForDone();
    QThreadPool::globalInstance()->waitForDone();
}
