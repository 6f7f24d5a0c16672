// The marks of notes and rests: adding and removing them, where each is placed, drawing, rectangles and hit tests,
// and the move of an item with everything attached to it.

#include <algorithm>
#include <cstring>
#include <vector>

#include "draw/CPartBoxes.h"

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "items/CBeam.h"
#include "items/CNote.h"
#include "items/CNoteMark.h"
#include "items/CRawHead.h"
#include "items/ItemShared.h"
#include "items/StaffScope.h"
#include "items/TextRecord.h"
#include "platform/core/CRect.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"

namespace {

constexpr int kRestMarkFirst = 38;
constexpr int kRestMarkLast = 43;
// The fingering digits of the music font, drawn smaller than other marks.
constexpr int kFirstDigitGlyph = 241;
constexpr int kLastDigitGlyph = 245;
constexpr int kDigitPercent = 75;
constexpr BYTE kRateMask = 0xF0;

using CurrentStaff::Quarters;
using CurrentStaff::Units;

int16_t StaffFontSize()
{
    const CStaff* staff = Current().staff;
    return staff != nullptr ? staff->GetPenWidth() : 0;
}

// Ascent and descent of a mark: the other way round for a flipped mark whose two glyphs differ.
void Extents(const MarkDesc& desc, bool flipped, int* ascent, int* descent)
{
    const bool swap = flipped && desc.above != desc.below;
    *ascent = swap ? desc.descent : desc.ascent;
    *descent = swap ? desc.ascent : desc.descent;
}

// A mark's own font as the font spec a bar item selects.
void MarkFontSpec(const CNoteMark& mark, BYTE* spec)
{
    const FontSpec f = mark.GetFont();
    StoreI16(spec + FontSpecRecord::kNumber, f.face);
    StoreI16(spec + FontSpecRecord::kPoints, f.size);
    StoreU8(spec + FontSpecRecord::kStyle, f.style);
    StoreU8(spec + FontSpecRecord::kStyle + 1, 0);
}

// A spanner or beam ending at the note may lie in an earlier measure, which the edit moving the note need not have
// saved: it is saved before it changes.
void SaveEarlierMeasure(CTrkBar* bar, int back)
{
    CScore* score = bar->FindScore();
    CVesDoc* doc = score != nullptr ? score->GetDocument() : nullptr;
    if (doc != nullptr && bar->GetMeasure() >= back) {
        doc->BackupTrackBar(bar->GetMeasure() - back, bar->GetTrackIndex());
    }
}

} // namespace

CStaff* CRawHead::StaffAtOffset(int offset)
{
    const CurrentContext& c = Current();
    if (offset == 0 || c.line == nullptr || c.staff == nullptr) {
        return c.staff;
    }
    const int index = c.staff->GetTrack() + offset;
    if (index < 0 || index >= c.line->GetStaffCount()) {
        return c.staff;
    }
    CStaff* staff = c.line->GetStaff(index);
    return staff != nullptr ? staff : c.staff;
}

int32_t CRawHead::GetItemX()
{
    const CBar* bar = Current().bar;
    return bar != nullptr ? bar->PosToX(GetPos()) : 0;
}

int32_t CRawHead::LineY(int line)
{
    const CStaff* staff = Current().staff;
    return staff != nullptr ? staff->StaffPosToY(line) : -line;
}

CRawHead* CRawHead::AddMark(const BYTE* mark)
{
    const int count = GetMarkCount();
    if (mark == nullptr || count >= NoteRecord::kMaxMarks) {
        return this;
    }
    const int code = LoadU8(mark + MarkRecord::kCode);
    if (GetType() == kRestItem && (code < kRestMarkFirst || code > kRestMarkLast)) {
        return this;
    }
    const int size = LoadI16(mark + MarkRecord::kSize);
    if (size < MarkRecord::kHeaderSize || size > MarkRecord::kLargestSize) {
        return this;
    }
    // The mark may lie in the very buffer that moves when the item grows: copy it first.
    BYTE copy[MarkRecord::kLargestSize];
    std::memcpy(copy, mark, static_cast<size_t>(size));
    // The measure that holds the item grows, whichever measure is current.
    CTrkBar* bar = HoldingTrkBar(this);
    auto* grown = bar != nullptr ? static_cast<CRawHead*>(bar->ResizeItem(this, size)) : nullptr;
    if (grown == nullptr) {
        return this;
    }
    std::memcpy(grown->GetMark(static_cast<int16_t>(count)), copy, static_cast<size_t>(size));
    grown->SetMarkCount(count + 1);
    return grown;
}

