#pragma once

#include "Platform/URLOpener.h"

#include <QList>

// Stands in for the desktop: keeps the addresses it was asked to open.
class RecordingURLOpener : public URLOpener {
public:
    void open(const QUrl& url) override { opened.append(url); }

    QList<QUrl> opened;
};
