#include "edit/CNotateAsTask.h"

#include <algorithm>
#include <vector>

#include "edit/NoteDurations.h"
#include "items/CItemLinks.h"
#include "items/CNote.h"
#include "items/CTie.h"
#include "items/CTieType.h"
#include "items/SpannerRecord.h"
#include "midi/CTranscriber.h"
#include "score/CBar.h"
#include "score/CSelect.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/CurrentContext.h"
#include "score/ItemTypes.h"

namespace {

// The cue mark: bit 1 of the byte after the size percent.
constexpr BYTE kCueMark = 0x02;

CBarItem* At(CTrkBar* trkBar, uint32_t offset)
{
    return reinterpret_cast<CBarItem*>(reinterpret_cast<BYTE*>(trkBar->GetItemBuffer()) + offset);
}

int32_t Ticks(CBarItem* item)
{
    return static_cast<int32_t>(static_cast<CRawHead*>(item)->GetDuration());
}

bool IsRhythm(const CBarItem* item)
{
    return item->GetType() == kNoteItem || item->GetType() == kRestItem;
}

} // namespace

void CNotateAsTask::Execute()
{
    SetRedrawItems(false);
    SetDeselectItems(false);
    SetFinishTrackBars(false);
    Run();
    m_doc->GetSelection()->Reset();
}

void CNotateAsTask::ProcessItem()
{
    auto* item = static_cast<CBarItem*>(m_item);
    item->SetFlags(static_cast<BYTE>(item->GetFlags() & ~BarItemRecord::kPartSelected));
    if (IsRhythm(item) && !static_cast<CRawHead*>(item)->IsGrace()) {
        item->SetFlags(static_cast<BYTE>(item->GetFlags() | BarItemRecord::kPartSelected));
        item->Invalidate();
        SetChanged(true);
        return;
    }
    item->Deselect();
}

void CNotateAsTask::EndVoice()
{
    CTrkBar* trkBar = m_trkBarRec;
    if (trkBar == nullptr) {
        return;
    }
    std::vector<uint32_t> items;
    for (CBarItem* item : trkBar->LiveItems()) {
        if (item->GetVoice() == m_voice && IsRhythm(item) && (item->GetFlags() & BarItemRecord::kPartSelected)) {
            items.push_back(static_cast<uint32_t>(reinterpret_cast<BYTE*>(item) -
                                                  reinterpret_cast<BYTE*>(trkBar->GetItemBuffer())));
        }
    }
    if (items.empty()) {
        return;
    }
    const uint32_t command = static_cast<uint32_t>(GetParameter());
    // The combining commands need two items at least; a failed record ends the variant for this voice.
    if (command == kTwoTiedNotesCommand) {
        TwoTiedNotes(items);
    } else if (command == kCueNotesCommand) {
        CueNotes(items);
    } else if (items.size() >= 2 && command == kReducedRestsCommand) {
        ReducedRests(items);
    } else if (items.size() >= 2 && command == kSwingEighthsCommand) {
        SwingEighths(items);
    }
    for (CBarItem* item : trkBar->LiveItems()) {
        item->Deselect();
        if (item->GetFlags() & BarItemRecord::kPartSelected) {
            item->Invalidate();
        }
    }
    trkBar->PurgeDeleted();
    trkBar->UpdateMarkedItems();
    trkBar->RecalcTimes();
}

bool CNotateAsTask::ReducedRests(const std::vector<uint32_t>& items)
{
    CTrkBar* trkBar = m_trkBarRec;
    const bool pairOnly = items.size() == 2;
    for (size_t i = 0; i + 1 < items.size(); ++i) {
        CBarItem* a = At(trkBar, items[i]);
        CBarItem* b = At(trkBar, items[i + 1]);
        if (a->GetType() != kNoteItem || b->GetType() != kRestItem || a->IsRemoved() || b->IsRemoved()) {
            continue;
        }
        if ((Ticks(b) <= 480 || pairOnly) && GetTranscriber().JoinTiedPair(a, b)) {
            b->SetFlags(static_cast<BYTE>(b->GetFlags() & ~BarItemRecord::kPartSelected));
            ++i;
        }
    }
    return true;
}

