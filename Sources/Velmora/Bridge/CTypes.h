/*
 * Pairs each libimobiledevice and libplist handle type with a deleter struct and a std::unique_ptr
 * alias over the pointed-to type, so the aliases take the raw handles the C functions hand out.
 * unique_ptr never calls a deleter for a null pointer, so an empty handle frees nothing.
 */
#pragma once

// Owning handles for the C libraries' objects: each frees its object with the library's own function
// when it goes out of scope, so no error path leaks a device, client or property list.

#include <libimobiledevice/afc.h>
#include <libimobiledevice/house_arrest.h>
#include <libimobiledevice/installation_proxy.h>
#include <libimobiledevice/libimobiledevice.h>
#include <libimobiledevice/lockdown.h>
#include <plist/plist.h>

#include <cstdlib>
#include <memory>

struct IDeviceDeleter {
    void operator()(idevice_t device) const { idevice_free(device); }
};
struct LockdownClientDeleter {
    void operator()(lockdownd_client_t client) const { lockdownd_client_free(client); }
};
struct ServiceDescriptorDeleter {
    void operator()(lockdownd_service_descriptor_t descriptor) const { lockdownd_service_descriptor_free(descriptor); }
};
// Plain property lists go through plist_free; installation_proxy options are plist_t too but need
// instproxy_client_options_free, so they get their own deleter and alias below.
struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
struct HouseArrestClientDeleter {
    void operator()(house_arrest_client_t client) const { house_arrest_client_free(client); }
};
struct AFCClientDeleter {
    void operator()(afc_client_t client) const { afc_client_free(client); }
};
// The NULL-terminated string lists that AFC hands out (directory names, file-info pairs).
struct AFCStringListDeleter {
    // afc_dictionary_free releases each string of the list and the array itself, so the alias owns
    // both.
    void operator()(char** list) const { afc_dictionary_free(list); }
};
struct InstProxyClientDeleter {
    void operator()(instproxy_client_t client) const { instproxy_client_free(client); }
};
struct InstProxyOptionsDeleter {
    void operator()(plist_t options) const { instproxy_client_options_free(options); }
};
// Strings the C libraries leave to the caller are released with std::free.
struct CStringDeleter {
    void operator()(char* text) const { std::free(text); }
};

using IDevicePtr = std::unique_ptr<std::remove_pointer_t<idevice_t>, IDeviceDeleter>;
using LockdownClientPtr = std::unique_ptr<std::remove_pointer_t<lockdownd_client_t>, LockdownClientDeleter>;
using ServiceDescriptorPtr
    = std::unique_ptr<std::remove_pointer_t<lockdownd_service_descriptor_t>, ServiceDescriptorDeleter>;
using PlistPtr = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistDeleter>;
using CStringPtr = std::unique_ptr<char, CStringDeleter>;
using HouseArrestClientPtr
    = std::unique_ptr<std::remove_pointer_t<house_arrest_client_t>, HouseArrestClientDeleter>;
using AFCClientPtr = std::unique_ptr<std::remove_pointer_t<afc_client_t>, AFCClientDeleter>;
using AFCStringListPtr = std::unique_ptr<char*, AFCStringListDeleter>;
using InstProxyClientPtr = std::unique_ptr<std::remove_pointer_t<instproxy_client_t>, InstProxyClientDeleter>;
using InstProxyOptionsPtr = std::unique_ptr<std::remove_pointer_t<plist_t>, InstProxyOptionsDeleter>;
