#pragma once

#include "ViewModels/Browser/PathComponent.h"

#include <QList>
#include <QString>

// The crumb trails of a browser pane's folder, from the pane's top down to the folder itself. Every
// call builds crumbs with new ids.
namespace Breadcrumbs {

// The name of an Android pane's first crumb, which always opens the shared storage.
inline constexpr const char* androidStorageName = "Internal Storage";
inline constexpr const char* androidStorageRoot = "/sdcard";
// The first crumb of an iOS pane without an app name.
inline constexpr const char* defaultAppName = "Documents";

// An app container: the first crumb is named appName (or "Documents") and opens rootPath; one crumb
// follows per folder below rootPath ("" counts as "/", empty components are skipped).
QList<PathComponent> forContainer(const QString& path, const QString& rootPath, const QString& appName);

// An Android phone: "Internal Storage" opening /sdcard, then one crumb per folder below it. A path
// outside /sdcard ("/storage/sdcard" for a removable card) gets one crumb per folder of its own, from
// its top down, after "Internal Storage", so every crumb opens the folder it names.
QList<PathComponent> forAndroid(const QString& path);

} // namespace Breadcrumbs
