#include "midi/ImportTexts.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <numeric>
#include <tuple>
#include <utility>

#include "draw/DrawSettings.h"
#include "draw/TextMeasure.h"
#include "foundation/ErrorCode.h"
#include "items/CTempo.h"
#include "items/TempoRecord.h"
#include "items/TextRecord.h"
#include "platform/core/LittleEndian.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CItemArray.h"
#include "score/CLine.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/ItemList.h"
#include "score/ItemRecord.h"
#include "score/ItemTypes.h"

namespace {

constexpr int kBarTextStyle = 0;
constexpr int kDefaultPoints = 12;
// No text or mark stands in the measure yet.
constexpr int32_t kNothing = std::numeric_limits<int32_t>::max();

// Twips in the units of a staff drawn at `scale` percent.
int32_t ToUnits(int32_t twips, int scale)
{
    return scale > 0 ? twips * 100 / scale : twips;
}

int StaffScale(CScore* score, int track)
{
    CStaffArray* staves = score->GetLineCount() > 0 ? score->GetLine(0)->GetStaffArray() : nullptr;
    if (staves == nullptr || track >= staves->GetCount()) {
        return 100;
    }
    const int scale = staves->GetStaff(track)->GetScale();
    return scale > 0 ? scale : 100;
}

// The top of a tempo mark, in staff units from the middle line: its baseline less the taller of its metronome mark,
// which reaches its glyph's size above the baseline, and its number's font.
int32_t TempoMarkTop(CTempo* mark, int scale)
{
    const int32_t glyph = LoadU8(mark->Rec() + TempoRecord::kGlyphSize) * 20;
    const int32_t number = MeasureTextTwips(TempoNumberFont(), "=").ascent;
    return mark->GetYOffset() - ToUnits(std::max(glyph, number), scale);
}

// The highest tempo mark of the measure, or none.
bool HighestTempoMark(CBar* bar, int scale, int32_t* top)
{
    CItemArray* items = bar->GetItems();
    bool found = false;
    for (int i = 0; items != nullptr && i < items->GetCount(); ++i) {
        auto* item = static_cast<CBarItem*>(items->GetAt(i));
        if (item == nullptr || item->IsRemoved() || item->GetType() != kTempoItem) {
            continue;
        }
        const int32_t markTop = TempoMarkTop(static_cast<CTempo*>(item), scale);
        *top = found ? std::min(*top, markTop) : markTop;
        found = true;
    }
    return found;
}

// One line: control characters (line ends among them) as blanks, blanks at either end taken away.
std::string OneLine(const std::string& text)
{
    std::string line = text;
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < ' ') {
            c = ' ';
        }
    }
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

} // namespace

FontSpec ImportTexts::TextFont()
{
    FontSpec font = GetPreferences().GetTextStyleFont(kBarTextStyle);
    if (font.size < 1 || font.face < 0) {
        font = GetDefaultFonts().text;
    }
    if (font.size < 1) {
        font.size = kDefaultPoints;
    }
    return font;
}

std::vector<BYTE> ImportTexts::MakeRecord(const std::string& text, const FontSpec& font, int32_t time, int16_t pos,
                                          int32_t top, int32_t width, int32_t height)
{
    // The text with its terminator, padded to an even length, then the one font of a single-run text.
    const int length = static_cast<int>((text.size() + 2) & ~size_t { 1 });
    const int size = TextRecord::kFixedSize + length + FontSpecRecord::kSize;
    std::vector<BYTE> rec(static_cast<size_t>(size), 0);
    BYTE* r = rec.data();
    StoreI16(r + ItemRecord::kSize, static_cast<int16_t>(size));
    StoreU8(r + ItemRecord::kType, kTextItem);
    StoreU16(r + BarItemRecord::kTime, static_cast<uint16_t>(std::clamp<int32_t>(time, 0, 0xFFFF)));
    StoreU16(r + BarItemRecord::kPos, static_cast<uint16_t>(std::max<int16_t>(pos, 0)));
    StoreU8(r + TextRecord::kTextFlags,
            static_cast<BYTE>(TextRecord::kSingleRun | (TextRecord::kMeasureText << TextRecord::kKindShift)));
    StoreI32(r + TextRecord::kXOffset, 0);
    StoreI32(r + TextRecord::kYOffset, top);
    StoreI32(r + TextRecord::kWidth, width);
    StoreI32(r + TextRecord::kHeight, height);
    StoreI16(r + TextRecord::kTextLength, static_cast<int16_t>(length));
    std::memcpy(r + TextRecord::kText, text.data(), text.size());
    font.Store(r + TextRecord::kText + length);
    return rec;
}

