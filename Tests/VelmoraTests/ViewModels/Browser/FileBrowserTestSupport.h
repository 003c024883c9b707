#pragma once

#include "Fixtures/EventWait.h"
#include "Fixtures/SimulatedAppDevice.h"
#include "Models/Files/FileItem.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"

#include <QList>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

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

// A pane connected to the app container of the simulated iPhone (SimulatedAppDevice), printing nowhere;
// a test failure when the connect does not finish.
inline std::unique_ptr<FileBrowserViewModel> connectedToSimulatedApp()
{
    FileBrowserViewModel::Dependencies dependencies;
    dependencies.printLine = [](const QString&) {};
    auto viewModel = std::make_unique<FileBrowserViewModel>(dependencies);
    const QFuture<void> connecting = viewModel->connect(SimulatedAppDevice::udid, SimulatedAppDevice::bundleId,
        QStringLiteral("Journal"), std::nullopt, {});
    EXPECT_TRUE(waitUntil([&] { return connecting.isFinished(); }));
    return viewModel;
}

} // namespace FileBrowserTesting
