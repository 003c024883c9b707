#pragma once

// One row of a translation table: a dotted key and its text in one language, both UTF-8.
struct TranslationEntry {
    const char* key;
    const char* text;
};
