#pragma once

#include <QString>

#include <initializer_list>

// The name of the private folder that holds the local copy of one device item: the parts that tell the
// item apart (the device, the app container, the path on the device) hashed together, so that two items
// of the same name never share a copy and nothing the device names can shape where the copy goes.
QString privateCopyKey(std::initializer_list<QString> identity);
