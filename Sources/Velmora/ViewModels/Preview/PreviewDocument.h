#pragma once

#include "Models/Files/FileCategory.h"

#include <QDateTime>
#include <QImage>
#include <QString>

#include <optional>

// What the preview window shows for one local file: its picture, the beginning of its text, or, for
// anything else, its facts. The facts are filled in for every kind.
struct PreviewDocument {
    enum class Kind { image, text, facts };

    Kind kind = Kind::facts;
    QString path;
    QString fileName;
    bool isDirectory = false;
    qint64 size = 0;
    std::optional<QDateTime> modifiedDate;
    FileCategory category = FileCategory::other;
    QImage image; // kind image only
    QString text; // kind text only
    bool isTextTruncated = false; // the file holds more text than is shown
    // Why the picture or the text of the file is not shown (too large, unreadable); empty otherwise.
    QString note;
};
