#include "SyncMenuView.h"

#include "Views/Components/ActivitySpinner.h"
#include "Views/Components/FilePanels.h"
#include "Views/Components/Icons.h"
#include "Views/Components/SemanticPalette.h"
#include "Views/Sync/SyncMenuPopover.h"
#include "Views/Sync/SyncSettingsSheet.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {

constexpr int dotDiameter = 6;
constexpr int spinnerDiameter = 10;

} // namespace

SyncMenuView::SyncMenuView(Environment environment, QWidget* parent)
    : QToolButton(parent)
    , m_model(environment.syncManager, std::move(environment.devices), environment.deletionConfirmations)
    , m_panels(environment.panels)
    , m_spinner(new ActivitySpinner(this, spinnerDiameter))
{
    setObjectName(QStringLiteral("syncMenuButton"));
    setIcon(Icons::icon(SyncMenuModel::symbol));
    setIconSize(QSize(16, 16));
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QToolButton::clicked, this, &SyncMenuView::togglePopover);
    SyncManager& manager = m_model.syncManager();
    for (auto signal : { &SyncManager::syncPairsChanged, &SyncManager::activeDeviceChanged,
             &SyncManager::activeAppChanged, &SyncManager::activeRemotePathChanged })
        connect(&manager, signal, this, &SyncMenuView::refresh);
    refresh();
}

SyncMenuView::~SyncMenuView() = default;

SyncMenuPopover* SyncMenuView::popover() const
{
    return m_popover && m_popover->isVisible() ? m_popover : nullptr;
}

void SyncMenuView::refresh()
{
    setToolTip(m_model.buttonHelpText());
    m_spinner->setVisible(m_model.badge() == SyncMenuModel::Badge::spinner);
    if (m_popover && m_popover->isVisible())
        m_popover->refresh();
    update();
}

void SyncMenuView::togglePopover()
{
    if (popover()) {
        m_popover->hide();
        return;
    }
    showPopover();
}

void SyncMenuView::showPopover()
{
    if (!m_popover) {
        m_popover = new SyncMenuPopover(m_model, this);
        connect(m_popover, &SyncMenuPopover::addSyncRequested, this, &SyncMenuView::addSync);
        connect(m_popover, &SyncMenuPopover::settingsRequested, this, &SyncMenuView::openSettings);
    }
    m_popover->refresh();
    // Under the button, its right edge at the button's unless that leaves the screen.
    QPoint position = mapToGlobal(QPoint(width() - m_popover->width(), height()));
    if (const QScreen* shown = screen()) {
        const QRect area = shown->availableGeometry();
        position.setX(std::clamp(position.x(), area.left(), std::max(area.left(), area.right() - m_popover->width())));
    }
    m_popover->move(position);
    m_popover->show();
}

void SyncMenuView::addSync()
{
    // The device, app and folder as the header showed them when it was clicked.
    const std::optional<SyncMenuModel::AddSyncTarget> target = m_model.addSyncTarget();
    if (!target)
        return;
    // The panel runs its own event loop, in which the pane that holds this menu may go (its phone
    // unplugged, another device chosen): a menu that went adds nothing.
    const QPointer<SyncMenuView> self(this);
    const std::optional<QString> chosen
        = m_panels.chooseSyncFolder(window(), SyncMenuModel::addSyncPanelPrompt, target->panelMessage);
    if (!self)
        return;
    if (!chosen) {
        // The popup closed when the panel took the focus; nothing was chosen, so the user is back where
        // they were.
        if (!popover())
            showPopover();
        return;
    }
    const QUuid id = m_model.addSyncFolder(*target, *chosen);
    if (m_popover)
        m_popover->hide();
    QTimer::singleShot(settingsDelayMilliseconds, this, [this, id] { openSettings(id); });
}

void SyncMenuView::openSettings(const QUuid& pairID)
{
    // A pair removed meanwhile has nothing to edit: no sheet.
    const std::optional<SyncPair> pair = m_model.pairWithID(pairID);
    if (!pair || m_sheet)
        return;
    if (m_popover)
        m_popover->hide();
    m_sheet = new SyncSettingsSheet(m_model.syncManager(), *pair, m_panels, window());
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->open();
}

void SyncMenuView::resizeEvent(QResizeEvent* event)
{
    QToolButton::resizeEvent(event);
    m_spinner->move(width() - spinnerDiameter - 1, 1);
}

void SyncMenuView::paintEvent(QPaintEvent* event)
{
    QToolButton::paintEvent(event);
    if (m_model.badge() != SyncMenuModel::Badge::dot)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(SemanticPalette::color(SemanticColor::blue, palette()));
    // Over the icon's top-right corner.
    const QRect icon(QPoint((width() - iconSize().width()) / 2, (height() - iconSize().height()) / 2), iconSize());
    painter.drawEllipse(QRectF(icon.right() - dotDiameter / 2.0 + 3, icon.top() - dotDiameter / 2.0 - 1,
        dotDiameter, dotDiameter));
}
