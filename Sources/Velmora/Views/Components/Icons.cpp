/*
 * Turns symbol names into icons and pixmaps. A fixed table maps each known name to freedesktop
 * theme names, tried in order. When the desktop theme is in use and has one of them, that theme
 * icon is used and its monochrome test is cached per theme. Otherwise the name's bundled SVG is
 * loaded from the resources, with unknown names drawn as the generic document. The chosen picture
 * is wrapped in a SymbolIconEngine with its monochrome flag and colour. For pixmap it is drawn
 * directly instead, tinted when monochrome.
 */
#include "Icons.h"

#include "Views/Components/SymbolIconEngine.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <algorithm>

// The pictures live in a static library: without this call the linker would leave them out. It declares
// the resource function, so it stays outside any namespace.
static void loadSymbolResources()
{
    // The lambda runs once, on the first call, so the resources are registered once however many
    // pictures are asked for.
    static const bool loaded = [] {
        // Registers the compiled-in resource set named Symbols with Qt's resource system.
        Q_INIT_RESOURCE(Symbols);
        return true;
    }();
    // Q_UNUSED only quiets the warning about the flag, which is never read.
    Q_UNUSED(loaded);
}

namespace {

// What a name missing from the table shows: a plain document.
const QString genericSymbol = QStringLiteral("doc");

struct IconSource {
    // Tried in order: the monochrome ("-symbolic") icon first, as the platform's symbols are drawn.
    QStringList themeNames;
};

// Freedesktop icon names of the same meaning; behind them, the application's own picture of the symbol.
// A theme name is given only where it shows what the symbol shows and no other symbol of the table
// takes it: two commands must never look alike (Up and Upload, Refresh and Sync). Where a theme's name
// would show another thing (its "go-up" and "go-down" are chevrons, not arrows), none is given.
const QHash<QString, IconSource>& table()
{
    // Built on first use. An entry with an empty list always takes the bundled picture. Each key
    // is also the file name bundledPath looks for among the resources.
    static const QHash<QString, IconSource> sources {
        { QStringLiteral("externaldrive.connected.to.line.below.fill"),
            { { QStringLiteral("drive-harddisk-usb-symbolic"),
                QStringLiteral("drive-removable-media-usb") } } },
        { QStringLiteral("cable.connector.slash"),
            { { QStringLiteral("network-wired-disconnected-symbolic"),
                QStringLiteral("network-wired-disconnected") } } },
        { QStringLiteral("iphone"),
            { { QStringLiteral("phone-apple-iphone-symbolic"), QStringLiteral("phone-symbolic"),
                QStringLiteral("phone") } } },
        { QStringLiteral("smartphone"), { { QStringLiteral("phone-symbolic"), QStringLiteral("phone") } } },
        { QStringLiteral("folder"), { { QStringLiteral("folder-symbolic"), QStringLiteral("folder") } } },
        { QStringLiteral("folder.fill"),
            { { QStringLiteral("folder-symbolic"), QStringLiteral("folder") } } },
        { QStringLiteral("doc"),
            { { QStringLiteral("text-x-generic-symbolic"), QStringLiteral("text-x-generic") } } },
        { QStringLiteral("arrow.clockwise"),
            { { QStringLiteral("view-refresh-symbolic"), QStringLiteral("view-refresh") } } },
        { QStringLiteral("eye"),
            { { QStringLiteral("view-reveal-symbolic"), QStringLiteral("document-preview") } } },
        { QStringLiteral("gear"),
            { { QStringLiteral("emblem-system-symbolic"), QStringLiteral("preferences-system") } } },
        { QStringLiteral("exclamationmark.triangle"),
            { { QStringLiteral("dialog-warning-symbolic"), QStringLiteral("dialog-warning") } } },
        { QStringLiteral("arrow.triangle.2.circlepath"),
            { { QStringLiteral("emblem-synchronizing-symbolic") } } },
        { QStringLiteral("arrow.triangle.2.circlepath.circle.fill"),
            { { QStringLiteral("software-update-available-symbolic"),
                QStringLiteral("software-update-available") } } },
        { QStringLiteral("folder.badge.gearshape"),
            { { QStringLiteral("folder-documents-symbolic"), QStringLiteral("folder-documents") } } },
        { QStringLiteral("iphone.gen3"),
            { { QStringLiteral("phone-apple-iphone-symbolic"), QStringLiteral("phone-symbolic"),
                QStringLiteral("phone") } } },
        { QStringLiteral("apple.logo"),
            { { QStringLiteral("phone-apple-iphone-symbolic"), QStringLiteral("phone-symbolic"),
                QStringLiteral("phone") } } },
        { QStringLiteral("battery.100"),
            { { QStringLiteral("battery-level-100-symbolic"), QStringLiteral("battery-full-symbolic"),
                QStringLiteral("battery-full") } } },
        { QStringLiteral("battery.25"),
            { { QStringLiteral("battery-level-20-symbolic"), QStringLiteral("battery-caution-symbolic"),
                QStringLiteral("battery-caution") } } },
        { QStringLiteral("lock.fill"),
            { { QStringLiteral("changes-prevent-symbolic"), QStringLiteral("system-lock-screen-symbolic"),
                QStringLiteral("system-lock-screen") } } },
        { QStringLiteral("bolt.badge.clock.fill"),
            { { QStringLiteral("battery-level-100-charging-symbolic"),
                QStringLiteral("battery-full-charging-symbolic"),
                QStringLiteral("battery-full-charging") } } },
        { QStringLiteral("cable.connector"),
            { { QStringLiteral("network-wired-symbolic"), QStringLiteral("network-wired") } } },
        { QStringLiteral("bolt.fill"),
            { { QStringLiteral("power-profile-performance-symbolic"),
                QStringLiteral("media-seek-forward-symbolic"), QStringLiteral("media-seek-forward") } } },
        { QStringLiteral("sdcard.fill"),
            { { QStringLiteral("media-flash-symbolic"), QStringLiteral("media-flash") } } },
        { QStringLiteral("internaldrive.fill"),
            { { QStringLiteral("drive-harddisk-symbolic"), QStringLiteral("drive-harddisk") } } },
        { QStringLiteral("camera.fill"),
            { { QStringLiteral("camera-photo-symbolic"), QStringLiteral("camera-photo") } } },
        { QStringLiteral("photo.stack.fill"),
            { { QStringLiteral("folder-pictures-symbolic"), QStringLiteral("folder-pictures") } } },
        { QStringLiteral("music.note.list"),
            { { QStringLiteral("folder-music-symbolic"), QStringLiteral("folder-music") } } },
        { QStringLiteral("film.stack.fill"),
            { { QStringLiteral("folder-videos-symbolic"), QStringLiteral("folder-videos") } } },
        { QStringLiteral("info.circle"),
            { { QStringLiteral("dialog-information-symbolic"), QStringLiteral("dialog-information") } } },
        // The listing's file categories.
        { QStringLiteral("photo"),
            { { QStringLiteral("image-x-generic-symbolic"), QStringLiteral("image-x-generic") } } },
        { QStringLiteral("film"),
            { { QStringLiteral("video-x-generic-symbolic"), QStringLiteral("video-x-generic") } } },
        { QStringLiteral("music.note"),
            { { QStringLiteral("audio-x-generic-symbolic"), QStringLiteral("audio-x-generic") } } },
        { QStringLiteral("doc.richtext"),
            { { QStringLiteral("x-office-document-symbolic"), QStringLiteral("x-office-document") } } },
        { QStringLiteral("doc.zipper"),
            { { QStringLiteral("package-x-generic-symbolic"), QStringLiteral("package-x-generic") } } },
        { QStringLiteral("shippingbox.fill"),
            { { QStringLiteral("application-x-executable-symbolic"),
                QStringLiteral("application-x-executable") } } },
        { QStringLiteral("chevron.left.forwardslash.chevron.right"),
            { { QStringLiteral("text-x-script-symbolic"), QStringLiteral("text-x-script") } } },
        // The browser's toolbar and the transfers panel.
        { QStringLiteral("chevron.up"), { { QStringLiteral("go-up-symbolic"), QStringLiteral("go-up") } } },
        { QStringLiteral("chevron.backward"),
            { { QStringLiteral("go-previous-symbolic"), QStringLiteral("go-previous") } } },
        { QStringLiteral("folder.badge.plus"),
            { { QStringLiteral("folder-new-symbolic"), QStringLiteral("folder-new") } } },
        { QStringLiteral("pencil"),
            { { QStringLiteral("document-edit-symbolic"), QStringLiteral("document-edit") } } },
        { QStringLiteral("square.and.arrow.up"), { { QStringLiteral("document-send-symbolic") } } },
        { QStringLiteral("square.and.arrow.down"),
            { { QStringLiteral("document-save-symbolic"), QStringLiteral("document-save") } } },
        { QStringLiteral("arrow.down.circle.fill"), {} },
        { QStringLiteral("arrow.up.circle.fill"), {} },
        { QStringLiteral("xmark.circle.fill"),
            { { QStringLiteral("window-close-symbolic"), QStringLiteral("process-stop") } } },
        { QStringLiteral("exclamationmark.triangle.fill"),
            { { QStringLiteral("dialog-warning-symbolic"), QStringLiteral("dialog-warning") } } },
        // The app list.
        { QStringLiteral("app.fill"),
            { { QStringLiteral("application-x-executable-symbolic"),
                QStringLiteral("application-x-executable") } } },
        { QStringLiteral("app.dashed"),
            { { QStringLiteral("application-x-executable-symbolic"),
                QStringLiteral("application-x-executable") } } },
        { QStringLiteral("arrow.left.arrow.right.circle.fill"),
            { { QStringLiteral("network-transmit-receive-symbolic"),
                QStringLiteral("network-transmit-receive") } } },
        { QStringLiteral("magnifyingglass"),
            { { QStringLiteral("edit-find-symbolic"), QStringLiteral("edit-find") } } },
        // The path bar.
        { QStringLiteral("chevron.left"),
            { { QStringLiteral("go-previous-symbolic"), QStringLiteral("go-previous") } } },
        { QStringLiteral("chevron.right"),
            { { QStringLiteral("go-next-symbolic"), QStringLiteral("go-next") } } },
        { QStringLiteral("list.bullet"),
            { { QStringLiteral("view-list-symbolic"), QStringLiteral("view-list-details") } } },
        { QStringLiteral("square.grid.2x2"),
            { { QStringLiteral("view-grid-symbolic"), QStringLiteral("view-list-icons") } } },
        // The sync menu and its settings sheet.
        { QStringLiteral("plus"), { { QStringLiteral("list-add-symbolic"), QStringLiteral("list-add") } } },
        { QStringLiteral("gearshape"),
            { { QStringLiteral("emblem-system-symbolic"), QStringLiteral("preferences-system") } } },
        { QStringLiteral("trash"),
            { { QStringLiteral("user-trash-symbolic"), QStringLiteral("user-trash") } } },
        { QStringLiteral("arrow.right"), {} },
        { QStringLiteral("iphone.and.arrow.forward"), {} },
        { QStringLiteral("laptopcomputer.and.arrow.down"), {} },
    };
    return sources;
}

} // namespace

