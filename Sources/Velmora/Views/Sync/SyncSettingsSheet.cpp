/*
 * Builds a fixed-size, window-modal dialog over a SyncSettingsEditor that holds the pair being
 * edited. The information section shows the device, app, remote path and computer folder, and the
 * configuration section shows the mode, its description and one mode-dependent option. Every
 * change goes to the editor at once. Save and Remove call the editor and then accept, while the
 * close button rejects without calling it. showMode() refreshes the mode-dependent texts, and
 * fitToContent() grows the sheet past its usual size when those texts or a larger font need more
 * room.
 */
#include "SyncSettingsSheet.h"

#include "Views/Components/FilePanels.h"
#include "Views/Components/Icons.h"
#include "Views/Components/PlainLabel.h"
#include "Views/Components/SemanticPalette.h"
#include "Views/Components/ViewStyle.h"
#include "Views/Components/WindowFit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A note under a control: plain text, wrapped, in the caption font and the dimmed foreground.
QLabel* captionLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(ViewStyle::captionFont(label->font()));
    ViewStyle::setSecondaryForeground(*label);
    return label;
}

// A value from the pair (device and app names come from the device): plain text, selectable.
QLabel* valueLabel(const QString& text, const char* objectName)
{
    auto* label = new QLabel(text);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Right-aligned, so the values line up along the form's trailing edge, opposite their labels.
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

SyncSettingsSheet::SyncSettingsSheet(SyncManager& syncManager, const SyncPair& pair, FilePanels& panels, QWidget* parent)
    : QDialog(parent)
    , m_editor(syncManager, pair)
    , m_panels(panels)
{
    setObjectName(QStringLiteral("syncSettingsSheet"));
    setWindowTitle(SyncSettingsEditor::title);
    // Window-modal: it blocks only its parent window, not the rest of the app.
    setWindowModality(Qt::WindowModal);
    // Starts at the usual size; showEvent() refits it to the content each time it is shown.
    setFixedSize(size);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(20);
    layout->addWidget(createHeader());
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);
    layout->addWidget(createInformation());
    layout->addWidget(createConfiguration());
    layout->addStretch(1);
    layout->addWidget(createFooter());
    // Fills the mode description and the option before the first show; the sheet is not visible
    // yet, so no refit happens here.
    showMode();
}

QWidget* SyncSettingsSheet::createHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(SyncSettingsEditor::title);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    row->addWidget(title);
    row->addStretch(1);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("syncSettingsCloseButton"));
    close->setIcon(Icons::icon(QStringLiteral("xmark.circle.fill"), SemanticColor::secondary));
    close->setIconSize(QSize(20, 20));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Close"));
    // Closing rejects the dialog, and no editor call is made on this path.
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    row->addWidget(close);
    return header;
}

QWidget* SyncSettingsSheet::createInformation()
{
    const SyncPair& pair = m_editor.pair();
    auto* section = new QGroupBox(SyncSettingsEditor::informationSection);
    auto* form = new QFormLayout(section);
    form->addRow(SyncSettingsEditor::deviceLabel, valueLabel(pair.deviceName, "syncSettingsDevice"));
    form->addRow(m_editor.appLabel(), valueLabel(pair.appName, "syncSettingsApp"));
    form->addRow(m_editor.remotePathLabel(), valueLabel(pair.remoteFolderPath, "syncSettingsRemotePath"));

    auto* folderRow = new QHBoxLayout;
    auto* folderStack = new QVBoxLayout;
    folderStack->setSpacing(2);
    folderStack->addWidget(captionLabel(SyncSettingsEditor::folderLabel));
    // Kept as a member so selectComputerFolder() can show a newly chosen path; middle elision
    // keeps both the start and the last folder of a long path visible.
    m_folder = new PlainLabel(pair.localFolderPath, 12);
    m_folder->setObjectName(QStringLiteral("syncSettingsFolder"));
    m_folder->setSingleLine(true);
    m_folder->setElideMode(Qt::ElideMiddle);
    folderStack->addWidget(m_folder);
    folderRow->addLayout(folderStack, 1);
    auto* change = new QPushButton(SyncSettingsEditor::changeButton);
    change->setObjectName(QStringLiteral("syncSettingsChangeButton"));
    // Not auto-default, so Return in the sheet does not open the folder panel.
    change->setAutoDefault(false);
    connect(change, &QPushButton::clicked, this, &SyncSettingsSheet::selectComputerFolder);
    folderRow->addWidget(change);
    form->addRow(folderRow);
    return section;
}

