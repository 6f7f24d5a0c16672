/*
 * Passes stored font numbers through one replaceable function pointer.
 */
#include "draw/FontRefs.h"

#include "platform/core/LittleEndian.h"

namespace {
FontTranslation g_translation = nullptr;
}

void SetFontTranslation(FontTranslation translation)
{
    g_translation = translation;
}

bool HasFontTranslation()
{
    return g_translation != nullptr;
}

void ResolveFontField(CFontArray* table, BYTE* field)
{
    if (g_translation == nullptr) {
        return;
    }
    // A local copy gives the translation a proper int16_t to change, whatever the field's
    // alignment.
    int16_t number = LoadI16(field);
    g_translation(table, &number);
    StoreI16(field, number);
}
