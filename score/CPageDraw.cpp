// Drawing of a page, its systems and their staves and brackets, and the document's title, header and footer
// blocks, through the current artist. Measures draw themselves (score/CBarDraw.cpp).

#include <algorithm>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "draw/AppFontTable.h"
#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawSettings.h"
#include "items/CPageText.h"
#include "items/CText.h"
#include "items/KeyClefTables.h"
#include "items/KeySigSymbols.h"
#include "platform/core/LittleEndian.h"
#include "platform/core/MulDiv.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CStaff.h"
#include "score/CTitleBlock.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ContextScope.h"
#include "score/ItemTypes.h"

namespace {

// The staff space in pixels at 100 % zoom and 100 % size: line widths of the engraving settings are for it.
constexpr int kNormalSpace = 6;
// Spaces above and below a system that its items may reach into; a system that far outside the page rectangle
// is not drawn.
constexpr int kReachSpaces = 8;

// Bracket kinds of a staff's bracket slots.
constexpr BYTE kPageDrawBrace = 1;
constexpr BYTE kPageDrawBracket = 2;
constexpr BYTE kSystemLine = 3;
constexpr BYTE kThinBracket = 4;

const BYTE* EngravingOf(const CScore* score)
{
    const CVesDoc* doc = score != nullptr ? score->GetDocument() : nullptr;
    return doc != nullptr ? doc->GetEngraving().Bytes() : GetCurrentEngraving();
}

// A line width of the engraving settings (twentieths of a point at the normal space) for a system's space.
int16_t ScaledWidth(const BYTE* engraving, int offset, int space)
{
    return static_cast<int16_t>(MulDiv(LoadI16(engraving + offset), space, kNormalSpace));
}

// Title blocks by kind.
constexpr int16_t kPageDrawTitleKind = 0;
constexpr int16_t kInstructionsKind = 1;
constexpr int16_t kComposerKind = 2;
constexpr int16_t kPageDrawCopyrightKind = 3;
constexpr int16_t kHeaderKind = 4;
// Space between a block and what it stands next to: the printable area or the title above.
constexpr int32_t kBlockGapTwips = 120;

// One line of a block as it is drawn: its text, its font, and its height at the zoom.
struct BlockLine {
    std::string text;
    FontSpec font;
    int ascent { 0 };
    int height { 0 };
};

// Points to pixels: the artist's scale when drawing, the page's when laying out.
using PointScale = std::function<int(int)>;

// The lines a block shows on a page; empty texts take no room. Heights come from the font size, so that the
// layout of the blocks does not depend on the device.
std::vector<BlockLine> LinesOf(const PointScale& scale, const CTitleBlock& block, int pageIndex, const std::tm& now)
{
    std::vector<BlockLine> lines;
    for (int slot = 0; slot < block.GetSlotCount(); ++slot) {
        BlockLine line;
        line.text = block.ExpandText(slot, pageIndex, now);
        if (line.text.empty()) {
            continue;
        }
        line.font = FontSpec::Load(block.Font(slot));
        if (GetAppFontLog(line.font.face) == nullptr) {
            line.font.face = static_cast<int16_t>(GetDefaultTextFont());
        }
        const int size = std::max(scale(std::max<int>(line.font.size, 1)), 1);
        line.ascent = size * 4 / 5;
        line.height = size * 6 / 5;
        lines.push_back(line);
    }
    return lines;
}

int HeightOf(const std::vector<BlockLine>& lines)
{
    int height = 0;
    for (const BlockLine& line : lines) {
        height += line.height;
    }
    return height;
}

// Draws the lines from `top` down at x with the alignment; answers the y below the last line.
int DrawLines(CArtist& artist, const std::vector<BlockLine>& lines, int x, int top, int16_t alignment)
{
    int y = top;
    for (const BlockLine& line : lines) {
        artist.SetScaledFontSpec(line.font);
        const int baseline = y + line.ascent;
        if (alignment == 1) {
            artist.DrawTextCentered(x, baseline, line.text.c_str());
        } else if (alignment == 2) {
            artist.DrawTextRight(x, baseline, line.text.c_str());
        } else {
            artist.DrawTextLeft(x, baseline, line.text.c_str());
        }
        y += line.height;
    }
    return y;
}

// One block as it stands on a page: its lines, where they start and how they are aligned.
struct PlacedBlock {
    int index { 0 };
    std::vector<BlockLine> lines;
    int x { 0 };
    int top { 0 };
    int16_t alignment { 0 };
};

// The document's title, header and footer blocks that stand on the page, placed in the artist's scale.
std::vector<PlacedBlock> PlaceTitleBlocks(const PointScale& scale, const CPage& page, CVesDoc& doc)
{
    const int pageIndex = page.GetLink();
    const std::tm now = TitleClockNow();
    RECT area;
    page.GetAreaRect(area);
    auto pixels = [&page](int32_t twips) { return page.UnitsToPixels(twips); };
    const int gap = pixels(kBlockGapTwips);
    // The title comes first: instructions and composer stand below it.
    int belowTitle = area.top;
    for (int i = 0; i < TitleBlockRecord::kBlockCount; ++i) {
        const CTitleBlock& block = doc.GetTitleBlock(i);
        if (block.GetKind() == kPageDrawTitleKind && block.IsOnPage(pageIndex)) {
            const int height = HeightOf(LinesOf(scale, block, pageIndex, now));
            belowTitle = std::max(belowTitle, area.top + pixels(block.GetYOffset()) + height + (height > 0 ? gap : 0));
        }
    }
    std::vector<PlacedBlock> placed;
    for (int i = 0; i < TitleBlockRecord::kBlockCount; ++i) {
        const CTitleBlock& block = doc.GetTitleBlock(i);
        if (!block.IsOnPage(pageIndex)) {
            continue;
        }
        PlacedBlock one;
        one.index = i;
        one.lines = LinesOf(scale, block, pageIndex, now);
        if (one.lines.empty()) {
            continue;
        }
        one.alignment = block.GetAlignmentOnPage(pageIndex);
        one.x = (one.alignment == 1   ? (area.left + area.right) / 2
                 : one.alignment == 2 ? area.right
                                      : area.left) +
                pixels(block.GetXOffset());
        const int height = HeightOf(one.lines);
        // Titles at the top of the printable area, instructions and composer under them, the copyright at its
        // foot; headers in the margin above it and footers in the margin below.
        int top = area.top;
        switch (block.GetKind()) {
        case kPageDrawTitleKind:
            top = area.top;
            break;
        case kInstructionsKind:
        case kComposerKind:
            top = belowTitle;
            break;
        case kPageDrawCopyrightKind:
            top = area.bottom - height;
            break;
        case kHeaderKind:
            top = area.top - gap - height;
            break;
        default:
            top = area.bottom + gap;
            break;
        }
        one.top = top + pixels(block.GetYOffset());
        placed.push_back(std::move(one));
    }
    return placed;
}

PointScale ArtistScale(CArtist& artist)
{
    return [&artist](int points) { return artist.Scale(points); };
}

void DrawTitleBlocks(const CPage& page)
{
    CArtist* artist = Current().artist;
    const CScore* score = page.GetScore();
    CVesDoc* doc = score != nullptr ? score->GetDocument() : nullptr;
    if (artist == nullptr || doc == nullptr) {
        return;
    }
    artist->PushFont();
    for (const PlacedBlock& block : PlaceTitleBlocks(ArtistScale(*artist), page, *doc)) {
        DrawLines(*artist, block.lines, block.x, block.top, block.alignment);
    }
    artist->PopFont();
}

} // namespace