QWidget* SyncSettingsSheet::createConfiguration()
{
    auto* section = new QGroupBox(SyncSettingsEditor::configurationSection);
    auto* layout = new QVBoxLayout(section);
    auto* modeRow = new QFormLayout;
    m_mode = new QComboBox;
    m_mode->setObjectName(QStringLiteral("syncSettingsMode"));
    for (const SyncSettingsEditor::ModeEntry& entry : m_editor.modeEntries())
        m_mode->addItem(Icons::icon(entry.symbol), entry.label, int(entry.mode));
    // Each item carries its mode as int data, and the item matching the pair's current mode is
    // selected.
    m_mode->setCurrentIndex(m_mode->findData(int(m_editor.pair().syncMode)));
    // activated fires only on a user's choice, not on the setCurrentIndex above, so the editor
    // changes only when the user picks a mode; showMode() then swaps in that mode's texts and
    // option.
    connect(m_mode, &QComboBox::activated, this, [this](int index) {
        m_editor.setSyncMode(SyncMode(m_mode->itemData(index).toInt()));
        showMode();
    });
    modeRow->addRow(SyncSettingsEditor::modeLabel, m_mode);
    layout->addLayout(modeRow);
    m_modeDescription = captionLabel(QString());
    m_modeDescription->setObjectName(QStringLiteral("syncSettingsModeDescription"));
    layout->addWidget(m_modeDescription);
    m_option = new QCheckBox;
    m_option->setObjectName(QStringLiteral("syncSettingsOption"));
    // Each toggle goes straight to the editor; showMode() blocks this signal when it sets the box
    // itself.
    connect(m_option, &QCheckBox::toggled, this, [this](bool checked) { m_editor.setOptionEnabled(checked); });
    layout->addWidget(m_option);
    m_optionExplanation = captionLabel(QString());
    m_optionExplanation->setObjectName(QStringLiteral("syncSettingsOptionExplanation"));
    layout->addWidget(m_optionExplanation);
    return section;
}

QWidget* SyncSettingsSheet::createFooter()
{
    auto* footer = new QWidget;
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    auto* remove = new QPushButton(
        Icons::icon(QStringLiteral("trash"), SemanticColor::red), SyncSettingsEditor::removeButton);
    remove->setObjectName(QStringLiteral("syncSettingsRemoveButton"));
    // Neither footer button is auto-default, so Return does not remove or save the pair by
    // accident.
    remove->setAutoDefault(false);
    QPalette destructive = remove->palette();
    // The label is drawn in the red of the icon, marking the action as destructive.
    destructive.setColor(QPalette::ButtonText, SemanticPalette::color(SemanticColor::red, destructive));
    remove->setPalette(destructive);
    connect(remove, &QPushButton::clicked, this, [this] {
        // Both Remove and Save end with accept(), so the dialog's result is Accepted after either
        // and Rejected after the close button.
        m_editor.remove();
        accept();
    });
    row->addWidget(remove);
    row->addStretch(1);
    auto* save = new QPushButton(SyncSettingsEditor::saveButton);
    save->setObjectName(QStringLiteral("syncSettingsSaveButton"));
    save->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, [this] {
        m_editor.save();
        accept();
    });
    row->addWidget(save);
    return footer;
}

void SyncSettingsSheet::selectComputerFolder()
{
    // The sheet may close, and go, while the panel's own event loop runs.
    const QPointer<SyncSettingsSheet> self(this);
    // The same prompt text is passed for both text arguments. A cancelled panel returns no value
    // and leaves the editor and the label as they were.
    const std::optional<QString> chosen
        = m_panels.chooseSyncFolder(this, SyncSettingsEditor::folderPanelPrompt, SyncSettingsEditor::folderPanelPrompt);
    if (!self || !chosen)
        return;
    // The editor and the label change together, only after a choice and only while the sheet still
    // exists.
    m_editor.setLocalFolderPath(*chosen);
    m_folder->setPlainText(*chosen);
}

void SyncSettingsSheet::showMode()
{
    const SyncMode mode = m_editor.pair().syncMode;
    m_modeDescription->setText(SyncSettingsEditor::modeDescription(mode));
    const SyncSettingsEditor::Option option = m_editor.option();
    // Blocks toggled while the box is set, so setting it here does not call setOptionEnabled()
    // back on the editor.
    const QSignalBlocker quiet(m_option);
    m_option->setText(option.label);
    m_option->setChecked(m_editor.isOptionEnabled());
    m_optionExplanation->setText(option.explanation);
    // Before the first show the sizing is left to showEvent(); once the sheet is visible, new
    // texts of a different length refit it at once.
    if (isVisible())
        fitToContent();
}

void SyncSettingsSheet::fitToContent()
{
    // Neither dimension goes below the usual size. For example, if the layout needs 520 wide, the
    // width is 520 and the height is the larger of 440 and what the content needs at 520.
    const int width = std::max(size.width(), layout()->totalMinimumSize().width());
    setFixedSize(width, std::max(size.height(), WindowFit::heightFor(*this, width)));
}

void SyncSettingsSheet::showEvent(QShowEvent* event)
{
    // Refits on every show, so the size matches the fonts and texts in effect at that moment.
    fitToContent();
    QDialog::showEvent(event);
}

void SyncSettingsSheet::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // A new font or style changes text widths and wrapping, so the sheet is refitted after the
    // base class has handled the event.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitToContent();
}
