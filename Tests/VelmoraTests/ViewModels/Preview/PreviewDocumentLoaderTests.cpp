// What the preview window is given for a local file: picture, text or facts, with the limits that keep a
// hostile file from costing memory.

#include "ViewModels/Preview/PreviewDocumentLoader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Bitwise CRC, least significant bit first: start at all ones, XOR in each byte, and for each of
// its eight bits shift right, folding in the constant only when the dropped bit was 1; then invert
// the result. 0u - (crc & 1u) is all ones or zero, so it does the fold without a branch. PNG
// readers check this value for each chunk.
quint32 crc32Of(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Most significant byte first, as PNG stores lengths and sizes; 0x01020304 becomes the bytes 01 02
// 03 04.
QByteArray bigEndian(quint32 value)
{
    const char bytes[] { char(value >> 24), char(value >> 16), char(value >> 8), char(value) };
    return QByteArray(bytes, 4);
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& data)
{
    // A chunk is the data length, the four-letter type, the data, then the CRC over type and data;
    // the length counts only the data.
    return bigEndian(quint32(data.size())) + type + data + bigEndian(crc32Of(type + data));
}

// A well-formed PNG that declares width by height pixels in its header but holds a few bytes of data.
QByteArray pngDeclaring(quint32 width, quint32 height)
{
    // The width and height go into the header chunk first, so a reader learns the size before it
    // reaches any pixel data.
    const QByteArray header = bigEndian(width) + bigEndian(height) + QByteArray("\x08\x06\x00\x00\x00", 5);
    // qCompress puts a four-byte length before its zlib stream; mid(4) removes it. Sixteen bytes
    // of pixel data are far short of what the header declares, yet the expected note is "too
    // large" rather than "cannot be read", which shows the size is judged from the header alone.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header)
        + pngChunk("IDAT", qCompress(QByteArray(16, '\0')).mid(4)) + pngChunk("IEND", {});
}

class PreviewDocumentLoaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // The QFile closes when it goes out of scope, before load reads the path; a failed open counts
    // as a non-fatal test failure.
    QString write(const QString& name, const QByteArray& bytes) const
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Encodes a real image of the given size as PNG in memory, so the file decodes in full.
    static QByteArray png(int width, int height)
    {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    QTemporaryDir folder;
    PreviewDocumentLoader loader;
};

TEST_F(PreviewDocumentLoaderTest, PictureIsDecoded)
{
    const PreviewDocument document = loader.load(write("IMG_1.png", png(40, 30)));

    EXPECT_EQ(document.kind, PreviewDocument::Kind::image);
    EXPECT_EQ(document.image.size(), QSize(40, 30));
    EXPECT_EQ(document.fileName, "IMG_1.png");
    EXPECT_EQ(document.category, FileCategory::image);
    EXPECT_TRUE(document.note.isEmpty());
}

// A few header bytes may declare a picture of any size; none of them is decoded.
TEST_F(PreviewDocumentLoaderTest, PictureDeclaringAHugeSizeIsRefusedUndecoded)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The three declare a square, an extreme width, and thirty thousand on both sides; the default
    // loader refuses each of them.
    const Case cases[] {
        { "huge.png", pngDeclaring(100000, 100000) },
        { "wide.png", pngDeclaring(1000000, 100) },
        { "tall.png", pngDeclaring(30000, 30000) },
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const PreviewDocument document = loader.load(write(row.name, row.bytes));

        EXPECT_EQ(document.kind, PreviewDocument::Kind::facts);
        EXPECT_TRUE(document.image.isNull());
        EXPECT_TRUE(document.note.startsWith("The picture is too large to show"))
            << document.note.toStdString();
    }
}

