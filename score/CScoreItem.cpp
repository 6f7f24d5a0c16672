/*
 * Works on an item's record as raw bytes behind the C++ object: type, size and scale are loaded
 * from and stored to fixed offsets. The size in memory counts the object word, while files hold
 * the size without it, so Read and Write convert between the two. Repainting goes from GetRect
 * through GetPartRect to RecordRepaint, and the base gives an empty area there, so a kind with
 * something to show overrides one of them. View conversions take their zoom from the current
 * document and leave values unchanged when there is none.
 */
#include "score/CScoreItem.h"

#include <algorithm>
#include <cstring>

#include "draw/CurrentContext.h"
#include "foundation/ErrorCode.h"
#include "foundation/RecordIo.h"
#include "platform/core/CRect.h"
#include "platform/file/CFile.h"
#include "score/CPage.h"
#include "score/CVesDoc.h"
#include "score/ItemFactory.h"
#include "score/ViewScale.h"

int16_t CScoreItem::GetScale() const
{
    const BYTE percent = LoadU8(Rec() + ItemRecord::kScale);
    return percent == 0 ? 100 : percent;
}

void CScoreItem::SetScale(int16_t percent)
{
    StoreU8(Rec() + ItemRecord::kScale, percent == 100 ? 0 : static_cast<BYTE>(percent));
}

void CScoreItem::Init(uint16_t type)
{
    // The type must be stored first, because GetItemSize is given the record and not the type.
    SetType(static_cast<BYTE>(type));
    SetSize(GetItemSize(this));
}

void CScoreItem::Clear()
{
    const int16_t size = GetSize();
    const BYTE type = GetType();
    // Rec() starts behind the object word, so the length is reduced by it. Clearing the full size
    // would run past the end of the record.
    const int bytes = size - ItemRecord::kObjectWord;
    if (bytes > 0) {
        std::memset(Rec(), 0, static_cast<size_t>(bytes));
    }
    SetSize(size);
    SetType(type);
}

CScoreItem* CScoreItem::ConvertType(int16_t type)
{
    return CreateItem(type, this);
}

void CScoreItem::GetItemName(char* dst) const
{
    const BYTE type = GetType();
    const bool hasSubtype = type == kJumperItem || type == kGraphicItem || type == kCrescItem;
    GetItemKindName(type, hasSubtype ? GetSubtype() : 0, dst);
}

bool CScoreItem::IsEnding() const
{
    return IsJumper() && (GetSubtype() == kJumperFirstEnding || GetSubtype() == kJumperSecondEnding);
}

bool CScoreItem::IsNoteLinked() const
{
    switch (GetType()) {
    case kBeamItem:
    case kCrescItem:
    case kGlissandoItem:
    case kLyricItem:
    case kSlurItem:
    case kTieItem:
    case kTupletItem:
    case kRawNoteItem:
    case kRestItem:
    case kNoteItem:
        return true;
    default:
        return false;
    }
}

BOOL CScoreItem::CopyTo(void* dest)
{
    // The object word is copied along with the record, so dest needs room for GetSize() bytes. A
    // negative size copies nothing, and memmove allows the two to overlap.
    std::memmove(dest, this, static_cast<size_t>(std::max<int16_t>(GetSize(), 0)));
    return TRUE;
}

void CScoreItem::Read(CFile* file)
{
    const int ownStored = std::max(GetSize() - ItemRecord::kObjectWord, 2);
    BYTE sizeField[2];
    ReadExact(file, sizeField, sizeof sizeField);
    const int fileStored = LoadI16(sizeField);
    if (fileStored < ItemRecord::kHeaderSize) {
        ThrowUserError(kErrNotReadable);
    }
    // Read into a copy first, so a refused record leaves this one as it was.
    const int known = std::min(fileStored, ownStored) - 2;
    BYTE copy[ItemRecord::kMaxStoredSize];
    ReadExact(file, copy, static_cast<UINT>(known));
    if (fileStored > ownStored) {
        SkipBytes(file, static_cast<uint32_t>(fileStored - ownStored));
    }
    // The size field keeps this version's memory size; fields beyond a shorter record keep their values.
    std::memcpy(Rec() + 2, copy, static_cast<size_t>(known));
}

void CScoreItem::Write(CFile* file)
{
    // The stored size is written from a copy, so a failed write leaves the record's size field as it was.
    const int stored = GetSize() - ItemRecord::kObjectWord;
    BYTE sizeField[2];
    StoreI16(sizeField, static_cast<int16_t>(stored));
    file->Write(sizeField, sizeof sizeField);
    file->Write(Rec() + 2, static_cast<UINT>(stored - 2));
}

void CScoreItem::ResolveFonts(CFontArray*) {}

void CScoreItem::GetRect(CRect* rect)
{
    GetPartRect(rect, kWholeItemPart);
}

int CScoreItem::GetPartRect(CRect* rect, int16_t)
{
    rect->SetRectEmpty();
    return 0;
}

void CScoreItem::Invalidate()
{
    CRect rect;
    GetRect(&rect);
    rect.NormalizeRect();
    // Tests for a null rectangle and not for an empty one, so a flat line without height is still
    // repainted once the margin has given it some.
    if (rect.IsRectNull()) {
        return;
    }
    const int32_t margin = ScaleToView(kRepaintMargin);
    rect.InflateRect(margin, margin);
    RecordRepaint(rect);
}

void CScoreItem::RecordRepaint(const RECT& rect)
{
    const CurrentContext& c = Current();
    if (c.doc != nullptr && c.page != nullptr) {
        c.doc->AddPageRect(rect, c.page->GetLink());
    }
}

int CScoreItem::ViewZoom() const
{
    const CVesDoc* doc = Current().doc;
    return doc != nullptr && doc->GetZoom() > 0 ? doc->GetZoom() : 0;
}

int32_t CScoreItem::ScaleToView(int32_t value) const
{
    const int zoom = ViewZoom();
    return zoom > 0 ? ScaleToViewAt(value, zoom) : value;
}

int32_t CScoreItem::ScaleFromView(int32_t value) const
{
    const int zoom = ViewZoom();
    return zoom > 0 ? ScaleFromViewAt(value, zoom) : value;
}

int32_t CScoreItem::UnitsToPixels(int32_t units) const
{
    return ScaleToView(units) / 20;
}

int32_t CScoreItem::PixelsToUnits(int32_t pixels) const
{
    return StepToPixels(ScaleFromView(pixels * 20), pixels);
}

// Steps down while the pixels are too many, then up while they are too few, which relies on
// UnitsToPixels not falling as units grow. Without a view, 85 units for 3 pixels step down to 79,
// and 55 step up to 60. A start that already fits is returned unchanged.
int32_t CScoreItem::StepToPixels(int32_t units, int32_t pixels) const
{
    // The start lies within a pixel or two of the answer; the bound only keeps a broken conversion from looping.
    constexpr int kMaxSteps = 1 << 16;
    for (int i = 0; i < kMaxSteps && UnitsToPixels(units) > pixels; ++i) {
        --units;
    }
    for (int i = 0; i < kMaxSteps && UnitsToPixels(units) < pixels; ++i) {
        ++units;
    }
    return units;
}

std::unique_ptr<CMouseTask> CScoreItem::NewDragTask(int16_t)
{
    return nullptr;
}