namespace Icons {

namespace {

// Read on every lookup, so changing it affects only icons made afterwards; a built icon keeps the
// picture it was given.
bool themeUsed = true;

QString bundledPath(const QString& symbolName)
{
    // For "doc" this gives ":/velmora/symbols/doc.svg".
    return QStringLiteral(":/velmora/symbols/") + symbolName + QStringLiteral(".svg");
}

// The picture a symbol is drawn from, and whether it is monochrome.
struct SymbolPicture {
    // QIcon is implicitly shared, so copying a SymbolPicture does not copy image data.
    QIcon picture;
    // Bundled pictures are always taken as monochrome; theme icons are tested.
    bool monochrome = true;
};

// Whether the picture's visible pixels are all of one colour, only their opacity varying along its edges:
// a symbolic icon, whatever colour its theme drew it in. Faint edge pixels are left out, since their
// colour is rounded off.
bool drawsInOneColour(const QIcon& picture)
{
    constexpr int side = 32;
    constexpr int opaqueEnough = 128;
    // Shades of one ink (a theme's #2e3436 beside its #555753) still make one symbol.
    constexpr int spread = 48;
    // The test renders at 32×32 and ratio 1, in a format whose scan lines are arrays of QRgb,
    // which the cast below relies on.
    const QImage image
        = picture.pixmap(QSize(side, side), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    // The per-channel range of the opaque pixels. An image with none leaves lowest above highest,
    // so it passes as one colour.
    int lowest[3] = { 255, 255, 255 };
    int highest[3] = { 0, 0, 0 };
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) < opaqueEnough)
                continue;
            const int channels[3] = { qRed(line[x]), qGreen(line[x]), qBlue(line[x]) };
            for (int c = 0; c < 3; ++c) {
                lowest[c] = std::min(lowest[c], channels[c]);
                highest[c] = std::max(highest[c], channels[c]);
            }
        }
    }
    for (int c = 0; c < 3; ++c) {
        // The theme shades passes: #2e3436 and #555753 differ by 39, 35 and 29 in red, green and
        // blue, all within 48. One pure red pixel among black ones differs by 255 and fails.
        if (highest[c] - lowest[c] > spread)
            return false;
    }
    return true;
}

