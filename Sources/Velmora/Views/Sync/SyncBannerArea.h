#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class SyncManager;
class SyncProgressBannerView;

// The place of the sync banner in a browser pane: a divider and the banner of the pane's running pair
// (ActiveSyncPair), shown only while there is one; it follows the sync manager's pairs on its own.
class SyncBannerArea : public QWidget {
    Q_OBJECT
public:
    SyncBannerArea(SyncManager& syncManager, QString deviceUDID, std::optional<QString> appBundleID,
        QWidget* parent = nullptr);

    // The banner while one shows; none otherwise.
    SyncProgressBannerView* banner() const { return m_banner; }

private:
    void follow();

    SyncManager& m_syncManager;
    QString m_deviceUDID;
    std::optional<QString> m_appBundleID;
    SyncProgressBannerView* m_banner = nullptr;
};
