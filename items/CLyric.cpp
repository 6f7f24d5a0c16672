/*
 * Places and draws one syllable of a lyric line under its note, with its hyphen or extender line.
 * The record holds only indexes and offsets; text, fonts and cached widths stay in the score's
 * lyric line, so FindSyllable looks them up again for each drawing or box. GetRect and DrawShape
 * follow the same path: find the syllable, anchor it on staff and measure, select its run's font,
 * then measure. That order matters, because the width is taken in whatever font is selected. Both
 * need the current context set first.
 */
#include "items/CLyric.h"

#include <algorithm>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawSettings.h"
#include "items/CLyricLine.h"
#include "items/ItemDrawing.h"
#include "items/TextRecord.h"
#include "platform/core/CRect.h"
#include "score/CBar.h"
#include "score/CDragState.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/ItemTypes.h"

namespace {

// Stands for "no next note" where an x is expected; callers compare with it before using the
// result.
constexpr int32_t kNoNote = -32767;
// Extender line widths in twentieths of a point: thicker under a bold-only font.
constexpr int kExtenderWidth = 10;
constexpr int kBoldExtenderWidth = 15;
constexpr BYTE kBoldOnly = 1;

// The first live note of a voice in a track measure after a position (-1: from the start); null when none.
CBarItem* FirstNoteAfter(CTrkBar* trkBar, BYTE voice, int32_t pos, const CBarItem* after)
{
    if (trkBar == nullptr) {
        return nullptr;
    }
    // Without a start item the whole list counts. With one, nothing matches until it has been
    // passed, so an item that is not in the live list yields null.
    bool past = after == nullptr;
    for (CBarItem* item : trkBar->LiveItems()) {
        if (item == after) {
            past = true;
            continue;
        }
        // The position must be strictly later, so notes of a chord at the same place are passed
        // over. The cast keeps the comparison signed, which lets -1 admit a note at position 0.
        if (past && item->IsNote() && item->GetVoice() == voice && static_cast<int32_t>(item->GetPos()) > pos) {
            return item;
        }
    }
    return nullptr;
}

} // namespace

CLyric::CLyric()
{
    SetType(kLyricItem);
    SetSize(static_cast<int16_t>(LyricRecord::kStoredSize + ItemRecord::kObjectWord));
}

void CLyric::SetLyric(int16_t line, int16_t syllable, int16_t verse)
{
    StoreI16(Rec() + LyricRecord::kLine, line);
    StoreI16(Rec() + LyricRecord::kSyllable, syllable);
    StoreI16(Rec() + LyricRecord::kVerse, verse);
}

bool CLyric::FindSyllable(Syllable& s)
{
    const CScore* score = Current().score;
    s.line = score != nullptr ? score->GetLyricLine(GetLineIndex()) : nullptr;
    s.entry = s.line != nullptr && s.line->GetTextLength() > 0 ? s.line->GetSyllable(GetSyllableIndex()) : nullptr;
    s.runCount = s.line != nullptr ? s.line->GetRunCount() : 0;
    if (s.entry == nullptr || s.runCount <= 0) {
        // A record whose syllable cannot be found marks itself removed. Asking for its box is
        // enough to cause this, so a score has to be current before either GetRect or DrawShape
        // runs.
        SetFlags(GetFlags() | BarItemRecord::kRemoved);
        return false;
    }
    // Start, length and run come from the file: they are kept inside the text and the runs.
    const int length = s.line->GetTextLength();
    // In a text of 20 characters, a start of 18 with a length of 5 keeps 2 characters; a start
    // beyond the end gives an empty syllable.
    s.start = std::clamp<int>(LoadI16(s.entry + SyllableRecord::kStart), 0, length);
    s.length = std::min<int>(LoadU8(s.entry + SyllableRecord::kLength), length - s.start);
    // One byte packs the syllable's kind in its low bits and the number of its first font run
    // above them.
    const BYTE kindRun = LoadU8(s.entry + SyllableRecord::kKindRun);
    s.kind = kindRun & SyllableRecord::kKindMask;
    s.run = std::min<int>(kindRun >> SyllableRecord::kRunShift, s.runCount - 1);
    return true;
}