namespace {

bool BoxMeets(CText* text, const RECT& area)
{
    CRect box;
    text->GetRect(&box);
    box.NormalizeRect();
    return box.bottom >= area.top && box.top < area.bottom && box.right >= area.left && box.left < area.right;
}

// A text may stand anywhere on the page, however far from its system (one typed below the last system belongs to
// the nearest staff's measure): the system is drawn wherever one of its texts meets the area.
bool TextMeets(CLine& line, const RECT& area)
{
    CScore* score = line.GetScore();
    CStaffArray* staves = line.GetStaffArray();
    if (score == nullptr || staves == nullptr) {
        return false;
    }
    const CContextScope keep;
    line.SetContext();
    const int first = std::max<int>(line.GetFirstBar(), 0);
    const int end = std::min<int>(first + std::max<int>(line.GetBarCount(), 0), score->GetBarCount());
    const int tracks = std::min<int>(score->GetTrackCount(), staves->GetCount());
    for (int b = first; b < end; ++b) {
        CBar* bar = score->GetBar(b);
        if (bar->IsHidden()) {
            continue;
        }
        if (CItemArray* items = bar->GetItems()) {
            for (int i = 0; i < items->GetCount(); ++i) {
                auto* item = static_cast<CBarItem*>(items->GetAt(i));
                bar->SetContext();
                if (item->GetType() == kTextItem && !item->IsRemoved() && BoxMeets(static_cast<CText*>(item), area)) {
                    return true;
                }
            }
        }
        for (int t = 0; t < tracks; ++t) {
            CTrkBar* trkBar = score->GetTrackBar(t, b);
            if (trkBar == nullptr || !staves->GetStaff(t)->IsVisible()) {
                continue;
            }
            for (CBarItem* item : trkBar->LiveItems()) {
                trkBar->SetContext();
                if (item->GetType() == kTextItem && BoxMeets(static_cast<CText*>(item), area)) {
                    return true;
                }
            }
        }
    }
    return false;
}

} // namespace

