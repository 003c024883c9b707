/*
 * Shared fixtures for the transfer tests. ByteReports and FolderReports record progress callbacks,
 * which may arrive on the service's threads, under a mutex. TransferFixture builds on
 * ServiceFixture: it adds a phone storage holding DCIM, a fake adb tool, a local temporary folder
 * and a stepping clock, and builds the DeviceFileService from them on first use. A test sets the
 * clock or the staging wait first and then calls service(). TearDown checks three things: that no
 * transport outlived its use, that the phone saw no protocol violations, and that no
 * partial-download folder is left in the local folder.
 */
#pragma once

#include "DeviceFileServiceTestSupport.h"

#include "Bridge/VelmoraError.h"
#include "Fixtures/FakeADB.h"
#include "Fixtures/SteppingClock.h"
#include "Platform/OperationCancelled.h"
#include "Platform/PartialDownload.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <mutex>

namespace DeviceFileServiceTesting {

// Byte progress as it was reported, in order, from whatever thread reported it.
class ByteReports {
public:
    using Report = std::pair<qint64, qint64>;

    // The returned callback captures this, so the ByteReports must outlive every call to it. The
    // lock is released before also runs, so also may call reports() without deadlocking.
    DeviceFileService::ByteProgress callback(std::function<void(const Report&)> also = {})
    {
        return [this, also](qint64 done, qint64 total) {
            {
                std::lock_guard lock(m_mutex);
                m_reports.emplace_back(done, total);
            }
            if (also)
                also({ done, total });
        };
    }
    std::vector<Report> reports() const
    {
        std::lock_guard lock(m_mutex);
        // Returns a copy, so a test can inspect the reports while the service is still adding to
        // them.
        return m_reports;
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_reports.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Report> m_reports;
};

// Folder progress as it was reported, in order.
class FolderReports {
public:
    DeviceFileService::DirectoryProgress callback(std::function<void(const TransferProgress&)> also = {})
    {
        // Same pattern as ByteReports: record under the lock, then call also outside it.
        return [this, also](const TransferProgress& record) {
            {
                std::lock_guard lock(m_mutex);
                m_reports.push_back(record);
            }
            if (also)
                also(record);
        };
    }
    std::vector<TransferProgress> reports() const
    {
        std::lock_guard lock(m_mutex);
        return m_reports;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<TransferProgress> m_reports;
};

// The service over the simulated phone (MTP) and the fake adb tool playing the same phone (Turbo Mode),
// a local folder for the computer's side, and a clock that moves a fixed step on every reading.
class TransferFixture : public ServiceFixture {
protected:
    TransferFixture()
    {
        storage = phone.addStorage("Internal shared storage", 64'000'000'000, 32'000'000'000);
        dcim = phone.addFolder(storage, root, "DCIM");
    }

    void SetUp() override
    {
        // Failing here stops the test before it uses a fake adb tool or local folder that could
        // not be created.
        ASSERT_TRUE(fake.isValid());
        ASSERT_TRUE(local.isValid());
    }

    void TearDown() override
    {
        // This only passes once the service is gone, so derived fixtures call destroyService()
        // before this TearDown.
        EXPECT_TRUE(allTransportsReleased());
        EXPECT_TRUE(phone.violations().empty());
        EXPECT_EQ(leftovers(local.path()), QStringList());
    }

    DeviceFileService::Dependencies transferDependencies()
    {
        // The locator is given only the fake tool's path, so Turbo Mode always runs the fake adb.
        DeviceFileService::Dependencies result = dependencies(ADBToolLocator(QStringList { fake.adbPath() }));
        result.clock = clock;
        // The clock and the staging wait are copied when the service is built; changing them
        // afterwards has no effect on an existing service.
        result.stagingWait = stagingWait;
        return result;
    }

