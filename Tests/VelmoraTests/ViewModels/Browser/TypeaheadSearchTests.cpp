/*
 * Drives TypeaheadSearch with a clock that moves only when the test moves it. Each keystroke
 * passes the shown files and the current selection, and the search returns the entry to select, or
 * nullopt. The table test feeds each chosen entry back as the next current selection, so cycling
 * and "stays on the current entry" depend on that loop. Keystrokes up to 800 ms apart extend the
 * buffer; a longer pause starts a new buffer.
 */
#include "ViewModels/Browser/TypeaheadSearch.h"

#include <gtest/gtest.h>
#include <memory>

using namespace std::chrono_literals;

namespace {

// A clock that stands still until the test moves it.
class ManualClock {
public:
    // The closure captures the shared time point, not its value, so advance() calls made after the
    // search is built are seen by the search. Copies of the ManualClock share that same time.
    TypeaheadSearch::Clock clock() const
    {
        return [now = m_now] { return *now; };
    }
    void advance(std::chrono::steady_clock::duration step) { *m_now += step; }

private:
    std::shared_ptr<std::chrono::steady_clock::time_point> m_now
        = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::hours(1));
};

QList<FileItem> filesNamed(const QStringList& names)
{
    QList<FileItem> items;
    // Paths are "/" plus the name. The table test writes its initial selection the same way, so
    // that selection names a shown entry.
    for (const QString& name : names)
        items.append({ .name = name, .path = "/" + name });
    return items;
}

// One keystroke: the pause before it, the character, and the name selected after it ("" for none).
struct Keystroke {
    std::chrono::milliseconds pause;
    QString character;
    QString selected;
};

struct TypingCase {
    const char* name;
    QStringList files;
    std::optional<QString> initiallySelected;
    QList<Keystroke> keystrokes;
    QString buffer;
};

class TypingTest : public ::testing::TestWithParam<TypingCase> { };

TEST_P(TypingTest, SelectsByTheLettersTyped)
{
    const TypingCase& row = GetParam();
    ManualClock clock;
    TypeaheadSearch search(clock.clock());
    const QList<FileItem> shown = filesNamed(row.files);
    std::optional<QString> current
        = row.initiallySelected ? std::optional<QString>("/" + *row.initiallySelected) : std::nullopt;
    QStringList selections, expected;
    // The clock moves before each keystroke. A keystroke that selects nothing records "" and
    // leaves the current selection unchanged, so the next letter still starts from the last chosen
    // entry.
    for (const Keystroke& keystroke : row.keystrokes) {
        clock.advance(keystroke.pause);
        const std::optional<FileItem> chosen = search.type(keystroke.character, shown, current);
        if (chosen)
            current = chosen->id();
        selections.append(chosen ? chosen->name : QString());
        expected.append(keystroke.selected);
    }
    EXPECT_EQ(selections, expected);
    EXPECT_EQ(search.buffer(), row.buffer);
}

const QStringList fruit { "apple", "avocado", "banana", "blueberry" };
const QStringList berries { "banana", "blueberry", "blueprint" };