const BYTE* CLyric::RunFont(const Syllable& s, int run) const
{
    // Runs are fixed-size entries after the table's header; the caller keeps the run number below
    // the run count.
    return s.line->GetRuns() + LyricLineRecord::kRuns + LyricLineRecord::kRunSize * run + LyricLineRecord::kRunFont;
}

int CLyric::RunStart(const Syllable& s, int run) const
{
    // The start counts characters from the beginning of the whole line, not of the syllable.
    return LoadI16(s.line->GetRuns() + LyricLineRecord::kRuns + LyricLineRecord::kRunSize * run);
}

std::string CLyric::TextOf(const Syllable& s) const
{
    const char* text = reinterpret_cast<const char*>(s.line->GetText()) + s.start;
    std::string out;
    // A NUL ends the text early, so the result can be shorter than the stored length.
    for (int i = 0; i < s.length && text[i] != 0; ++i) {
        out += text[i];
    }
    return out;
}

int CLyric::WidthOf(const Syllable& s)
{
    // Zero means not measured yet. The syllable's font must already be selected, as the first
    // result is kept and reused whatever font is current later.
    int width = LoadI16(s.entry + SyllableRecord::kWidth);
    if (width == 0 && Current().artist != nullptr) {
        // Measured once at the view's scale and kept in the line as points at 100 %.
        width = ScaleFromView(Current().artist->GetTextWidth(TextOf(s).c_str()));
        StoreI16(s.entry + SyllableRecord::kWidth, static_cast<int16_t>(width));
    }
    return width;
}

bool CLyric::Anchor(int32_t& x, int32_t& y)
{
    PrepareDraw();
    const CurrentContext& c = Current();
    if (c.bar == nullptr || c.staff == nullptr) {
        return false;
    }
    // Half a space moves the centre from the note's left edge towards its middle.
    const int half = c.staff->GetSpace() >> 1;
    // Both drawing and the box take the offset in staff units, so the drawn syllable and its box agree.
    x = c.bar->PosToXScaled(GetPos(), GetXOffset()) + half;
    // The verse picks one of eight vertical offsets of the staff; a verse outside 0 to 7 takes the
    // nearest.
    y = c.staff->OffsetToY(c.staff->GetVoiceOffset(std::clamp<int>(GetVerse(), 0, 7)) + GetYOffset());
    return true;
}

int32_t CLyric::HyphenX(int32_t x)
{
    const CurrentContext& c = Current();
    const int half = c.staff->GetSpace() >> 1;
    if ((GetLyricFlags() & LyricRecord::kNextLater) != 0) {
        // When the next syllable comes in a later measure, the hyphen stands at this measure's
        // right edge, moved by the offset alone.
        return c.bar->GetRight() + UnitsToPixels(GetXOffset());
    }
    int32_t next = GetNextNoteX();
    if (next == kNoNote) {
        // With no note to aim at, a point one space on takes its place.
        next = x + c.staff->GetSpace();
    }
    // Anchor already added half a space to x, so the next note gets the same before the middle is
    // taken. With x 100, next 140 and half 4, the hyphen is centred at 122, plus its own shift.
    return x + ((next + half) - x) / 2 + ScaleToView(GetHyphenShift());
}

int32_t CLyric::GetNextNoteX()
{
    const CurrentContext& c = Current();
    if (c.bar == nullptr || c.trkBar == nullptr) {
        return kNoNote;
    }
    if ((GetLyricFlags() & LyricRecord::kNextLater) == 0) {
        // The search starts behind this record, so the list has to hold a syllable ahead of the
        // notes that follow it.
        const CBarItem* note = FirstNoteAfter(c.trkBar, GetVoice(), GetPos(), this);
        return note != nullptr ? c.bar->PosToX(const_cast<CBarItem*>(note)->GetPos()) : kNoNote;
    }
    const int next = c.trkBar->GetMeasure() + 1;
    if (c.score == nullptr || next >= c.score->GetBarCount()) {
        return kNoNote;
    }
    // A new measure is searched from its beginning, and the x is worked out by that measure, not
    // by the current one.
    CBarItem* note = FirstNoteAfter(c.score->GetTrackBar(c.trkBar->GetTrackIndex(), next), GetVoice(), -1, nullptr);
    return note != nullptr ? c.score->GetBar(next)->PosToX(note->GetPos()) : kNoNote;
}

