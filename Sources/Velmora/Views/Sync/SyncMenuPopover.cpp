#include "SyncMenuPopover.h"

#include "ViewModels/Sync/SyncMenuModel.h"
#include "Views/Components/Icons.h"
#include "Views/Components/PlainLabel.h"
#include "Views/Components/SymbolView.h"
#include "Views/Sync/SyncPairRow.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

SyncMenuPopover::SyncMenuPopover(SyncMenuModel& model, QWidget* anchor)
    : QFrame(anchor, Qt::Popup)
    , m_model(model)
    , m_anchor(anchor)
{
    setObjectName(QStringLiteral("syncMenuPopover"));
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(popoverWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = createHeader();
    layout->addWidget(m_header);
    m_divider = new QFrame;
    m_divider->setFrameShape(QFrame::HLine);
    m_divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(m_divider);
    m_bodyLayout = new QVBoxLayout;
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_bodyLayout);
    refresh();
}

QWidget* SyncMenuPopover::createHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    m_title = new QLabel(SyncMenuModel::title);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    row->addWidget(m_title);
    row->addStretch(1);
    m_syncAll = new QPushButton(SyncMenuModel::syncAllTitle);
    m_syncAll->setObjectName(QStringLiteral("syncAllButton"));
    connect(m_syncAll, &QPushButton::clicked, this, [this] { m_model.syncAll(); });
    row->addWidget(m_syncAll);
    m_addSync = new QPushButton(Icons::icon(QStringLiteral("plus")), SyncMenuModel::addSyncTitle);
    m_addSync->setObjectName(QStringLiteral("addSyncButton"));
    m_addSync->setToolTip(SyncMenuModel::addSyncHelp);
    m_addSync->setDefault(true);
    connect(m_addSync, &QPushButton::clicked, this, &SyncMenuPopover::addSyncRequested);
    row->addWidget(m_addSync);
    for (QPushButton* button : { m_syncAll, m_addSync }) {
        QFont small = button->font();
        small.setPointSizeF(small.pointSizeF() * 0.9);
        button->setFont(small);
    }
    return header;
}

QWidget* SyncMenuPopover::createEmptyState()
{
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("syncMenuEmpty"));
    auto* layout = new QVBoxLayout(empty);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(8);
    layout->addWidget(new SymbolView(SyncMenuModel::symbol, 32, SemanticColor::secondary), 0, Qt::AlignHCenter);
    m_emptyTitle = new PlainLabel(QString(), 12, QFont::Medium);
    m_emptyTitle->setObjectName(QStringLiteral("syncMenuEmptyTitle"));
    m_emptyTitle->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_emptyTitle);
    auto* hint = new PlainLabel(SyncMenuModel::emptyHint, 11, QFont::Normal, SemanticColor::secondary);
    hint->setObjectName(QStringLiteral("syncMenuEmptyHint"));
    hint->setAlignment(Qt::AlignHCenter);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    return empty;
}

QList<SyncPairRow*> SyncMenuPopover::rows() const
{
    QList<SyncPairRow*> shown;
    for (const QUuid& id : m_listed)
        shown.append(m_rows.value(id));
    return shown;
}

