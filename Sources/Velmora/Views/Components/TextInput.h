#pragma once

class QWidget;

// Whether the user types text into the widget: a line edit, a spin box, an editable combo box or an
// editable text view. Keys typed there belong to it, never to a list's type-ahead or shortcuts.
bool isTextInput(const QWidget* widget);
