/*
 * Answers lockdownd requests for one device over one stream. serve reads framed plist requests and
 * writes each answer until a read or write fails. answer records the request name in the registry,
 * starts a reply that echoes Request, and dispatches by name. The session id it keeps links
 * StartSession to StartService: StartService is refused before any session and again after
 * StopSession. Device values and the outcomes of sessions and services come from the registry, so
 * faults set there show up as errors here.
 */
#include "SimulatedLockdownService.h"

#include "PlistFraming.h"
#include "PlistVariant.h"
#include "SimulatedDeviceRegistry.h"
#include "SocketStream.h"

#include <QUuid>

namespace {

const char* const diskUsageDomain = "com.apple.disk_usage";

// A missing key becomes an empty string here, and callers treat an empty string as "not given".
QString stringItem(plist_t dictionary, const char* key)
{
    return PlistVariant::fromPlist(plist_dict_get_item(dictionary, key)).toString();
}

void setString(plist_t dictionary, const char* key, const QString& value)
{
    plist_dict_set_item(dictionary, key, plist_new_string(value.toUtf8().constData()));
}

// The reply is taken and returned by ownership, so each branch can end with return
// withError(std::move(reply), ...).
PlistPtr withError(PlistPtr reply, const char* error)
{
    plist_dict_set_item(reply.get(), "Error", plist_new_string(error));
    return reply;
}

} // namespace

SimulatedLockdownService::SimulatedLockdownService(SimulatedDeviceRegistry& registry, const QString& udid)
    : m_registry(registry)
    , m_udid(udid)
{
}

void SimulatedLockdownService::serve(SocketStream& stream)
{
    while (PlistPtr request = PlistFraming::read(stream)) {
        const PlistPtr reply = answer(request.get());
        // A failed write ends the loop, so a peer that is gone is not read again.
        if (!PlistFraming::write(stream, reply.get())) return;
    }
}

PlistPtr SimulatedLockdownService::answer(plist_t request)
{
    const QString name = stringItem(request, "Request");
    // The name is recorded before dispatch, so unknown requests also appear in lockdownRequests.
    m_registry.recordLockdownRequest(m_udid, name);
    PlistPtr reply(plist_new_dict());
    setString(reply.get(), "Request", name);

    if (name == QLatin1String("QueryType")) {
        plist_dict_set_item(reply.get(), "Type", plist_new_string(deviceType));
        return reply;
    }
    if (name == QLatin1String("GetValue")) return getValue(request, std::move(reply));
    if (name == QLatin1String("StartSession")) return startSession(request, std::move(reply));
    if (name == QLatin1String("StopSession")) {
        m_sessionId.clear();
        return reply;
    }
    if (name == QLatin1String("StartService")) return startService(request, std::move(reply));
    return withError(std::move(reply), "UnknownRequest");
}

PlistPtr SimulatedLockdownService::getValue(plist_t request, PlistPtr reply)
{
    const QString domain = stringItem(request, "Domain");
    const QString key = stringItem(request, "Key");
    // Domain and Key are echoed only when the request gave them.
    if (!domain.isEmpty()) setString(reply.get(), "Domain", domain);
    if (!key.isEmpty()) setString(reply.get(), "Key", key);

    // A device that is no longer in the registry gives no profile, so every GetValue is then
    // answered MissingValue.
    const std::optional<SimulatedDeviceProfile> profile = m_registry.device(m_udid);
    if (!profile) return withError(std::move(reply), "MissingValue");
    std::optional<QVariantMap> values;
    // Only the global domain and the disk-usage domain have values. Any other domain leaves values
    // empty, as does the disk-usage domain when the profile has none set, and both are answered
    // MissingValue.
    if (domain.isEmpty())
        values = profile->globalValues();
    else if (domain == QLatin1String(diskUsageDomain))
        values = profile->diskUsage;
    if (!values || (!key.isEmpty() && !values->contains(key)))
        return withError(std::move(reply), "MissingValue");

    // Without a Key, the whole domain is returned as one dictionary; with a Key, only that entry
    // is returned.
    const QVariant value = key.isEmpty() ? QVariant(*values) : values->value(key);
    plist_dict_set_item(reply.get(), "Value", PlistVariant::toPlist(value).release());
    return reply;
}

PlistPtr SimulatedLockdownService::startSession(plist_t request, PlistPtr reply)
{
    // Any other HostID is refused before the registry is asked.
    if (stringItem(request, "HostID") != QLatin1String(hostId))
        return withError(std::move(reply), "InvalidHostID");
    // Every registry outcome other than accepted maps to its own lockdown error, and in those
    // cases no session id is set.
    switch (m_registry.startSession(m_udid)) {
    case SimulatedDeviceRegistry::SessionStart::refused:
        return withError(std::move(reply), SimulatedDeviceFaults::sessionRefusalError);
    case SimulatedDeviceRegistry::SessionStart::passwordProtected:
        return withError(std::move(reply), "PasswordProtected");
    case SimulatedDeviceRegistry::SessionStart::deviceGone:
        return withError(std::move(reply), "SessionInactive");
    case SimulatedDeviceRegistry::SessionStart::accepted:
        break;
    }

    // Each accepted session gets a fresh upper-case UUID without braces. A non-empty id is what
    // lets StartService go ahead.
    m_sessionId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    setString(reply.get(), "SessionID", m_sessionId);
    // SSL stays off, so the client keeps talking plain plists on this stream.
    plist_dict_set_item(reply.get(), "EnableSessionSSL", plist_new_bool(0));
    return reply;
}

PlistPtr SimulatedLockdownService::startService(plist_t request, PlistPtr reply)
{
    const QString service = stringItem(request, "Service");
    setString(reply.get(), "Service", service);
    // The check is made before asking the registry, so a sessionless StartService is never
    // recorded as a started service.
    if (m_sessionId.isEmpty()) return withError(std::move(reply), "NoRunningSession");
    // The registry hands out a port only for services that were registered; no port means
    // InvalidService.
    const std::optional<quint16> port = m_registry.startService(m_udid, service);
    if (!port) return withError(std::move(reply), "InvalidService");
    plist_dict_set_item(reply.get(), "Port", plist_new_uint(*port));
    plist_dict_set_item(reply.get(), "EnableServiceSSL", plist_new_bool(0));
    return reply;
}
