/*
 * Builds the three placeholder pages as plain widget trees that the caller then owns. Each page is
 * a vertical column with stretches above and below that centre its content. Small private widgets
 * paint the round symbol badge, the numbered step circle and the translucent steps box. Helper
 * functions make the labels, the symbol images and the width-capped centred rows. The button
 * callbacks are connected with the page as their context, so they stop being called once the page
 * is destroyed.
 */
#include "BrowserEmptyStates.h"

#include "Views/Components/Icons.h"
#include "Views/Components/ViewStyle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace BrowserEmptyStates {

namespace {

// A symbol centred on a filled circle.
class SymbolBadge : public QWidget {
public:
    // side is the circle's diameter and symbolSize the icon's edge. Example: 64 and 32 leave a
    // 16-pixel margin around the symbol.
    SymbolBadge(const QString& symbol, int side, int symbolSize, const QColor& fill, const QColor& tint,
        QWidget* parent = nullptr)
        : QWidget(parent)
        , m_symbol(symbol)
        , m_symbolSize(symbolSize)
        , m_fill(fill)
        , m_tint(tint)
    {
        // The fixed square size makes the drawn ellipse a circle.
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        painter.drawEllipse(rect());
        // The widget's current device pixel ratio is passed to Icons::pixmap on every paint.
        const QPixmap symbol = Icons::pixmap(m_symbol, m_symbolSize, devicePixelRatioF(), m_tint);
        // Integer division: an odd leftover width puts the extra pixel on the right or bottom.
        painter.drawPixmap((width() - m_symbolSize) / 2, (height() - m_symbolSize) / 2, symbol);
    }

private:
    QString m_symbol;
    int m_symbolSize;
    QColor m_fill;
    QColor m_tint;
};

// The step number: white on an accent-coloured circle.
class StepNumber : public QWidget {
public:
    explicit StepNumber(const QString& number, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_number(number)
    {
        // An 18-pixel circle with a 10-point bold number fits one or two digits.
        setFixedSize(side, side);
        setFont(ViewStyle::systemFont(font(), 10, QFont::Bold));
    }
    static constexpr int side = 18;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ViewStyle::accentColor(palette()));
        painter.drawEllipse(rect());
        // The number is always white, whatever the palette, against the accent colour.
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, m_number);
    }

private:
    QString m_number;
};

// The steps box: the platform's control background at 0.7 opacity, rounded.
class StepsBox : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The base colour at 0.7 alpha, with no pen, so the box has no frame line.
        QColor background = palette().color(QPalette::Base);
        background.setAlphaF(0.7);
        painter.setBrush(background);
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

// Plain text format shows the text literally, so characters in a typed filter are not read as
// markup.
QLabel* label(const QString& text, const QFont& font, const char* objectName, bool secondary = false)
{
    auto* label = new QLabel(text);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter);
    if (secondary)
        ViewStyle::setSecondaryForeground(*label);
    return label;
}

// context supplies only the pixel ratio and palette. It does not become the label's parent; the
// layout that receives the label reparents it.
QLabel* symbolLabel(const QString& symbol, int size, const QWidget& context)
{
    auto* image = new QLabel;
    image->setPixmap(Icons::pixmap(
        symbol, size, context.devicePixelRatioF(), ViewStyle::secondaryColor(context.palette())));
    image->setAlignment(Qt::AlignCenter);
    return image;
}

// The page: its parts stacked in the middle, spacing apart.
QVBoxLayout* centredColumn(QWidget& page, int spacing)
{
    // The layout only spaces the parts; callers add the stretches above and below that centre them
    // vertically.
    auto* layout = new QVBoxLayout(&page);
    layout->setSpacing(spacing);
    return layout;
}

// A row that gives widget as much of the pane's width as it may have, up to maximumWidth, centred, so
// that wrapped text is as tall as its width needs.
QHBoxLayout* centredUpTo(QWidget* widget, int maximumWidth)
{
    widget->setMaximumWidth(maximumWidth);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // Weights 1:1000:1 give the widget nearly all the width up to its maximum, and the stretches
    // split the rest. Example: in a 600-pixel row with a 420 maximum the widget gets 420 and each
    // side 90.
    row->addWidget(widget, 1000);
    row->addStretch(1);
    return row;
}

} // namespace

QWidget* stepRow(const QString& number, const QString& text)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("guideStep"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // Top alignment keeps the number level with the first line when the text wraps.
    layout->addWidget(new StepNumber(number), 0, Qt::AlignTop);
    auto* step = new QLabel(text);
    step->setObjectName(QStringLiteral("guideStepText"));
    step->setTextFormat(Qt::PlainText);
    step->setWordWrap(true);
    step->setFont(ViewStyle::systemFont(step->font(), 12));
    // Stretch 1 gives the text all the width beside the fixed circle, so it wraps there.
    layout->addWidget(step, 1, Qt::AlignTop);
    return row;
}

