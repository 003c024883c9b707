#pragma once

#include "Models/Updates/UpdateInfo.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

class QNetworkAccessManager;
class QSettings;
class URLOpener;
class UpdateFileRequest;

// Asks the maker's update endpoint whether a newer version exists and publishes the outcome for the
// update sheet and alerts: the version to offer, the "up to date" flag and the failure text of checks
// the user started, and whether a check is running. Lives and changes on the GUI thread; the request
// itself runs in the network stack without blocking it.
class UpdateCheckerService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isChecking READ isChecking NOTIFY isCheckingChanged)
    Q_PROPERTY(bool showUpToDateAlert READ showUpToDateAlert WRITE setShowUpToDateAlert NOTIFY
            showUpToDateAlertChanged)

public:
    static inline const QString skippedVersionKey = QStringLiteral("Velmora_SkippedVersion");
    // Where the endpoint and the product homepage live; a stored address that is not http or https is
    // ignored in favour of the maker's.
    static inline const QString baseAddressKey = QStringLiteral("Velmora_UpdateBaseAddress");
    static inline const QString makerAddress = QStringLiteral("https://brantholm.com");
    static inline const QString versionFilePath = QStringLiteral("/velmora/version.json");
    static inline const QString homepagePath = QStringLiteral("/velmora/");
    static constexpr std::chrono::milliseconds defaultRequestTimeout { 60000 };

    // The application's version as set at start-up, else the build's own (the project's version).
    static QString runningVersion();

    // settings and urlOpener must outlive the service. Nothing is fetched until checkForUpdates().
    UpdateCheckerService(QSettings& settings, URLOpener& urlOpener, QString currentVersion = runningVersion(),
        std::chrono::milliseconds requestTimeout = defaultRequestTimeout, QObject* parent = nullptr);
    ~UpdateCheckerService() override;

    const std::optional<UpdateInfo>& availableUpdate() const { return m_availableUpdate; }
    // The update sheet clears it ("Remind Me Later", or the sheet closed another way).
    void setAvailableUpdate(const std::optional<UpdateInfo>& update);
    bool isChecking() const { return m_isChecking; }
    bool showUpToDateAlert() const { return m_showUpToDateAlert; }
    void setShowUpToDateAlert(bool show);
    const std::optional<QString>& checkErrorMessage() const { return m_checkErrorMessage; }
    void setCheckErrorMessage(const std::optional<QString>& message);

    const QString& currentVersion() const { return m_currentVersion; }
    QUrl productHomepage() const;
    // The version file's address for one request: a fresh random query defeats caches on the way.
    QUrl versionFileAddress() const;

    // Starts a check and returns at once; checkFinished() follows when it ends, whatever the outcome.
    // Only a check the user started raises the up-to-date or the failure alert, and only an automatic
    // one honours a skipped version. Checks may overlap; the first to end clears isChecking.
    void checkForUpdates(bool isUserInitiated);
    // Remembers the version so that automatic checks stop offering it, and closes the offer.
    void skipVersion(const QString& version);
    // Opens url, else the offered version's homepage, else the product homepage; an address that is not
    // http or https opens the product homepage instead. Closes the offer.
    void openHomepage(const std::optional<QString>& url);

signals:
    void availableUpdateChanged();
    void isCheckingChanged();
    void showUpToDateAlertChanged();
    void checkErrorMessageChanged();
    void checkFinished();

private:
    QString baseAddress() const;
    void finishCheck(UpdateFileRequest& request, bool isUserInitiated);
    void offer(const UpdateInfo& update, bool isUserInitiated);
    void reportFailure(const QString& description, bool isUserInitiated);
    void setChecking(bool checking);

    QSettings& m_settings;
    URLOpener& m_urlOpener;
    QString m_currentVersion;
    std::chrono::milliseconds m_requestTimeout;
    QNetworkAccessManager* m_network;

    std::optional<UpdateInfo> m_availableUpdate;
    bool m_isChecking = false;
    bool m_showUpToDateAlert = false;
    std::optional<QString> m_checkErrorMessage;
};
