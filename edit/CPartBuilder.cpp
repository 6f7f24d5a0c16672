/*
 * Turns a source document into the document of one part: the source is written to memory, read
 * back as an independent copy, and only that copy is edited. Build runs the steps in a fixed
 * order. Material is gathered and voices are renumbered while the tracks still have the source's
 * numbers, the other tracks are then deleted, and after that the tracks, systems and measures are
 * reset and the pages laid out. The plan's track and voice maps steer all this, a negative entry
 * meaning left out. A step that returns false ends the build, and the part document is dropped.
 */
#include "edit/CPartBuilder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "edit/CExtracter.h"
#include "edit/CProgressDlg.h"
#include "items/BarNumberRecord.h"
#include "items/CExpression.h"
#include "items/CRawHead.h"
#include "items/CRawNote.h"
#include "items/CText.h"
#include "items/NoteRecord.h"
#include "items/TextRecord.h"
#include "platform/core/CException.h"
#include "platform/core/LittleEndian.h"
#include "platform/file/CFile.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ContextScope.h"
#include "score/ItemRecord.h"
#include "score/ItemTypes.h"
#include "score/StaffRecord.h"

namespace {

// The track record's flag byte: the single-part mark and the Setup Track dialog's edit mark.
constexpr BYTE kSinglePart = 0x80;
constexpr BYTE kEditedMark = 0x02;
constexpr BYTE kUnusedBracket = 0;
constexpr BYTE kContinuationBracket = 7;
// A rehearsal mark placed this high above its staff (twips) stays with the score: a part does not take it.
constexpr int32_t kHighestCarriedMark = 1440;
// The measure number of a part: at the measure's left, above the staff, 10 points.
constexpr int16_t kPartNumberY = -360;
constexpr int16_t kPartNumberPoints = 10;
constexpr BYTE kScoreWideExpression = 0x01;
// Stem settings of the voices of a part split two by two: up for the first, down for the second.
constexpr int16_t kStemAuto = 0;
constexpr int16_t kStemUp = 1;
constexpr int16_t kStemDown = 2;
constexpr int16_t kStemOfVoice = 3;

// A byte copy of an item record in memory of its own, aligned as records are.
class RecordCopy {
public:
    // The size is rounded up to whole alignment units, so the copy below stays inside the buffer:
    // a 20-byte record with 16-byte units takes (20 + 15) / 16 = 2 units.
    explicit RecordCopy(const CBarItem* item)
        : m_words((static_cast<size_t>(item->GetSize()) + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t))
    {
        std::memcpy(m_words.data(), item, static_cast<size_t>(item->GetSize()));
    }
    CBarItem* Item() { return reinterpret_cast<CBarItem*>(m_words.data()); }

private:
    std::vector<std::max_align_t> m_words;
};

// The bend-to-group test is a range, so it depends on the numbering of the item types: a type
// numbered between those two counts as spanning as well.
bool IsSpanning(CBarItem* item)
{
    return item->IsBeam() || item->GetType() == kTieItem || item->GetType() == kSlurItem ||
           (item->GetType() >= kBendItem && item->GetType() <= kGroupItem) || item->GetType() == kGlissandoItem;
}

} // namespace

// The plan is held by reference and the two pointers are not owned, so all three must stay valid
// while Build runs.
CPartBuilder::CPartBuilder(CVesDoc* source, const PartPlan& part, CProgressDlg* progress)
    : m_source(source), m_plan(part), m_progress(progress)
{
}

// Defined here, where CVesDoc is a complete type: the header only declares it, and the unique_ptr
// to the part needs the full class to delete it.
CPartBuilder::~CPartBuilder() = default;

int16_t CPartBuilder::DefaultRestLine(int code)
{
    static constexpr int16_t kLines[] = { 0, 0, 0, 0, 1, -1, -1, -3, -4 };
    return code >= 0 && code < static_cast<int>(std::size(kLines)) ? kLines[code] : 0;
}

// Asks without moving the progress bar, so the loops over measures can call it as often as they
// like.
bool CPartBuilder::Cancelled()
{
    return m_progress != nullptr && m_progress->IsCancelPressed();
}

