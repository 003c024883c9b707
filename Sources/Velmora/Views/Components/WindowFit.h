#pragma once

class QWidget;

// The height a window needs to show its layout's content whole at a width: its layout's least height
// and, where the layout wraps texts, the height they take at that width. Qt gives a window whose layout
// wraps texts no least height of its own, so its wrapped lines would be squeezed when a larger font or a
// longer message needs more of them.
namespace WindowFit {

int heightFor(QWidget& window, int width);

} // namespace WindowFit
