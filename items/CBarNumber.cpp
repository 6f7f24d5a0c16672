/*
 * Works out which measures show a number, writes it as digits or letters, and draws it over a
 * staff of the system. One item serves several measures, so the answers depend on the measure,
 * staff and artist held in the shared drawing context. PrepareDraw must run first, because it
 * picks the staff that Place measures from. Place then tests the display mode, formats the text,
 * selects the font and works out the position; drawing and the bounding box both use it, so they
 * agree on where the number stands.
 */
#include "items/CBarNumber.h"

#include <algorithm>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/FontRefs.h"
#include "items/TextRecord.h"
#include "platform/core/CRect.h"
#include "score/CBar.h"
#include "score/CDragState.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"
#include "score/LineRecord.h"

namespace {

constexpr int kAlphabetLetters = 26;

} // namespace

CBarNumber::CBarNumber()
{
    SetType(kBarNumberItem);
    SetSize(static_cast<int16_t>(BarNumberRecord::kStoredSize + ItemRecord::kObjectWord));
}

// Zero comes back for a null measure, for one with its own item and for one without a source (a
// negative index). Otherwise measure index 12 with source 8 gives 4, which drives both the
// interval test and the letters.
int CBarNumber::GetDistance(const CBar* bar)
{
    if (bar == nullptr) {
        return 0;
    }
    const int index = static_cast<int16_t>(bar->GetLink());
    const int16_t source = bar->GetBarNumberSource();
    const bool own = const_cast<CBar*>(bar)->GetBarNumber(true) != nullptr;
    return own || source < 0 ? 0 : index - source;
}

bool CBarNumber::ShowsNumber(const CBar* bar) const
{
    if (bar == nullptr) {
        return false;
    }
    const CLine* line = bar->GetLine();
    const int m = static_cast<int16_t>(bar->GetLink());
    // Stays false when the measure has no system, and the system option below relies on that: its
    // && stops before the null line is read.
    const bool first = line != nullptr && m == line->GetFirstBar();
    switch (GetMode()) {
    case BarNumberRecord::kModeSystemOption:
        return first && (line->GetLineFlags() & LineRecord::kShowNumbers) != 0;
    case BarNumberRecord::kModeSystemStart:
        return first;
    case BarNumberRecord::kModeEveryNth: {
        // With an interval of 4, distances 0, 4 and 8 show a number and 6 does not.
        const int k = GetDistance(bar);
        const int n = LoadI16(Rec() + BarNumberRecord::kInterval);
        // An interval of 0 (or less) numbers the measure holding the item alone rather than dividing by it.
        return k == 0 || (n > 0 && k % n == 0);
    }
    case BarNumberRecord::kModeNone:
        return false;
    default:
        return true;
    }
}

std::string CBarNumber::FormatNumber(int m, int k) const
{
    std::string text;
    // The prefix holds at most its two bytes, with or without a terminator.
    for (int i = 0; i < BarNumberRecord::kPrefixSize; ++i) {
        const char ch = static_cast<char>(LoadU8(Rec() + BarNumberRecord::kPrefix + i));
        if (ch == 0) {
            break;
        }
        text += ch;
    }
    const BYTE options = GetOptions();
    if ((options & BarNumberRecord::kLetters) == 0) {
        text += std::to_string(m + LoadI16(Rec() + BarNumberRecord::kNumberOffset) + 1);
        return text;
    }
    const int first = LoadU8(Rec() + BarNumberRecord::kFirstLetter);
    const char base = first >= 'A' && first <= 'Z' ? 'A' : 'a';
    // A stored byte that is not a letter, 0 for example, counts from 'a'.
    const int start = first >= base && first < base + kAlphabetLetters ? first - base : 0;
    // A measure before its source has a negative distance; the floor at 0 keeps the repeat count
    // and the letter index from going negative.
    const int n = std::max(0, k + start);
    // Starting at 'c' (start 2) with k = 25, n is 27: the repeated form gives 27 / 26 + 1 = 2
    // copies of 'b', "bb", while the counted form below gives "ab".
    if (options & BarNumberRecord::kRepeatedLetters) {
        text +=
            std::string(static_cast<size_t>(n / kAlphabetLetters + 1), static_cast<char>(base + n % kAlphabetLetters));
        return text;
    }
    // Counted as A..Z, AA..ZZ, AAA..: every n has its own letters.
    std::string letters;
    // There is no zero digit, so 1 is taken off before each remainder and division. For n = 27, v
    // = 28 yields 'b', then v = 1 yields 'a' in front of it, and v = 0 ends the loop.
    for (int v = n + 1; v > 0; v = (v - 1) / kAlphabetLetters) {
        letters.insert(letters.begin(), static_cast<char>(base + (v - 1) % kAlphabetLetters));
    }
    return text + letters;
}

void CBarNumber::PrepareDraw()
{
    CurrentContext& c = Current();
    CBarItem::PrepareDraw();
    if (c.line == nullptr) {
        return;
    }
    const int count = c.line->GetStaffCount();
    if (count <= 0) {
        return;
    }
    // The stored staff index may exceed the staves of the current system, so it is limited before
    // any staff is fetched.
    int index = std::min<int>(LoadU8(Rec() + BarNumberRecord::kStaff), count - 1);
    auto shown = [&](int i) {
        const CStaff* staff = c.line->GetStaff(i);
        return staff != nullptr && staff->IsVisible();
    };
    int chosen = index;
    // Stops at the last staff without testing it; the second loop does that and walks back up.
    // With four staves, a stored index of 2 and staves 2 and 3 hidden, the search goes to 3 and
    // then back to 1. If no staff is shown it ends at staff 0.
    while (chosen < count - 1 && !shown(chosen)) {
        ++chosen;
    }
    while (chosen > 0 && !shown(chosen)) {
        --chosen;
    }
    c.staff = c.line->GetStaff(chosen);
}

