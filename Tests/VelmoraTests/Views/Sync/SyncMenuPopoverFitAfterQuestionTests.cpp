// The deletion question closes the sync menu's popup while the pair's row shows its running sync; once
// answered, the run ends with the popup closed. Opened again, the popup is as tall as the row is now: no
// blank band under it where the progress was.

#include "SyncMenuViewTestSupport.h"

#include <QLayout>
#include <QScrollArea>

using namespace SyncMenuViewTesting;

namespace {

class SyncMenuPopoverFitAfterQuestionTest : public SyncMenuViewTest,
                                            public ::testing::WithParamInterface<bool> { };

TEST_P(SyncMenuPopoverFitAfterQuestionTest, ThePopupFitsThePairRowAfterTheAnsweredRun)
{
    const bool deleteFiles = GetParam();
    for (const char* name : { "a.txt", "b.txt", "keep.txt" })
        m_side.write(name, name, past());
    const SyncPair pair = addPair("/Documents", "Pair");
    FileBrowserView& browser = openBrowser();
    DeletionAlertPresenter presenter(m_questions, [&] { return &browser; });
    m_menu->model().syncNow(pair);
    waitUntilNoRun();
    ASSERT_TRUE(QFile::remove(m_local.filePath("Pair/a.txt")));
    ASSERT_TRUE(QFile::remove(m_local.filePath("Pair/b.txt")));

    QTest::mouseClick(in<QToolButton>(*openPopover().rowOf(pair.id), "syncNowButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return presenter.alert() != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return current(pair.id).status.isAwaitingDeletionConfirmation(); }));
    QTest::mouseClick(
        deleteFiles ? presenter.alert()->deleteButton() : presenter.alert()->skipButton(), Qt::LeftButton);
    waitUntilNoRun();
    ASSERT_EQ(m_menu->popover(), nullptr) << "the question closed the popup";

    SyncMenuPopover& popover = openPopover();
    const int opened = popover.height();
    QCoreApplication::processEvents(); // whatever the layouts still had to do
    auto* list = popover.findChild<QScrollArea*>("syncMenuList");
    ASSERT_NE(list, nullptr);
    SyncPairRow* row = popover.rowOf(pair.id);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(in<QWidget>(*row, "syncPairProgress")->isVisible());
    const int below = list->widget()->layout()->contentsMargins().bottom();
    EXPECT_EQ(row->mapTo(list, QPoint(0, row->height())).y() + below, list->height())
        << "nothing under the row";
    EXPECT_EQ(list->geometry().bottom(), popover.height() - popover.frameWidth() - 1);
    EXPECT_EQ(popover.height(), opened);
    m_menu->togglePopover();
    EXPECT_EQ(openPopover().height(), opened) << "the same at the next opening";
}

INSTANTIATE_TEST_SUITE_P(Answers, SyncMenuPopoverFitAfterQuestionTest, ::testing::Values(true, false),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Delete" : "Keep"; });

} // namespace
