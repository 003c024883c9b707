#pragma once

// The colours that view models name; Views/SemanticPalette turns each into a colour of the current
// palette, light or dark.
enum class SemanticColor {
    // The text's own colour: dark on a light window, light on a dark one.
    primary,
    accent,
    secondary,
    // The background of controls and cards: lighter than the window in a light theme, darker in a dark one.
    controlBackground,
    red,
    orange,
    yellow,
    green,
    blue,
    purple,
    indigo,
    pink,
    teal,
};
