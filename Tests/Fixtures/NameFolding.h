#pragma once

// How a played phone's shared storage compares names (StorageNameFolding folds them).
enum class NameFolding {
    // Names are the same only byte for byte.
    exact,
    // The case of ASCII letters does not count, and nothing else is folded: the older shared storage
    // (sdcardfs, FAT), which compares with strcasecmp.
    asciiLetters,
    // Full Unicode case folding of the canonically decomposed form, as the kernel's casefolding on ext4
    // and f2fs compares (the shared storage of newer phones): "Straße" is "STRASSE", a composed "é" is
    // its decomposed form, and a dotless "ı" stays itself.
    unicode,
};