namespace {

// The first system of a page also shows the ends of the ties, slurs and other spanners that start on the page
// before: their start measure is drawn with that page, which draws only the part on its own systems.
void DrawSpannersFromPreviousPage(const CLine& line, CScore& score)
{
    const int pageIndex = line.GetPageIndex();
    const CPage* page = pageIndex > 0 && pageIndex < score.GetPageCount() ? score.GetPage(pageIndex) : nullptr;
    const CPage* previous = page != nullptr ? score.GetPage(pageIndex - 1) : nullptr;
    const int firstLine = page != nullptr ? page->GetFirstLine() : -1;
    if (previous == nullptr || firstLine < 0 || firstLine >= score.GetLineCount() || score.GetLine(firstLine) != &line) {
        return;
    }
    const int previousLine = previous->GetFirstLine();
    const int firstBar = line.GetFirstBar();
    if (previousLine < 0 || previousLine >= score.GetLineCount() || firstBar <= 0) {
        return;
    }
    const int from = std::max<int>(score.GetLine(previousLine)->GetFirstBar(), 0);
    const bool showHidden = Current().doc != nullptr && Current().doc->GetShowHidden() && !GetDrawFlags().printing;
    for (int t = 0; t < score.GetTrackCount(); ++t) {
        for (int b = from; b < firstBar && b < score.GetBarCount(); ++b) {
            CTrkBar* trkBar = score.GetTrackBar(t, b);
            for (CBarItem* item : trkBar->LiveItems()) {
                if (item->GetEndBar() > 0 && b + item->GetEndBar() >= firstBar && (!item->IsHidden() || showHidden)) {
                    trkBar->SetContext();
                    item->PrepareDraw();
                    item->DrawItem();
                }
            }
        }
    }
}

// The names of the staves left of the system, in the room its indent keeps for them. A name stands right-aligned
// before the brackets, centred on its staff, or on its whole brace or bracket group when the group's other staves
// show no name (a piano's two staves carry one name).
void DrawStaffNames(const CLine& line)
{
    CArtist* artist = Current().artist;
    CStaffArray* staves = line.GetStaffArray();
    const CPage* page = line.GetPage();
    if (artist == nullptr || line.GetScore() == nullptr || staves == nullptr || page == nullptr) {
        return;
    }
    const bool firstSystem = line.GetLink() == 0;
    const int count = staves->GetCount();
    const int32_t extent = line.GetBracketExtent();
    RECT system;
    line.GetLineRect(system);
    const int right = system.left - page->UnitsToPixels(extent + CLine::kStaffNameGap);
    FontSpec font = GetPreferences().GetStaffNameFont(!firstSystem);
    if (GetAppFontLog(font.face) == nullptr) {
        font.face = static_cast<int16_t>(GetDefaultTextFont());
    }
    artist->PushFont();
    artist->SetScaledFontSpec(font);
    // The middle of the capitals on the staff's middle.
    const int lift = std::max(artist->Scale(std::max<int>(font.size, 1)), 1) * 7 / 20;
    for (int i = 0; i < count; ++i) {
        const std::string name = line.GetShownStaffName(i);
        if (name.empty()) {
            continue;
        }
        int last = i;
        for (int s = 0; s < StaffRecord::kBracketCount; ++s) {
            const BYTE kind = staves->GetStaff(i)->GetBracketKind(s);
            if (kind >= kPageDrawBrace && kind <= kThinBracket) {
                last = std::max(last, std::min(i + staves->GetStaff(i)->GetBracketSpan(s), count - 1));
            }
        }
        for (int j = i + 1; j <= last; ++j) {
            if (!line.GetShownStaffName(j).empty()) {
                last = i;
                break;
            }
        }
        RECT top;
        RECT bottom;
        staves->GetStaff(i)->GetStaffRect(top);
        bottom = top;
        for (int j = i + 1; j <= last; ++j) {
            if (staves->GetStaff(j)->IsVisible()) {
                staves->GetStaff(j)->GetStaffRect(bottom);
            }
        }
        artist->DrawTextRight(right, (top.top + bottom.bottom) / 2 + lift, name.c_str());
    }
    artist->PopFont();
}

} // namespace

