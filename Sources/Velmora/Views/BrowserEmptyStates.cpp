/*
 * Builds the three blocks the browser shows instead of its listing. Each call makes a new
 * CustomEmptyStateView with no parent and a fixed object name by which it can be found. The caller
 * takes ownership and places it.
 */
#include "BrowserEmptyStates.h"

#include "Views/Components/CustomEmptyStateView.h"

namespace BrowserEmptyStates {

QWidget* dataInaccessibleState()
{
    auto* state = new CustomEmptyStateView(QStringLiteral("Enable File Transfer on Android"),
        QStringLiteral("exclamationmark.triangle"),
        QStringLiteral(
            "The phone does not offer its storage. Unlock it and choose \"File Transfer\" in its USB "
            "notification."));
    state->setObjectName(QStringLiteral("dataInaccessibleState"));
    return state;
}

QWidget* noSearchResultsState(const QString& searchText)
{
    // The search text goes into the description as given. The view shows it as plain text, so any
    // markup in it is displayed rather than rendered.
    auto* state
        = new CustomEmptyStateView(QStringLiteral("No Matching Files"), QStringLiteral("magnifyingglass"),
            QStringLiteral("No files in this folder match \"%1\".").arg(searchText));
    state->setObjectName(QStringLiteral("noSearchResultsState"));
    return state;
}

QWidget* emptyFolderState()
{
    auto* state = new CustomEmptyStateView(
        QStringLiteral("This folder is empty"), QStringLiteral("folder"), QString());
    state->setObjectName(QStringLiteral("emptyFolderState"));
    return state;
}

} // namespace BrowserEmptyStates
