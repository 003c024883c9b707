/*
 * Passes an address to the desktop; a failure is only logged under the ui category and never
 * reported to the caller.
 */
#include "DesktopURLOpener.h"

#include "Platform/DiagnosticsLogger.h"

#include <QDesktopServices>

void DesktopURLOpener::open(const QUrl& url)
{
    if (!QDesktopServices::openUrl(url))
        qCWarning(DiagnosticsLogger::shared().ui) << "Could not open" << url.toDisplayString();
}