QWidget* dataInaccessibleState(std::function<void()> onRefreshConnection)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("dataInaccessibleState"));
    QVBoxLayout* layout = centredColumn(*page, 16);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch(1);

    QColor circle = ViewStyle::warningOrange;
    // The circle is the warning colour at 0.12 alpha, and the symbol uses the same colour at full
    // strength.
    circle.setAlphaF(0.12);
    layout->addWidget(new SymbolBadge(QStringLiteral("arrow.left.arrow.right.circle.fill"), 64, 32, circle,
                          ViewStyle::warningOrange),
        0, Qt::AlignHCenter);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(label(QStringLiteral("Enable File Transfer on Android"),
        ViewStyle::systemFont(page->font(), 15, QFont::Bold), "guideTitle"));
    // The one text of the guide with markup: Charging Only in bold.
    QLabel* subtitle = label(QStringLiteral("Your Android device is currently in **Charging Only** mode."),
        ViewStyle::systemFont(page->font(), 12), "guideSubtitle", true);
    // This overrides the plain-text format that label set, so the double asterisks render as bold.
    subtitle->setTextFormat(Qt::MarkdownText);
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    layout->addLayout(titles);

    auto* box = new StepsBox;
    box->setObjectName(QStringLiteral("guideSteps"));
    auto* steps = new QVBoxLayout(box);
    steps->setContentsMargins(14, 14, 14, 14);
    steps->setSpacing(8);
    steps->addWidget(stepRow(QStringLiteral("1"), QStringLiteral("Unlock your Android phone screen.")));
    steps->addWidget(
        stepRow(QStringLiteral("2"), QStringLiteral("Swipe down from the top to open notifications.")));
    steps->addWidget(stepRow(
        QStringLiteral("3"), QStringLiteral("Tap \"Charging this device via USB\" (or USB Preferences).")));
    steps->addWidget(stepRow(
        QStringLiteral("4"), QStringLiteral("Under \"Use USB for\", select \"File Transfer\" (or MTP).")));
    // Capped at 420 pixels, so the steps box widens with the pane only up to that size.
    layout->addLayout(centredUpTo(box, 420));

    auto* refresh = new QPushButton(QStringLiteral("Refresh Connection"));
    refresh->setObjectName(QStringLiteral("refreshConnectionButton"));
    refresh->setFont(ViewStyle::systemFont(refresh->font(), 12, QFont::DemiBold));
    // The prominent style: filled with the accent colour, text and symbol in its contrasting colour.
    const QColor onAccent = refresh->palette().color(QPalette::HighlightedText);
    refresh->setIcon(
        QIcon(Icons::pixmap(QStringLiteral("arrow.clockwise"), 14, refresh->devicePixelRatioF(), onAccent)));
    // The style sheet takes its colours from the button's palette roles, so the fill follows the
    // palette's highlight colour.
    refresh->setStyleSheet(QStringLiteral("QPushButton { background-color: palette(highlight); color: "
                                          "palette(highlighted-text); border: none; border-radius: 6px; "
                                          "padding: 5px 14px; } QPushButton:pressed { background-color: "
                                          "palette(dark); }"));
    // The callback is moved into the connection, and the page is the connection's context object.
    QObject::connect(refresh, &QPushButton::clicked, page, std::move(onRefreshConnection));
    // Two more pixels on top of the column's 16-pixel spacing set the button apart from the steps
    // box.
    layout->addSpacing(2);
    layout->addWidget(refresh, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

QWidget* noSearchResultsState(const QString& searchText, std::function<void()> onClearFilter)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("noSearchResultsState"));
    QVBoxLayout* layout = centredColumn(*page, 12);
    layout->addStretch(1);
    layout->addWidget(symbolLabel(QStringLiteral("magnifyingglass"), 36, *page), 0, Qt::AlignHCenter);
    layout->addWidget(label(QStringLiteral("No Matching Files"),
        ViewStyle::systemFont(page->font(), 14, QFont::DemiBold), "noSearchResultsTitle"));
    // The filter text is inserted as typed; the plain-text label keeps any markup in it literal.
    layout->addWidget(label(QStringLiteral("No files in this folder match \"%1\".").arg(searchText),
        ViewStyle::systemFont(page->font(), 12), "noSearchResultsMessage", true));
    auto* clear = new QPushButton(QStringLiteral("Clear Filter"));
    clear->setObjectName(QStringLiteral("clearFilterButton"));
    clear->setFont(ViewStyle::systemFont(clear->font(), 11));
    // The callback is connected with the page as context, so it stops when the page is destroyed.
    QObject::connect(clear, &QPushButton::clicked, page, std::move(onClearFilter));
    layout->addWidget(clear, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

QWidget* emptyFolderState()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("emptyFolderState"));
    QVBoxLayout* layout = centredColumn(*page, 12);
    layout->addStretch(1);
    layout->addWidget(symbolLabel(QStringLiteral("folder"), 40, *page), 0, Qt::AlignHCenter);
    layout->addWidget(label(QStringLiteral("This folder is empty"),
        ViewStyle::systemFont(page->font(), 14, QFont::DemiBold), "emptyFolderTitle"));
    QLabel* invitation = label(QStringLiteral("Drag and drop files here to upload to your device."),
        ViewStyle::systemFont(page->font(), 12), "emptyFolderMessage", true);
    // Word wrap together with the 320-pixel cap makes a long invitation break into lines instead
    // of widening the page.
    invitation->setWordWrap(true);
    layout->addLayout(centredUpTo(invitation, 320));
    layout->addStretch(1);
    return page;
}

} // namespace BrowserEmptyStates
