#pragma once

#include <QByteArrayList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <map>
#include <optional>

// Faults and oddities that a test switches on for one simulated app container. Container paths are
// given cleaned, with a leading "/" ("/", "/Documents/a.txt"), except where a field says otherwise.
struct SimulatedAFCFaults {
    // AFC status codes, as the library numbers them.
    static constexpr quint64 objectNotFound = 8;
    static constexpr quint64 permissionDenied = 10;
    static constexpr quint64 noSpaceLeft = 18;
    static constexpr quint64 ioError = 20;

    // ReadDirectory of a path exactly as the client sent it ("/", "", "Documents", "./Documents")
    // answers this status.
    std::map<QString, quint64> listingStatuses;
    // Every request that names this path (listing, attributes, opening, making, removing, either side
    // of a rename) answers this status.
    std::map<QString, quint64> pathStatuses;
    // Names added to the listing of a folder after its real entries: names that no folder on this
    // computer could hold ("../x", "a/b").
    std::map<QString, QStringList> extraNames;
    // The raw strings that GetFileInfo answers for a path instead of its real attributes (an odd count
    // leaves the last key without a value).
    std::map<QString, QByteArrayList> fileInfo;
    // GetFileInfo of the path answers this status (ioError: the device's storage cannot read the item's
    // attributes); every other request goes on as usual.
    std::map<QString, quint64> fileInfoStatuses;
    // Folders list their entries in descending name order instead of ascending.
    bool reverseListingOrder = false;

    // FileRead on a file opened from the path answers status once afterBytes have been read from it.
    struct ReadFailure {
        qint64 afterBytes = 0;
        quint64 status = ioError;
    };
    std::map<QString, ReadFailure> readFailures;
    // FileWrite on a file opened from the path answers status, storing nothing, once afterBytes have
    // been written to it. A key ending in "/" ("/Documents/") stands for every file opened directly in
    // that folder, whatever its name (an upload writes under a temporary name of its own).
    struct WriteFailure {
        qint64 afterBytes = 0;
        quint64 status = ioError;
    };
    std::map<QString, WriteFailure> writeFailures;
    // The bytes that the container takes in all, over every FileWrite: a write that does not fit stores
    // what fits and answers noSpaceLeft.
    std::optional<qint64> writeCapacity;
    // The device is unplugged when a FileRead or FileWrite arrives after this many bytes of file data
    // have gone through the container: it is detached instead of answering.
    std::optional<qint64> vanishAfterBytes;
    // The device is unplugged when a request of this operation ("GetFileInfo") names this path: it is
    // detached instead of answering.
    struct Request {
        QString operation;
        QString path;
    };
    std::optional<Request> vanishAt;
};
