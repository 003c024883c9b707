#pragma once

#include <QString>

#include <functional>

class QWidget;

// The blocks the browser shows in place of a listing that has nothing to show: the guide for an
// Android phone whose storage cannot be read (a phone in its charging-only USB mode), the filter that
// hides every entry, and the empty folder. Each fills the space it is given, centred. Their texts are
// fixed English texts in every interface language.
namespace BrowserEmptyStates {

// How to switch the phone to file transfer, in four steps, and "Refresh Connection".
QWidget* dataInaccessibleState(std::function<void()> onRefreshConnection);
// One numbered step of the guide: the number on an accent-coloured circle, the text wrapping beside it.
QWidget* stepRow(const QString& number, const QString& text);
// Names the filter text as typed and offers "Clear Filter".
QWidget* noSearchResultsState(const QString& searchText, std::function<void()> onClearFilter);
// Invites the user to drop files onto the pane.
QWidget* emptyFolderState();

} // namespace BrowserEmptyStates
