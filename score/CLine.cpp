/*
 * Keeps a system's record: its rectangle, its place on the page and in the score, and the staff
 * array it owns. The record stores ids, and staves and score are looked up at each use, so either
 * may come back null. Owning the staves means holding their id: Destroy deletes the array, while
 * copying and reading see to it that two lines do not share one. Getters tell CStaffReads whether
 * they read one staff or the whole line.
 */
#include "score/CLine.h"

#include <cstring>
#include <memory>
#include <new>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "foundation/CRollback.h"
#include "foundation/ChunkIo.h"
#include "foundation/ErrorCode.h"
#include "platform/core/LittleEndian.h"
#include "platform/file/CFile.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CStaff.h"
#include "score/CStaffReads.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"
#include "score/ObjectIds.h"

namespace {

void DeleteStaves(uint32_t id)
{
    CStaffArray* staves = CObjectIds<CStaffArray>::Get(id);
    CObjectIds<CStaffArray>::Remove(id);
    delete staves;
}

// A new staff array with an id; 0 when memory runs out.
uint32_t NewStaves(CStaffArray** array)
{
    auto staves = std::unique_ptr<CStaffArray>(new (std::nothrow) CStaffArray);
    if (!staves) {
        return 0;
    }
    // Until it has an id the array belongs to the unique_ptr, so a failed Add frees it and leaves
    // the caller's pointer alone.
    const uint32_t id = CObjectIds<CStaffArray>::Add(staves.get());
    if (id != 0) {
        *array = staves.release();
    }
    return id;
}

} // namespace

CLine::CLine()
{
    SetType(kLineItem);
    SetSize(static_cast<int16_t>(LineRecord::kMemorySize));
}

// Starts the line afresh, yet keeps its size, link and last-record mark, which belong to its place
// in the array. The old staves go first, because the wipe would lose their id. On FALSE the fields
// are set but the line has no staves.
BOOL CLine::Init(int16_t pageIndex, const CScore* score)
{
    Destroy();
    const int16_t size = GetSize();
    const uint16_t link = GetLink();
    const bool last = IsLastRecord();
    std::memset(Rec(), 0, static_cast<size_t>(LineRecord::kStoredSize));
    SetSize(size);
    SetType(kLineItem);
    SetLink(link);
    SetLastRecord(last);
    SetPageIndex(pageIndex);
    SetScore(score);
    SetFirstBar(0);
    SetBarCount(0);
    StoreI16(Rec() + LineRecord::kPenWidth, 24);
    SetStartWidth(6);
    StoreI16(Rec() + LineRecord::kLeftIndent, 0);
    StoreI16(Rec() + LineRecord::kRightOffset, 0);
    SetTop(1440);
    CStaffArray* staves = nullptr;
    const uint32_t id = NewStaves(&staves);
    StoreU32(Rec() + LineRecord::kStaves, id);
    return id != 0 ? TRUE : FALSE;
}

int32_t CLine::GetBarStartX() const
{
    // The left edge alone, which parting the staves never moves.
    return LoadI32(Rec() + LineRecord::kRect) + GetStartWidth();
}

void CLine::GetLineRect(RECT& rect) const
{
    // The other edges can move when staves are parted, so this counts as reading the whole line.
    CStaffReads::NoteWhole(this);
    LoadRect(Rec() + LineRecord::kRect, rect);
}

void CLine::GetRect(CRect* rect)
{
    GetLineRect(*rect);
}

// Hands the document the band up to the neighbouring systems on the same page. A line from 1000 to
// 1400, between one ending at 800 and one starting at 1700, gives 800 to 1700. At the page's first
// or last line the band reaches 8 spaces beyond the line's own edge instead.
void CLine::Invalidate()
{
    CScore* score = GetScore();
    CPage* page = GetPage();
    CVesDoc* doc = score != nullptr ? score->GetDocument() : nullptr;
    if (doc == nullptr || page == nullptr) {
        return;
    }
    RECT band;
    GetLineRect(band);
    const int index = static_cast<int16_t>(GetLink());
    const int firstOnPage = page->GetFirstLine();
    const int lastOnPage = firstOnPage + page->GetLineCount() - 1;
    const int32_t margin = 8 * GetSpace();
    RECT neighbour;
    if (index > firstOnPage && index > 0 && index - 1 < score->GetLineCount()) {
        score->GetLine(index - 1)->GetLineRect(neighbour);
        band.top = neighbour.bottom;
    } else {
        band.top -= margin;
    }
    if (index < lastOnPage && index + 1 < score->GetLineCount()) {
        score->GetLine(index + 1)->GetLineRect(neighbour);
        band.bottom = neighbour.top;
    } else {
        band.bottom += margin;
    }
    doc->AddPageRect(band, GetPageIndex());
}

