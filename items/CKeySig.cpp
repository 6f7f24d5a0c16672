/*
 * Keeps a key change as one record and turns it into symbols, a width, a clickable box and a
 * drawing on the staff. The setters for keys, clef and cancellation drop values outside their
 * range, so the stored ones stay usable as table indexes. Drawing and hit testing both ask IsDrawn
 * first and take measure, staff and artist from the current context, which has to be set up before
 * they are called. Deleting works on the current track measure and then has the measures laid out
 * again.
 */
#include "items/CKeySig.h"

#include <algorithm>

#include "draw/CurrentContext.h"
#include "foundation/CommandIds.h"
#include "items/ItemDrawing.h"
#include "items/KeyClefTables.h"
#include "items/KeySigSymbols.h"
#include "platform/core/CRect.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"

CKeySig::CKeySig()
{
    SetType(kKeySigItem);
    SetSize(static_cast<int16_t>(KeySigRecord::kStoredSize + ItemRecord::kObjectWord));
}

void CKeySig::SetPreviousKey(int key)
{
    // A key outside the table leaves the old one in place, and the caller gets no sign of it.
    if (IsValidKey(key))
        StoreU8(Rec() + KeySigRecord::kPrevious, static_cast<BYTE>(key));
}

void CKeySig::SetSoundingKey(int key)
{
    if (IsValidKey(key))
        StoreU8(Rec() + KeySigRecord::kSounding, static_cast<BYTE>(key));
}

int CKeySig::GetCancellation() const
{
    return (GetOptions() & KeySigRecord::kCancelMask) >> KeySigRecord::kCancelShift;
}

void CKeySig::SetCancellation(int mode)
{
    if (mode < kCancelNone || mode > kCancelChanged)
        return;
    // The mode shares its byte with the placement and drawing options, so only its own bits are
    // replaced.
    SetOptions(static_cast<BYTE>((GetOptions() & ~KeySigRecord::kCancelMask) | (mode << KeySigRecord::kCancelShift)));
}

void CKeySig::SetClefKind(int kind)
{
    if (IsValidClefKind(kind))
        StoreU8(Rec() + KeySigRecord::kClef, static_cast<BYTE>(kind));
}

int CKeySig::GetSymbolCount() const
{
    return GetKeyChangeSymbolCount(GetPreviousKey(), GetKey(), GetCancellation());
}

int CKeySig::GetNaturalCount() const
{
    return GetKeyChangeNaturalCount(GetPreviousKey(), GetKey(), GetCancellation());
}

void CKeySig::SetValue(int16_t key)
{
    if (IsValidKey(key))
        StoreU8(Rec() + KeySigRecord::kKey, static_cast<BYTE>(key));
}

void CKeySig::SetVoice(BYTE)
{
    // The argument is ignored: a key signature belongs to no voice, so its voice bits are cleared
    // whatever is asked for.
    SetFlags(GetFlags() & ~BarItemRecord::kVoiceMask);
}

void CKeySig::Delete()
{
    // This record goes first, so it is marked removed even when there is no current track measure
    // to search.
    CBarItem::Delete();
    CTrkBar* bar = Current().trkBar;
    if (!bar || !bar->GetItemBuffer())
        return;
    // The qualified call runs the base version alone. A plain Delete would enter this override
    // again for each match and repeat the whole layout.
    for (CBarItem* rec : bar->LiveItems())
        if (rec->GetType() == kKeySigItem && rec->GetPos() == GetPos())
            rec->CBarItem::Delete();
    // The measure is laid again: its notes' accidentals against the key now in force, and its room at the start.
    bar->UpdateAccidentals();
    // The update starts one measure early, as a change can draw before its barline; measure 0 has
    // no measure before it and starts at itself.
    if (CScore* score = bar->FindScore())
        score->UpdateSignatures(std::max(bar->GetMeasure() - 1, 0), TRUE);
    bar->SetContext();
}

void CKeySig::GetBarRange(int16_t* first, int16_t* last, CTrkBar* trkBar)
{
    if (trkBar == nullptr) {
        CBarItem::GetBarRange(first, last, trkBar);
        return;
    }
    // Either output may be null when the caller wants just the other end.
    if (first != nullptr)
        *first = static_cast<int16_t>(trkBar->GetMeasure());
    if (last != nullptr)
        *last = trkBar->FindChangeEnd(GetType(), GetPos());
}

std::vector<KeySigSymbol> CKeySig::GetSymbols(int placement, bool beforeBarline) const
{
    return GetKeyChangeSymbols(GetPreviousKey(), GetKey(), GetClefKind(), GetCancellation(), placement, beforeBarline);
}