void SyncMenuPopover::rebuildBody(const QList<QUuid>& listed)
{
    delete m_body;
    m_body = nullptr;
    m_emptyTitle = nullptr;
    m_rows.clear();
    m_listed = listed;
    if (listed.isEmpty()) {
        m_body = createEmptyState();
        m_bodyLayout->addWidget(m_body);
        return;
    }
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("syncMenuList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(10, 10, 10, 10);
    stack->setSpacing(8);
    for (const SyncMenuModel::Row& row : m_model.rows()) {
        auto* card = new SyncPairRow(row);
        connect(card, &SyncPairRow::syncNowClicked, this, [this](const SyncPair& pair) { m_model.syncNow(pair); });
        connect(card, &SyncPairRow::settingsClicked, this, &SyncMenuPopover::settingsRequested);
        m_rows.insert(row.pair.id, card);
        stack->addWidget(card);
    }
    stack->addStretch(1);
    scroll->setWidget(content);
    m_body = scroll;
    m_bodyLayout->addWidget(m_body);
}

void SyncMenuPopover::refresh()
{
    m_syncAll->setVisible(m_model.showsSyncAll());
    m_syncAll->setEnabled(m_model.canSyncAll());
    m_addSync->setVisible(m_model.showsAddSync());

    const QList<SyncMenuModel::Row> rows = m_model.rows();
    QList<QUuid> listed;
    for (const SyncMenuModel::Row& row : rows)
        listed.append(row.pair.id);
    if (!m_built || listed != m_listed) {
        m_built = true;
        rebuildBody(listed);
    } else {
        for (const SyncMenuModel::Row& row : rows)
            m_rows.value(row.pair.id)->setRow(row);
    }
    if (m_emptyTitle)
        m_emptyTitle->setPlainText(m_model.emptyTitle());
    fitSize();
}

int SyncMenuPopover::heightAtWidth(QWidget& widget, int width)
{
    widget.ensurePolished();
    // The layout of a widget in a closed popup is redone only when the popup shows, and only then tells
    // the layouts around it that its size changed: a row that changed meanwhile (its run ended while a
    // deletion question had closed the popup) would be measured at its old height, leaving a blank band
    // under it. So the layouts are redone from the innermost out first. (findChildren() lists a widget
    // before the widgets inside it.)
    const QList<QWidget*> inside = widget.findChildren<QWidget*>();
    for (auto child = inside.crbegin(); child != inside.crend(); ++child) {
        if (QLayout* layout = (*child)->layout())
            layout->activate();
    }
    if (QLayout* layout = widget.layout())
        layout->activate();
    return widget.hasHeightForWidth() ? widget.heightForWidth(width) : widget.sizeHint().height();
}

void SyncMenuPopover::fitSize()
{
    // The popup is always as tall as what it shows at its width. A guessed height (sizeHint()
    // places wrapped lines at some other width) either cuts the empty state's hint or leaves a blank
    // band that the layout spreads above the header or below the cards, so that the Sync Now buttons
    // sit somewhere else at each opening.
    // Its width is the usual one unless a larger font needs more for the title beside its buttons.
    m_header->ensurePolished();
    if (QLayout* header = m_header->layout())
        header->activate();
    const int width = std::max(popoverWidth, m_header->sizeHint().width() + 2 * frameWidth());
    setFixedWidth(width);
    const int inner = width - 2 * frameWidth();
    int bodyHeight = 0;
    if (auto* scroll = qobject_cast<QScrollArea*>(m_body)) {
        bodyHeight = std::min(heightAtWidth(*scroll->widget(), inner), maximumListHeight);
        scroll->setFixedHeight(bodyHeight);
    } else if (m_body) {
        bodyHeight = heightAtWidth(*m_body, inner);
        m_body->setFixedHeight(bodyHeight);
    }
    // The header keeps one height whether or not its buttons show, so the cards never shift.
    const int rowHeight = std::max(
        { m_title->sizeHint().height(), m_syncAll->sizeHint().height(), m_addSync->sizeHint().height() });
    const QMargins margins = m_header->layout()->contentsMargins();
    m_header->setFixedHeight(rowHeight + margins.top() + margins.bottom());
    setFixedHeight(2 * frameWidth() + m_header->height() + m_divider->sizeHint().height() + bodyHeight);
    if (QLayout* own = layout())
        own->activate();
}

void SyncMenuPopover::mousePressEvent(QMouseEvent* event)
{
    // The press that closes the popup is not handed on to the button under it, which would open the
    // popup again at once: a click on the button toggles it.
    if (m_anchor && !rect().contains(event->position().toPoint())) {
        const QPoint onAnchor = m_anchor->mapFromGlobal(event->globalPosition().toPoint());
        if (m_anchor->rect().contains(onAnchor))
            setAttribute(Qt::WA_NoMouseReplay);
    }
    QFrame::mousePressEvent(event);
}
