#pragma once

#include "ViewModels/Preview/PreviewDocument.h"

#include <QString>

// Reads a local file for the preview window. The file is a copy of a device file, so its contents are
// outside input: a picture is decoded only when the size it declares fits the allocation limit (a few
// header bytes may declare a picture of gigabytes), and the decoder itself is held to that limit too;
// text is read up to a byte limit.
class PreviewDocumentLoader {
public:
    struct Limits {
        // Bytes the decoded picture may take (four per pixel). A 48-megapixel photo takes 192 MB.
        qint64 imageBytes = 256LL * 1024 * 1024;
        // Bytes of text read; the rest is left out and the document says so.
        qint64 textBytes = 512 * 1024;
    };

    PreviewDocumentLoader() = default;
    explicit PreviewDocumentLoader(Limits limits)
        : m_limits(limits)
    {
    }

    // Never throws: what cannot be read is shown by its facts with a note.
    PreviewDocument load(const QString& path) const;

private:
    bool loadImage(PreviewDocument& document) const;
    bool loadText(PreviewDocument& document) const;

    Limits m_limits;
};
