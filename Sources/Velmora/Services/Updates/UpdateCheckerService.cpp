/*
 * Runs update checks and keeps the state that the update sheet and alerts read. checkForUpdates()
 * starts an UpdateFileRequest. When it finishes, finishCheck() either reports its failure or reads
 * the body and hands the result to offer(), which compares it with the running version and the
 * skipped one. The setters store and signal only on a real change. Addresses come from settings
 * through baseAddress(), and isWebAddress() checks both the endpoint base and any homepage opened.
 */
#include "UpdateCheckerService.h"

#include "Bridge/UpdateCheckError.h"
#include "BuildVersion.h"
#include "Platform/CanonicalUuid.h"
#include "Platform/URLOpener.h"
#include "Platform/DiagnosticsLogger.h"
#include "Services/Updates/UpdateFileRequest.h"
#include "Services/Updates/UpdateVersionFileReader.h"
#include "Services/Updates/VersionOrder.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QTextStream>
#include <QUuid>

namespace {

// Only web addresses leave the application: anything else named by the network (file:, a custom
// scheme that starts a program) is refused.
bool isWebAddress(const QUrl& url)
{
    // A URL with a web scheme but no host is refused too.
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty();
}

bool isPresentText(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

} // namespace

QString UpdateCheckerService::runningVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    // An empty application version, as when none was set at start-up, falls back to the
    // compiled-in text.
    return version.isEmpty() ? QString::fromLatin1(BuildVersion::text) : version;
}

UpdateCheckerService::UpdateCheckerService(QSettings& settings, URLOpener& urlOpener, QString currentVersion,
    std::chrono::milliseconds requestTimeout, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_urlOpener(urlOpener)
    , m_currentVersion(std::move(currentVersion))
    , m_requestTimeout(requestTimeout)
    , m_network(new QNetworkAccessManager(this))
{
}

UpdateCheckerService::~UpdateCheckerService() = default;

void UpdateCheckerService::setAvailableUpdate(const std::optional<UpdateInfo>& update)
{
    // Equal values leave the signal unsent; the other setters below follow the same rule.
    if (m_availableUpdate == update)
        return;
    m_availableUpdate = update;
    emit availableUpdateChanged();
}

void UpdateCheckerService::setShowUpToDateAlert(bool show)
{
    if (m_showUpToDateAlert == show)
        return;
    m_showUpToDateAlert = show;
    emit showUpToDateAlertChanged();
}

void UpdateCheckerService::setCheckErrorMessage(const std::optional<QString>& message)
{
    if (m_checkErrorMessage == message)
        return;
    m_checkErrorMessage = message;
    emit checkErrorMessageChanged();
}

void UpdateCheckerService::setChecking(bool checking)
{
    if (m_isChecking == checking)
        return;
    m_isChecking = checking;
    emit isCheckingChanged();
}

QString UpdateCheckerService::baseAddress() const
{
    // Trimmed before the strict parse, so stray spaces around a stored value do not make it
    // invalid.
    const QString stored = m_settings.value(baseAddressKey).toString().trimmed();
    QString base = isWebAddress(QUrl(stored, QUrl::StrictMode)) ? stored : makerAddress;
    // Trailing slashes go so that appending a path that starts with one gives a single slash; a
    // base ending in two slashes loses both.
    while (base.endsWith(u'/'))
        base.chop(1);
    return base;
}

QUrl UpdateCheckerService::productHomepage() const
{
    return QUrl(baseAddress() + homepagePath);
}

QUrl UpdateCheckerService::versionFileAddress() const
{
    // A new identifier on each call, so no two requests share an address.
    const QString random = canonicalUuidText(QUuid::createUuid());
    return QUrl(baseAddress() + versionFilePath + QStringLiteral("?random=") + random);
}

void UpdateCheckerService::checkForUpdates(bool isUserInitiated)
{
    setChecking(true);
    // An error message from an earlier check is cleared as soon as a new check starts.
    setCheckErrorMessage(std::nullopt);
    // The request is a child of the service, so it is destroyed with the service if the service
    // goes first.
    auto* request = new UpdateFileRequest(*m_network, versionFileAddress(), m_requestTimeout, this);
    connect(request, &UpdateFileRequest::finished, this, [this, request, isUserInitiated] {
        finishCheck(*request, isUserInitiated);
        // Deferred, because the request is still inside its own finished() emission.
        request->deleteLater();
    });
}

void UpdateCheckerService::finishCheck(UpdateFileRequest& request, bool isUserInitiated)
{
    // A failed request carries an empty body, so only the failure is reported.
    if (request.failure()) {
        reportFailure(*request.failure(), isUserInitiated);
    } else {
        try {
            offer(UpdateVersionFileReader::read(request.body()), isUserInitiated);
        } catch (const UpdateCheckError& error) {
            // The reader's error text is reported the same way as a network failure.
            reportFailure(error.description(), isUserInitiated);
        }
    }
    // Cleared whatever the outcome, even while another overlapping check is still running.
    setChecking(false);
    emit checkFinished();
}

void UpdateCheckerService::offer(const UpdateInfo& update, bool isUserInitiated)
{
    // An equal or older version offers nothing; only a check the user started says so, through the
    // up-to-date alert.
    if (!VersionOrder::isNewer(update.version, m_currentVersion)) {
        if (isUserInitiated)
            setShowUpToDateAlert(true);
        return;
    }
    if (!isUserInitiated) {
        const QVariant skipped = m_settings.value(skippedVersionKey);
        // A skipped version is matched as exact text, so only that version is held back and any
        // later one is still offered.
        if (skipped.isValid() && skipped.toString() == update.version)
            return;
    }
    setAvailableUpdate(update);
}

void UpdateCheckerService::reportFailure(const QString& description, bool isUserInitiated)
{
    // Every failure is logged, automatic or not; only the alert text depends on who started the
    // check.
    QTextStream(stdout) << "Update check error: " << description << Qt::endl;
    qCWarning(DiagnosticsLogger::shared().ui) << "Update check failed:" << description;
    if (isUserInitiated) {
        setCheckErrorMessage(
            QStringLiteral("Failed to check for updates (%1). Please try again later.").arg(description));
    }
}

void UpdateCheckerService::skipVersion(const QString& version)
{
    m_settings.setValue(skippedVersionKey, version);
    // Written out at once, so the skip persists even if the application ends soon after.
    m_settings.sync();
    setAvailableUpdate(std::nullopt);
}

void UpdateCheckerService::openHomepage(const std::optional<QString>& url)
{
    QString target;
    // An empty string counts as absent and falls through to the offered homepage.
    if (isPresentText(url))
        target = *url;
    else if (m_availableUpdate && isPresentText(m_availableUpdate->homepageUrl))
        target = *m_availableUpdate->homepageUrl;

    const QUrl address(target.trimmed(), QUrl::StrictMode);
    // A target that does not parse strictly, is not http or https, or is empty opens the product
    // homepage built from baseAddress().
    m_urlOpener.open(isWebAddress(address) ? address : productHomepage());
    setAvailableUpdate(std::nullopt);
}