bool CPartBuilder::Step()
{
    return m_progress == nullptr || m_progress->StepIt();
}

BOOL CPartBuilder::Build(bool multiRests, int16_t minimum, int16_t maximum)
{
    // Set before any work, so a step that returns false without a state of its own, such as a
    // failed insertion, is reported as kOutOfMemory. A cancelled step overwrites it.
    m_state = kOutOfMemory;
    CScore* source = m_source != nullptr ? m_source->GetScore() : nullptr;
    if (source == nullptr || source->GetTrackCount() <= 0) {
        return FALSE;
    }
    if (m_progress != nullptr) {
        // The range is four less than the number of systems but at least 1, so it is never empty:
        // 10 systems give 0 to 6, 3 systems give 0 to 1.
        m_progress->SetRange(0, std::max(source->GetLineCount() - 4, 1));
    }
    const CContextScope context;
    bool built = false;
    try {
        // The steps run inside a lambda so that each early return still reaches the clean-up
        // below.
        built = [&] {
            if (!Step()) {
                m_state = kCancelled;
                return false;
            }
            if (!CopyDocument()) {
                return false;
            }
            // Kept and left-out tracks are both handled before RemoveOtherTracks. The plan's map
            // is indexed by the source's track numbers, which deletion shifts, and the score-wide
            // items would be gone with their tracks.
            for (int t = 0; t < m_score->GetTrackCount() && t < PartPlan::kMaxTracks; ++t) {
                const bool kept = m_plan.trackMap[static_cast<size_t>(t)] >= 0;
                if (!(kept ? CopyPartTrackBars(t) : CopyScoreWideItems(t))) {
                    return false;
                }
            }
            RemoveOtherTracks();
            CopyPartTracks();
            CopyPartSystems();
            CopyPartBars();
            if (!FinishPartScore()) {
                return false;
            }
            return LayOutPart(multiRests, minimum, maximum);
        }();
    } catch (const CMemoryException&) {
        m_state = kOutOfMemory;
        built = false;
    } catch (const CUserException&) {
        // The copy could not be read back: nothing of the part is trusted.
        m_state = kOutOfMemory;
        built = false;
    } catch (const std::bad_alloc&) {
        m_state = kOutOfMemory;
        built = false;
    }
    // m_score points into the part document, so the two are cleared together.
    if (!built) {
        m_part.reset();
        m_score = nullptr;
        return FALSE;
    }
    m_state = kDone;
    return TRUE;
}

bool CPartBuilder::CopyDocument()
{
    // The document's own file form carries everything a part keeps of it: title pages, layout defaults, fonts,
    // devices, print settings and every array of the score.
    CMemFile file;
    m_source->WriteNative(file);
    // Writing leaves the position at the end of the memory file, and reading has to start at its
    // beginning.
    file.SeekToBegin();
    m_part = CVesDoc::Make();
    m_part->SetReadingCopy(true);
    m_part->ReadNative(file);
    m_score = m_part->GetScore();
    // Page geometry comes from the paper with the default margins.
    m_part->InitPageGeometry(FALSE);
    // The first kept track receives the score-wide items of the others. With the map { -1, 0, 1 }
    // it is track 1, still in the source's numbering. A map that keeps nothing leaves -1 here and
    // fails the build.
    m_firstTrack = -1;
    m_partTracks = 0;
    for (int t = 0; t < m_score->GetTrackCount() && t < PartPlan::kMaxTracks; ++t) {
        if (m_plan.trackMap[static_cast<size_t>(t)] >= 0) {
            m_firstTrack = m_firstTrack < 0 ? t : m_firstTrack;
            ++m_partTracks;
        }
    }
    return m_firstTrack >= 0;
}

