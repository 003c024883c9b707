#pragma once

// The colours that view models name; Views/SemanticPalette turns each into a colour of the current
// palette, light or dark.
enum class SemanticColor { accent, secondary, red, orange, yellow, green, blue, purple, indigo, pink, teal };
