/*
 * Lays out a main window's content as a horizontal splitter holding a device-list sidebar and a
 * detail pane chosen from a ContentSelection. A selection change rebuilds the pane only when the
 * pane's identity changes; otherwise an existing placeholder just takes the newer device record.
 * Each change of the device list, and each showing of the view, lets the selection pick a device
 * on its own when only one is connected.
 */
#include "ContentView.h"

#include "Services/DeviceManager.h"
#include "ViewModels/ContentSelection.h"
#include "ViewModels/TransferViewModel.h"
#include "Views/DetailPlaceholderView.h"
#include "Views/SimpleDeviceList.h"
#include "Views/WelcomeView.h"

#include <QSplitter>
#include <QVBoxLayout>

ContentView::ContentView(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_selection(new ContentSelection(this))
    , m_transferViewModel(new TransferViewModel(this))
    , m_splitter(new QSplitter(Qt::Horizontal, this))
{
    setObjectName(QStringLiteral("contentView"));
    setMinimumSize(minimumFrame);
    setMaximumHeight(maximumFrameHeight);

    m_splitter->setObjectName(QStringLiteral("contentSplitter"));
    // Neither pane can be dragged down to nothing.
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(createSidebar());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    connect(m_selection, &ContentSelection::changed, this, &ContentView::updateDetail);
    connect(&m_context.deviceManager, &DeviceManager::devicesChanged, this, &ContentView::followDeviceList);
    // On this first call no pane exists yet, so the detail pane is added as the splitter's second
    // widget before the sizes are set.
    updateDetail();
    // Starts the sidebar at its ideal width and gives the pane the least frame width as its share.
    m_splitter->setSizes({ sidebarIdealWidth, minimumFrame.width() });
}

ContentView::~ContentView() = default;

void ContentView::openFavorite(const DeviceFavorite& favorite)
{
    m_selection->openFavorite(favorite, m_context.deviceManager.devices());
}

void ContentView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each showing runs the single-device check again on the current list.
    followDeviceList();
}

QWidget* ContentView::createSidebar()
{
    // Made without a parent; adding it to the splitter parents it.
    auto* sidebar = new SimpleDeviceList(m_context.deviceManager, *m_selection);
    sidebar->setMinimumWidth(sidebarMinimumWidth);
    sidebar->setMaximumWidth(sidebarMaximumWidth);
    return sidebar;
}

void ContentView::followDeviceList()
{
    m_selection->autoSelectIfSingleDevice(m_context.deviceManager.devices());
}

void ContentView::updateDetail()
{
    const std::optional<QString> identity = m_selection->detailIdentity();
    // Equal identities keep the current pane, so a repeated selection does not rebuild it.
    if (m_detailView && identity == m_detailIdentity) {
        // Same view: it only takes the newer record of its device.
        if (auto* placeholder = qobject_cast<DetailPlaceholderView*>(m_detailView);
            placeholder && m_selection->selectedDevice())
            placeholder->setDevice(*m_selection->selectedDevice());
        return;
    }
    m_detailIdentity = identity;
    QWidget* replaced = m_detailView;
    m_detailView = makeDetailView();
    if (replaced) {
        // The new pane takes the old one's place without moving the divider the user may have dragged.
        const QList<int> sizes = m_splitter->sizes();
        // Index 1 is always the detail pane, because the sidebar was added first at index 0.
        m_splitter->replaceWidget(1, m_detailView);
        m_splitter->setSizes(sizes);
    } else {
        m_splitter->addWidget(m_detailView);
    }
    // Only the detail pane grows with the window.
    m_splitter->setStretchFactor(1, 1);
    // Later: the change may come from inside the replaced view (a click that opens an app).
    if (replaced)
        replaced->deleteLater();
}

// Made without a parent: a child made on the splitter would join it as a pane of its own.
QWidget* ContentView::makeDetailView()
{
    // Every kind except welcome dereferences the selected device, and the iOS browser also reads
    // the selected app's display name.
    const auto& device = m_selection->selectedDevice();
    switch (m_selection->detailKind()) {
    case ContentSelection::DetailKind::welcome:
        return new WelcomeView();
    case ContentSelection::DetailKind::appList:
        return new DetailPlaceholderView(DetailPlaceholderView::Kind::appList, *device, QString());
    case ContentSelection::DetailKind::androidBrowser:
        return new DetailPlaceholderView(DetailPlaceholderView::Kind::browser, *device,
            QStringLiteral("the folder %1").arg(m_selection->selectedAndroidPath()));
    case ContentSelection::DetailKind::iOSBrowser:
        return new DetailPlaceholderView(DetailPlaceholderView::Kind::browser, *device,
            QStringLiteral("the folder %1 of %2")
                .arg(m_selection->selectediOSPath(), m_selection->selectedApp()->displayName));
    }
    // Reached only for a kind value outside the listed cases.
    return new WelcomeView();
}
