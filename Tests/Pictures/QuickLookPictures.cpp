// The preview window with a picture, a text and a file it cannot show, each a copy as a phone gives it.

#include "PictureRegistry.h"

#include "ViewModels/Preview/PreviewDocumentLoader.h"
#include "Views/Preview/QuickLookPreviewWindow.h"

#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

namespace {

// A landscape photo stand-in: sky, sea, sand and a sun, 1600 by 1200 pixels like a phone's thumbnail.
void writePhoto(const QString& path)
{
    QImage image(1600, 1200, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 700);
    sky.setColorAt(0, QColor(0x3a, 0x7b, 0xd5));
    sky.setColorAt(1, QColor(0xa8, 0xd8, 0xf0));
    painter.fillRect(0, 0, 1600, 700, sky);
    painter.fillRect(0, 700, 1600, 250, QColor(0x1d, 0x5c, 0x8a));
    painter.fillRect(0, 950, 1600, 250, QColor(0xe6, 0xcf, 0x9c));
    painter.setBrush(QColor(0xff, 0xd3, 0x4e));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(1200, 260), 120, 120);
    painter.end();
    image.save(path, "JPG", 90);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// The file goes after the window that shows it.
struct PreviewOwner {
    std::shared_ptr<QTemporaryDir> folder;
    std::unique_ptr<QuickLookPreviewWindow> window;
};

// The window showing the file that make() writes into a folder of its own, kept until the picture is taken.
PictureScene previewOf(
    const QString& name, const std::function<void(const QString&)>& make, PreviewDocumentLoader loader = {})
{
    auto folder = std::make_shared<QTemporaryDir>();
    const QString path = folder->filePath(name);
    make(path);
    auto owner = std::make_shared<PreviewOwner>();
    owner->folder = std::move(folder);
    owner->window = std::make_unique<QuickLookPreviewWindow>();
    owner->window->setDocument(loader.load(path));
    QWidget* window = owner->window.get();
    return { window, std::move(owner), nullptr };
}

PictureScene photo()
{
    return previewOf(QStringLiteral("IMG_2041.JPG"), writePhoto);
}

PictureScene notes()
{
    return previewOf(QStringLiteral("Packing list.txt"), [](const QString& path) {
        writeFile(path,
            "Packing list for the coast\n\n"
            "- passport and tickets\n- charger and USB cable\n- sun cream\n- two books\n"
            "- swimming things\n\nAsk Mira about the ferry times (08:15 or 10:40?).\n");
    });
}

PictureScene package()
{
    return previewOf(QStringLiteral("velmora-companion.apk"), [](const QString& path) {
        writeFile(path, QByteArray("PK\x03\x04", 4) + QByteArray(2'400'000, '\x11'));
    });
}

PictureScene hostilePicture()
{
    // A picture file whose header claims 30,000 by 30,000 pixels (3.6 GB decoded): shown by its facts, never
    // decoded.
    return previewOf(QStringLiteral("huge.ppm"), [](const QString& path) {
        writeFile(path, QByteArray("P6\n30000 30000\n255\n") + QByteArray(64, '\0'));
    });
}

const PictureGroup group(QStringLiteral("quick-look"),
    {
        { QStringLiteral("quick-look-image"), { 640, 480 }, [](PictureStudio&) { return photo(); } },
        { QStringLiteral("quick-look-text"), { 640, 480 }, [](PictureStudio&) { return notes(); } },
        { QStringLiteral("quick-look-other-file"), { 640, 480 }, [](PictureStudio&) { return package(); } },
        { QStringLiteral("quick-look-other-file-dark"), { 640, 480 },
            [](PictureStudio&) { return package(); }, Picture::Theme::dark },
        { QStringLiteral("quick-look-refused-picture"), { 640, 480 },
            [](PictureStudio&) { return hostilePicture(); } },
    });

} // namespace
