#pragma once

#include "Models/FileItem.h"
#include "ViewModels/FileBrowserViewModel.h"

#include <QList>
#include <QStringList>
#include <gtest/gtest.h>

namespace FileBrowserTesting {

// The entries' names, folders marked by a trailing "/".
inline QStringList namesOf(const QList<FileItem>& items)
{
    QStringList names;
    for (const FileItem& item : items)
        names.append(item.name + (item.isDirectory ? "/" : ""));
    return names;
}

// The shown entry of that name; a test failure and an empty entry when none is shown.
inline FileItem shownItem(const FileBrowserViewModel& viewModel, const QString& name)
{
    for (const FileItem& item : viewModel.filteredItems()) {
        if (item.name == name)
            return item;
    }
    ADD_FAILURE() << "not shown: " << name.toStdString();
    return {};
}

} // namespace FileBrowserTesting