bool CNotateAsTask::SwingEighths(const std::vector<uint32_t>& items)
{
    CTrkBar* trkBar = m_trkBarRec;
    size_t i = 0;
    while (i < items.size()) {
        CBarItem* first = At(trkBar, items[i]);
        const int32_t start = first->GetSignedTime();
        if (start % 480 != 0) {
            ++i;
            continue;
        }
        // The group: to the item that ends a quarter later, or before the first that starts a quarter later.
        size_t last = i;
        for (size_t k = i; k < items.size(); ++k) {
            CBarItem* item = At(trkBar, items[k]);
            if (item->GetSignedTime() >= start + 480) {
                break;
            }
            last = k;
            if (item->GetSignedTime() + Ticks(item) == start + 480) {
                break;
            }
        }
        const size_t count = last - i + 1;
        CBarItem* f = At(trkBar, items[i]);
        CBarItem* l = At(trkBar, items[last]);
        const bool bothRests = f->GetType() == kRestItem && l->GetType() == kRestItem;
        bool rewrite = false;
        if (count == 2) {
            rewrite = !bothRests;
        } else if (count == 3) {
            CBarItem* middle = At(trkBar, items[i + 1]);
            rewrite = middle->GetType() == kRestItem && !bothRests;
            if (rewrite) {
                middle->Delete();
            }
        }
        if (rewrite) {
            const int32_t times[2] = { f->GetSignedTime() / 480 * 480, l->GetSignedTime() / 240 * 240 };
            CBarItem* pair[2] = { f, l };
            for (int k = 0; k < 2; ++k) {
                auto* item = static_cast<CRawHead*>(pair[k]);
                const int32_t old = item->GetSignedTime();
                if (item->GetType() == kNoteItem) {
                    // The heads keep their performed onsets.
                    auto* note = static_cast<CRawNote*>(item);
                    for (int h = 0; h < note->GetHeadCount(); ++h) {
                        BYTE* offset = note->GetHead(h) + HeadRecord::kStartOffset;
                        StoreI16(offset, static_cast<int16_t>(
                                             std::clamp<int32_t>(LoadI16(offset) + old - times[k], -32768, 32767)));
                    }
                }
                item->SetTime(static_cast<uint16_t>(times[k]));
                item->SetPos(static_cast<uint16_t>(trkBar->GetBar()->TimeToPos(static_cast<int16_t>(times[k]))));
                item->SetValueCode(4);
                item->SetDots(0);
                item->SetTuplet(0, 0);
            }
        }
        i = last + 1;
    }
    return true;
}

