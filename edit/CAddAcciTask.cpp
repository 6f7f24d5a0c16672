#include "edit/CAddAcciTask.h"

#include <iterator>
#include <utility>
#include <vector>

#include "foundation/CurrentTool.h"
#include "foundation/ErrorCode.h"
#include "foundation/InputState.h"
#include "foundation/ModifierKeys.h"
#include "items/CRawNote.h"
#include "items/CTieType.h"
#include "items/KeyClefTables.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"

int CAddAcciTask::AccidentalOfCell(int cell)
{
    constexpr int kFirstCell = 22;
    constexpr int kCodes[] = { kAccSharp, kAccFlat, kAccNatural, kAccDoubleSharp, kAccDoubleFlat,
                               kAccSharp, kAccFlat, kAccNatural, kAccDoubleSharp, kAccDoubleFlat };
    const int index = cell - kFirstCell;
    return index >= 0 && index < static_cast<int>(std::size(kCodes)) ? kCodes[index] : kAccNone;
}

void CAddAcciTask::ProcessItem()
{
    auto* item = static_cast<CBarItem*>(m_item);
    if (item == nullptr || !item->IsNoteOrRaw()) {
        return;
    }
    // The palette's cell names the accidental; the other commands give the code itself.
    const auto code = static_cast<int16_t>(GetCommandID() == kAddCommand ? AccidentalOfCell(GetParameter())
                                                                         : GetParameter() & 0xFFFF);
    if (code == kAccNone) {
        return;
    }
    auto* note = static_cast<CRawNote*>(item);
    int16_t firstBar = m_bar;
    int16_t lastBar = m_bar;
    note->GetBarRange(&firstBar, &lastBar, m_trkBarRec);
    // The note's own measures; the accidental update saves another track's measure itself before it rewrites a head
    // there.
    if (!BackupTrackBars(m_track, firstBar, m_track, lastBar)) {
        ThrowMemoryError();
    }
    // Saving measures the areas of what it saved.
    m_trkBarRec->SetContext();
    // From a click on the page rather than a menu or key: the click's own press, though its release came since.
    const bool buttonDown = IsPressBeingHandled() != FALSE;
    const bool bracketed = CurrentTool().caution != 0 && buttonDown;
    ModifierKeys& keys = GetModifierKeys();
    // Setting an accidental lays the chord out again, which may reorder its heads: the selected heads are
    // taken first and found again by their line and staff.
    std::vector<std::pair<int16_t, int16_t>> selected;
    for (int h = 0; h < note->GetHeadCount(); ++h) {
        if (note->IsHeadSelected(h)) {
            selected.emplace_back(note->GetHeadLine(h), note->GetHeadStaffOffset(h));
        }
    }
    for (const auto& [line, staffOffset] : selected) {
        int h = 0;
        while (h < note->GetHeadCount() &&
               (note->GetHeadLine(h) != line || note->GetHeadStaffOffset(h) != staffOffset)) {
            ++h;
        }
        if (h == note->GetHeadCount()) {
            continue;
        }
        const int old = note->GetHeadAccidental(h);
        note->SetHeadAccidental(static_cast<int16_t>(h), code, bracketed);
        // Alt keeps only the first selected head's accidental shown.
        keys.alt = false;
        CTrack* track = m_trkBarRec->GetTrack();
        if (GetPreferences().GetPlayNotes() && code != 0 && buttonDown && track != nullptr) {
            track->PlayNote(note->GetHeadKey(h), LoadU8(note->GetHead(h) + HeadRecord::kVelocity), note->GetVoice(),
                            true);
        }
        m_trkBarRec->Invalidate();
        if (code == old) {
            continue;
        }
        if (keys.ctrl && buttonDown) {
            bool after = false;
            for (CBarItem* rec : m_trkBarRec->LiveItems()) {
                if (rec == note) {
                    after = true;
                    continue;
                }
                if (!after || !rec->IsNoteOrRaw() || rec->GetVoice() != note->GetVoice()) {
                    continue;
                }
                auto* later = static_cast<CRawNote*>(rec);
                for (int k = 0; k < later->GetHeadCount(); ++k) {
                    if (later->GetHeadLine(k) == note->GetHeadLine(h) &&
                        later->GetHeadStaffOffset(k) == note->GetHeadStaffOffset(h)) {
                        later->SetHeadAccidental(static_cast<int16_t>(k), code, FALSE);
                        later->Invalidate();
                    }
                }
            }
        }
        FollowTies(m_trkBarRec, m_bar, note, h, code);
        m_trkBarRec->SetContext();
    }
    m_trkBarRec->SetContext();
    SetChanged(true);
}

void CAddAcciTask::FollowTies(CTrkBar* startTrkBar, int startBar, CRawNote* startNote, int startHead, int code)
{
    for (bool forward : { false, true }) {
        CTrkBar* trkBar = startTrkBar;
        int bar = startBar;
        CRawNote* note = startNote;
        int head = startHead;
        // A chain holds no more ties than the score has measures times notes; the bound stops a damaged loop.
        for (int guard = 0; guard < 4096; ++guard) {
            CTieType* tie = forward ? trkBar->FindTieFrom(note, static_cast<int16_t>(head))
                                    : trkBar->FindTieTo(note, static_cast<int16_t>(head));
            if (tie == nullptr) {
                break;
            }
            // A backward tie may lie in the measure before.
            CTrkBar* owner = trkBar;
            int ownerBar = bar;
            if (!forward) {
                bool here = false;
                for (CBarItem* rec : trkBar->LiveItems()) {
                    here = here || rec == tie;
                }
                if (!here) {
                    ownerBar = bar - 1;
                    owner = ownerBar >= 0 ? m_score->GetTrackBar(m_track, ownerBar) : nullptr;
                }
            }
            if (owner == nullptr) {
                break;
            }
            int16_t otherHead = 0;
            CBarItem* other = owner->FindOtherEnd(tie, &otherHead, !forward);
            const int otherBar = forward ? ownerBar + tie->GetEndBar() : ownerBar;
            if (other == nullptr || other == note || !other->IsNoteOrRaw() || otherBar < 0 ||
                otherBar >= m_score->GetBarCount()) {
                break;
            }
            if (!BackupTrackBar(m_track, otherBar)) {
                ThrowMemoryError();
            }
            CTrkBar* otherTrkBar = m_score->GetTrackBar(m_track, otherBar);
            otherTrkBar->SetContext();
            auto* otherNote = static_cast<CRawNote*>(other);
            otherNote->SetHeadAccidental(otherHead, static_cast<int16_t>(code), FALSE);
            otherTrkBar->InvalidateItems();
            trkBar = otherTrkBar;
            bar = otherBar;
            note = otherNote;
            head = otherHead;
        }
    }
}
