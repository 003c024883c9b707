/*
 * Fills a PreviewDocument for a local path. load records the file's facts first, then for a
 * regular file tries loadImage, and falls back to loadText only when no image reader accepts the
 * file. Each loader returns true once it has settled the document, either with content or with a
 * note. So a picture that is too large or broken is never tried again as text.
 */
#include "PreviewDocumentLoader.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QStringDecoder>

#include <algorithm>

namespace {

// The estimated decoded size counts one 32-bit pixel as four bytes against the image byte limit.
constexpr qint64 bytesPerPixel = 4;

} // namespace

PreviewDocument PreviewDocumentLoader::load(const QString& path) const
{
    PreviewDocument document;
    const QFileInfo info(path);
    document.path = path;
    document.fileName = info.fileName();
    document.isDirectory = info.isDir();
    document.size = info.isDir() ? 0 : info.size();
    if (info.exists())
        document.modifiedDate = info.lastModified().toUTC();
    document.category
        = info.isDir() ? FileCategory::folder : fileCategoryForExtension(info.suffix().toLower());
    // A folder, or anything else that is not a regular file, keeps only its facts; only a path
    // that no longer exists gets a note.
    if (!info.isFile()) {
        if (!info.exists())
            document.note = QStringLiteral("The file is no longer there.");
        return document;
    }
    if (!loadImage(document))
        loadText(document);
    return document;
}

bool PreviewDocumentLoader::loadImage(PreviewDocument& document) const
{
    QImageReader reader(document.path);
    // The decoder refuses anything larger by itself as well, whatever the header said.
    reader.setAllocationLimit(int(std::max<qint64>(1, m_limits.imageBytes / (1024 * 1024))));
    if (!reader.canRead())
        return false;
    const QSize declared = reader.size();
    if (declared.isValid()
        && qint64(declared.width()) * qint64(declared.height()) * bytesPerPixel > m_limits.imageBytes) {
        document.note = QStringLiteral("The picture is too large to show (%1 \u00d7 %2 pixels).")
                            .arg(declared.width())
                            .arg(declared.height());
        return true;
    }
    QImage image = reader.read();
    if (image.isNull()) {
        document.note = QStringLiteral("The picture cannot be read: %1").arg(reader.errorString());
        return true;
    }
    document.kind = PreviewDocument::Kind::image;
    document.image = std::move(image);
    return true;
}

bool PreviewDocumentLoader::loadText(PreviewDocument& document) const
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(document.path);
    if (!type.inherits(QStringLiteral("text/plain")))
        return false;
    QFile file(document.path);
    if (!file.open(QIODevice::ReadOnly)) {
        document.note = QStringLiteral("The file cannot be read: %1").arg(file.errorString());
        return true;
    }
    const QByteArray bytes = file.read(m_limits.textBytes);
    // A character cut at the limit is dropped rather than shown as a replacement character.
    QStringDecoder decoder(QStringDecoder::Utf8);
    document.text = decoder.decode(bytes);
    // Any byte left unread past textBytes marks the text as truncated.
    document.isTextTruncated = !file.atEnd();
    document.kind = PreviewDocument::Kind::text;
    return true;
}