void CLine::SetRect(const RECT& rect)
{
    StoreRect(Rec() + LineRecord::kRect, rect);
}

CStaffArray* CLine::GetStaffArray() const
{
    CStaffReads::NoteWhole(this);
    return CObjectIds<CStaffArray>::Get(GetStavesId());
}

CStaff* CLine::GetStaff(int index) const
{
    // One staff by its index is noted as that staff alone (the first or last visible one reads them all).
    CStaffArray* staves = CObjectIds<CStaffArray>::Get(GetStavesId());
    if (staves == nullptr || staves->GetCount() <= 0) {
        return nullptr;
    }
    const int count = staves->GetCount();
    // The two markers are resolved before the clamp, which would take them for plain indexes. With
    // 5 staves an index of 9 gives staff 4.
    if (index == LineRecord::kFirstVisible) {
        index = GetFirstVisibleStaff();
    } else if (index == LineRecord::kLastVisible) {
        index = GetLastVisibleStaff();
    }
    if (index < 0) {
        index = 0;
    } else if (index >= count) {
        index = count - 1;
    }
    CStaffReads::NoteStaff(this, index);
    return staves->GetStaff(index);
}

int CLine::GetFirstVisibleStaff() const
{
    CStaffArray* staves = GetStaffArray();
    for (int i = 0; staves != nullptr && i < staves->GetCount(); ++i) {
        if (staves->GetStaff(i)->IsVisible()) {
            return i;
        }
    }
    // Also the answer when no staff is visible; CountVisibleStaves tells the two cases apart.
    return 0;
}

int CLine::GetLastVisibleStaff() const
{
    CStaffArray* staves = GetStaffArray();
    for (int i = staves != nullptr ? staves->GetCount() - 1 : -1; i >= 0; --i) {
        if (staves->GetStaff(i)->IsVisible()) {
            return i;
        }
    }
    return 0;
}

int CLine::CountVisibleStaves() const
{
    CStaffArray* staves = GetStaffArray();
    int count = 0;
    for (int i = 0; staves != nullptr && i < staves->GetCount(); ++i) {
        count += staves->GetStaff(i)->IsVisible() ? 1 : 0;
    }
    return count;
}

void CLine::SetActiveStaff(int track)
{
    CStaffArray* staves = GetStaffArray();
    for (int i = 0; staves != nullptr && i < staves->GetCount(); ++i) {
        CStaff* staff = staves->GetStaff(i);
        // A track of -1 marks every staff as drawn; otherwise staves of other tracks lose the
        // drawn bit and keep their remaining flags.
        const bool active = track == -1 || staff->GetTrack() == track;
        const BYTE flags = staff->GetStaffFlags();
        staff->SetStaffFlags(active ? (flags | StaffRecord::kDrawn) : (flags & ~StaffRecord::kDrawn));
    }
}

CStaff* CLine::AddStaff()
{
    CStaffArray* staves = GetStaffArray();
    if (staves == nullptr) {
        return nullptr;
    }
    auto* staff = static_cast<CStaff*>(staves->NewElement(staves->GetCount()));
    if (staff == nullptr) {
        return nullptr;
    }
    staff->SetDefaults();
    SyncStaffCount();
    return staff;
}

// The record carries its own copy of the count, so a change to the array's length must be followed
// by this call.
void CLine::SyncStaffCount()
{
    CStaffArray* staves = GetStaffArray();
    StoreI16(Rec() + LineRecord::kStaffCount, staves ? staves->GetCount() : 0);
}

CScore* CLine::GetScore() const
{
    return CObjectIds<CScore>::Get(LoadU32(Rec() + LineRecord::kScoreRef));
}

void CLine::SetScore(const CScore* score)
{
    StoreU32(Rec() + LineRecord::kScoreRef, score ? score->GetId() : 0);
}

CPage* CLine::GetPage() const
{
    CScore* score = GetScore();
    const int index = GetPageIndex();
    return score != nullptr && index >= 0 && index < score->GetPageCount() ? score->GetPage(index) : nullptr;
}