CRawHead* CRawHead::RemoveMark(int16_t i)
{
    const int count = GetMarkCount();
    if (i < 0 || i >= count) {
        return this;
    }
    BYTE* mark = GetMark(i);
    BYTE* end = GetMark(static_cast<int16_t>(count));
    const int size = static_cast<int>(GetMark(static_cast<int16_t>(i + 1)) - mark);
    if (size <= 0) {
        return this;
    }
    // A record inside a measure buffer shrinks with its buffer (the current measure or another); only a record
    // standing alone keeps its bytes, its size saying where it now ends.
    CTrkBar* bar = HoldingTrkBar(this);
    const int code = LoadU8(mark + MarkRecord::kCode);
    if (GetType() == kNoteItem && (CNoteMark::IsTrillWithAuxiliary(code) || CNoteMark::IsTremolo(code))) {
        BYTE* link = Rec() + NoteRecord::kNoteLink;
        StoreU8(link, LoadU8(link) & ~kRateMask);
    }
    std::memmove(mark, mark + size, static_cast<size_t>(end - mark - size));
    SetMarkCount(count - 1);
    if (bar == nullptr) {
        SetSize(static_cast<int16_t>(GetSize() - size));
        return this;
    }
    // The buffer may move as it shrinks: the item is answered at its new address.
    auto* shrunk = static_cast<CRawHead*>(bar->ResizeItem(this, -size));
    return shrunk != nullptr ? shrunk : this;
}

bool CRawHead::InitMark(BYTE* mark, int code, int subChoice)
{
    return mark != nullptr && CNoteMark(mark).Init(code, subChoice, GetMarkSettings());
}

CPoint CRawHead::CalcMarkPos(int32_t x, BYTE* mark)
{
    CNoteMark m(mark);
    const int code = m.GetCode();
    if (code >= 70 && code <= 75) {
        return CPoint(x + Units(m.GetXOffset()), LineY(GetStemSideLine()) - Units(m.GetYOffset()));
    }
    MarkDesc desc;
    GetMarkDesc(code, &desc);
    if (code == CNoteMark::kTextMark) {
        desc.above = desc.below = static_cast<BYTE>(m.GetWord(MarkRecord::kChar));
    }
    const bool flipped = m.IsFlipped();
    // The stem side: above for rests, raw notes and stemless notes.
    bool stemAbove = true;
    if (GetType() == kNoteItem && GetValueCode() > 1) {
        stemAbove = (LoadU8(Rec() + NoteRecord::kStem) & 1) != 0;
    }
    bool above;
    int line;
    if (desc.mode == 1) {
        above = stemAbove != flipped;
        line = above ? GetStemSideLine() + 2 : GetHeadSideLine() - 2;
    } else {
        above = desc.mode == 0 ? !stemAbove : desc.mode == 2;
        above = above != flipped;
        line = GetType() == kNoteItem ? static_cast<CNote*>(this)->CalcAttachLine(above) : GetStemSideLine();
    }
    const int cls = desc.Class();
    if (cls == 2) {
        if (!above && line > -7) {
            line = -6;
        } else if (above && line < 6) {
            line = 5;
        }
    } else if (cls == 1 && (line & 1) == 0) {
        if (!above && line > -6) {
            --line;
        } else if (above && line < 6) {
            ++line;
        }
    }
    int ascent = 0;
    int descent = 0;
    Extents(desc, flipped, &ascent, &descent);
    int32_t px = x + Units(m.GetXOffset());
    int32_t py = LineY(line) + (above ? -Units(m.GetYOffset()) : Units(m.GetYOffset()));
    if (cls != 1) {
        py += above ? -Quarters(descent - 1) : Quarters(ascent - 1);
    }
    if (desc.flags & 1) {
        CArtist* artist = Current().artist;
        const int glyph = flipped ? desc.below : desc.above;
        const int w = artist != nullptr ? artist->GetSymbolWidth(glyph) : 0;
        const int hw = artist != nullptr ? artist->GetHeadWidth() : 0;
        const int sw = artist != nullptr ? artist->GetStemWidth() : 0;
        if ((desc.flags & 2) && above == stemAbove) {
            px += above ? hw - sw : 0;
        } else {
            px += hw / 2;
        }
        px -= std::max(1, w / 2);
    }
    m.SetFlags(static_cast<BYTE>(above ? (m.GetFlags() | MarkRecord::kPlacedAbove)
                                       : (m.GetFlags() & ~MarkRecord::kPlacedAbove)));
    return CPoint(px, py);
}

