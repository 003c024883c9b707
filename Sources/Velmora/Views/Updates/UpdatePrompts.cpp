/*
 * Shows three parts of the update checker's state as prompts on one window. Each follow method
 * runs once from the constructor and again whenever its signal fires. It opens its prompt when the
 * state asks for one, and closes or updates it once the state clears. The alerts delete themselves
 * when closed, so their QPointer members go null and the next change opens a fresh alert.
 */
#include "UpdatePrompts.h"

#include "Services/Updates/UpdateCheckerService.h"
#include "ViewModels/Updates/UpdatePromptContent.h"
#include "Views/Updates/UpdateAlertView.h"

#include <QLabel>
#include <QMessageBox>

namespace {

// The smallest width, in pixels, given to an alert's informative label, so a sentence-long message
// wraps onto fewer lines.
constexpr int minimumMessageWidth = 320;

} // namespace

UpdatePrompts::UpdatePrompts(UpdateCheckerService& service, QWidget* window)
    : QObject(window)
    , m_service(service)
    , m_window(window)
{
    // Every connection uses this as its context, so it ends when the window, the parent of this
    // object, is destroyed.
    connect(&m_service, &UpdateCheckerService::availableUpdateChanged, this,
        &UpdatePrompts::followAvailableUpdate);
    connect(
        &m_service, &UpdateCheckerService::showUpToDateAlertChanged, this, &UpdatePrompts::followUpToDate);
    connect(&m_service, &UpdateCheckerService::checkErrorMessageChanged, this, &UpdatePrompts::followFailure);
    // A window opened while the checker already has something to say shows it at once.
    followAvailableUpdate();
    followUpToDate();
    followFailure();
}

void UpdatePrompts::followAvailableUpdate()
{
    const auto& update = m_service.availableUpdate();
    // The sheet closes itself when its offer ends.
    if (!update || (m_sheet && m_sheet->isVisible() && m_sheet->update() == *update))
        return;
    // The check above keeps a visible sheet for the same offer; a different version, or a sheet no
    // longer visible, gets a new one here.
    m_sheet = new UpdateAlertView(m_service, *update, m_window);
    m_sheet->open();
}

void UpdatePrompts::followUpToDate()
{
    // Once the service stops asking, an open alert ends as Ok; done() deletes it because of
    // WA_DeleteOnClose, and that nulls the pointer.
    if (!m_service.showUpToDateAlert()) {
        if (m_upToDateAlert)
            m_upToDateAlert->done(QMessageBox::Ok);
        return;
    }
    // The signal can fire again while the alert is up; the alert already shown stays as it is.
    if (m_upToDateAlert)
        return;
    m_upToDateAlert = openAlert(QMessageBox::Information, UpdatePromptContent::upToDateTitle,
        UpdatePromptContent::upToDateMessage(m_service.currentVersion()), "upToDateAlert");
    // Closing the alert in any window clears the flag, and the service's signal then makes every
    // other window's prompts close theirs.
    connect(m_upToDateAlert, &QMessageBox::finished, this, [this] { m_service.setShowUpToDateAlert(false); });
}

void UpdatePrompts::followFailure()
{
    const auto& message = m_service.checkErrorMessage();
    if (!message) {
        // A cleared message closes the open failure alert in the same way as the up-to-date alert
        // above.
        if (m_failureAlert)
            m_failureAlert->done(QMessageBox::Ok);
        return;
    }
    // A later failure replaces the text of one already shown.
    if (m_failureAlert) {
        m_failureAlert->setInformativeText(*message);
        return;
    }
    m_failureAlert
        = openAlert(QMessageBox::Warning, UpdatePromptContent::failureTitle, *message, "updateFailureAlert");
    // Clearing the message on the service makes each window's followFailure close its own alert.
    connect(m_failureAlert, &QMessageBox::finished, this,
        [this] { m_service.setCheckErrorMessage(std::nullopt); });
}

// Like the desktop's alerts: the title in bold over the message.
QMessageBox* UpdatePrompts::openAlert(
    QMessageBox::Icon icon, const QString& title, const QString& message, const char* objectName)
{
    // The title is both the window title and the main text, which is made bold below; the message
    // goes into the informative text.
    auto* alert = new QMessageBox(icon, title, title, QMessageBox::Ok, m_window);
    alert->setObjectName(QString::fromLatin1(objectName));
    // Plain text, so markup in a title or message shows as written.
    alert->setTextFormat(Qt::PlainText);
    alert->setInformativeText(message);
    // Qt's alert sizes itself to its shortest line; a sentence-long message reads better wider.
    if (auto* title = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        // The labels are found by the object names Qt gives them; if one is not found, its
        // adjustment is skipped.
        QFont font = title->font();
        font.setWeight(QFont::DemiBold);
        title->setFont(font);
    }
    if (auto* informative = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setMinimumWidth(minimumMessageWidth);
    // Escape ends the alert as Ok, so finished fires and the state clears just as with the button.
    alert->setEscapeButton(QMessageBox::Ok);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once and makes the alert modal only to its window.
    alert->open();
    return alert;
}
