/*
 * Builds a window-modal dialog for one offered update record. It shows a header with the
 * availability text against the current version, read-only release notes, and the skip, remind and
 * visit buttons. The dialog stays open only while the service's available update equals its
 * record, and a change from anywhere closes it with done(), which does not pass through the
 * overridden reject(). The remind button, Escape and the window's close button all reach reject(),
 * which clears the offer only if it is still this record.
 */
#include "UpdateAlertView.h"

#include "Services/Updates/UpdateCheckerService.h"
#include "ViewModels/Updates/UpdatePromptContent.h"
#include "Views/Components/SymbolView.h"
#include "Views/Components/ViewStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

UpdateAlertView::UpdateAlertView(UpdateCheckerService& service, UpdateInfo update, QWidget* parent)
    : QDialog(parent)
    , m_service(service)
    , m_update(std::move(update))
{
    setObjectName(QStringLiteral("updateAlertView"));
    setWindowTitle(UpdatePromptContent::sheetTitle);
    setWindowModality(Qt::WindowModal);
    // The dialog frees itself once closed, so the opener need not keep or delete it.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);
    // The sections read m_update and the service, so they are built only after both members are
    // set.
    layout->addWidget(createHeader());
    layout->addWidget(createReleaseNotes());
    layout->addSpacing(4);
    layout->addWidget(createButtons());
    // Long notes scroll inside their box; the sheet keeps its size whatever the notes.
    setFixedSize(sheetWidth,
        layout->hasHeightForWidth() ? layout->totalHeightForWidth(sheetWidth)
                                    : layout->totalSizeHint().height());

    // Shown exactly while the service offers this record: any choice, here or in another window's
    // sheet, ends the offer and so closes the sheet.
    connect(&m_service, &UpdateCheckerService::availableUpdateChanged, this, [this] {
        // Closes with done() rather than reject(), so the service is not touched again for an
        // offer that has already changed.
        if (m_service.availableUpdate() != m_update)
            done(QDialog::Rejected);
    });
}

QWidget* UpdateAlertView::createHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);

    auto* symbol = new SymbolView(
        QStringLiteral("arrow.triangle.2.circlepath.circle.fill"), 44, SemanticColor::blue, header);
    symbol->setObjectName(QStringLiteral("updateSymbol"));
    row->addWidget(symbol, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(4);
    auto* title = new QLabel(UpdatePromptContent::sheetTitle, header);
    title->setObjectName(QStringLiteral("updateTitle"));
    QFont titleFont = ViewStyle::title2Font(title->font());
    titleFont.setBold(true);
    title->setFont(titleFont);
    texts->addWidget(title);
    auto* availability
        = new QLabel(UpdatePromptContent::availability(m_update, m_service.currentVersion()), header);
    availability->setObjectName(QStringLiteral("updateAvailability"));
    availability->setTextFormat(Qt::PlainText);
    availability->setWordWrap(true);
    ViewStyle::setSecondaryForeground(*availability);
    texts->addWidget(availability);
    texts->addStretch();
    row->addLayout(texts, 1);
    return header;
}

QWidget* UpdateAlertView::createReleaseNotes()
{
    auto* section = new QWidget(this);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* label = new QLabel(UpdatePromptContent::releaseNotesLabel, section);
    QFont labelFont = ViewStyle::captionFont(label->font());
    labelFont.setWeight(QFont::DemiBold);
    label->setFont(labelFont);
    ViewStyle::setSecondaryForeground(*label);
    column->addWidget(label);

    // Notes come from the network: shown as plain text, never as rich text or links.
    auto* notes = new QPlainTextEdit(section);
    notes->setObjectName(QStringLiteral("updateReleaseNotes"));
    notes->setReadOnly(true);
    notes->setPlainText(UpdatePromptContent::releaseNotes(m_update));
    // A fixed height with an always-shown scroll bar keeps the box, and so the sheet's computed
    // size, the same for short and long notes.
    notes->setFixedHeight(notesHeight);
    notes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    notes->setFrameShape(QFrame::StyledPanel);
    // Pads the text inside the frame.
    notes->document()->setDocumentMargin(10);
    column->addWidget(notes);
    return section;
}

QWidget* UpdateAlertView::createButtons()
{
    auto* buttons = new QWidget(this);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    auto* skip = new QPushButton(UpdatePromptContent::skipTitle, buttons);
    skip->setObjectName(QStringLiteral("skipVersionButton"));
    // Flat, small and dimmed, so skipping reads as the least prominent choice.
    skip->setFlat(true);
    skip->setAutoDefault(false);
    skip->setFont(ViewStyle::captionFont(skip->font()));
    QPalette skipPalette = skip->palette();
    skipPalette.setColor(QPalette::ButtonText, ViewStyle::secondaryColor(skipPalette));
    skip->setPalette(skipPalette);
    connect(skip, &QPushButton::clicked, this, [this] { m_service.skipVersion(m_update.version); });
    row->addWidget(skip);
    row->addStretch();

    auto* remind = new QPushButton(UpdatePromptContent::remindTitle, buttons);
    remind->setObjectName(QStringLiteral("remindLaterButton"));
    remind->setAutoDefault(false);
    // Goes through the overridden reject(), which clears the offer first.
    connect(remind, &QPushButton::clicked, this, &UpdateAlertView::reject);
    row->addWidget(remind);

    auto* visit = new QPushButton(UpdatePromptContent::visitTitle, buttons);
    visit->setObjectName(QStringLiteral("visitHomepageButton"));
    // The default button, so Return visits the homepage.
    visit->setDefault(true);
    connect(visit, &QPushButton::clicked, this, [this] {
        // UpdatePromptContent chooses the target from the record and the product homepage; nothing
        // on this path closes the sheet.
        m_service.openHomepage(UpdatePromptContent::homepageTarget(m_update, m_service.productHomepage()));
    });
    row->addWidget(visit);
    return buttons;
}

void UpdateAlertView::reject()
{
    // A sheet left over from an earlier offer must not end a newer one.
    if (m_service.availableUpdate() == m_update)
        m_service.setAvailableUpdate(std::nullopt);
    // Clearing the offer above may already have closed the sheet through availableUpdateChanged,
    // and this check keeps QDialog::reject() from running a second time.
    if (isVisible())
        QDialog::reject();
}
