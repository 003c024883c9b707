/*
 * Helpers for browser view tests: a FilePanels whose answers are preset fields and which can run
 * one callback while a panel is open, a factory that builds and shows an Android browser window,
 * and functions that wait for a content page, read or click table rows by name, find an action by
 * object name, and wait on or summarise transfer jobs. The row helpers all match the display text
 * of column 0, so the first row with that name wins.
 */
#pragma once

#include "Fixtures/EventWait.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"
#include "ViewModels/Transfers/TransferViewModel.h"
#include "Views/Browser/FileBrowserView.h"
#include "Views/Browser/FileListModel.h"
#include "Views/Browser/FileTableView.h"
#include "Views/Components/FilePanels.h"

#include <QAction>
#include <QHeaderView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// File panels answered by the test: what the user would choose, and how often each was asked.
class ScriptedFilePanels : public FilePanels {
public:
    QStringList filesToUpload;
    std::optional<QString> folderToUpload;
    std::optional<QString> downloadFolder;
    // Counts only the download folder requests; the upload choices are not counted.
    int downloadFolderAsked = 0;
    // Runs while a panel is open, as what a real panel's own event loop would handle meanwhile.
    std::function<void()> whileOpen;

    // Each chooser hands back the preset field after running whileOpen.
    QStringList chooseFilesToUpload(QWidget*) override
    {
        runWhileOpen();
        return filesToUpload;
    }
    std::optional<QString> chooseFolderToUpload(QWidget*) override
    {
        runWhileOpen();
        return folderToUpload;
    }
    std::optional<QString> chooseDownloadFolder(QWidget*) override
    {
        ++downloadFolderAsked;
        runWhileOpen();
        return downloadFolder;
    }

protected:
    void runWhileOpen()
    {
        // std::exchange empties whileOpen before calling it, so the callback runs at most once,
        // even if it opens another panel itself.
        if (whileOpen)
            std::exchange(whileOpen, {})();
    }
};

namespace BrowserViewTesting {

// The browser window of an Android phone's storage over files, opened at initialPath (the storage's top
// when none), 900 by 700 and shown; it prints nowhere.
inline std::unique_ptr<FileBrowserView> shownAndroidBrowser(DeviceFileService& files,
    TransferViewModel& transfers, FilePanels& panels, const DeviceInfo& device,
    const std::optional<QString>& initialPath = std::nullopt)
{
    FileBrowserController::Inputs inputs;
    inputs.device = device;
    inputs.initialPath = initialPath;
    FileBrowserViewModel::Dependencies browsing;
    browsing.androidFiles = &files;
    browsing.printLine = [](const QString&) {};
    auto browser = std::make_unique<FileBrowserView>(
        inputs, FileBrowserController::Environment {}, transfers, panels, browsing);
    browser->resize(900, 700);
    browser->show();
    return browser;
}

inline bool waitForContent(const FileBrowserView& view, const QString& page)
{
    // On a timeout the failure names the page that is shown and the page that was awaited.
    const bool shown = waitUntil([&] { return view.currentContentName() == page; });
    EXPECT_TRUE(shown) << "showing " << view.currentContentName().toStdString() << ", not "
                       << page.toStdString();
    return shown;
}

inline QStringList rowNames(FileBrowserView& view)
{
    QStringList names;
    const FileListModel& model = view.listModel();
    for (int row = 0; row < model.rowCount(); ++row)
        names.append(model.data(model.index(row, 0)).toString());
    return names;
}

// The centre of a cell of the named entry, in the table's viewport.
inline QPoint cellOf(FileBrowserView& view, const QString& name, int column = 0)
{
    FileListModel& model = view.listModel();
    for (int row = 0; row < model.rowCount(); ++row) {
        // The first row whose name matches is used; column picks the cell within that row.
        if (model.data(model.index(row, 0)).toString() == name)
            return view.tableView()->visualRect(model.index(row, column)).center();
    }
    ADD_FAILURE() << "no row " << name.toStdString();
    // A missing name records a failure and returns QPoint(), the viewport's top-left corner, which
    // clickRow would then click.
    return {};
}

inline void clickRow(
    FileBrowserView& view, const QString& name, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::mouseClick(view.tableView()->viewport(), Qt::LeftButton, modifiers, cellOf(view, name));
}

inline void doubleClickRow(FileBrowserView& view, const QString& name)
{
    QTest::mouseDClick(view.tableView()->viewport(), Qt::LeftButton, Qt::NoModifier, cellOf(view, name));
}

inline QAction* action(FileBrowserView& view, const char* name)
{
    // Searches the view's children recursively by objectName; a miss records a failure and returns
    // nullptr.
    auto* found = view.findChild<QAction*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

inline bool waitUntilEnded(const TransferViewModel& transfers)
{
    // Waits until no job is queued or in progress and the view model is also no longer busy.
    return waitUntil([&] {
        for (const TransferJob& job : transfers.jobs()) {
            if (job.status == TransferJob::TransferStatus::queued
                || job.status == TransferJob::TransferStatus::inProgress)
                return false;
        }
        return !transfers.isBusy();
    });
}

inline QStringList statusesOf(const TransferViewModel& transfers)
{
    QStringList statuses;
    for (const TransferJob& job : transfers.jobs())
        statuses.append(rawValue(job.status) + (job.error ? QStringLiteral(": ") + *job.error : QString()));
    return statuses;
}

} // namespace BrowserViewTesting
