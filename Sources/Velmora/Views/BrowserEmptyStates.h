#pragma once

#include <QString>

class QWidget;

// The blocks the browser shows in place of a listing that has nothing to show: the guide for an
// Android phone whose storage cannot be read, the filter that hides every entry, and the empty folder.
// Each fills the space it is given, centred.
namespace BrowserEmptyStates {

QWidget* dataInaccessibleState();
QWidget* noSearchResultsState(const QString& searchText);
QWidget* emptyFolderState();

} // namespace BrowserEmptyStates
