#include "BrowserQuickLook.h"

#include "Platform/QueuedContinuation.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"
#include "ViewModels/Preview/PreviewPanel.h"

BrowserQuickLook::BrowserQuickLook(
    FileBrowserViewModel& viewModel, PreviewPanel& panel, Clock clock, QObject* parent)
    : QObject(parent)
    , m_viewModel(viewModel)
    , m_panel(panel)
    , m_clock(clock ? std::move(clock) : Clock(std::chrono::steady_clock::now))
{
    connect(&m_viewModel, &FileBrowserViewModel::selectedItemsChanged, this,
        &BrowserQuickLook::handleSelectionChange);
    connect(
        &m_viewModel, &FileBrowserViewModel::currentPathChanged, this, &BrowserQuickLook::handlePathChange);
}

BrowserQuickLook::~BrowserQuickLook()
{
    abandonPreparation();
    // The panel is shared by every pane and outlives this one: it must never call back into it.
    if (m_attached) {
        m_panel.setOnCloseRequested({});
        m_panel.setOnNavigateSelection({});
    }
}

void BrowserQuickLook::attach()
{
    m_attached = true;
    m_panel.setOnCloseRequested([this] { closeQuickLook(); });
    m_panel.setOnNavigateSelection([this](int step) { navigateSelection(step); });
}

void BrowserQuickLook::detach()
{
    m_attached = false;
    m_panel.setOnCloseRequested({});
    m_panel.setOnNavigateSelection({});
    closeQuickLook();
}

bool BrowserQuickLook::isPanelOpen() const
{
    return m_panel.isOpen();
}

void BrowserQuickLook::triggerQuickLook(const FileItem& item)
{
    if (item.isDirectory)
        return;
    m_previewedItemID = item.id();
    abandonPreparation();
    const quint64 preparation = ++m_lastPreparation;
    m_preparation = preparation;
    m_copyWanted = std::stop_source();
    m_copy = m_viewModel.cacheFileForPreview(item, m_copyWanted.get_token());
    continueOnThreadOf(this, m_copy, [this, preparation](const QFuture<std::optional<QString>>& copy) {
        // A newer preparation or a closing owns the state now; this copy is never shown.
        if (m_preparation != preparation)
            return;
        m_preparation.reset();
        if (copy.isCanceled() || copy.resultCount() == 0)
            return;
        if (const std::optional<QString> path = copy.result())
            m_panel.preview(*path);
    });
}

void BrowserQuickLook::performQuickLookForSelection()
{
    const auto now = m_clock();
    if (m_lastToggleTime && now - *m_lastToggleTime <= toggleGuard)
        return;
    if (m_panel.isOpen() || isPreparing()) {
        closeQuickLook();
        return;
    }
    if (const std::optional<FileItem> file = selectedSingleFile()) {
        m_lastToggleTime = now;
        triggerQuickLook(*file);
    }
}

void BrowserQuickLook::closeQuickLook()
{
    m_lastToggleTime = m_clock();
    abandonPreparation();
    m_previewedItemID.reset();
    m_panel.close();
}

void BrowserQuickLook::navigateSelection(int step)
{
    if (step < 1)
        m_viewModel.selectPreviousItem();
    else
        m_viewModel.selectNextItem();
}

void BrowserQuickLook::handleSelectionChange()
{
    if (!m_panel.isOpen())
        return;
    const std::optional<FileItem> file = selectedSingleFile();
    if (!file)
        closeQuickLook();
    else if (file->id() != m_previewedItemID)
        triggerQuickLook(*file);
}

void BrowserQuickLook::handlePathChange()
{
    if (m_panel.isOpen() || isPreparing())
        closeQuickLook();
}

std::optional<FileItem> BrowserQuickLook::selectedSingleFile() const
{
    // The pane's own lookup: none while its entries are not on screen or the filter hides the file.
    return m_viewModel.selectedSingleFileItem();
}

void BrowserQuickLook::abandonPreparation()
{
    // Its copy is not wanted any more: it does not take the device from the next one.
    m_copyWanted.request_stop();
    m_preparation.reset();
    m_copy = {};
}