void CPage::Draw()
{
    CurrentContext& c = Current();
    CScore* score = GetScore();
    CArtist* artist = c.artist;
    if (artist == nullptr || score == nullptr) {
        return;
    }
    SetContext();
    if (c.doc != nullptr) {
        artist->SetZoom(c.doc->GetZoom());
    }
    // The current page rectangle is the part of the page to draw.
    const RECT area = c.pageRect;
    const int first = std::max<int>(GetFirstLine(), 0);
    const int end = std::min<int>(first + std::max<int>(GetLineCount(), 0), score->GetLineCount());
    // A print job's lookup serves all its pages; otherwise the page holds its own.
    std::optional<CBar::EndingLookup> endings;
    if (CBar::EndingLookup::For(score) == nullptr) {
        endings.emplace(score);
    }
    for (int l = first; l < end; ++l) {
        CLine* line = score->GetLine(l);
        RECT r;
        line->GetLineRect(r);
        const int32_t reach = kReachSpaces * std::max<int32_t>(line->GetSpace(), 1);
        if ((r.bottom + reach < area.top || r.top - reach >= area.bottom) && !TextMeets(*line, area)) {
            continue;
        }
        line->SetContext();
        line->Draw();
    }
    // Page texts belong to the page, not to a measure or a staff.
    const int16_t index = static_cast<int16_t>(GetLink());
    for (int i = 0; i < score->GetPageTextCount(); ++i) {
        CPageText* text = score->GetPageText(i);
        if (text == nullptr || text->IsRemoved() || !text->IsOnPage(index)) {
            continue;
        }
        c.line = nullptr;
        c.bar = nullptr;
        c.staff = nullptr;
        text->Draw();
    }
    DrawTitleBlocks(*this);
    SetContext();
}

int CPage::FindTitleBlockAt(int32_t x, int32_t y) const
{
    CArtist* artist = Current().artist;
    const CScore* score = GetScore();
    CVesDoc* doc = score != nullptr ? score->GetDocument() : nullptr;
    if (artist == nullptr || doc == nullptr) {
        return -1;
    }
    artist->PushFont();
    int found = -1;
    for (const PlacedBlock& block : PlaceTitleBlocks(ArtistScale(*artist), *this, *doc)) {
        int top = block.top;
        for (const BlockLine& line : block.lines) {
            artist->SetScaledFontSpec(line.font);
            const int width = artist->GetTextWidth(line.text.c_str());
            const int left = block.alignment == 1   ? block.x - width / 2
                             : block.alignment == 2 ? block.x - width
                                                    : block.x;
            if (found < 0 && x >= left && x < left + width && y >= top && y < top + line.height) {
                found = block.index;
            }
            top += line.height;
        }
    }
    artist->PopFont();
    return found;
}