// A theme's icon is looked at once for each theme: the look renders it.
bool isMonochromeThemeIcon(const QString& themeName, const QIcon& picture)
{
    static QHash<QString, bool> known;
    // The key joins the search paths, the theme name and the icon name, so a changed theme or
    // search path gets its own entry and is tested afresh.
    const QString key = QIcon::themeSearchPaths().join(QLatin1Char(':')) + QLatin1Char('/')
        + QIcon::themeName() + QLatin1Char('/') + themeName;
    const auto found = known.constFind(key);
    if (found != known.cend())
        return *found;
    const bool monochrome = drawsInOneColour(picture);
    // Entries are never removed, so each combination is rendered once for the life of the program.
    known.insert(key, monochrome);
    return monochrome;
}

SymbolPicture bundledPicture(const QString& symbolName)
{
    // Registers the resources before the first load from them.
    loadSymbolResources();
    // Unknown names fall back to the generic document picture, so a misspelt name still shows
    // something.
    return { QIcon(bundledPath(isKnown(symbolName) ? symbolName : genericSymbol)), true };
}

SymbolPicture pictureOf(const QString& symbolName)
{
    if (themeUsed) {
        // The first theme name the theme has wins; later ones are not looked at, even when the
        // first turns out multicoloured.
        for (const QString& themeName : themeNames(symbolName)) {
            if (QIcon::hasThemeIcon(themeName)) {
                const QIcon picture = QIcon::fromTheme(themeName);
                // A multicoloured theme icon is still used, only marked as not monochrome.
                return { picture, isMonochromeThemeIcon(themeName, picture) };
            }
        }
    }
    // Reached with the theme turned off, for names with no theme names, for unknown names, and
    // when the theme has none of the names.
    return bundledPicture(symbolName);
}

