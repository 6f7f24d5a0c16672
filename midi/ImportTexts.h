#pragma once
// The texts an imported score shows above its staves: one line each, a measure text in the "BarText" text style at
// its measure and time, its box measured in the font it is drawn in. Texts that meet in one measure of a staff
// stand one above the other, and above the tempo mark the measure holds on the first staff.

#include <cstdint>
#include <string>
#include <vector>

#include "draw/FontSpec.h"
#include "platform/core/WinTypes.h"

class CScore;

struct ImportText {
    int track { 0 };
    int measure { 0 };
    int32_t time { 0 }; // ticks from the measure's start
    std::string text;
};

class ImportTexts {
public:
    // Staff units (1/120 of a space) between the middle line and the baseline of the lowest text: where the tempo
    // marks stand.
    static constexpr int32_t kBaseline = -480;
    // Room kept between two texts, or a text and the tempo mark, one above the other.
    static constexpr int32_t kGap = 60;

    // Places the texts in order; control characters become blanks, a text blank after that is left out. 0, or
    // 100 when memory runs out.
    static WORD Place(const std::vector<ImportText>& texts, CScore* score);
    // The font of the texts: the "BarText" text style, or the default text font while that style holds none.
    static FontSpec TextFont();
    // The stored form of a one-line measure text in the font at a time and position, its box's top `top` staff
    // units from the middle line and its size `width` x `height`.
    static std::vector<BYTE> MakeRecord(const std::string& text, const FontSpec& font, int32_t time, int16_t pos,
                                        int32_t top, int32_t width, int32_t height);
};