// In CurrentEntryThatMatchesStays, "blu" and "blue" still match the current blueberry, so nothing
// new is chosen while the buffer grows; "bluep" then moves to blueprint. In
// SingleLetterFromTheSelectedMovesOnAndWraps, the 2 s pause starts a new buffer "b", which moves
// from blueberry to blueprint; a second "b" wraps to banana, and the buffer reads "bb". The 800 ms
// and 801 ms rows fix the edge of the interval.
INSTANTIATE_TEST_SUITE_P(Table, TypingTest,
    ::testing::Values(
        TypingCase { "RepeatedLetterCycles", fruit, std::nullopt,
            { { 0ms, "a", "apple" }, { 100ms, "a", "avocado" }, { 100ms, "a", "apple" } }, "aaa" },
        TypingCase { "CapitalsTypedMatchInLowerCase", fruit, std::nullopt,
            { { 0ms, "A", "apple" }, { 100ms, "A", "avocado" } }, "aa" },
        TypingCase { "TwoLettersSearchByPrefix", fruit, std::nullopt,
            { { 0ms, "b", "banana" }, { 100ms, "l", "blueberry" } }, "bl" },
        TypingCase { "CurrentEntryThatMatchesStays", berries, std::nullopt,
            { { 0ms, "b", "banana" }, { 100ms, "l", "blueberry" }, { 100ms, "u", "" }, { 100ms, "e", "" },
                { 100ms, "p", "blueprint" } },
            "bluep" },
        TypingCase { "SingleLetterFromTheSelectedMovesOnAndWraps", berries, "blueberry",
            { { 2000ms, "b", "blueprint" }, { 100ms, "b", "banana" } }, "bb" },
        // 0.9 s apart: a new buffer of one letter, which still cycles from the current entry.
        TypingCase { "PauseStartsANewBufferThatStillCycles", fruit, std::nullopt,
            { { 0ms, "a", "apple" }, { 900ms, "a", "avocado" } }, "a" },
        TypingCase { "ExactlyTheIntervalStillBuildsUp", fruit, std::nullopt,
            { { 0ms, "b", "banana" }, { 800ms, "l", "blueberry" } }, "bl" },
        TypingCase { "JustOverTheIntervalStartsAnew", fruit, std::nullopt,
            { { 0ms, "b", "banana" }, { 801ms, "l", "" } }, "l" },
        // No name begins with "bz": the first one beginning with the last letter, which starts anew.
        TypingCase { "FallsBackToTheLastLetter", { "banana", "zebra" }, std::nullopt,
            { { 0ms, "b", "banana" }, { 100ms, "z", "zebra" } }, "z" },
        TypingCase {
            "NothingMatchesTheBufferGrows", fruit, "banana", { { 0ms, "x", "" }, { 100ms, "q", "" } }, "xq" },
        TypingCase { "NonLatinLetters", { "яблоко", "Ягода", "арбуз" }, std::nullopt,
            { { 0ms, "Я", "яблоко" }, { 100ms, "я", "Ягода" } }, "яя" },
        TypingCase { "LettersOutsideTheBasicPlane", { "𝒜lpha", "𝒜nchor" }, std::nullopt,
            { { 0ms, "𝒜", "𝒜lpha" }, { 100ms, "𝒜", "𝒜nchor" } }, "𝒜𝒜" }),
    [](const auto& info) { return std::string(info.param.name); });

// With no earlier keystroke there is no last time to compare with, yet the first letter still
// opens a buffer.
TEST(TypeaheadSearchTest, StartsInTheDistantPast)
{
    ManualClock clock;
    TypeaheadSearch search(clock.clock());
    EXPECT_EQ(search.buffer(), QString());
    EXPECT_EQ(search.lastKeystrokeTime(), std::nullopt);
    // The first keystroke always starts a buffer.
    search.type("c", filesNamed({ "cat" }), std::nullopt);
    EXPECT_EQ(search.buffer(), "c");
}

// An empty list selects nothing but still updates the buffer and the time. At 300 ms the two
// letters join into "ab", and the stored time moves by exactly 300 ms.
TEST(TypeaheadSearchTest, NothingShownStillRecordsTheKeystroke)
{
    ManualClock clock;
    TypeaheadSearch search(clock.clock());
    EXPECT_EQ(search.type("a", {}, std::nullopt), std::nullopt);
    const auto first = search.lastKeystrokeTime();
    ASSERT_TRUE(first);
    clock.advance(300ms);
    EXPECT_EQ(search.type("b", {}, std::nullopt), std::nullopt);
    EXPECT_EQ(search.buffer(), "ab");
    EXPECT_EQ(search.lastKeystrokeTime(), *first + 300ms);
}

// "/hidden" is not among the shown entries, so the search starts from the top and picks the first
// name beginning with "b".
TEST(TypeaheadSearchTest, ACurrentEntryThatIsNotShownCountsAsNone)
{
    ManualClock clock;
    TypeaheadSearch search(clock.clock());
    const std::optional<FileItem> chosen = search.type("b", filesNamed({ "banana", "blueberry" }), "/hidden");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->name, "banana");
}

} // namespace