// The four fields are set even when null, so that nothing of an earlier line's context stays
// behind in them.
void CLine::SetContext()
{
    CurrentContext& c = Current();
    c.line = this;
    c.page = GetPage();
    c.score = GetScore();
    c.doc = c.score ? c.score->GetDocument() : nullptr;
    // The drawing surface follows the document's zoom.
    if (c.artist != nullptr && c.doc != nullptr) {
        c.artist->SetZoom(c.doc->GetZoom());
    }
}

void CLine::Destroy()
{
    const uint32_t id = GetStavesId();
    ForgetStaves();
    if (id != 0) {
        DeleteStaves(id);
    }
}

BOOL CLine::CopyTo(void* dest)
{
    auto* target = static_cast<CLine*>(dest);
    if (target == this) {
        return TRUE;
    }
    // The base copy brings the source's staves id along; putting the target's own back keeps the
    // two lines from sharing, and later deleting, one array.
    const uint32_t targetStaves = target->GetStavesId();
    CArrayItem::CopyTo(dest);
    StoreU32(target->Rec() + LineRecord::kStaves, targetStaves);
    CStaffArray* source = GetStaffArray();
    CStaffArray* own = target->GetStaffArray();
    if (source == nullptr) {
        return TRUE;
    }
    if (own == nullptr) {
        const uint32_t id = NewStaves(&own);
        if (id == 0) {
            return FALSE;
        }
        StoreU32(target->Rec() + LineRecord::kStaves, id);
    }
    // The target's old staves go before the copy starts, so a failed copy cannot bring them back.
    own->DestroyElements();
    return source->CopyTo(*own);
}

int32_t CLine::GetTotalSize()
{
    CStaffArray* staves = GetStaffArray();
    return GetSize() + (staves ? staves->GetByteSize() : 0);
}

void CLine::Read(CFile* file)
{
    // The record's id is about to be overwritten by the stored word, so the old staves must go
    // now.
    Destroy();
    CScoreItem::Read(file);
    const uint32_t hadStaves = GetStavesId();
    // The stored word only tells whether a staff chunk follows; links are made afresh.
    StoreU32(Rec() + LineRecord::kStaves, 0);
    StoreU32(Rec() + LineRecord::kScoreRef, 0);
    StoreU32(Rec() + LineRecord::kPageRef, 0);
    if (hadStaves == 0) {
        return;
    }
    CStaffArray* staves = nullptr;
    const uint32_t id = NewStaves(&staves);
    if (id == 0) {
        ThrowMemoryError();
    }
    // If reading throws, the new array is deleted by its id; the record still holds 0 and so names
    // no deleted array.
    CRollback discard([id] { DeleteStaves(id); });
    staves->ReadArray(*file, staves->GetElementTag());
    discard.Commit();
    StoreU32(Rec() + LineRecord::kStaves, id);
}

void CLine::Write(CFile* file)
{
    BYTE stored[LineRecord::kStoredSize];
    // Edited as a copy, so the live line keeps its ids. The file gets 0 for score and page, and
    // for the staves just 1 or 0, which Read tests.
    std::memcpy(stored, Rec(), sizeof stored);
    StoreI16(stored + ItemRecord::kSize, LineRecord::kStoredSize);
    CStaffArray* staves = GetStaffArray();
    StoreU32(stored + LineRecord::kScoreRef, 0);
    StoreU32(stored + LineRecord::kPageRef, 0);
    StoreU32(stored + LineRecord::kStaves, staves ? 1 : 0);
    file->Write(stored, sizeof stored);
    if (staves != nullptr) {
        // A system's staves are written under the staff array's own element tag.
        staves->WriteArray(*file, staves->GetElementTag());
    }
}

// Forgets the held id instead of destroying its array, because after a plain record copy that
// array is the source's own. A line with staves of its own must destroy them first, or their id is
// lost. On FALSE the line is left without staves.
BOOL CLine::TakeOwnCopyOfStaves(const CLine* source)
{
    ForgetStaves();
    CStaffArray* from = source->GetStaffArray();
    if (from == nullptr) {
        return TRUE;
    }
    CStaffArray* own = nullptr;
    const uint32_t id = NewStaves(&own);
    if (id == 0) {
        return FALSE;
    }
    if (!from->CopyTo(*own)) {
        DeleteStaves(id);
        return FALSE;
    }
    StoreU32(Rec() + LineRecord::kStaves, id);
    return TRUE;
}
