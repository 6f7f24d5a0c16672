/*
 * Turns the chosen notes and rests of a voice into a tuplet and beams them again. DoDialog settles
 * the shared settings, ProcessItem collects a voice's members in m_items and takes their beams
 * apart, and EndVoice checks the result, adds the tuplet and rebuilds beams. With Alt held nothing
 * is collected and ProcessItem just toggles the beams' number. The item pointers serve only until
 * EndVoice starts moving records; from there members are recognised by flags, voice and position,
 * with m_rebeam naming those whose beam was removed.
 */
#include "edit/CAddTupletTask.h"

#include <algorithm>

#include "edit/CTupletDlg.h"
#include "edit/NoteDialogs.h"
#include "foundation/CValueScope.h"
#include "foundation/ErrorCode.h"
#include "foundation/ModifierKeys.h"
#include "items/BeamEngine.h"
#include "items/BeamRecord.h"
#include "items/CBeam.h"
#include "items/CRawNote.h"
#include "items/CTuplet.h"
#include "items/NoteRecord.h"
#include "items/SpannerRecord.h"
#include "platform/commdlg/MessageBox.h"
#include "score/CBar.h"
#include "score/CTrkBar.h"

namespace {

// The tuplet record's style byte keeps the unit's code in bits 5-7 and the Ctrl state of the command in bit 4.
constexpr int kUnitShift = 5;
constexpr BYTE kUnitCtrl = 0x10;
constexpr BYTE kBeamTupletDone = 0x01; // the beam's kind byte: dealt with by a tuplet command

} // namespace

// One instance, created at the first call and kept until the program ends, so numbers chosen in
// one command stay in force for a later one that sets none.
CTupletSettings& TupletSettings()
{
    static CTupletSettings settings;
    return settings;
}

// The first code whose length does not exceed the mean is taken, or 7 if they all do. Supposing
// code 2 is worth 480 ticks and code 3 is worth 240, two members totalling 720 have a mean of 360
// and give 3. Three members totalling 1000 have a mean of 333 and a remainder, so 3 becomes 2.
int CAddTupletTask::UnitCode(int32_t total, int count)
{
    if (count <= 0) {
        return 0;
    }
    const int32_t mean = total / count;
    int code = 7;
    for (int c = 0; c <= 7; ++c) {
        if (CRawHead::GetValueTicks(c) <= mean) {
            code = c;
            break;
        }
    }
    if (total % count != 0) {
        --code;
    }
    return std::max(code, 0);
}

BOOL CAddTupletTask::DoDialog()
{
    // Clears what an earlier run may have left, since members and beams are gathered anew by the
    // walk that follows.
    m_count = 0;
    m_lastBeam = nullptr;
    m_rebeam.clear();
    // "Tuplet..." and the palette's Tuplet ask for the numbers; the other commands set them.
    const bool asks = GetParameter() == static_cast<int32_t>(kTupletCommand) || GetCommandID() == kPaletteCommand;
    if (asks && !GetModifierKeys().alt) {
        if (!RegisterNoteDialogs()) {
            return FALSE;
        }
        CTupletDlg dialog(TupletSettings());
        return dialog.DoModal() == IDOK ? TRUE : FALSE;
    }
    // A zero parameter leaves the settings as they stand, and so does Alt, which needs no numbers
    // because it only toggles the display of existing ones.
    if (GetParameter() != 0 && !GetModifierKeys().alt) {
        CTupletSettings& settings = TupletSettings();
        switch (GetParameter()) {
        case kQuintupletCommand:
            settings.number = 5;
            break;
        case kSeptupletCommand:
            settings.number = 7;
            break;
        default:
            settings.number = 3;
            break;
        }
        CTuplet::SetTupletFromCommand(GetParameter());
    }
    return TRUE;
}

// Compares voice and position, not pointers, because it is asked after the records have moved. The
// measure is not part of the key, so the list must be emptied between measures.
bool CAddTupletTask::IsCovered(BYTE voice, uint16_t pos) const
{
    return std::find(m_rebeam.begin(), m_rebeam.end(), std::make_pair(voice, pos)) != m_rebeam.end();
}