void CRawHead::DrawMarks()
{
    CArtist* artist = Current().artist;
    if (artist == nullptr) {
        return;
    }
    const int percent = LoadU8(Rec() + ItemRecord::kScale);
    const int size = StaffFontSize();
    if (percent != 0) {
        artist->SetFontSize(size * percent / 100);
    }
    const int count = GetMarkCount();
    for (int i = 0; i < count; ++i) {
        // Drawing a mark never moves the record: the address stays good.
        BYTE* mark = GetMark(static_cast<int16_t>(i));
        if (!CNoteMark(mark).IsHidden()) {
            InkPart part(CPartBoxes::kMark, i);
            DrawMark(GetItemDrawState().x, mark);
        }
    }
    artist->SetFontSize(size);
}

void CRawHead::DrawMark(int32_t x, BYTE* mark)
{
    CArtist* artist = Current().artist;
    if (artist == nullptr || mark == nullptr) {
        return;
    }
    CNoteMark m(mark);
    const int code = m.GetCode();
    if (code == CNoteMark::kFingeringLetter || code == CNoteMark::kTextMark) {
        artist->PushFont();
        BYTE spec[FontSpecRecord::kSize];
        MarkFontSpec(m, spec);
        SelectFont(spec);
        const CPoint p = CalcMarkPos(x, mark);
        artist->DrawSymbol(p.x, p.y, static_cast<BYTE>(m.GetWord(MarkRecord::kChar)));
        artist->PopFont();
        return;
    }
    MarkDesc desc;
    if (!GetMarkDesc(code, &desc)) {
        return;
    }
    const int glyph = m.IsFlipped() ? desc.below : desc.above;
    const bool digit = glyph >= kFirstDigitGlyph && glyph <= kLastDigitGlyph;
    const int size = StaffFontSize();
    if (digit) {
        const int percent = LoadU8(Rec() + ItemRecord::kScale);
        const int scaled = percent != 0 ? kDigitPercent * percent / 100 : kDigitPercent;
        artist->SetFontSize(size * scaled / 100);
    }
    const CPoint p = CalcMarkPos(x, mark);
    artist->DrawSymbol(p.x, p.y, glyph);
    if (digit) {
        artist->SetFontSize(size);
    }
}

void CRawHead::GetMarkRect(int16_t i, CRect* rect)
{
    if (rect == nullptr) {
        return;
    }
    rect->SetRectEmpty();
    if (i < 0 || i >= GetMarkCount()) {
        return;
    }
    PrepareDraw();
    BYTE* mark = GetMark(i);
    CNoteMark m(mark);
    MarkDesc desc;
    GetMarkDesc(m.GetCode(), &desc);
    CArtist* artist = Current().artist;
    const int glyph =
        m.GetCode() == CNoteMark::kTextMark ? static_cast<BYTE>(m.GetWord(MarkRecord::kChar)) : desc.above;
    const int width = artist != nullptr ? artist->GetSymbolWidth(glyph) : 0;
    const CPoint p = CalcMarkPos(GetItemX(), mark);
    int ascent = 0;
    int descent = 0;
    Extents(desc, m.IsFlipped(), &ascent, &descent);
    rect->SetRect(p.x, p.y - Quarters(ascent), p.x + width, p.y + Quarters(descent));
}

