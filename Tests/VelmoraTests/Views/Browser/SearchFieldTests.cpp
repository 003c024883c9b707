// The filter field as a widget, offscreen: its binding, its keys, and the window's shortcuts it keeps
// away from them.

#include "Views/Browser/SearchField.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A shown, active window holding the field and a second focusable widget; the field starts with
// the focus, every write lands in both writes and bound, and the other callbacks log to calls.
class SearchFieldTest : public ::testing::Test {
protected:
    SearchFieldTest()
    {
        auto* layout = new QVBoxLayout(&window);
        // The callbacks in order: write, submit, down, up.
        field = new SearchField(QStringLiteral("Filter..."),
            { [this](const QString& text) {
                 writes.append(text);
                 bound = text;
             },
                [this] { calls.append("submit"); }, [this] { calls.append("down"); },
                [this] { calls.append("up"); } });
        other = new QWidget;
        // StrongFocus lets the shortcut test move the focus onto this widget.
        other->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(field);
        layout->addWidget(other);
        window.show();
        // The window is made active and waited on so that setFocus takes effect and key clicks
        // reach the field.
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        field->setFocus();
    }

    QWidget window;
    SearchField* field = nullptr;
    QWidget* other = nullptr;
    QString bound;
    QStringList writes;
    QStringList calls;
};

} // namespace

TEST_F(SearchFieldTest, ShowsThePlaceholderAndAClearButton)
{
    EXPECT_EQ(field->placeholderText(), "Filter...");
    EXPECT_TRUE(field->isClearButtonEnabled());
}

TEST_F(SearchFieldTest, TypingWritesEveryIntermediateText)
{
    QTest::keyClicks(field, "img");
    EXPECT_EQ(writes, QStringList({ "i", "im", "img" }));
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(bound, "im");
}

TEST_F(SearchFieldTest, TheOwnersTextReplacesTheContentsUnlessAlreadyShown)
{
    QTest::keyClicks(field, "trips");
    field->setCursorPosition(2);
    // Typing "trips" wrote five texts (t, tr, tri, trip, trips); showing the same text leaves the
    // caret at 2, and the empty text later adds no sixth write.
    field->showText("trips");
    EXPECT_EQ(field->cursorPosition(), 2);

    field->showText(QString());
    EXPECT_EQ(field->text(), QString());
    // Text set from outside is no edit: nothing is written back.
    EXPECT_EQ(writes.size(), 5);
}

TEST_F(SearchFieldTest, EscapeEmptiesTheFilterAndLeavesTheField)
{
    QTest::keyClicks(field, "ab");
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(bound, QString());
    EXPECT_EQ(field->text(), QString());
    EXPECT_FALSE(field->hasFocus());

    // In an empty field too.
    field->setFocus();
    writes.clear();
    // Escape in a field already empty still writes the empty text once.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(writes, QStringList({ "" }));
    EXPECT_FALSE(field->hasFocus());
}

TEST_F(SearchFieldTest, ReturnLeavesTheFieldAndSubmits)
{
    QTest::keyClicks(field, "a");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(calls, QStringList({ "submit" }));
    EXPECT_FALSE(field->hasFocus());
    // Return keeps the typed text; only the focus leaves.
    EXPECT_EQ(field->text(), "a");
}

TEST_F(SearchFieldTest, ArrowsMoveTheOwnersSelectionAndNeverTheCaret)
{
    QTest::keyClicks(field, "abc");
    field->setCursorPosition(1);
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Up);
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(calls, QStringList({ "down", "up", "down" }));
    // The caret stays at 1, so the field takes the arrows instead of moving through its text.
    EXPECT_EQ(field->cursorPosition(), 1);
    EXPECT_TRUE(field->hasFocus());
}

TEST_F(SearchFieldTest, WithoutCallbacksReturnStillLeavesTheFieldAndArrowsDoNothing)
{
    // Empty actions; this field sits in the window outside its layout, so it is shown by hand.
    auto* bare = new SearchField(QString(), {}, &window);
    bare->show();
    bare->setFocus();
    QTest::keyClicks(bare, "abc");
    bare->setCursorPosition(1);
    QTest::keyClick(bare, Qt::Key_Up);
    QTest::keyClick(bare, Qt::Key_Down);
    EXPECT_EQ(bare->cursorPosition(), 1);
    EXPECT_EQ(bare->text(), "abc");
    QTest::keyClick(bare, Qt::Key_Return);
    EXPECT_FALSE(bare->hasFocus());
}

TEST_F(SearchFieldTest, TheWindowsShortcutsDoNotTakeTheFieldsKeys)
{
    int triggered = 0;
    // Window-level shortcuts on the very keys the field handles.
    for (const QKeySequence& key : { QKeySequence(Qt::Key_Down), QKeySequence(Qt::Key_Return),
             QKeySequence(Qt::Key_Escape), QKeySequence(Qt::Key_Up) }) {
        auto* action = new QAction(&window);
        action->setShortcut(key);
        QObject::connect(action, &QAction::triggered, [&] { ++triggered; });
        window.addAction(action);
    }
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Up);
    EXPECT_EQ(triggered, 0);
    EXPECT_EQ(calls, QStringList({ "down", "up" }));

    // Once the field has let go of the focus, the window's shortcuts have the keys again.
    other->setFocus();
    QTest::keyClick(other, Qt::Key_Down);
    // Only Down was pressed on the other widget, so exactly one shortcut fires.
    EXPECT_EQ(triggered, 1);
}
