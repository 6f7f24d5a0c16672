// The track measure's searches for the items linked to a note or rest.
#include "items/CRawHead.h"
#include "items/CRawNote.h"
#include "items/CTieType.h"
#include "score/CBarItem.h"
#include "score/CTrkBar.h"
#include "score/CurrentContext.h"

template <class Match> CBarItem* CTrkBar::FindFirst(Match match)
{
    for (CBarItem* rec : LiveItems()) {
        if (match(rec)) {
            Current().foundTrkBar = this;
            return rec;
        }
    }
    return nullptr;
}

CTieType* CTrkBar::FindLinkedItem(CRawNote* note, int16_t head, BYTE type, int16_t end, bool continued)
{
    if (head < 0 || head >= note->GetHeadCount() || (type != kTieItem && type != kGlissandoItem)) {
        return nullptr;
    }
    const BYTE* entry = note->GetHead(head);
    const int16_t line = LoadI8(entry + HeadRecord::kLine);
    const int16_t staffOffset = note->GetHeadStaffOffset(head);
    const BYTE pairId = LoadU8(entry + HeadRecord::kKey) & 0x7F;
    const uint16_t pos = note->GetPos();
    const BYTE voice = note->GetVoice();
    // A tie is first looked for among those whose pair identifier is the head's or not yet known.
    const int passes = type == kTieItem ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const bool strict = type == kTieItem && pass == 0;
        CBarItem* found = FindFirst([&](CBarItem* rec) {
            if (rec->GetType() != type || rec->GetVoice() != voice) {
                return false;
            }
            auto* span = static_cast<CTieType*>(rec);
            if (strict && span->GetPairId() != pairId && span->GetPairId() != 0) {
                return false;
            }
            if (end == 1) {
                return span->GetPos() == pos && span->GetStartLine() == line &&
                       span->GetStartStaffOffset() == staffOffset;
            }
            return span->GetEndPos() == pos && span->GetEndLine() == line && (span->GetEndBar() != 0) == continued;
        });
        if (found != nullptr) {
            auto* span = static_cast<CTieType*>(found);
            span->SetPairId(pairId);
            return span;
        }
    }
    return nullptr;
}

CTieType* CTrkBar::FindTuplet(CBarItem* note, bool last)
{
    const int pos = note->GetPos();
    const BYTE voice = note->GetVoice();
    CTieType* result = nullptr;
    for (CBarItem* rec : LiveItems()) {
        if (!rec->IsTuplet() || rec->GetVoice() != voice) {
            continue;
        }
        // A tuplet that runs on into a later measure covers the rest of this one.
        const bool covers = rec->GetPos() <= pos && (rec->GetEndBar() != 0 || pos <= rec->GetEndPos());
        if (covers) {
            result = static_cast<CTieType*>(rec);
            if (!last) {
                break;
            }
        }
    }
    if (result != nullptr) {
        Current().foundTrkBar = this;
    }
    return result;
}

CBarItem* CTrkBar::FindNextOfType(CBarItem* item, int16_t* barOut)
{
    const BYTE type = item->GetType();
    const BYTE voice = item->GetVoice();
    const bool headed = item->IsNoteRestOrRaw();
    const bool grace = headed && static_cast<CRawHead*>(item)->IsGrace();
    int after = item->GetPos();
    // The following track measures of the track follow this one in its array, up to the last one.
    for (CTrkBar* bar = this; bar != nullptr; bar = static_cast<CTrkBar*>(bar->GetNext())) {
        CBarItem* found = bar->FindFirst([&](CBarItem* rec) {
            return rec->GetType() == type && rec->GetVoice() == voice && rec->GetPos() > after &&
                   (!headed || static_cast<CRawHead*>(rec)->IsGrace() == grace);
        });
        if (found != nullptr) {
            *barOut = static_cast<int16_t>(bar->GetMeasure());
            return found;
        }
        after = -32767;
    }
    return nullptr;
}

CBarItem* CTrkBar::FindNoteNearPos(BYTE voice, int16_t pos, int16_t width)
{
    return FindFirst([&](CBarItem* rec) {
        const int itemPos = rec->GetPos();
        return rec->IsNoteOrRest() && rec->GetVoice() == voice && itemPos - width / 4 <= pos && pos <= itemPos + width;
    });
}

CBarItem* CTrkBar::FindItemAt(BYTE voice, uint16_t time, BYTE type)
{
    return FindFirst(
        [&](CBarItem* rec) { return rec->GetType() == type && rec->GetVoice() == voice && rec->GetTime() == time; });
}
