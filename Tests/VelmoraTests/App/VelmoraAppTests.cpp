#include "VelmoraApp.h"

#include <QMainWindow>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

TEST(VelmoraAppTest, OpensTheMainWindowAtItsDefaultSize)
{
    VelmoraApp app;
    QPointer<QMainWindow> window = app.openMainWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Velmora"));
    EXPECT_EQ(window->size(), QSize(1200, 800));
    EXPECT_TRUE(window->isVisible());
    window->close();
}

} // namespace
