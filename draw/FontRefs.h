#pragma once
// The one step that rewrites a stored font number through a document font table, as the items' font-resolving
// walks call it. The font table installs its translation here; while none is installed numbers stay as they are.

#include <cstdint>

#include "platform/core/WinTypes.h"

class CFontArray;

using FontTranslation = void (*)(CFontArray* table, int16_t* number);

// Installs the translation the font table provides (null removes it).
void SetFontTranslation(FontTranslation translation);
// True while a translation is installed.
bool HasFontTranslation();
// Rewrites the i16 font number stored at field through the table.
void ResolveFontField(CFontArray* table, BYTE* field);