TEST_F(PreviewDocumentLoaderTest, PictureOverTheAllocationLimitIsRefused)
{
    // The limit is 40,000 bytes, four bytes a pixel for 100 by 100: 100×100 fits exactly, while
    // 101×100 needs 40,400 and is refused.
    const PreviewDocumentLoader small(PreviewDocumentLoader::Limits { .imageBytes = 100 * 100 * 4 });

    EXPECT_EQ(small.load(write("fits.png", png(100, 100))).kind, PreviewDocument::Kind::image);
    const PreviewDocument refused = small.load(write("over.png", png(101, 100)));
    EXPECT_EQ(refused.kind, PreviewDocument::Kind::facts);
    // The note gives the declared width, then the height, joined by a multiplication sign.
    EXPECT_EQ(refused.note, "The picture is too large to show (101 \u00d7 100 pixels).");
}

TEST_F(PreviewDocumentLoaderTest, BrokenPictureShowsItsFactsWithANote)
{
    QByteArray truncated = png(50, 50);
    // Sixty bytes keep the 8-byte signature and the 25-byte header chunk but cut what follows, so
    // the file is recognised yet cannot be decoded.
    truncated.truncate(60);
    const PreviewDocument document = loader.load(write("broken.png", truncated));

    EXPECT_EQ(document.kind, PreviewDocument::Kind::facts);
    EXPECT_TRUE(document.note.startsWith("The picture cannot be read"));
}

TEST_F(PreviewDocumentLoaderTest, TextIsReadUpToTheLimit)
{
    // With a 10-byte limit, a ten-byte file is read whole and not flagged; a sixteen-byte file
    // gives its first ten bytes and the flag, while size still reports 16.
    const PreviewDocumentLoader small(PreviewDocumentLoader::Limits { .textBytes = 10 });

    const PreviewDocument whole = small.load(write("short.txt", "0123456789"));
    EXPECT_EQ(whole.kind, PreviewDocument::Kind::text);
    EXPECT_EQ(whole.text, "0123456789");
    EXPECT_FALSE(whole.isTextTruncated);

    const PreviewDocument cut = small.load(write("long.txt", "0123456789abcdef"));
    EXPECT_EQ(cut.text, "0123456789");
    EXPECT_TRUE(cut.isTextTruncated);
    EXPECT_EQ(cut.size, 16);
}

TEST_F(PreviewDocumentLoaderTest, CharacterCutAtTheLimitIsDropped)
{
    const PreviewDocumentLoader small(PreviewDocumentLoader::Limits { .textBytes = 4 });
    // "aaé" is four bytes up to the first byte of the second "é".
    const PreviewDocument document = small.load(write("accents.txt", "aa\xc3\xa9\xc3\xa9 and more"));

    EXPECT_EQ(document.kind, PreviewDocument::Kind::text);
    // The lone lead byte of the second é is dropped, not decoded into a replacement character.
    EXPECT_EQ(document.text, QString::fromUtf8("aa\xc3\xa9"));
}

TEST_F(PreviewDocumentLoaderTest, OtherFilesShowTheirFacts)
{
    // A zip signature and 2000 filler bytes, 2004 in all, which is neither a picture nor text.
    const QString path = write("setup.apk", QByteArray("PK\x03\x04", 4) + QByteArray(2000, '\x01'));
    const PreviewDocument document = loader.load(path);

    EXPECT_EQ(document.kind, PreviewDocument::Kind::facts);
    EXPECT_EQ(document.fileName, "setup.apk");
    EXPECT_EQ(document.size, 2004);
    EXPECT_EQ(document.category, FileCategory::apk);
    ASSERT_TRUE(document.modifiedDate);
    EXPECT_TRUE(document.note.isEmpty());
}

TEST_F(PreviewDocumentLoaderTest, FolderAndMissingFile)
{
    ASSERT_TRUE(QDir(folder.path()).mkdir("Camera"));
    // A folder gives facts with the directory flag; a missing path gives facts with a note rather
    // than an error.
    const PreviewDocument staged = loader.load(folder.filePath("Camera"));
    EXPECT_EQ(staged.kind, PreviewDocument::Kind::facts);
    EXPECT_TRUE(staged.isDirectory);
    EXPECT_EQ(staged.category, FileCategory::folder);

    const PreviewDocument missing = loader.load(folder.filePath("gone.txt"));
    EXPECT_EQ(missing.kind, PreviewDocument::Kind::facts);
    EXPECT_EQ(missing.note, "The file is no longer there.");
}

} // namespace
