#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A copy to the device that did not take its destination's name: the destination was no longer what
// planning saw (a file appeared where there was none, or the file there changed size or date), so the
// copy's temporary file was removed and the path is left to the next run. Nothing was lost.
class SyncDestinationChanged : public std::exception {
public:
    explicit SyncDestinationChanged(const QString& remotePath);

    const QString& remotePath() const { return m_remotePath; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_remotePath;
    QByteArray m_what;
};