int32_t CPage::GetTopBlocksBottom() const
{
    RECT area;
    GetAreaRect(area);
    const CScore* score = GetScore();
    CVesDoc* doc = score != nullptr ? score->GetDocument() : nullptr;
    int32_t bottom = area.top;
    if (doc == nullptr) {
        return bottom;
    }
    const PointScale scale = [this](int points) { return UnitsToPixels(points * 20); };
    for (const PlacedBlock& block : PlaceTitleBlocks(scale, *this, *doc)) {
        const int16_t kind = doc->GetTitleBlock(block.index).GetKind();
        if (kind == kPageDrawTitleKind || kind == kInstructionsKind || kind == kComposerKind) {
            bottom = std::max<int32_t>(bottom, block.top + HeightOf(block.lines) + UnitsToPixels(kBlockGapTwips));
        }
    }
    return bottom;
}

void CPage::DrawTitles() const
{
    DrawTitleBlocks(*this);
}

void CLine::Draw()
{
    CurrentContext& c = Current();
    CArtist* artist = c.artist;
    CScore* score = GetScore();
    CStaffArray* staves = GetStaffArray();
    if (artist == nullptr || score == nullptr || staves == nullptr) {
        return;
    }
    SetContext();
    artist->PushFont();
    SetDrawMetrics();

    // The line indicators a position display of the document shows, as handles left of each staff.
    int firstIndicator = 0;
    int lastIndicator = -1;
    if (c.doc != nullptr) {
        CStaff::ShownIndicators(c.doc->GetCursor().state, c.doc->GetVerseCount(), &firstIndicator, &lastIndicator);
    }
    for (int i = 0; i < staves->GetCount(); ++i) {
        CStaff* staff = staves->GetStaff(i);
        if (!staff->IsVisible()) {
            continue;
        }
        c.staff = staff;
        artist->SelectDorirFont(staff->GetPenWidth());
        staff->Draw();
        DrawStaffStart(*staff);
        staff->DrawIndicators(firstIndicator, lastIndicator);
    }
    artist->SelectDorirFont(GetPenWidth());
    DrawBrackets();
    DrawStaffNames(*this);

    const int first = std::max<int>(GetFirstBar(), 0);
    const int end = std::min<int>(first + std::max<int>(GetBarCount(), 0), score->GetBarCount());
    for (int b = first; b < end; ++b) {
        CBar* bar = score->GetBar(b);
        bar->SetContext();
        bar->Draw();
    }
    DrawSpannersFromPreviousPage(*this, *score);
    SetContext();
    artist->PopFont();
}

void CLine::SetDrawMetrics()
{
    CArtist* artist = Current().artist;
    if (artist == nullptr) {
        return;
    }
    const int space = std::max<int>(GetSpace(), 1);
    const BYTE* engraving = EngravingOf(GetScore());
    DrawMetrics& metrics = GetDrawMetrics();
    metrics.barlineWidth = ScaledWidth(engraving, EngravingRecord::kBarlineThickness, space);
    metrics.staffLineThickness = ScaledWidth(engraving, EngravingRecord::kStaffLineThickness, space);
    artist->SelectDorirFont(GetPenWidth());
    SHORT head = 0;
    SHORT stem = 0;
    metrics.stemThickness = static_cast<int16_t>(
        artist->CalcNoteMetrics(&head, &stem, LoadI16(engraving + EngravingRecord::kNoteSize), GetPenWidth()));
    metrics.headWidth = head;
    metrics.stemWidth = stem;
}

