/*
 * Shows one storage volume as a clickable card: a header with symbol, name and badge, then a usage
 * bar and a capacity line. Every shown value comes from a StorageCardModel made from the volume.
 * The constructor builds the widgets and applyModel writes the model into them; setVolume rebuilds
 * the model and reapplies it only when it differs.
 */
#include "StorageUsageBar.h"

#include "Views/Components/PlainLabel.h"
#include "Views/Components/SymbolView.h"
#include "Views/Components/UsageBar.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

StorageUsageBar::StorageUsageBar(const StorageVolume& volume, QWidget* parent)
    : SidebarItem(parent)
    , m_volume(volume)
    , m_model(StorageCardModel::make(volume))
{
    setObjectName(QStringLiteral("storageCard"));
    setCursor(Qt::PointingHandCursor);
    setFill(SemanticColor::controlBackground, 0.7);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(5);
    // createHeader must run before applyModel, because it sets m_symbol, m_name and m_badge, which
    // applyModel dereferences.
    layout->addWidget(createHeader());
    m_bar = new UsageBar(this);
    m_bar->setObjectName(QStringLiteral("volumeUsageBar"));
    layout->addWidget(m_bar);
    m_capacity = new PlainLabel(m_model.capacityText, 10, QFont::Medium, SemanticColor::secondary, this);
    m_capacity->setObjectName(QStringLiteral("volumeCapacity"));
    layout->addWidget(m_capacity);
    applyModel();
}

QWidget* StorageUsageBar::createHeader()
{
    auto* header = new QWidget(this);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    m_symbol = new SymbolView(m_model.symbol, 12, SemanticColor::secondary, header);
    m_symbol->setObjectName(QStringLiteral("volumeSymbol"));
    layout->addWidget(m_symbol, 0, Qt::AlignVCenter);
    m_name = new PlainLabel(m_model.name, 11, QFont::DemiBold, std::nullopt, header);
    m_name->setObjectName(QStringLiteral("volumeName"));
    m_name->setSingleLine(true);
    layout->addWidget(m_name, 1);

    // The badge is a small panel with a 15% secondary fill and a radius of 3 around the badge
    // text.
    auto* badge = new RoundedPanel(header);
    badge->setObjectName(QStringLiteral("volumeBadge"));
    badge->setFill(SemanticColor::secondary, 0.15);
    badge->setRadius(3);
    auto* badgeLayout = new QHBoxLayout(badge);
    badgeLayout->setContentsMargins(4, 1, 4, 1);
    m_badge = new PlainLabel(m_model.badge, 9, QFont::Bold, std::nullopt, badge);
    m_badge->setObjectName(QStringLiteral("volumeBadgeText"));
    badgeLayout->addWidget(m_badge);
    layout->addWidget(badge, 0, Qt::AlignVCenter);
    return header;
}

void StorageUsageBar::setVolume(const StorageVolume& volume)
{
    // The volume is stored even when the model is unchanged, so volume() returns the newest
    // figures while the display stays as it is.
    m_volume = volume;
    const StorageCardModel model = StorageCardModel::make(volume);
    // An equal model means nothing visible changed, so the widget updates are skipped.
    if (model == m_model)
        return;
    m_model = model;
    applyModel();
}

void StorageUsageBar::applyModel()
{
    m_symbol->setSymbolName(m_model.symbol);
    m_name->setPlainText(m_model.name);
    m_badge->setPlainText(m_model.badge);
    m_bar->setRatio(m_model.usageRatio);
    m_bar->setFillColor(m_model.fillColor);
    m_capacity->setPlainText(m_model.capacityText);
}

void StorageUsageBar::mouseReleaseEvent(QMouseEvent* event)
{
    // The card counts as clicked only when the left button is released inside it; dragging out
    // before release does not choose it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    SidebarItem::mouseReleaseEvent(event);
}
