/*
 * Checks three shell widgets against fixed results: the welcome view keeps its English title,
 * prompt and symbol whatever language the shared LanguageManager selects, the empty-state view
 * shows its texts as plain, wrapped text centred at two window sizes, and Icons gives a pixmap at
 * the requested size even for unknown names. Every child is found by its object name, so renaming
 * a child breaks these tests.
 */
#include "Services/Localization/LanguageManager.h"
#include "Views/Components/CustomEmptyStateView.h"
#include "Views/Components/Icons.h"
#include "Views/Components/SymbolView.h"
#include "Views/Shell/WelcomeView.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// An absent label yields "<missing>" rather than a null dereference, so the failing EXPECT prints
// a readable value.
QString labelText(const QWidget& view, const char* name)
{
    const auto* label = view.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<missing>");
}

TEST(WelcomeView, ShowsItsFixedEnglishTextsInEveryLanguage)
{
    LanguageManager& language = LanguageManager::shared();
    // The manager is process-wide, so the selection is saved here and put back at the end for
    // later tests.
    const AppLanguage before = language.selectedLanguage();
    for (const AppLanguage choice : { AppLanguage::en, AppLanguage::de, AppLanguage::ja }) {
        SCOPED_TRACE(rawValue(choice).toStdString());
        language.setSelectedLanguage(choice);
        // Built after each language change, so it shows whatever texts the view takes at
        // construction in that language.
        const WelcomeView view;
        EXPECT_EQ(labelText(view, "welcomeTitle"), QStringLiteral("Velmora"));
        EXPECT_EQ(
            labelText(view, "welcomePrompt"), QStringLiteral("Connect an iOS device via USB to get started"));
        const auto* symbol = view.findChild<SymbolView*>(QStringLiteral("welcomeSymbol"));
        ASSERT_TRUE(symbol);
        EXPECT_EQ(symbol->symbolName(), QStringLiteral("externaldrive.connected.to.line.below.fill"));
        EXPECT_EQ(symbol->size(), QSize(64, 64));
    }
    language.setSelectedLanguage(before);
}

TEST(CustomEmptyStateView, ShowsItsTextsAsGivenAndStaysCentred)
{
    const QString description = QStringLiteral("A description long enough to need several lines in a narrow "
                                               "pane, with <b>markup</b> that is shown as it is written.");
    CustomEmptyStateView view(QStringLiteral("No <i>Apps</i>"), QStringLiteral("app.dashed"), description);
    EXPECT_EQ(view.title(), QStringLiteral("No <i>Apps</i>"));
    EXPECT_EQ(view.description(), description);
    EXPECT_EQ(view.systemImage(), QStringLiteral("app.dashed"));

    // At 240 wide the long description must wrap; at 900 it has room. The same view is resized,
    // shown and measured each time.
    for (const QSize area : { QSize(240, 400), QSize(900, 900) }) {
        SCOPED_TRACE(area.width());
        view.resize(area);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        const auto* title = view.findChild<QLabel*>(QStringLiteral("emptyStateTitle"));
        const auto* text = view.findChild<QLabel*>(QStringLiteral("emptyStateDescription"));
        const auto* symbol = view.findChild<SymbolView*>(QStringLiteral("emptyStateSymbol"));
        ASSERT_TRUE(title && text && symbol);
        EXPECT_EQ(title->textFormat(), Qt::PlainText);
        EXPECT_EQ(text->textFormat(), Qt::PlainText);
        EXPECT_TRUE(text->wordWrap());
        EXPECT_TRUE(text->alignment() & Qt::AlignHCenter);
        EXPECT_LE(text->width(), area.width()) << "a long description wraps inside the area";
        EXPECT_EQ(symbol->size(), QSize(48, 48));
        // The block is centred: as much room above the symbol as below the description.
        const int above = symbol->geometry().top();
        const int below = area.height() - text->geometry().bottom();
        // Two pixels of slack allow for the layout's rounding when splitting spare height.
        EXPECT_LE(std::abs(above - below), 2);
        EXPECT_LE(std::abs(symbol->geometry().center().x() - area.width() / 2), 1);
    }
}

TEST(Icons, NamesWithoutAnEntryStillGiveAnIcon)
{
    EXPECT_TRUE(Icons::isKnown(QStringLiteral("externaldrive.connected.to.line.below.fill")));
    EXPECT_FALSE(Icons::isKnown(QStringLiteral("no.such.symbol")));
    for (const char* name :
        { "externaldrive.connected.to.line.below.fill", "cable.connector.slash", "no.such.symbol" }) {
        SCOPED_TRACE(name);
        // At a scale of 2.0 the pixmap holds 96 by 96 device pixels, which divided by its pixel
        // ratio gives the 48 by 48 checked below.
        const QPixmap drawn = Icons::pixmap(QString::fromLatin1(name), 48, 2.0, QColor(Qt::red));
        ASSERT_FALSE(drawn.isNull());
        EXPECT_EQ(drawn.deviceIndependentSize().toSize(), QSize(48, 48)) << "drawn at the size asked for";
    }
}

} // namespace
