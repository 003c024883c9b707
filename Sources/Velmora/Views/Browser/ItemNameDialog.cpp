/*
 * Builds the name dialog and keeps its parts in step with the typed text. Every edit runs
 * updateState, which enables the accept button only for input the validator takes and shows or
 * hides the validator's problem line. Accepting emits nameChosen with the text as typed before the
 * dialog closes, so listeners hear it first; cancelling closes it with no signal. The message and
 * the problem line wrap, so fitToContent works out the needed height again when the dialog is
 * shown, when its width changes, and on a font or style change.
 */
#include "ItemNameDialog.h"

#include "Views/Components/WindowFit.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

ItemNameDialog::ItemNameDialog(const Texts& texts, ItemNameValidator::ProblemOf problemOf, QWidget* parent)
    : QDialog(parent)
    , m_validator(new ItemNameValidator(std::move(problemOf), this))
    , m_field(new QLineEdit(this))
    , m_problem(new QLabel(this))
    , m_buttons(new QDialogButtonBox(this))
{
    setWindowTitle(texts.title);
    // Window-modal: it blocks only its parent's window, not the whole application.
    setWindowModality(Qt::WindowModal);
    // The dialog deletes itself once closed, so a caller must not keep its pointer past the
    // answer.
    setAttribute(Qt::WA_DeleteOnClose);

    m_field->setObjectName(QStringLiteral("nameField"));
    m_field->setPlaceholderText(texts.placeholder);
    // A name the validator rejects makes hasAcceptableInput false, and that one test gates both
    // the accept button and the accepted handler below.
    m_field->setValidator(m_validator);
    m_field->setMinimumWidth(280);

    // The name may come from the device: plain text only.
    m_problem->setObjectName(QStringLiteral("nameProblem"));
    m_problem->setTextFormat(Qt::PlainText);
    m_problem->setWordWrap(true);
    m_problem->setForegroundRole(QPalette::PlaceholderText);

    QPushButton* acceptButton = m_buttons->addButton(texts.acceptButton, QDialogButtonBox::AcceptRole);
    acceptButton->setObjectName(QStringLiteral("acceptButton"));
    // As the default button, Return in the field presses it and reaches the accepted handler.
    acceptButton->setDefault(true);
    m_buttons->addButton(texts.cancelButton, QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancelButton"));

    // The title inside the dialog as well, as an alert shows it: a window frame may not.
    auto* heading = new QLabel(texts.title, this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    if (!texts.message.isEmpty()) {
        // It may name a device's entry: plain text only.
        auto* message = new QLabel(texts.message, this);
        message->setObjectName(QStringLiteral("dialogMessage"));
        message->setTextFormat(Qt::PlainText);
        message->setWordWrap(true);
        layout->addWidget(message);
    }
    layout->addWidget(m_field);
    layout->addWidget(m_problem);
    layout->addStretch();
    layout->addWidget(m_buttons);

    connect(m_field, &QLineEdit::textChanged, this, &ItemNameDialog::updateState);
    connect(m_buttons, &QDialogButtonBox::accepted, this, [this] {
        // Checked again here so that an accepted signal never passes an unacceptable name on.
        if (!m_field->hasAcceptableInput())
            return;
        emit nameChosen(m_field->text());
        // Closes with Accepted only after nameChosen has been delivered; with WA_DeleteOnClose,
        // the dialog is then deleted.
        QDialog::accept();
    });
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Runs once for the starting text. A subclass that fills the field later goes through
    // textChanged and so through updateState again.
    updateState();
}

QPushButton* ItemNameDialog::acceptButton() const
{
    // The button is found by the object name the constructor gave it.
    return m_buttons->findChild<QPushButton*>(QStringLiteral("acceptButton"));
}

void ItemNameDialog::updateState()
{
    acceptButton()->setEnabled(m_field->hasAcceptableInput());
    const std::optional<QString> problem = m_validator->shownProblem(m_field->text());
    m_problem->setText(problem.value_or(QString()));
    m_problem->setVisible(problem.has_value());
    // Before the dialog is shown its width is not final, so showEvent does the first fit.
    if (isVisible())
        fitToContent();
}

void ItemNameDialog::fitToContent()
{
    const int needed = WindowFit::heightFor(*this, width());
    // The minimum stops the user from dragging the dialog shorter than its content. The resize
    // only ever grows it, so a taller window keeps its height.
    setMinimumHeight(needed);
    if (height() < needed)
        resize(width(), needed);
}

void ItemNameDialog::showEvent(QShowEvent* event)
{
    // The dialog has its width by now.
    fitToContent();
    QDialog::showEvent(event);
}

void ItemNameDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Narrower, the texts wrap onto more lines.
    if (isVisible() && event->size().width() != event->oldSize().width())
        fitToContent();
}

void ItemNameDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Font and style changes alter line heights and text widths, and with them the height the
    // content needs.
    if (isVisible() && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        fitToContent();
}