// Works measure by measure in two stages: the items to carry are copied out of the track, then
// inserted into the same measure of the first kept track. The voice change thus touches the copy
// alone, and the walk over the items has ended before anything is inserted.
bool CPartBuilder::CopyScoreWideItems(int track)
{
    for (int b = 0; b < m_score->GetBarCount(); ++b) {
        if (Cancelled()) {
            m_state = kCancelled;
            return false;
        }
        std::vector<std::unique_ptr<RecordCopy>> copies;
        for (CBarItem* item : m_score->GetTrackBar(track, b)->LiveItems()) {
            bool wide =
                !item->IsInTrack() ||
                (item->IsExpression() && (static_cast<CExpression*>(item)->GetOptions() & kScoreWideExpression) != 0);
            // The limit itself still passes: a box offset of 1440 twips, one inch, is carried and
            // 1441 is not.
            if (item->GetType() == kTextItem && static_cast<CText*>(item)->IsRehearsalMark() &&
                static_cast<CText*>(item)->GetBoxYOffset() > kHighestCarriedMark) {
                wide = false;
            }
            if (wide) {
                copies.push_back(std::make_unique<RecordCopy>(item));
            }
        }
        CTrkBar* target = m_score->GetTrackBar(m_firstTrack, b);
        for (const auto& copy : copies) {
            CBarItem* item = copy->Item();
            // An item in a voice the part leaves out stands in the part's first voice.
            const int voice = m_plan.voiceMap[static_cast<size_t>(item->GetVoice() & 7)];
            // Only the voice bits change. A voice mapped to -1 is raised to 0 first, since a
            // negative number shifted into place would overwrite the other flag bits.
            item->SetFlags(static_cast<BYTE>((item->GetFlags() & ~BarItemRecord::kVoiceMask) |
                                             (std::max(voice, 0) << BarItemRecord::kVoiceShift)));
            if (target->InsertItem(item) == nullptr) {
                return false;
            }
        }
    }
    return true;
}

// Expects a kept track. If source tracks 2 and 4 become part tracks 0 and 1, an offset of 2 from
// track 2 gives 1 - 0 = 1, while an offset of 1 leads to the dropped track 3 and gives 0. For a
// nonzero offset, 0 therefore tells the caller that the staff is gone.
int16_t CPartBuilder::MapStaffOffset(int track, int16_t offset) const
{
    const int other = track + offset;
    if (offset == 0 || other < 0 || other >= PartPlan::kMaxTracks || m_plan.trackMap[static_cast<size_t>(other)] < 0) {
        return 0;
    }
    return static_cast<int16_t>(m_plan.trackMap[static_cast<size_t>(other)] -
                                m_plan.trackMap[static_cast<size_t>(track)]);
}

// Notes keep an offset for each head and other items one for each end, hence the two branches. An
// end that is reset is also marked kNeedsLayout.
void CPartBuilder::FixStaffOffsets(CBarItem* item, int track)
{
    if (item->IsNoteOrRaw()) {
        auto* note = static_cast<CRawNote*>(item);
        for (int h = 0; h < note->GetHeadCount(); ++h) {
            const int16_t offset = note->GetHeadStaffOffset(h);
            if (offset != 0 && MapStaffOffset(track, offset) == 0) {
                // The head goes back to its own staff, spelled for its clef there.
                note->MoveHeadStaff(static_cast<int16_t>(h), static_cast<int16_t>(-offset));
            }
        }
        return;
    }
    const int16_t start = item->GetStartStaffOffset();
    const int16_t end = item->GetEndStaffOffset();
    if (start != 0 && MapStaffOffset(track, start) == 0) {
        item->SetStartStaffOffset(0);
        item->SetKindByte(item->GetKindByte() | NoteRecord::kNeedsLayout);
    }
    if (end != 0 && MapStaffOffset(track, end) == 0) {
        item->SetEndStaffOffset(0);
        item->SetKindByte(item->GetKindByte() | NoteRecord::kNeedsLayout);
    }
}