bool CNotateAsTask::TwoTiedNotes(const std::vector<uint32_t>& items)
{
    CTrkBar* trkBar = m_trkBarRec;
    std::vector<uint32_t> firsts;
    std::vector<uint32_t> offsets = items;
    for (size_t i = 0; i < offsets.size(); ++i) {
        auto* note = static_cast<CRawNote*>(At(trkBar, offsets[i]));
        if (note->GetType() != kNoteItem || note->GetTupletCount() != 0) {
            continue;
        }
        const int32_t value = CRawHead::GetValueTicks(note->GetValueCode());
        int32_t firstLength = 0;
        int32_t secondLength = 0;
        // A thirty-second and shorter stays whole: its halves would be sixty-fourths or less.
        if (note->GetDots() == 0 && note->GetValueCode() < 6) {
            firstLength = value / 2;
            secondLength = value / 2;
        } else if (note->GetDots() == 1) {
            firstLength = value;
            secondLength = value / 2;
        } else {
            continue;
        }
        CBarItem* copy = trkBar->DuplicateItem(note);
        if (copy == nullptr) {
            return false;
        }
        const int size = copy->GetSize();
        for (size_t k = i + 1; k < offsets.size(); ++k) {
            offsets[k] += static_cast<uint32_t>(size);
        }
        // The two records are alike: the first stays where the note was, the second follows it.
        note = static_cast<CRawNote*>(At(trkBar, offsets[i]));
        auto* second = static_cast<CRawNote*>(note->GetNext());
        int code = 3;
        bool dotted = false;
        TicksToDuration(firstLength, &code, &dotted);
        note->SetValueCode(static_cast<BYTE>(code));
        note->SetDots(dotted ? 1 : 0);
        TicksToDuration(secondLength, &code, &dotted);
        second->SetValueCode(static_cast<BYTE>(code));
        second->SetDots(dotted ? 1 : 0);
        const int32_t secondTime = note->GetSignedTime() + firstLength;
        second->SetTime(static_cast<uint16_t>(secondTime));
        second->SetPos(static_cast<uint16_t>(trkBar->GetBar()->TimeToPos(static_cast<int16_t>(secondTime))));
        for (int h = 0; h < note->GetHeadCount(); ++h) {
            const int32_t onset = LoadI16(note->GetHead(h) + HeadRecord::kStartOffset);
            const int32_t play = LoadI32(note->GetHead(h) + HeadRecord::kPlayLength);
            StoreI32(note->GetHead(h) + HeadRecord::kPlayLength, firstLength);
            note->SetHeadTies(h, static_cast<BYTE>(note->GetHeadTies(h) | HeadRecord::kTieStarts));
            // The second part ends where the head's performance did.
            StoreI32(second->GetHead(h) + HeadRecord::kPlayLength, std::max<int32_t>(1, onset + play - firstLength));
            StoreI16(second->GetHead(h) + HeadRecord::kStartOffset, 0);
            // A head tied on before and after keeps both: the first part takes the tie in, the second the tie out.
            second->SetHeadTies(h, static_cast<BYTE>(second->GetHeadTies(h) | HeadRecord::kTieEnds));
        }
        firsts.push_back(offsets[i]);
    }
    // The ties, after every note is split.
    std::vector<BYTE> block;
    for (uint32_t offset : firsts) {
        auto* note = static_cast<CNote*>(At(trkBar, offset));
        auto* second = static_cast<CRawNote*>(note->GetNext());
        const size_t tieSize = TieRecord::kStoredSize + ItemRecord::kObjectWord;
        std::vector<BYTE> ties(tieSize * static_cast<size_t>(note->GetHeadCount()));
        const int written =
            BuildNoteTies(note, second->GetTime(), second->GetPos(), 0, ties.data(), ties.size(), false);
        block.insert(block.end(), ties.begin(), ties.begin() + static_cast<std::ptrdiff_t>(tieSize * written));
    }
    const size_t tieSize = TieRecord::kStoredSize + ItemRecord::kObjectWord;
    for (size_t k = 0; k + tieSize <= block.size(); k += tieSize) {
        if (trkBar->InsertItem(reinterpret_cast<CBarItem*>(block.data() + k)) == nullptr) {
            return false;
        }
    }
    return true;
}

void CNotateAsTask::CueNotes(const std::vector<uint32_t>& items)
{
    CTrkBar* trkBar = m_trkBarRec;
    auto cue = [](CBarItem* item) {
        item->Invalidate();
        StoreU8(item->Rec() + ItemRecord::kScale, 50);
        StoreU8(item->Rec() + ItemRecord::kHeaderSize, static_cast<BYTE>(item->GetKindByte() | kCueMark));
    };
    for (uint32_t offset : items) {
        CBarItem* item = At(trkBar, offset);
        if (item->GetType() == kNoteItem) {
            CItemLinks links;
            static_cast<CNote*>(item)->GetLinks(links, CNote::kAllHeads);
            for (const CItemLinks::Link& link : links.GetLinks()) {
                cue(link.item);
            }
            auto* note = static_cast<CRawNote*>(item);
            for (int h = 0; h < note->GetHeadCount(); ++h) {
                if (auto* tie = trkBar->FindTieFrom(note, static_cast<int16_t>(h))) {
                    if (LoadU8(tie->Rec() + ItemRecord::kScale) != 50) {
                        cue(tie);
                    }
                }
            }
        }
        cue(item);
    }
}