QIcon iconOf(SymbolPicture source, SemanticColor color)
{
    // The picture is moved into the engine, together with its monochrome flag and the colour.
    return QIcon(new SymbolIconEngine(std::move(source.picture), source.monochrome, color));
}

} // namespace

bool isKnown(const QString& symbolName)
{
    // Known means present in the table, even with no theme names.
    return table().contains(symbolName);
}

QStringList themeNames(const QString& symbolName)
{
    const auto source = table().constFind(symbolName);
    // Unknown names give an empty list.
    return source == table().cend() ? QStringList() : source->themeNames;
}

QStringList knownSymbols()
{
    QStringList names = table().keys();
    // Sorted because QHash keys come in no fixed order.
    names.sort();
    return names;
}

void setDesktopThemeUsed(bool used)
{
    themeUsed = used;
}

bool desktopThemeUsed()
{
    return themeUsed;
}

QIcon bundledIcon(const QString& symbolName, SemanticColor color)
{
    // Skips the theme even when it is in use, and so always counts the picture as monochrome.
    return iconOf(bundledPicture(symbolName), color);
}

QIcon icon(const QString& symbolName, SemanticColor color)
{
    // Goes through the theme when it is in use, unlike bundledIcon.
    return iconOf(pictureOf(symbolName), color);
}

QPixmap pixmap(const QString& symbolName, int size, qreal devicePixelRatio, const std::optional<QColor>& tint)
{
    // Picks the picture the same way icon() does.
    const SymbolPicture source = pictureOf(symbolName);
    // A tint applies only to monochrome pictures. A multicoloured theme icon, or a call with no
    // tint, is drawn through the engine in the primary colour instead.
    const bool tinted = tint && source.monochrome;
    QPixmap drawn = (tinted ? source.picture : iconOf(source, SemanticColor::primary))
                        .pixmap(QSize(size, size), devicePixelRatio);
    // A null pixmap, as from a picture that could not be loaded, is returned as it is.
    if (drawn.isNull())
        return drawn;
    // An icon gives at most its largest size (a theme's may stop at 32 pixels); symbols are drawn at the
    // size asked for.
    if (drawn.deviceIndependentSize().toSize() != QSize(size, size)) {
        // For 48 pixels at ratio 2 the result is scaled to 96×96 device pixels and marked ratio 2,
        // so it counts as 48×48.
        drawn = drawn.scaled(
            QSize(size, size) * devicePixelRatio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        drawn.setDevicePixelRatio(devicePixelRatio);
    }
    if (!tinted)
        return drawn;
    QPainter painter(&drawn);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // The rect is in device-independent pixels because a painter on a pixmap with a ratio works in
    // those; 48×48 at ratio 2 covers all 96×96 device pixels.
    painter.fillRect(QRect(QPoint(0, 0), drawn.deviceIndependentSize().toSize()), *tint);
    return drawn;
}

} // namespace Icons
