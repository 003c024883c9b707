/*
 * Builds the card once from the volume. StorageCardModel::make turns the volume into the texts,
 * symbol, ratio and fill colour shown by the header, the UsageBar and the capacity label. Nothing
 * here rebuilds them, so the card does not follow later changes to the stored volume. A
 * left-button release inside the card emits clicked.
 */
#include "StorageUsageBar.h"

#include "Views/Components/PlainLabel.h"
#include "Views/Components/SymbolView.h"
#include "Views/Components/UsageBar.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

StorageUsageBar::StorageUsageBar(const StorageVolume& volume, QWidget* parent)
    : RoundedPanel(parent)
    , m_volume(volume)
    , m_model(StorageCardModel::make(volume))
{
    setObjectName(QStringLiteral("storageCard"));
    setCursor(Qt::PointingHandCursor);
    // controlBackground is the palette's base colour; at 0.7 opacity some of what lies beneath
    // shows through the card.
    setFill(SemanticColor::controlBackground, 0.7);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(5);
    layout->addWidget(createHeader());
    m_bar = new UsageBar(this);
    m_bar->setObjectName(QStringLiteral("volumeUsageBar"));
    m_bar->setRatio(m_model.usageRatio);
    m_bar->setFillColor(m_model.fillColor);
    layout->addWidget(m_bar);
    auto* capacity = new PlainLabel(m_model.capacityText, 10, QFont::Medium, SemanticColor::secondary, this);
    capacity->setObjectName(QStringLiteral("volumeCapacity"));
    layout->addWidget(capacity);
}

QWidget* StorageUsageBar::createHeader()
{
    auto* header = new QWidget(this);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* symbol = new SymbolView(m_model.symbol, 12, SemanticColor::secondary, header);
    symbol->setObjectName(QStringLiteral("volumeSymbol"));
    layout->addWidget(symbol, 0, Qt::AlignVCenter);
    auto* name = new PlainLabel(m_model.name, 11, QFont::DemiBold, std::nullopt, header);
    name->setObjectName(QStringLiteral("volumeName"));
    // On a single line, a long volume name is cut with an ellipsis; it takes the stretch between
    // the symbol and the badge instead of widening the card.
    name->setSingleLine(true);
    layout->addWidget(name, 1);

    auto* badge = new RoundedPanel(header);
    badge->setObjectName(QStringLiteral("volumeBadge"));
    badge->setFill(SemanticColor::secondary, 0.15);
    badge->setRadius(3);
    auto* badgeLayout = new QHBoxLayout(badge);
    badgeLayout->setContentsMargins(4, 1, 4, 1);
    auto* badgeText = new PlainLabel(m_model.badge, 9, QFont::Bold, std::nullopt, badge);
    badgeText->setObjectName(QStringLiteral("volumeBadgeText"));
    badgeLayout->addWidget(badgeText);
    layout->addWidget(badge, 0, Qt::AlignVCenter);
    return header;
}

void StorageUsageBar::mouseReleaseEvent(QMouseEvent* event)
{
    // The release must fall inside the card, so a press that is dragged out and released elsewhere
    // does not emit clicked.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    RoundedPanel::mouseReleaseEvent(event);
}
