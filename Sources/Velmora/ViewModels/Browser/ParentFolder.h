#pragma once

#include <QString>

#include <optional>

// Going up from a browser pane's folder.
namespace ParentFolder {

// The path without its last component: trailing "/" are ignored, the parent of a top-level folder
// ("/a") is "/", and a path without any "/" gives "" ("/a/b/" gives "/a", "/" gives "/").
QString removingLastComponent(const QString& path);

// The folder that going up from currentPath opens, absent at rootPath and at "/". A parent that is
// "/" or empty gives rootPath. An Android phone opens the parent wherever it lies (from
// /storage/sdcard, /storage; from /storage, rootPath); an app container never leaves rootPath.
std::optional<QString> upTarget(const QString& currentPath, const QString& rootPath, bool isAndroid);

} // namespace ParentFolder