    // Made on first use, so that a test can change the clock or the staging wait before.
    DeviceFileService& service()
    {
        if (!m_service)
            m_service = std::make_unique<DeviceFileService>(transferDependencies());
        return *m_service;
    }
    void destroyService() { m_service.reset(); }
    // The computer starts again: its temporary directory (which holds the service's private folder) is
    // emptied, and nothing else; the application, and so the service, starts anew, and finds the phone
    // anew.
    void restart()
    {
        destroyService();
        // Only the contents of privateRoot are removed; the folder itself and stateRoot stay, as a
        // restart keeps the user's state.
        QDir temporary(privateRoot.path());
        for (const QString& name :
            temporary.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            ASSERT_TRUE(QDir(temporary.filePath(name)).removeRecursively());
        phone.plugInAgain();
    }

    static bool isCancellation(const std::exception_ptr& failure)
    {
        // Returns true only for OperationCancelled. A null failure, or any other exception, gives
        // false.
        try {
            if (failure)
                std::rethrow_exception(failure);
        } catch (const OperationCancelled&) {
            return true;
        } catch (...) {
        }
        return false;
    }

    // Private download folders left anywhere below folder: a finished or failed transfer leaves none.
    static QStringList leftovers(const QString& folder)
    {
        QStringList found;
        QDirIterator iterator(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (iterator.hasNext()) {
            iterator.next();
            // Partial downloads are recognised only by the folder-name prefix, at any depth below
            // folder.
            if (iterator.fileName().startsWith(QLatin1String(PartialDownload::folderPrefix)))
                found.append(iterator.filePath());
        }
        return found;
    }

    // Every entry below folder as "<relative path>" for folders and "<relative path>=<content>" for files.
    static QStringList treeOf(const QString& folder)
    {
        QStringList entries;
        const QDir root(folder);
        QDirIterator iterator(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (iterator.hasNext()) {
            iterator.next();
            const QString relative = root.relativeFilePath(iterator.filePath());
            if (iterator.fileInfo().isDir()) {
                // The trailing '/' keeps an empty folder distinct from an empty file, which shows
                // as "name=".
                entries.append(relative + QLatin1Char('/'));
                continue;
            }
            QFile file(iterator.filePath());
            entries.append(relative + QLatin1Char('=')
                + (file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("?")));
        }
        // Sorted so the result does not depend on the order QDirIterator visits entries.
        entries.sort();
        return entries;
    }

    QString localFile(const QString& relativePath, const QByteArray& content)
    {
        const QString path = local.filePath(relativePath);
        // Makes any missing parent folders, so relative paths such as "a/b/c.txt" work.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // A short write is recorded as a test failure, not thrown; the path is returned anyway.
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            ADD_FAILURE() << "cannot write " << path.toStdString();
        return path;
    }

    static QByteArray contentOf(const QString& path)
    {
        QFile file(path);
        // The "<missing>" marker makes a failed comparison print something readable instead of an
        // empty value.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    static QByteArray pattern(qsizetype size)
    {
        QByteArray content(size, Qt::Uninitialized);
        for (qsizetype index = 0; index < size; ++index)
            content[index] = char('a' + index * 7 % 26);
        return content;
    }

    static std::vector<std::uint8_t> toBytes(const QByteArray& content)
    {
        return std::vector<std::uint8_t>(content.begin(), content.end());
    }

    static FileItem phoneItem(const QString& path, qint64 size, std::optional<quint32> handle = std::nullopt,
        bool isDirectory = false)
    {
        FileItem item;
        item.path = path;
        // The last non-empty section: "/sdcard/DCIM/Camera" and "/sdcard/DCIM/Camera/" both give
        // "Camera".
        item.name = path.section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty);
        item.size = size;
        // Without a handle, the item looks like one listed through adb, which MTP staging rejects.
        item.handle = handle;
        item.isDirectory = isDirectory;
        return item;
    }

    // Every object of the phone's storage below `folder`: "<path>/" for folders and "<path>=<bytes>" for
    // files, sorted.
    QStringList phoneTree(std::uint32_t folder = root) const
    {
        QStringList entries;
        // Written as a std::function so the lambda can call itself through walk.
        const std::function<void(std::uint32_t, const QString&)> walk
            = [&](std::uint32_t parent, const QString& prefix) {
                  for (const std::uint32_t child : phone.children(storage, parent)) {
                      const SimulatedMTPResponder::Object object = *phone.object(child);
                      const QString path = prefix + QString::fromStdString(object.name);
                      if (!object.isFolder()) {
                          entries.append(path + QLatin1Char('=')
                              + QByteArray(reinterpret_cast<const char*>(object.content.data()),
                                  qsizetype(object.content.size())));
                          continue;
                      }
                      entries.append(path + QLatin1Char('/'));
                      // Recurses with the folder's path plus '/' as the prefix for its children.
                      walk(child, path + QLatin1Char('/'));
                  }
              };
        walk(folder, QString());
        entries.sort();
        return entries;
    }

    QByteArray phoneContent(const std::string& path) const
    {
        const std::optional<std::uint32_t> handle = phone.find(storage, path);
        // Gives the same marker as contentOf, so a comparison between the two sides reads alike.
        if (!handle)
            return "<missing>";
        const std::vector<std::uint8_t> content = phone.object(*handle)->content;
        return QByteArray(reinterpret_cast<const char*>(content.data()), qsizetype(content.size()));
    }

    FakeADB fake;
    QTemporaryDir local;
    // Each reading of the clock advances it 100 ms, so timings computed from it do not depend on
    // the machine's speed.
    ADBTransferProcess::Clock clock = SteppingClock(std::chrono::milliseconds(100));
    // Long enough that a small copy usually finishes within the stageItemForDrag call and comes
    // back ready.
    std::chrono::milliseconds stagingWait { 2000 };
    std::uint32_t storage = 0, dcim = 0;
    const DeviceInfo mtp = androidDevice(ProtocolMode::mtp);
    const DeviceInfo turbo = androidDevice(ProtocolMode::adbTurbo);

private:
    std::unique_ptr<DeviceFileService> m_service;
};

using Invocations = QList<QStringList>;

} // namespace DeviceFileServiceTesting