// Goes through each measure's items twice: staff offsets are settled first, then voices are
// dropped or renumbered. The first pass looks up the voice map by the source's voice numbers,
// which the second pass overwrites.
bool CPartBuilder::CopyPartTrackBars(int track)
{
    const auto& voices = m_plan.voiceMap;
    for (int b = 0; b < m_score->GetBarCount(); ++b) {
        if (Cancelled()) {
            m_state = kCancelled;
            return false;
        }
        CTrkBar* trkBar = m_score->GetTrackBar(track, b);
        trkBar->SetContext();
        bool changedVoices = false;
        // Items on other staves: an end on a staff the part leaves out comes back to its own staff.
        for (CBarItem* item : trkBar->LiveItems()) {
            const bool inPart = !item->IsNoteLinked() || voices[static_cast<size_t>(item->GetVoice() & 7)] >= 0;
            if (!inPart) {
                continue;
            }
            // Set by each item that stays, renumbered or not, so a measure that keeps anything has
            // its accidentals worked out again: a note deleted below may have carried one that a
            // later note relied on.
            changedVoices = true;
            if (item->HasStaffOffset() || IsSpanning(item)) {
                FixStaffOffsets(item, track);
            }
        }
        // The voices the part leaves out go; the others take their voice in the part.
        for (CBarItem* item : trkBar->LiveItems()) {
            if (!item->IsNoteLinked()) {
                continue;
            }
            const int voice = voices[static_cast<size_t>(item->GetVoice() & 7)];
            if (voice < 0) {
                item->Delete();
            } else if (voice != item->GetVoice()) {
                item->SetVoice(static_cast<BYTE>(voice));
            }
        }
        trkBar->PurgeDeleted();
        if (m_plan.split == 1 || m_plan.split == 2) {
            SetStems(trkBar);
        }
        if (changedVoices) {
            trkBar->UpdateAccidentals();
        }
    }
    if (m_plan.split == 1) {
        m_score->GetTrack(track)->SetVoiceStemDir(-1, kStemAuto);
    } else if (m_plan.split == 2) {
        m_score->GetTrack(track)->SetVoiceStemDir(0, kStemUp);
        m_score->GetTrack(track)->SetVoiceStemDir(1, kStemDown);
    }
    return true;
}

// With split 1 stems turn automatic and rests return to their default lines. With split 2 voices 0
// and 1 get fixed directions on the track, and the notes are set to follow their voice.
void CPartBuilder::SetStems(CTrkBar* trkBar) const
{
    CTrack* track = m_score->GetTrack(trkBar->GetTrackIndex());
    if (m_plan.split == 1) {
        track->SetVoiceStemDir(-1, kStemAuto);
    } else {
        track->SetVoiceStemDir(0, kStemUp);
        track->SetVoiceStemDir(1, kStemDown);
    }
    for (CBarItem* item : trkBar->LiveItems()) {
        if (item->IsRest() && m_plan.split == 1) {
            // A single voice's rests stand on their usual lines.
            item->SetLine(DefaultRestLine(static_cast<CRawHead*>(item)->GetValueCode()));
        } else if (item->IsNote()) {
            static_cast<CRawNote*>(item)->SetStemDirection(m_plan.split == 1 ? kStemAuto : kStemOfVoice, FALSE);
        }
    }
}

void CPartBuilder::RemoveOtherTracks()
{
    // Goes from the last track to the first, so a deletion never shifts a track still to be looked
    // up: with the map { 0, -1, 1, -1 } track 3 goes first, then track 1.
    for (int t = std::min<int>(m_score->GetTrackCount(), PartPlan::kMaxTracks) - 1; t >= 0; --t) {
        if (m_plan.trackMap[static_cast<size_t>(t)] < 0) {
            m_score->DeleteTrack(t);
        }
    }
}

// Runs after the other tracks are gone, because the single-part mark depends on how many remain.
// Both marks are cleared first, so neither is simply inherited from the source.
void CPartBuilder::CopyPartTracks()
{
    for (int t = 0; t < m_score->GetTrackCount(); ++t) {
        CTrack* track = m_score->GetTrack(t);
        track->SetStaffSize(100);
        BYTE* flags = track->Rec() + ArrayItemRecord::kFlags;
        BYTE value = static_cast<BYTE>(LoadU8(flags) & ~(kSinglePart | kEditedMark));
        if (m_score->GetTrackCount() == 1) {
            value |= kSinglePart;
        }
        StoreU8(flags, value);
    }
}

