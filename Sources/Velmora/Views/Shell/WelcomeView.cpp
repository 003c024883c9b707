/*
 * Lays out the welcome view as one column. Equal stretches above and below centre the symbol,
 * title and prompt vertically; the symbol is centred by its layout alignment and the labels by
 * their text alignment.
 */
#include "WelcomeView.h"

#include "Views/Components/SymbolView.h"
#include "Views/Components/ViewStyle.h"

#include <QLabel>
#include <QVBoxLayout>

WelcomeView::WelcomeView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("welcomeView"));

    auto* symbol
        = new SymbolView(QString::fromLatin1(symbolName), symbolSide, SemanticColor::accent, this);
    symbol->setObjectName(QStringLiteral("welcomeSymbol"));

    auto* title = new QLabel(QStringLiteral("Velmora"), this);
    title->setObjectName(QStringLiteral("welcomeTitle"));
    // The large title font is derived from the widget's own current font.
    title->setFont(ViewStyle::largeTitleFont(font()));
    title->setAlignment(Qt::AlignHCenter);

    auto* prompt = new QLabel(QStringLiteral("Connect an iOS device via USB to get started"), this);
    prompt->setObjectName(QStringLiteral("welcomePrompt"));
    prompt->setAlignment(Qt::AlignHCenter);
    // Word wrap lets the prompt break into lines on a narrow pane.
    prompt->setWordWrap(true);
    ViewStyle::setSecondaryForeground(*prompt);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(spacing);
    layout->addStretch(1);
    layout->addWidget(symbol, 0, Qt::AlignHCenter);
    layout->addWidget(title);
    layout->addWidget(prompt);
    layout->addStretch(1);
}