WORD ImportTexts::Place(const std::vector<ImportText>& texts, CScore* score)
{
    // Per staff and measure, the top of what stands there already.
    std::map<std::pair<int, int>, int32_t> tops;
    const FontSpec font = TextFont();
    // Texts are stacked from the bottom up; those at one place read from the top down in the order they came.
    std::vector<size_t> order(texts.size());
    std::iota(order.begin(), order.end(), size_t { 0 });
    std::sort(order.begin(), order.end(), [&texts](size_t a, size_t b) {
        const ImportText& x = texts[a];
        const ImportText& y = texts[b];
        const auto placeA = std::tie(x.track, x.measure, x.time);
        const auto placeB = std::tie(y.track, y.measure, y.time);
        return placeA != placeB ? placeA < placeB : a > b;
    });
    for (const size_t index : order) {
        const ImportText& item = texts[index];
        const std::string text = OneLine(item.text);
        if (text.empty() || item.track < 0 || item.track >= score->GetTrackCount() || score->GetBarCount() <= 0) {
            continue;
        }
        // Guarded against texts longer than a record: an import cuts them to a few dozen characters.
        if (text.size() > 255) {
            continue;
        }
        const int measure = std::clamp(item.measure, 0, score->GetBarCount() - 1);
        CBar* bar = score->GetBar(measure);
        const int scale = StaffScale(score, item.track);
        const auto key = std::make_pair(item.track, measure);
        auto found = tops.find(key);
        if (found == tops.end()) {
            int32_t markTop = 0;
            // The tempo marks stand on the first staff.
            const bool mark = item.track == 0 && HighestTempoMark(bar, scale, &markTop);
            found = tops.emplace(key, mark ? markTop : kNothing).first;
        }
        TextExtent extent = MeasureTextTwips(font, text.c_str());
        if (!extent.measured) {
            // A face this machine cannot make: the point size for the line, half of it a character.
            extent.ascent = font.size * 16;
            extent.descent = font.size * 4;
            extent.width = font.size * 10 * static_cast<int32_t>(text.size());
        }
        const int32_t ascent = ToUnits(extent.ascent, scale);
        const int32_t descent = ToUnits(extent.descent, scale);
        const int32_t width = ToUnits(extent.width, scale);
        const int32_t baseline = found->second == kNothing ? kBaseline : found->second - kGap - descent;
        const int32_t top = baseline - ascent;
        found->second = top;
        const auto time = static_cast<int16_t>(std::clamp<int32_t>(item.time, 0, 32767));
        const std::vector<BYTE> stored =
            MakeRecord(text, font, time, bar->TimeToPos(time), top, width, ascent + descent);
        std::vector<uint64_t> memory((stored.size() + ItemRecord::kObjectWord + 7) / 8, 0);
        UnpackItems(stored.data(), reinterpret_cast<BYTE*>(memory.data()), 1);
        CTrkBar* trkBar = score->GetTrackBar(item.track, measure);
        if (trkBar == nullptr || trkBar->InsertItem(reinterpret_cast<CBarItem*>(memory.data())) == nullptr) {
            return kErrOutOfMemory;
        }
    }
    return kErrNone;
}
