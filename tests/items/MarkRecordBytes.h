#pragma once
// Stored tempo marks, expressions and symbols built from a few fields, for the tests of these marks on the page,
// their editing and what they send through the MIDI engine.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "draw/DrawSettings.h"
#include "draw/FontSpec.h"
#include "items/CSymbol.h"
#include "items/ExpressionRecord.h"
#include "items/TempoRecord.h"
#include "platform/core/LittleEndian.h"
#include "score/ItemRecord.h"
#include "score/ItemTypes.h"
#include "tests/support/ItemBuilders.h"

namespace markbytes {

using fixture::Bytes;

// A tempo mark: its text, mark flags and number (its playback tempo too), 16-point glyphs, bold 12-point text.
inline Bytes TempoBytes(const char* text, BYTE markFlags, int16_t number, BYTE secondFlags = 0, uint16_t pos = 0)
{
    Bytes b = fixture::Item({ .type = kTempoItem, .pos = pos });
    b[TempoRecord::kMarkFlags] = markFlags;
    b[TempoRecord::kGlyphSize] = 16;
    StoreI16(b.data() + TempoRecord::kNumber, number);
    StoreI16(b.data() + TempoRecord::kPlaybackTempo, number);
    StoreI16(b.data() + TempoRecord::kYOffset, -480);
    FontSpec { GetDefaultFonts().text.face, 12, FontSpec::kBold, 0 }.Store(b.data() + TempoRecord::kTextFont);
    for (int i = 0; text[i] != 0 && i < TempoRecord::kTextCapacity - 1; ++i) {
        b[TempoRecord::kText + i] = static_cast<BYTE>(text[i]);
    }
    b[TempoRecord::kSecondFlags] = secondFlags;
    return b;
}

// An expression of a kind and value with an own text (none when empty).
inline Bytes ExprBytes(int kind, uint32_t value, const std::string& text, uint16_t pos = 100, uint16_t endPos = 100,
                       BYTE flags = 0, int16_t endBar = 0)
{
    const int size = ExpressionRecord::StoredSizeFor(text.empty() ? -1 : static_cast<int>(text.size()));
    Bytes b = fixture::Item({ .type = kExpressionItem, .pos = pos, .storedSize = size });
    std::fill(b.begin() + BarItemRecord::kHeaderSize, b.end(), 0);
    b[ExpressionRecord::kFlags] = static_cast<BYTE>(flags | (kind << ExpressionRecord::kKindShift) |
                                                    (text.empty() ? 0 : ExpressionRecord::kOwnText));
    b[ExpressionRecord::kOptions] = ExpressionRecord::kPrinted | (1 << ExpressionRecord::kStyleShift);
    StoreI16(b.data() + ExpressionRecord::kYOffset, -360);
    StoreI16(b.data() + ExpressionRecord::kEndBar, endBar);
    StoreU16(b.data() + ExpressionRecord::kEndPos, endPos);
    StoreU32(b.data() + ExpressionRecord::kValue, value);
    FontSpec { GetDefaultFonts().text.face, 9, 0, 0 }.Store(b.data() + ExpressionRecord::kFont);
    std::memcpy(b.data() + ExpressionRecord::kText, text.data(), text.size());
    return b;
}

// A symbol of a kind and code at a place, in the default text face at 20 points.
inline Bytes Symbol(BYTE kind, int code, uint16_t pos = 256, int16_t x = 0, int16_t y = 0, BYTE flags = 0)
{
    Bytes b = fixture::Item({ .type = kSymbolItem, .pos = pos, .flags = flags });
    b[SymbolRecord::kKind] = kind;
    b[SymbolRecord::kCode] = static_cast<BYTE>(code);
    StoreI16(b.data() + SymbolRecord::kXOffset, x);
    StoreI16(b.data() + SymbolRecord::kYOffset, y);
    FontSpec { GetDefaultFonts().text.face, 20, 0, 0 }.Store(b.data() + SymbolRecord::kFont);
    return b;
}

} // namespace markbytes
