#pragma once

#include "Platform/URLOpener.h"

// Hands addresses to the desktop, which opens them in the default web browser.
class DesktopURLOpener : public URLOpener {
public:
    void open(const QUrl& url) override;
};