BOOL CRawHead::HitTestMarks(int32_t x, int32_t y)
{
    CPartBoxes boxes;
    MeasureParts();
    return HitTestMarks(boxes, x, y);
}

BOOL CRawHead::HitTestMarks(const CPartBoxes& boxes, int32_t x, int32_t y)
{
    const CStaff* staff = Current().staff;
    const int32_t margin = staff != nullptr ? staff->GetStemHitMargin() : 0;
    const CPoint point(x, y);
    for (int i = 0; i < GetMarkCount(); ++i) {
        CRect r;
        if (CNoteMark(GetMark(static_cast<int16_t>(i))).IsHidden()) {
            GetMarkRect(static_cast<int16_t>(i), &r);
            r.NormalizeRect();
        } else {
            r = boxes.Get(CPartBoxes::kMark, i);
            // A line drawn flat or upright (a trill's wave, a jazz line) is as hard to hit as a stem.
            if (!r.IsRectEmpty() && r.Height() < 2 * margin + 1) {
                r.InflateRect(0, margin);
            }
            if (!r.IsRectEmpty() && r.Width() < 2 * margin + 1) {
                r.InflateRect(margin, 0);
            }
        }
        if (r.PtInRect(point)) {
            RecordHit(static_cast<int16_t>(i), PaletteTool::kOrnaments);
            return TRUE;
        }
    }
    return FALSE;
}

bool CRawHead::MeasureParts()
{
    PrepareDraw();
    const CurrentContext& c = Current();
    if (c.artist == nullptr || c.bar == nullptr || c.staff == nullptr) {
        return false;
    }
    // On a page items draw with the music face the staff chose for its lines, whatever was measured last.
    c.artist->PushFont();
    c.artist->SelectDorirFont(c.staff->GetPenWidth());
    PrepareDraw();
    DrawShape();
    c.artist->PopFont();
    return true;
}

int16_t CRawHead::GetAttachLine(bool above, int16_t)
{
    return static_cast<int16_t>(GetPartLine(0) + (above ? 2 : -2));
}

void CRawHead::MoveToPos(uint16_t pos)
{
    const uint16_t old = GetPos();
    CTrkBar* bar = Current().trkBar;
    if (bar != nullptr && bar->GetItemBuffer() != nullptr) {
        if (HasSlurStartMark() || HasSpanStartMark()) {
            for (CBarItem* span : bar->CollectAttached(this, CTrkBar::kSpannersStarting)) {
                span->SetPos(pos);
            }
        }
        if (HasSlurEndMark() || HasSpanEndMark()) {
            for (CBarItem* span : bar->CollectAttached(this, CTrkBar::kSpannersEnding)) {
                if (span->GetEndBar() > 0) {
                    SaveEarlierMeasure(bar, span->GetEndBar());
                }
                span->SetEndPos(pos);
            }
        }
        const BYTE shape = LoadU8(Rec() + NoteRecord::kShape);
        if (shape & NoteRecord::kInTuplet) {
            for (CBarItem* tuplet : bar->CollectAttached(this, CTrkBar::kTuplets)) {
                if (tuplet->GetPos() == old) {
                    tuplet->SetPos(pos);
                } else if (tuplet->GetEndBar() == 0 && tuplet->GetEndPos() == old) {
                    tuplet->SetEndPos(pos);
                }
                tuplet->SetKindByte(tuplet->GetKindByte() | NoteRecord::kNeedsLayout);
            }
        }
        // The beam's entries at the old place follow (the beam may lie in an earlier measure); its layout is
        // redone by the update pass.
        if (shape & NoteRecord::kBeamed) {
            int16_t back = 0;
            if (CBarItem* beam = bar->FindBeam(this, &back)) {
                if (back > 0) {
                    SaveEarlierMeasure(bar, back);
                }
                static_cast<CBeam*>(beam)->MoveEntries(back, old, pos);
            }
        }
    }
    SetPos(pos);
    if (bar != nullptr && bar->GetItemBuffer() != nullptr) {
        bar->ClearStaleLinks(this);
    }
}
