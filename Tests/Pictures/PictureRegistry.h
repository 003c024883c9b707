#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class PictureStudio;

// What one picture shows: a widget ready to be shown, whatever keeps it alive (an application object
// that owns the window), and when it is complete enough to be taken (devices listed, a list loaded).
struct PictureScene {
    QWidget* widget = nullptr;
    // Released after the picture is taken; when it is empty the widget itself is deleted.
    std::shared_ptr<void> owner;
    std::function<bool()> isReady;
};

// One picture: its file name (without ".png"), the size the widget is shown at (a widget that needs more
// for its content takes more), the theme, how to make its scene, and the desktop's font size as a
// multiple of the usual one.
struct Picture {
    enum class Theme { light, dark };

    QString name;
    QSize size;
    std::function<PictureScene(PictureStudio&)> make;
    Theme theme = Theme::light;
    qreal fontScale = 1.0;
};

// A group of pictures, registered when the program starts by a namespace-scope object in the group's
// own file:
//
//     namespace {
//     const PictureGroup group(QStringLiteral("welcome"), {
//         { QStringLiteral("welcome-view"), { 800, 600 }, [](PictureStudio&) { ... } },
//     });
//     } // namespace
class PictureGroup {
public:
    PictureGroup(QString name, std::vector<Picture> pictures);

    const QString& name() const { return m_name; }
    const std::vector<Picture>& pictures() const { return m_pictures; }

    // Every registered group, ordered by name, so the order does not depend on how files were linked.
    static std::vector<const PictureGroup*> all();

private:
    QString m_name;
    std::vector<Picture> m_pictures;
};