void CLine::DrawStaffStart(CStaff& staff)
{
    CArtist* artist = Current().artist;
    CScore* score = GetScore();
    if (artist == nullptr || !staff.IsVisible()) {
        return;
    }
    RECT system;
    GetLineRect(system);
    const int space = std::max<int>(GetSpace(), 1);
    const StartUnits units = CalcStartUnits();
    const BYTE show = staff.GetShowFlags();
    const int clef = staff.GetClef();
    // Glyphs take the staff's own size; places come from the system's space, so the staves' starts line up.
    artist->SelectDorirFont(staff.GetPenWidth());
    if (show & StaffRecord::kShowClef) {
        artist->DrawSymbol(system.left + MulDiv(units.clef, space, 120), staff.StaffPosToY(GetClefStaffLine(clef)),
                           GetClefGlyph(clef));
    }
    if ((show & StaffRecord::kShowKey) && staff.ShowsKeySignatures()) {
        const int32_t x = system.left + MulDiv(units.key, space, 120);
        staff.DrawKeySignature(x, x, staff.GetKey(), 0, clef, kCancelNone, kDrawNewAccidentals, false);
    }
    const int first = GetFirstBar();
    const CBar* bar = score != nullptr && first >= 0 && first < score->GetBarCount() ? score->GetBar(first) : nullptr;
    if ((show & StaffRecord::kShowTime) && bar != nullptr && bar->ShowsMeter() && bar->GetMeterWidth() > 0) {
        staff.DrawTimeSignature(system.left + GetHeaderWidth(), bar->Meter());
    }
}

void CLine::DrawBrackets()
{
    CArtist* artist = Current().artist;
    CStaffArray* staves = GetStaffArray();
    const CPage* page = GetPage();
    if (artist == nullptr || staves == nullptr) {
        return;
    }
    auto pixels = [page](int32_t twips) { return page != nullptr ? page->UnitsToPixels(twips) : twips / 20; };
    RECT system;
    GetLineRect(system);
    const int space = std::max<int>(GetSpace(), 1);
    const int count = staves->GetCount();
    for (int i = 0; i < count; ++i) {
        const CStaff* owner = staves->GetStaff(i);
        for (int slot = 0; slot < StaffRecord::kBracketCount; ++slot) {
            const BYTE kind = owner->GetBracketKind(slot);
            if (kind < kPageDrawBrace || kind > kThinBracket) {
                continue;
            }
            // The bracket reaches over the visible staves of its group.
            const int last = std::min(i + owner->GetBracketSpan(slot), count - 1);
            int top = 0;
            int bottom = 0;
            bool any = false;
            for (int s = i; s <= last; ++s) {
                const CStaff* staff = staves->GetStaff(s);
                if (!staff->IsVisible()) {
                    continue;
                }
                RECT r;
                staff->GetStaffRect(r);
                if (!any) {
                    top = r.top;
                }
                bottom = r.bottom;
                any = true;
            }
            if (!any) {
                continue;
            }
            const int left = system.left + pixels(owner->GetBracketOffset(slot));
            const int width = std::max<int>(pixels(owner->GetBracketWidth(slot)), 1);
            // Bracket ends stand half a space beyond the outer lines, hooks turn right towards the staves.
            const int reach = space / 2;
            // A vertical stroke with a hook at each end.
            auto drawBracket = [&](int stroke, int hook) {
                artist->FillRectColor(RECT { left, top - reach, left + stroke, bottom + reach + 1 }, CArtist::kBlack);
                artist->FillRectColor(RECT { left, top - reach - hook, left + width + reach, top - reach },
                                      CArtist::kBlack);
                artist->FillRectColor(
                    RECT { left, bottom + reach + 1, left + width + reach, bottom + reach + 1 + hook },
                    CArtist::kBlack);
            };
            switch (kind) {
            case kPageDrawBrace:
                artist->PushFont();
                artist->DrawBrace(RECT { left, top, left + width, bottom + 1 });
                artist->PopFont();
                break;
            case kPageDrawBracket: {
                const int thick = std::max((width + 1) / 2, 1);
                drawBracket(thick, std::max(thick / 2, 1));
                break;
            }
            case kSystemLine:
                artist->DrawBarline(system.left, top, bottom, 0, 0);
                break;
            case kThinBracket: {
                const int thin = std::max((GetDrawMetrics().barlineWidth + 6) / 20, 1);
                drawBracket(thin, thin);
                break;
            }
            default:
                break;
            }
        }
    }
}

void CStaff::Draw()
{
    CArtist* artist = Current().artist;
    if (artist == nullptr || !IsVisible()) {
        return;
    }
    RECT r;
    GetStaffRect(r);
    artist->DrawStaffLines(r.left, GetReferenceY(), r.right, GetLineMask(), std::max<int>(GetSpace(), 1));
}