void CLyric::GetRect(CRect* rect)
{
    rect->SetRectEmpty();
    CArtist* artist = Current().artist;
    Syllable s;
    int32_t x = 0;
    int32_t y = 0;
    if (artist == nullptr || !FindSyllable(s) || !Anchor(x, y)) {
        return;
    }
    if (GetLyricFlags() & LyricRecord::kHyphen) {
        // The box has to follow the hyphen to where DrawShape puts it, or clicks would miss it.
        x = HyphenX(x);
    }
    artist->PushFont();
    SelectFont(RunFont(s, s.run));
    const int width = ScaleToView(WidthOf(s));
    // The metrics belong to the selected font, so they are read before the old one is restored.
    const FontMetrics m = artist->GetFontMetrics();
    artist->PopFont();
    // The right edge is built from the left one, so an odd width is not cut: 7 goes 3 to the left
    // and 4 to the right.
    rect->SetRect(x - width / 2, y - m.ascent, x - width / 2 + width, y + m.descent);
}

void CLyric::DrawShape()
{
    const CurrentContext& c = Current();
    CArtist* artist = c.artist;
    Syllable s;
    int32_t x = 0;
    int32_t y = 0;
    if (artist == nullptr || !FindSyllable(s) || !Anchor(x, y)) {
        return;
    }
    CSelectionColor color(artist, (GetFlags() & BarItemRecord::kSelected) != 0);
    const int half = c.staff->GetSpace() >> 1;
    artist->PushFont();
    SelectFont(RunFont(s, s.run));
    const int width = ScaleToView(WidthOf(s));
    const FontMetrics m = artist->GetFontMetrics();
    const std::string text = TextOf(s);
    // Drawing moves x along the text, so the centre is kept apart for the selection frame at the
    // end.
    int32_t anchor = x;
    const bool connector = s.line->HasConnectorMark();
    // With the connector mark the extender token and the extender lines stand higher, near the middle of the text.
    const int32_t raisedY = connector ? y - (m.ascent / 2 - 1) : y;
    if (GetLyricFlags() & LyricRecord::kHyphen) {
        anchor = HyphenX(x);
        artist->DrawTextLeft(anchor - artist->GetTextWidth(text.c_str()) / 2, y, text.c_str());
    } else {
        if (s.kind == SyllableRecord::kExtenderToken && connector) {
            artist->DrawTextLeft(x - width / 2, raisedY, text.c_str());
            // From the centre this reaches the token's right edge, where the extender line begins.
            x += width - width / 2;
        } else if (s.kind != SyllableRecord::kExtenderToken) {
            x -= width / 2;
            if (text.empty()) {
                // This takes back the half space Anchor added, so an extender without text starts
                // at the note's left edge.
                x -= half;
            }
            // Draw up to each run start inside the syllable, then switch to that run's font.
            std::string pending;
            int run = s.run;
            for (int i = 0; i < static_cast<int>(text.size()); ++i) {
                const int at = s.start + i;
                // Run starts count from the line's beginning, so the syllable's start is added to
                // the index. For a syllable at 10 whose next run starts at 12, two characters are
                // drawn before the font changes.
                if (run + 1 < s.runCount && RunStart(s, run + 1) == at) {
                    if (!pending.empty()) {
                        artist->DrawTextLeft(x, y, pending.c_str());
                        x += artist->GetTextWidth(pending.c_str());
                        pending.clear();
                    }
                    SelectFont(RunFont(s, ++run));
                }
                // A connector joins two words silently.
                if (!connector || text[static_cast<size_t>(i)] != '^') {
                    pending += text[static_cast<size_t>(i)];
                }
            }
            // The last stretch has no run start after it to trigger its drawing. Moving x past it
            // leaves the extender starting at the end of the text.
            if (!pending.empty()) {
                artist->DrawTextLeft(x, y, pending.c_str());
                x += artist->GetTextWidth(pending.c_str());
            }
        }
        if (GetLyricFlags() & LyricRecord::kExtender) {
            // The font is that of the last run drawn, which need not be the one the syllable began
            // with.
            const bool bold = (artist->GetFontSpec().style & 0xFF) == kBoldOnly;
            const int thickness = ScaleToView(bold ? kBoldExtenderWidth : kExtenderWidth);
            const int space = c.staff->GetSpace();
            const int32_t from = x + half / 2;
            const CLine* line = c.bar->GetLine();
            const int barIndex = c.trkBar != nullptr ? c.trkBar->GetMeasure() : -1;
            // A system that starts at measure 4 and has 3 measures ends at 6. Only there does an
            // extender reaching a later measure have to be split in two.
            const bool lastOfSystem = line != nullptr && barIndex == line->GetFirstBar() + line->GetBarCount() - 1;
            if ((GetLyricFlags() & LyricRecord::kNextLater) != 0 && lastOfSystem) {
                artist->DrawThickLine(from, raisedY, c.bar->GetRight(), raisedY, thickness);
                // The line goes on at the start of the next system up to its first note.
                CScore* score = c.score;
                CBar* next =
                    score != nullptr && barIndex + 1 < score->GetBarCount() ? score->GetBar(barIndex + 1) : nullptr;
                CLine* nextLine = next != nullptr ? next->GetLine() : nullptr;
                const CStaff* staff = nextLine != nullptr ? nextLine->GetStaff(c.trkBar->GetTrackIndex()) : nullptr;
                CBarItem* note = next != nullptr
                                     ? FirstNoteAfter(score->GetTrackBar(c.trkBar->GetTrackIndex(), barIndex + 1),
                                                      GetVoice(), -1, nullptr)
                                     : nullptr;
                // If the next measure has no note in this voice, only the part up to this system's
                // right edge is drawn.
                if (staff != nullptr && note != nullptr) {
                    // This repeats Anchor's height on the next system's staff and subtracts the
                    // same raise, so both parts sit equally high against their staves.
                    const int32_t y2 =
                        staff->OffsetToY(staff->GetVoiceOffset(std::clamp<int>(GetVerse(), 0, 7)) + GetYOffset()) -
                        (y - raisedY);
                    artist->DrawThickLine(next->GetNotesStartX(), y2, next->PosToX(note->GetPos()) + space, y2,
                                          thickness);
                }
            } else {
                const int32_t next = GetNextNoteX();
                // Without a next note the line is a short stub ending one space after the text.
                artist->DrawThickLine(from, raisedY, next == kNoNote ? x + space : next + space, raisedY, thickness);
            }
        }
    }
    // The frame is a screen aid, so it is left out when printing even if the syllable is selected.
    if ((GetFlags() & BarItemRecord::kSelected) != 0 && !GetDrawFlags().printing) {
        artist->FrameRectDotted(RECT { anchor - width / 2, y - m.ascent, anchor - width / 2 + width, y + m.descent });
    }
    // One pop restores the caller's font however many runs were selected. The early return above
    // comes before the push, so the two stay paired.
    artist->PopFont();
}

void CLyric::DragMove(CDragState* state)
{
    if (state == nullptr) {
        return;
    }
    SetXOffset(static_cast<int16_t>(GetXOffset() + state->xOffset));
    SetYOffset(static_cast<int16_t>(GetYOffset() + state->yOffset));
}

void CLyric::MoveBy(int16_t dx, int16_t dy)
{
    const CStaff* staff = Current().staff;
    if (staff == nullptr) {
        return;
    }
    if (dx != 0) {
        // Only the sign of dx counts: each call moves one pixel step, which the staff converts
        // into an offset.
        SetXOffset(staff->NextPixelOffset(GetXOffset(), dx > 0 ? 1 : -1));
    }
    if (dy != 0) {
        // The sign turns round because a positive dy lowers the stored offset.
        SetYOffset(staff->NextPixelOffset(GetYOffset(), dy > 0 ? -1 : 1));
    }
}
