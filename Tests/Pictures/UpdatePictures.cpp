// The update sheet and the two update alerts, each over a checker of its own whose running version
// is 1.2.1.

#include "PictureRegistry.h"

#include "Fixtures/RecordingURLOpener.h"
#include "Fixtures/TemporarySettings.h"
#include "Services/Updates/UpdateCheckerService.h"
#include "Views/Updates/UpdateAlertView.h"
#include "Views/Updates/UpdatePrompts.h"

#include <QSettings>

namespace {

// Everything a prompt needs, released together after the picture; the prompt itself goes first.
struct PromptOwner {
    TemporarySettings store;
    // The settings are opened from store, so store must be declared first: members are built in
    // declaration order and released in reverse, which also releases the sheet before the window,
    // checker and settings it relies on.
    std::unique_ptr<QSettings> settings = store.open();
    RecordingURLOpener opener;
    // The checker takes the settings and opener by reference, so both are declared above it and
    // outlive it.
    UpdateCheckerService checker { *settings, opener, QStringLiteral("1.2.1") };
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    std::unique_ptr<QWidget> sheet;
};

// Builds the sheet for a 1.3.0 update with the given notes and returns it with owner, whose shared
// pointer keeps the checker alive as long as the scene holds it.
PictureScene sheet(const QString& notes)
{
    auto owner = std::make_shared<PromptOwner>();
    const UpdateInfo update { .version = QStringLiteral("1.3.0"), .releaseNotes = notes };
    // The checker is given the same update the view is built with, so both see 1.3.0.
    owner->checker.setAvailableUpdate(update);
    owner->sheet = std::make_unique<UpdateAlertView>(owner->checker, update);
    return { owner->sheet.get(), owner, nullptr };
}

// The alert as the window's prompts open it; the window itself stays hidden.
PictureScene alert(const std::function<void(UpdateCheckerService&)>& outcome, bool upToDate)
{
    auto owner = std::make_shared<PromptOwner>();
    // The prompts are built over the hidden window held by owner, not over the widget the scene
    // shows.
    auto* prompts = new UpdatePrompts(owner->checker, owner->window.get());
    // The outcome runs only once the prompts exist, so they are already over the checker when its
    // state changes.
    outcome(owner->checker);
    // The cast gives both branches of the conditional the common type QWidget*.
    QWidget* shown = upToDate ? static_cast<QWidget*>(prompts->upToDateAlert()) : prompts->failureAlert();
    return { shown, owner, nullptr };
}

// Three notes shared by the light and dark sheet pictures.
const QString shortNotes = QStringLiteral("Faster transfers to Android phones in Turbo Mode.\\n"
                                          "Folder sync keeps files that moved on the device.\\n"
                                          "The settings window changes the language at once.");

// Forty numbered lines, from "1. A change…" to "40. A change…", far more than fit the sheet's
// height of 300.
QString longNotes()
{
    QStringList lines;
    for (int i = 1; i <= 40; ++i)
        lines << QStringLiteral("%1. A change worth a line of its own in the release notes.").arg(i);
    // Joining adds no newline after the last line.
    return lines.join(QLatin1Char('\n'));
}

// Seven pictures: four sheets at sheetWidth by 300 and three alerts at 400 by 140; entries ending
// in Picture::Theme::dark are drawn in the dark theme.
const PictureGroup group(QStringLiteral("update"),
    {
        { QStringLiteral("update-sheet"), { UpdateAlertView::sheetWidth, 300 },
            [](PictureStudio&) { return sheet(shortNotes); } },
        { QStringLiteral("update-sheet-long-notes"), { UpdateAlertView::sheetWidth, 300 },
            [](PictureStudio&) { return sheet(longNotes()); } },
        { QStringLiteral("update-sheet-markup-shown-as-text"), { UpdateAlertView::sheetWidth, 300 },
            [](PictureStudio&) {
                // Notes with HTML tags and a file link, for the picture whose name says they are
                // shown as text.
                return sheet(
                    QStringLiteral("<b>Bold?</b> <a href=\"file:///etc\">a link</a> stay as typed."));
            } },
        { QStringLiteral("update-sheet-dark"), { UpdateAlertView::sheetWidth, 300 },
            [](PictureStudio&) { return sheet(shortNotes); }, Picture::Theme::dark },
        { QStringLiteral("update-alert-up-to-date"), { 400, 140 },
            [](PictureStudio&) {
                // The checker is asked to show the up-to-date alert, and true selects that alert
                // for the picture.
                return alert([](UpdateCheckerService& checker) { checker.setShowUpToDateAlert(true); }, true);
            } },
        { QStringLiteral("update-alert-failed"), { 400, 140 },
            [](PictureStudio&) {
                return alert(
                    [](UpdateCheckerService& checker) {
                        // A non-200 answer's message; false selects the failure alert.
                        checker.setCheckErrorMessage(
                            QStringLiteral("Failed to check for updates (Server returned non-200 status). "
                                           "Please try again later."));
                    },
                    false);
            } },
        { QStringLiteral("update-alert-failed-dark"), { 400, 140 },
            [](PictureStudio&) {
                return alert(
                    [](UpdateCheckerService& checker) {
                        // A different message from the light picture's, a timed-out request.
                        checker.setCheckErrorMessage(QStringLiteral(
                            "Failed to check for updates (The request timed out.). Please try again later."));
                    },
                    false);
            },
            Picture::Theme::dark },
    });

} // namespace
