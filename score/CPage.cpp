/*
 * Holds one page of a score as a record: its rectangles, its distances and the range of score
 * lines it shows. The score is stored as an id and looked up at each use, and the document, with
 * its zoom and geometry, is reached through it. Coordinate conversions measure from the area
 * rectangle at the current zoom. An id has no meaning in a file, so reading and writing both clear
 * it, and SetScore must be called after Read before the page can reach its score.
 */
#include "score/CPage.h"

#include <cstring>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "platform/file/CFile.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"
#include "score/ObjectIds.h"

namespace {

// A pixel value changes at least once every this many twips at the smallest zoom the program offers.
constexpr int32_t kMaxStepSearch = 1 << 16;

} // namespace

CPage::CPage()
{
    SetType(kPageItem);
    SetSize(static_cast<int16_t>(PageRecord::kMemorySize));
}

void CPage::Init(CScore* score)
{
    SetFirstLine(0);
    SetScore(score);
    CVesDoc* doc = score ? score->GetDocument() : nullptr;
    // Without a document only the first line and the score are set; rectangles and distances keep
    // their earlier values.
    if (doc == nullptr) {
        return;
    }
    RECT page;
    RECT area;
    doc->GetPageGeometry(page, area);
    SetRect(page);
    SetAreaRect(area);
    BYTE* r = Rec();
    StoreI16(r + PageRecord::kGroupDistance, doc->GetGroupDistance());
    StoreI16(r + PageRecord::kSystemDistance, doc->GetSystemDistance());
    StoreI16(r + PageRecord::kStaffDistance, doc->GetStaffDistance());
    StoreI16(r + PageRecord::kPageSetting1, doc->GetPageSetting(0));
    StoreI16(r + PageRecord::kPageSetting2, doc->GetPageSetting(1));
}

void CPage::GetPageRect(RECT& rect) const
{
    LoadRect(Rec() + PageRecord::kPageRect, rect);
}

void CPage::GetRect(CRect* rect)
{
    GetPageRect(*rect);
}

void CPage::SetRect(const RECT& rect)
{
    StoreRect(Rec() + PageRecord::kPageRect, rect);
}

void CPage::GetAreaRect(RECT& rect) const
{
    LoadRect(Rec() + PageRecord::kAreaRect, rect);
}

void CPage::SetAreaRect(const RECT& rect)
{
    StoreRect(Rec() + PageRecord::kAreaRect, rect);
}

CScore* CPage::GetScore() const
{
    return CObjectIds<CScore>::Get(LoadU32(Rec() + PageRecord::kScoreRef));
}

void CPage::SetScore(const CScore* score)
{
    // An id of 0 stands for no score.
    StoreU32(Rec() + PageRecord::kScoreRef, score ? score->GetId() : 0);
}

void CPage::SetContext()
{
    CurrentContext& c = Current();
    c.page = this;
    // Score and document are overwritten even when they are null, so nothing from a previously
    // current page remains. The artist then keeps its old zoom.
    c.score = GetScore();
    c.doc = c.score ? c.score->GetDocument() : nullptr;
    // The drawing surface follows the document's zoom.
    if (c.artist != nullptr && c.doc != nullptr) {
        c.artist->SetZoom(c.doc->GetZoom());
    }
}

void CPage::SetCurrentRect()
{
    CurrentContext& c = Current();
    GetPageRect(c.pageRect);
    // The item's link value serves as the page index.
    c.pageIndex = static_cast<int16_t>(GetLink());
}

int CPage::ViewZoom() const
{
    // Twips are twentieths of a point, and one point is one pixel at 100 %.
    const CScore* score = GetScore();
    const CVesDoc* doc = score ? score->GetDocument() : nullptr;
    const int16_t zoom = doc ? doc->GetZoom() : 100;
    // The result is always above zero: a missing score or document, or a zoom of 0 or less, counts
    // as 100.
    return zoom > 0 ? zoom : 100;
}

int32_t CPage::XToUnits(int32_t x) const
{
    RECT area;
    GetAreaRect(area);
    // The area's left edge is in pixels, so it is taken off before scaling. UnitsToY goes the
    // other way and adds the top edge after scaling.
    return PixelsToUnits(x - area.left);
}

int32_t CPage::YToUnits(int32_t y) const
{
    RECT area;
    GetAreaRect(area);
    return PixelsToUnits(y - area.top);
}

int32_t CPage::UnitsToY(int32_t twips) const
{
    RECT area;
    GetAreaRect(area);
    return UnitsToPixels(twips) + area.top;
}

int32_t CPage::StepUnits(int32_t twips, int32_t step) const
{
    // A zero step would never change the pixel, and the loop would run through all its rounds for
    // nothing.
    if (step == 0) {
        return twips;
    }
    const int32_t start = UnitsToPixels(twips);
    int32_t value = twips;
    for (int i = 0; i < kMaxStepSearch; ++i) {
        value += step;
        // Adds steps until the position shows on screen. At 50 % a pixel covers 40 twips, so a
        // step of 10 takes about four rounds. A negative step searches the other way.
        if (UnitsToPixels(value) != start) {
            break;
        }
    }
    return value;
}

CLine* CPage::GetLastLine() const
{
    CScore* score = GetScore();
    if (score == nullptr || GetLineCount() <= 0) {
        return nullptr;
    }
    const int last = GetFirstLine() + GetLineCount() - 1;
    if (last < 0 || last >= score->GetLineCount()) {
        return nullptr;
    }
    return score->GetLine(last);
}

int32_t CPage::GetContentBottom() const
{
    CLine* line = GetLastLine();
    if (line == nullptr) {
        return 0;
    }
    CStaff* staff = line->GetStaff(LineRecord::kLastVisible);
    if (staff == nullptr) {
        return 0;
    }
    RECT rect;
    staff->GetStaffRect(rect);
    // Leaves 480 twips, which is 24 points, below the last visible staff, scaled to pixels like
    // the rectangle. A result of 0 means there is no such line or staff.
    return rect.bottom + UnitsToPixels(480);
}

int CPage::CountVisibleStaves() const
{
    CScore* score = GetScore();
    if (score == nullptr) {
        return 0;
    }
    int count = 0;
    for (int i = 0; i < GetLineCount(); ++i) {
        const int index = GetFirstLine() + i;
        // Indexes outside the score are skipped, so the lines that do exist are still counted.
        if (index >= 0 && index < score->GetLineCount()) {
            count += score->GetLine(index)->CountVisibleStaves();
        }
    }
    return count;
}

void CPage::Read(CFile* file)
{
    CScoreItem::Read(file);
    // Whatever id the file held is dropped, since it could match an unrelated object in this run.
    StoreU32(Rec() + PageRecord::kScoreRef, 0);
}

void CPage::Write(CFile* file)
{
    BYTE stored[PageRecord::kStoredSize];
    // The changes are made in a copy, so the live page keeps its score and its memory size while
    // the file gets the stored size and no id.
    std::memcpy(stored, Rec(), sizeof stored);
    StoreI16(stored + ItemRecord::kSize, PageRecord::kStoredSize);
    StoreU32(stored + PageRecord::kScoreRef, 0);
    file->Write(stored, sizeof stored);
}
