#pragma once

#include <QUrl>

// Opens a web address in the user's default browser; tests put a recording opener in its place.
class URLOpener {
public:
    virtual ~URLOpener() = default;
    virtual void open(const QUrl& url) = 0;
};
