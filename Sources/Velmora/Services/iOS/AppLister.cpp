/*
 * Lists the device's user apps that have file sharing turned on, as bundle identifier and display
 * name, sorted for display. listFileSharingApps starts installation_proxy, makes a client, and
 * asks for a browse of user apps. The browse options request only the four attributes read below.
 * It then walks the returned array. The helpers above it read typed values out of each app
 * dictionary, answering absent or false for a key that is missing or holds another type, so a
 * malformed entry is skipped or falls back instead of throwing.
 */
#include "AppLister.h"

#include "Bridge/VelmoraError.h"
#include "Platform/LocalizedCompare.h"
#include "Platform/MainThread.h"
#include "Services/iOS/LockdownSession.h"

#include <algorithm>
#include <optional>

namespace {

// Absent only for a missing or non-string node; a string node whose text comes back null gives an
// empty QString, which ends a value_or fallback chain there.
std::optional<QString> stringItem(plist_t dictionary, const char* key)
{
    plist_t node = plist_dict_get_item(dictionary, key);
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return std::nullopt;
    char* rawText = nullptr;
    plist_get_string_val(node, &rawText);
    const CStringPtr text(rawText);
    return text ? QString::fromUtf8(text.get()) : QString();
}

// An UIFileSharingEnabled stored as anything but a boolean counts as false, so that app is left
// out.
bool booleanItem(plist_t dictionary, const char* key)
{
    plist_t node = plist_dict_get_item(dictionary, key);
    if (!node || plist_get_node_type(node) != PLIST_BOOLEAN)
        return false;
    uint8_t value = 0;
    plist_get_bool_val(node, &value);
    return value != 0;
}

// Only these keys are read below; the caller hands the array to the options dictionary with
// release(), and the dictionary owns it from then on.
PlistPtr returnAttributes()
{
    PlistPtr attributes(plist_new_array());
    for (const char* attribute :
        { "CFBundleIdentifier", "CFBundleDisplayName", "CFBundleName", "UIFileSharingEnabled" })
        plist_array_append_item(attributes.get(), plist_new_string(attribute));
    return attributes;
}

} // namespace

QList<AppInfo> AppLister::listFileSharingApps(LockdownSession& session)
{
    VELMORA_ASSERT_NOT_MAIN_THREAD();
    ServiceDescriptorPtr descriptor = session.startService(QString::fromLatin1(installationProxyService));
    instproxy_client_t rawClient = nullptr;
    const instproxy_error_t created = instproxy_client_new(session.device(), descriptor.get(), &rawClient);
    const InstProxyClientPtr client(rawClient);
    // The descriptor is needed only to make the client, so it goes before the check, on failure as
    // on success.
    descriptor.reset();
    if (created != INSTPROXY_E_SUCCESS || !client)
        throw VelmoraError::instProxyFailed(QStringLiteral("Client creation failed: %1").arg(int(created)));

    const InstProxyOptionsPtr options(instproxy_client_options_new());
    plist_dict_set_item(options.get(), "ApplicationType", plist_new_string("User"));
    plist_dict_set_item(options.get(), "ReturnAttributes", returnAttributes().release());

    plist_t rawResult = nullptr;
    const instproxy_error_t browsed = instproxy_browse(client.get(), options.get(), &rawResult);
    const PlistPtr result(rawResult);
    if (browsed != INSTPROXY_E_SUCCESS || !result)
        throw VelmoraError::instProxyFailed(QStringLiteral("Browse failed: %1").arg(int(browsed)));

    QList<AppInfo> apps;
    // A result that is not an array gives a count of 0 and an empty list rather than an error.
    const uint32_t count
        = plist_get_node_type(result.get()) == PLIST_ARRAY ? plist_array_get_size(result.get()) : 0;
    for (uint32_t index = 0; index < count; ++index) {
        plist_t app = plist_array_get_item(result.get(), index);
        if (!app || plist_get_node_type(app) != PLIST_DICT)
            continue;
        if (!booleanItem(app, "UIFileSharingEnabled"))
            continue;
        // A missing identifier becomes empty. For an app with only CFBundleName "Notes",
        // displayName is "Notes". Both fallback lookups run every time, since value_or's argument
        // is evaluated first.
        const QString bundleIdentifier = stringItem(app, "CFBundleIdentifier").value_or(QString());
        const QString displayName = stringItem(app, "CFBundleDisplayName")
                                        .value_or(stringItem(app, "CFBundleName").value_or(bundleIdentifier));
        apps.append({ bundleIdentifier, displayName, true, false });
    }
    // stable_sort keeps the device's order for names that compare equal.
    std::stable_sort(apps.begin(), apps.end(), [](const AppInfo& left, const AppInfo& right) {
        return localizedCaseInsensitiveCompare(left.displayName, right.displayName) < 0;
    });
    return apps;
}