int CKeySig::CalcWidth() const
{
    const bool before = (GetOptions() & KeySigRecord::kBeforeBarline) != 0;
    int halfSpaces = 0;
    // With the option set, the naturals stand before the barline and take no room here, so only
    // the new accidentals are measured.
    for (const KeySigSymbol& s : GetSymbols(before ? kDrawNewAccidentals : kDrawBoth, before))
        if (!s.fromMeasureLeft)
            halfSpaces = std::max(halfSpaces, s.x + 2);
    // Half spaces are rounded up to whole ones: 7 gives 4, and a change without symbols gives 0.
    return (halfSpaces + 1) / 2;
}

int32_t CKeySig::GetSignatureX() const
{
    const CurrentContext& c = Current();
    if (c.bar == nullptr || c.staff == nullptr)
        return 0;
    // The low four bits of the barlines select the start barline, whose width pushes the signature
    // right; 120 units are the one space of clearance.
    const int units = LoadI16(Rec() + KeySigRecord::kXOffset) + GetBarlineWidth(c.bar->GetBarlines() & 0x0F) + 120;
    return c.bar->GetLeft() + c.staff->UnitsToPixels(units);
}

bool CKeySig::IsDrawn()
{
    const CurrentContext& c = Current();
    // The staff is tested for null before its settings are read, so the order of these conditions
    // matters.
    if (c.bar == nullptr || c.staff == nullptr || (GetOptions() & KeySigRecord::kNotDrawn) ||
        !c.staff->ShowsKeySignatures())
        return false;
    // A change whose key the system's start shows already would stand twice.
    return c.trkBar == nullptr || !c.bar->IsShownBySystemStart(*this, c.trkBar->GetTrackIndex());
}

void CKeySig::GetRect(CRect* rect)
{
    rect->SetRectEmpty();
    const CurrentContext& c = Current();
    // What is not drawn is not there to be clicked: a click there reaches the note under it.
    if (!IsDrawn())
        return;
    RECT staff;
    c.staff->GetStaffRect(staff);
    // IsDrawn has made sure of the measure and the staff, so both are used here without another
    // test.
    const int space = c.staff->GetSpace();
    rect->left = c.bar->GetLeft() + c.staff->UnitsToPixels(LoadI16(Rec() + KeySigRecord::kXOffset)) + space;
    // A record that never had its width set is measured by its symbols.
    rect->right = rect->left + (GetWidth() != 0 ? GetWidth() : CalcWidth()) * space;
    rect->top = staff.top;
    rect->bottom = staff.bottom;
}

void CKeySig::DrawShape()
{
    CurrentContext& c = Current();
    if (c.artist == nullptr || !IsDrawn())
        return;
    const bool before = (GetOptions() & KeySigRecord::kBeforeBarline) != 0;
    const int32_t x = GetSignatureX();
    // The area is left uncleared only when highlighting is suppressed and the record's reserved
    // bit is off; each other combination clears it.
    if (!(IsHighlightSuppressed() && (GetOptions() & KeySigRecord::kReservedBit) == 0)) {
        RECT staff;
        c.staff->GetStaffRect(staff);
        const int space = c.staff->GetSpace();
        const RECT area { x, staff.top, x + CalcWidth() * space, staff.bottom + 1 };
        // A change without symbols has zero width, and then nothing is cleared.
        if (area.right > area.left) {
            c.artist->FillRectColor(area, CArtist::kWhite);
            // The staff's lines across the cleared area come back.
            c.artist->SelectDorirFont(c.staff->GetPenWidth());
            // Lines stop short of their ends: they run on past the area so that no gap shows.
            c.artist->DrawStaffLines(area.left - space, c.staff->GetReferenceY(), area.right + space,
                                     c.staff->GetLineMask(), std::max<int>(space, 1));
        }
    }
    // The colour object lives to the end of the method, so the signature below is drawn while it
    // is in force.
    CSelectionColor color(c.artist, IsSelected(-32767) != FALSE);
    SelectStaffMusicFont(this);
    // The placement is chosen by the same test as in CalcWidth, which keeps the cleared area as
    // wide as the symbols drawn here.
    c.staff->DrawKeySignature(c.bar->GetLeft(), x, GetKey(), GetPreviousKey(), GetClefKind(), GetCancellation(),
                              before ? kDrawNewAccidentals : kDrawBoth, before);
}

void CKeySig::Edit()
{
    CurrentContext& c = Current();
    if (c.doc == nullptr)
        return;
    // The command works where the document's cursor is, so the cursor is moved here before it is
    // sent. Without a track measure it stays where it was.
    if (c.trkBar != nullptr) {
        c.doc->GetCursor().track = static_cast<int16_t>(c.trkBar->GetTrackIndex());
        c.doc->GetCursor().bar = static_cast<int16_t>(c.trkBar->GetMeasure());
    }
    c.doc->DoCommand(Cmd::kSetKey);
}
