#pragma once

#include "Models/Files/FileCategory.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QString>

#include <optional>

// One listed file or folder, on a device or on this computer.
struct FileItem {
    QString name; // last path component as shown
    QString path; // full path on its side
    bool isDirectory = false;
    qint64 size = 0;
    std::optional<QDateTime> modifiedDate;
    std::optional<quint32> handle; // MTP object handle on an Android phone
    // The phone's USB attachment whose MTP sessions gave `handle` (MTPTransportProtocol::attachment; empty
    // when the transport could not tell). Once the phone is plugged in again the handle may name another
    // object, so it is used only in sessions of this attachment. Listings over MTP always give it.
    std::optional<QString> mtpAttachment;
    // The phone's MTP storage whose listing gave `handle`: a handle number the phone gives again may name
    // an object on another storage.
    std::optional<quint32> mtpStorage;
    std::optional<QString> customId; // when present, the identity instead of the path
    // A symbolic link, where the listing tells (AFC); such an entry counts as a file of the link's own
    // size, and whatever it leads to is reached through it.
    bool isSymbolicLink = false;

    QString id() const { return customId ? *customId : path; }
    // The text after the last dot of the name, in lower case; empty when there is none.
    QString fileExtension() const;
    FileCategory category() const;
    QString formattedSize() const;
    // Undated items sort as the oldest.
    QDateTime modifiedDateOrEpoch() const;
    QString iconName() const { return sfSymbol(category()); }

    bool operator==(const FileItem&) const = default;
};

size_t qHash(const FileItem& item, size_t seed = 0);