void CAddTupletTask::ProcessItem()
{
    auto* item = static_cast<CBarItem*>(m_item);
    if (item == nullptr || !item->IsNoteOrRest()) {
        return;
    }
    const bool alt = GetModifierKeys().alt;
    auto* head = static_cast<CRawHead*>(item);
    // The first member decides whether the group consists of grace notes; an item of the other
    // kind is deselected and left out, so a tuplet never mixes the two.
    if (m_count > 0 && head->IsGrace() != static_cast<CRawHead*>(m_items[0])->IsGrace()) {
        item->Deselect();
        return;
    }
    CBarItem* beam =
        head->IsNoteOrRaw() && static_cast<CRawNote*>(head)->IsBeamed() ? m_trkBarRec->FindBeam(item) : nullptr;
    if (!alt && m_count < kMaxItems) {
        m_items[m_count++] = item;
    }
    // Neighbouring members usually share a beam, which must be handled once: under Alt a second
    // exclusive-or would switch the number straight back.
    if (beam != nullptr && beam != m_lastBeam) {
        for (CBarItem* rec : m_trkBarRec->LiveItems()) {
            if (rec->IsNoteOrRest() && m_trkBarRec->FindBeam(rec) == beam) {
                // Runs over the whole beam before it is deleted, while membership can still be
                // looked up. If three notes of a four-note beam are selected, the fourth is
                // recorded too and gets beamed again.
                m_rebeam.emplace_back(rec->GetVoice(), rec->GetPos());
            }
        }
        beam->SetKindByte(static_cast<BYTE>(beam->GetKindByte() | kBeamTupletDone));
        if (!alt) {
            beam->Delete();
        } else {
            beam->Invalidate();
            // The beam is invalidated on both sides of this change, so that the area it covered
            // with the number and the area without it are both redrawn.
            BYTE* staffByte = beam->Rec() + BeamRecord::kStaffByte;
            StoreU8(staffByte, static_cast<BYTE>(LoadU8(staffByte) ^ BeamRecord::kNumberHidden));
            beam->Invalidate();
            SetChanged(true);
        }
        m_lastBeam = beam;
    }
    item->Deselect();
}

