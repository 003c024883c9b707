// The application's icon as the windows and the desktop's menu show it.

#include "PictureRegistry.h"
#include "PictureStudio.h"

#include "VelmoraApp.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// The icon at the sizes a desktop draws it, side by side.
PictureScene iconSizes(PictureStudio& studio)
{
    std::shared_ptr<VelmoraApp> app = studio.makeApp(); // sets the application's icon
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    for (const int side : { 16, 32, 48, 128 }) {
        auto* label = new QLabel(row);
        label->setPixmap(QApplication::windowIcon().pixmap(side, side));
        layout->addWidget(label, 0, Qt::AlignCenter);
    }
    return { row, nullptr, nullptr };
}

const PictureGroup group(QStringLiteral("application-icon"),
    {
        { QStringLiteral("application-icon"), { 320, 160 }, iconSizes },
    });

} // namespace