void CPartBuilder::CopyPartSystems()
{
    const int zoom = m_part->GetZoom();
    for (int l = 0; l < m_score->GetLineCount(); ++l) {
        CLine* line = m_score->GetLine(l);
        for (int s = 0; s < line->GetStaffCount(); ++s) {
            CStaff* staff = line->GetStaff(s);
            // Every staff of a part shows, at full size.
            staff->SetStaffFlags(static_cast<BYTE>(staff->GetStaffFlags() | StaffRecord::kVisible));
            staff->SetScale(100, zoom);
        }
    }
}

void CPartBuilder::CopyPartBars()
{
    for (int b = 0; b < m_score->GetBarCount(); ++b) {
        CBar* bar = m_score->GetBar(b);
        if (CBarItem* number = bar->GetBarNumber(true)) {
            BYTE* rec = number->Rec();
            StoreI16(rec + BarNumberRecord::kXOffset, 0);
            StoreI16(rec + BarNumberRecord::kYOffset, kPartNumberY);
            StoreI16(rec + BarNumberRecord::kFont + FontSpecRecord::kPoints, kPartNumberPoints);
            StoreU8(rec + BarNumberRecord::kOptions, 0);
        }
        bar->RelinkItems();
    }
}

bool CPartBuilder::FinishPartScore()
{
    for (int t = 0; t < m_score->GetTrackCount(); ++t) {
        for (int b = 0; b < m_score->GetBarCount(); ++b) {
            CTrkBar* trkBar = m_score->GetTrackBar(t, b);
            trkBar->SetContext();
            trkBar->UpdateMarkedItems();
        }
    }
    m_score->Relink();
    // A part is read from the player's own pitch.
    if (!m_score->IsShownTransposed()) {
        m_score->ToggleTracksTransposed();
    }
    const int last = m_score->GetTrackCount() - 1;
    for (int b = 0; b < m_score->GetBarCount(); ++b) {
        if (!m_score->GetBar(b)->RebuildBeatChart(0, last)) {
            return false;
        }
    }
    if (m_score->GetLineCount() > 0) {
        CLine* first = m_score->GetLine(0);
        // Only a part with one track, where last is 0, loses its brackets; a larger part keeps its
        // groups.
        for (int s = 0; s < first->GetStaffCount() && s <= last; ++s) {
            for (int k = StaffRecord::kBracketCount - 1; k >= 0; --k) {
                const BYTE kind = first->GetStaff(s)->GetBracketKind(k);
                if (kind == kUnusedBracket || kind == kContinuationBracket) {
                    continue;
                }
                if (last == 0) {
                    // A single staff is no group.
                    m_score->RemoveBracket(k, static_cast<int16_t>(s));
                }
            }
        }
    }
    // Starts at 1, so the first system keeps its indent.
    for (int l = 1; l < m_score->GetLineCount(); ++l) {
        m_score->GetLine(l)->SetLeftIndent(0);
    }
    return true;
}

// Verses and gathered rests are settled before RecalcLayout, because they change what the measures
// hold, and the pages are laid out after it. The two Step calls are the last points at which
// Cancel still stops the build.
bool CPartBuilder::LayOutPart(bool multiRests, int16_t minimum, int16_t maximum)
{
    m_score->Relink();
    m_part->SetVerseCount(m_score->CountLyricVerses());
    if (multiRests) {
        m_part->SetRestRuns(minimum, maximum);
        m_score->BuildMultiRests(0, m_score->GetBarCount(), nullptr);
    }
    m_part->ResetCursor();
    if (m_part->GetZoom() != 100) {
        m_part->SetZoom(100);
    }
    m_part->RecalcPageRects();
    if (!m_score->RecalcLayout()) {
        return false;
    }
    if (!Step()) {
        m_state = kCancelled;
        return false;
    }
    m_score->ResetPageSpacing();
    m_part->LayoutAllPages(FALSE);
    if (!Step()) {
        m_state = kCancelled;
        return false;
    }
    return true;
}