void CAddTupletTask::EndVoice()
{
    CTupletSettings& settings = TupletSettings();
    const ModifierKeys keys = GetModifierKeys();
    if (m_count < 2 || keys.alt) {
        m_count = 0;
        return;
    }
    CTrkBar* trkBar = m_trkBarRec;
    const auto voice = static_cast<BYTE>(m_items[0]->GetVoice());
    int32_t total = 0;
    for (int i = 0; i < m_count; ++i) {
        total += static_cast<int32_t>(static_cast<CRawHead*>(m_items[i])->GetDuration());
    }
    // A measure's times are 16-bit: a tuplet whose members would carry their voice past that range (large numbers
    // typed in the dialog) would leave notes at wrapped times. The command is refused.
    if (settings.number != 0) {
        trkBar->SetContext();
        // Estimates where the voice will end by swapping each member's present length for its new
        // one. Four notes of 480 make 1920; putting three of them in 3:2 changes each by 320 - 480
        // = -160, which leaves 1440.
        double voiceEnd = 0;
        for (CBarItem* rec : trkBar->LiveItems()) {
            if (rec->IsNoteOrRest() && rec->GetVoice() == voice && !static_cast<CRawHead*>(rec)->IsGrace()) {
                voiceEnd += static_cast<CRawHead*>(rec)->GetDuration();
            }
        }
        for (int i = 0; i < m_count; ++i) {
            auto* head = static_cast<CRawHead*>(m_items[i]);
            if (head->IsGrace()) {
                continue;
            }
            // The written length, before any tuplet the member had already.
            double written = head->GetDuration();
            // A member already in a 3:2 tuplet lasts 320, so its written length is 320 * 3 / 2 =
            // 480; applying 3:2 again yields 320 and the estimate does not change.
            if (head->GetTupletCount() != 0 && head->GetTupletNormal() != 0) {
                written = written * head->GetTupletCount() / head->GetTupletNormal();
            }
            voiceEnd += written * settings.ratio / settings.number - head->GetDuration();
        }
        if (voiceEnd > INT16_MAX) {
            // Refused with a beep: the document undoes what the walk has changed (beams taken apart) without a word.
            MessageBeep(MB_ICONEXCLAMATION);
            m_count = 0;
            ThrowUserError(kErrCancelled);
        }
    }
    // Taken from the total summed above, before the members are re-timed. The voice, start
    // position and times are likewise read now, while m_items still points at the members.
    settings.unitCode = static_cast<BYTE>(UnitCode(total, m_count));
    const uint16_t startPos = m_items[0]->GetPos();
    const uint16_t endPos = m_items[m_count - 1]->GetPos();
    const int32_t startTime = m_items[0]->GetSignedTime();
    bool rebeam = false;
    bool inTuplet = false;
    bool syncSides = false;
    for (int i = 0; i < m_count; ++i) {
        auto* head = static_cast<CRawHead*>(m_items[i]);
        // ProcessItem deselected the members; both flags are set again as a mark by which the
        // beaming at the end recognises them once the pointers are stale.
        head->SetFlags(static_cast<BYTE>(head->GetFlags() | BarItemRecord::kSelected | BarItemRecord::kPartSelected));
        rebeam = rebeam || head->GetTupletCount() != settings.number || head->GetTupletNormal() != settings.ratio;
        inTuplet = inTuplet || (LoadU8(head->Rec() + NoteRecord::kShape) & NoteRecord::kInTuplet) != 0;
        // Slash notes keep their stems whatever the beams do: the group's spanners take their sides from them.
        syncSides = syncSides || (head->IsNoteOrRaw() && (LoadU8(head->Rec() + NoteRecord::kShape) & NoteRecord::kFixedLine) != 0);
    }
    if (inTuplet) {
        // A tuplet over exactly these members is replaced.
        for (CBarItem* rec : trkBar->LiveItems()) {
            if (rec->GetType() == kTupletItem && rec->GetVoice() == voice && rec->GetPos() == startPos &&
                rec->GetEndPos() == endPos) {
                rec->SetFlags(static_cast<BYTE>(rec->GetFlags() | BarItemRecord::kRemoved));
            }
        }
    }
    if (settings.changePlayback != 0 && settings.number != 0) {
        for (int i = 0; i < m_count; ++i) {
            if (!m_items[i]->IsNoteOrRaw()) {
                continue;
            }
            auto* note = static_cast<CRawNote*>(m_items[i]);
            const auto played = static_cast<int32_t>(note->GetDuration() * settings.ratio / settings.number);
            for (int h = 0; h < note->GetHeadCount(); ++h) {
                StoreI32(note->GetHead(h) + HeadRecord::kPlayLength, played);
            }
        }
    }
    const int32_t endTime = static_cast<int32_t>(static_cast<CRawHead*>(m_items[m_count - 1])->GetEndTime());
    const CBar* bar = trkBar->GetBar();
    const int beat = bar != nullptr && bar->GetBeatLength() > 0 ? bar->GetBeatLength() : 480;
    // A group that starts and ends on a beat can be beamed on its own, without disturbing the rest
    // of the voice. Three members of 480 from time 0 end at 1440, a multiple of 480, so rebeam is
    // dropped. Three of 240 end at 720, which is off the beat, and rebeam stands. These are the
    // times before the tuplet is applied.
    if (startTime % beat == 0 && endTime % beat == 0) {
        rebeam = false;
    }
    TupletTemplate t;
    t.first = static_cast<int16_t>(settings.number);
    t.second = static_cast<int16_t>(settings.ratio);
    // The look chosen in the tuplet dialog.
    t.style = static_cast<int16_t>(std::min<int>(settings.bracketStyle, 4));
    t.ratio = settings.showSecond != 0 ? 1 : 0;
    SetupTupletSpan(m_items, m_count, &t);
    m_count = 0;
    // The records move from here on: the members are found again by their flags and positions.
    trkBar->RecalcTimes();
    if (trkBar->AddTuplet(t)) {
        trkBar->RecalcTimes();
        for (CBarItem* rec : trkBar->LiveItems()) {
            // The new tuplet is looked up by type, voice and start position, because AddTuplet
            // reports only success.
            if (rec->GetType() != kTupletItem || rec->GetVoice() != voice || rec->GetPos() != startPos) {
                continue;
            }
            VoiceUsage usage;
            // Automatic placement among several voices: the stem side of the first note, where the tuplet was
            // made; a tuplet left on the other side turns.
            if (settings.placement == 0 && trkBar->GetVoiceUsage(&usage) > 1) {
                CBarItem* start = trkBar->FindStartNote(rec);
                if (start != nullptr && start->IsNoteOrRaw() &&
                    (static_cast<CTuplet*>(rec)->IsUpward() != FALSE) !=
                        (static_cast<CRawNote*>(start)->IsStemUp() != FALSE)) {
                    rec->Flip(0);
                }
            }
            BYTE* style = rec->Rec() + TupletRecord::kStyle;
            // Keeps the low four bits and replaces the upper four. With low bits 2, unit code 3
            // and Ctrl held the byte becomes 0x02 + 0x60 + 0x10 = 0x72.
            StoreU8(style, static_cast<BYTE>((LoadU8(style) & 0x0F) | (settings.unitCode << kUnitShift) |
                                             (keys.ctrl ? kUnitCtrl : 0)));
            rec->Invalidate();
            break;
        }
    }
    CValueScope<bool> guard(g_fixedStemDirection, true);
    if (rebeam) {
        // The member marks are taken off the whole voice first, since here it is beamed afresh
        // from end to end and nothing needs to be recognised.
        for (CBarItem* rec : trkBar->LiveItems()) {
            if (rec->IsNoteOrRest() && rec->GetVoice() == voice) {
                rec->SetFlags(
                    static_cast<BYTE>(rec->GetFlags() & ~(BarItemRecord::kSelected | BarItemRecord::kPartSelected)));
            }
        }
        trkBar->AutoBeamVoice(voice);
        trkBar->InvalidateItems();
    } else {
        BeamEngine& engine = GetBeamEngine();
        engine.Begin(trkBar, true, 0);
        for (CBarItem* rec : trkBar->LiveItems()) {
            if (!rec->IsNoteOrRest() || rec->GetVoice() != voice) {
                continue;
            }
            const BYTE both = BarItemRecord::kSelected | BarItemRecord::kPartSelected;
            // Takes the members, which carry both flags, and the notes of beams that were removed;
            // an item with just one of the flags is passed over. The marks come off as the notes
            // are handed to the engine.
            if ((rec->GetFlags() & both) == both || IsCovered(voice, rec->GetPos())) {
                rec->SetFlags(static_cast<BYTE>(rec->GetFlags() & ~both));
                engine.AddNote(rec, trkBar);
            }
        }
        engine.MakeBeams(true);
    }
    if (syncSides) {
        trkBar->SyncSpannerSides();
    }
    // Emptied so that the same voice and position in a later measure is not mistaken for a note
    // whose beam was removed.
    m_rebeam.clear();
    SetChanged(true);
}