// Leaves the number's font selected in the artist, which DrawShape needs for its text and GetRect
// has to undo. The placement may be used only when the answer is true.
bool CBarNumber::Place(Placement& place)
{
    CurrentContext& c = Current();
    CBar* bar = c.bar;
    if (c.artist == nullptr || bar == nullptr || c.staff == nullptr || !ShowsNumber(bar)) {
        return false;
    }
    place.text = FormatNumber(static_cast<int16_t>(bar->GetLink()), GetDistance(bar));
    // The font must be selected before the width, ascent and descent are read, since they are
    // those of the current font.
    SelectFont(Rec() + BarNumberRecord::kFont);
    place.width = c.artist->GetTextWidth(place.text.c_str());
    const FontMetrics metrics = c.artist->GetFontMetrics();
    place.ascent = metrics.ascent;
    place.descent = metrics.descent;
    int32_t x = UnitsToPixels(LoadI16(Rec() + BarNumberRecord::kXOffset) + bar->GetNumberXAdjust());
    place.y = c.staff->OffsetToY(LoadI16(Rec() + BarNumberRecord::kYOffset) + bar->GetNumberYAdjust());
    const CLine* line = bar->GetLine();
    if (line != nullptr && static_cast<int16_t>(bar->GetLink()) == line->GetFirstBar()) {
        // The first measure of a system numbers from the staff's left edge, where the system's indent has put it.
        RECT staff;
        c.staff->GetStaffRect(staff);
        x += staff.left;
    } else if (GetAnchor() == 1) {
        x += bar->GetNotesStartX();
    } else if (GetAnchor() == 2) {
        // From the right edge the offset is subtracted: an edge at 500 and an x of 20 give 480, so
        // larger offsets move the number left.
        x = bar->GetRight() - x;
    } else {
        x += bar->GetLeft();
    }
    // The anchor gives a reference point, and alignment decides which part of the text stands on
    // it. At 200 with a width of 30, centred text starts at 185 and right-aligned text at 170.
    if (GetAlignment() == 1) {
        x -= place.width / 2;
    } else if (GetAlignment() == 2) {
        x -= place.width;
    }
    place.x = x;
    return true;
}

void CBarNumber::DrawShape()
{
    Placement place;
    CArtist* artist = Current().artist;
    if (!Place(place)) {
        return;
    }
    // The item is shared between measures, so this holds the width of the number drawn last, not
    // of a particular measure.
    StoreI16(Rec() + BarNumberRecord::kTextWidth, static_cast<int16_t>(place.width));
    artist->DrawTextLeft(place.x, place.y, place.text.c_str());
    if (GetOptions() & BarNumberRecord::kFramed) {
        const bool prefixed = LoadU8(Rec() + BarNumberRecord::kPrefix) != 0;
        // Without a prefix the frame ends on the baseline; with one it also takes in the descent.
        // For y 100, ascent 12 and descent 3 the top is 88 and the bottom 100 or 102.
        const RECT box { place.x - 1, place.y - place.ascent, place.x + place.width,
                         prefixed ? place.y - 1 + place.descent : place.y };
        Current().staff->DrawFrame(box, Rec() + BarNumberRecord::kFrame);
    }
}

void CBarNumber::GetRect(CRect* rect)
{
    rect->SetRectEmpty();
    CArtist* artist = Current().artist;
    if (artist == nullptr) {
        return;
    }
    // Placing the number changes the artist's font, so the font is saved around it and measuring
    // does not disturb the caller's drawing.
    artist->PushFont();
    Placement place;
    const bool shown = Place(place);
    artist->PopFont();
    if (shown) {
        rect->SetRect(place.x - 1, place.y - place.ascent, place.x + place.width, place.y + place.descent);
    }
}

// Writes to the current measure, not to the item, so other measures governed by the same item stay
// where they are. Each call adds to the stored adjustment.
void CBarNumber::DragMove(CDragState* state)
{
    CBar* bar = Current().bar;
    if (state == nullptr || bar == nullptr) {
        return;
    }
    const int dx = GetAnchor() == 2 ? -state->dx : state->dx;
    bar->SetNumberXAdjust(static_cast<int16_t>(bar->GetNumberXAdjust() + dx));
    bar->SetNumberYAdjust(static_cast<int16_t>(bar->GetNumberYAdjust() + state->dy));
}

void CBarNumber::EndDrag(CDragState*)
{
    SetFlags(GetFlags() & ~BarItemRecord::kRemoved);
}

void CBarNumber::ResolveFonts(CFontArray* table)
{
    ResolveFontField(table, Rec() + BarNumberRecord::kFont + FontSpecRecord::kNumber);
}

void CBarNumber::Edit()
{
    if (CVesDoc* doc = Current().doc) {
        doc->DoCommand(kEditCommand);
    }
}
