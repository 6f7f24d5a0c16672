/*
 * Joins the collected notes of one voice with a single two-ended item, built in the task's own
 * buffer and then inserted into the first note's track measure. Execute has CreateSpanner build
 * the item before the walk; CruiseSelection resets the collected state, lets ProcessItem gather
 * ends, stems and lines, then runs AttachStart, AttachEnd and ShapeSpanner in that order, since
 * the later steps read the curve side and the start set earlier. The group, bend, pedal and barre
 * tasks replace single steps and keep this sequence. Barre tasks also share one settings record,
 * and with option -1 they change an existing barre without any walk.
 */
#include "edit/CAddSlurTask.h"

#include <algorithm>
#include <cstring>

#include "edit/CBarreDlg.h"
#include "foundation/ErrorCode.h"
#include "foundation/ModifierKeys.h"
#include "items/CBarre.h"
#include "items/CBeam.h"
#include "items/CBend.h"
#include "items/CGroup.h"
#include "items/CNote.h"
#include "items/CPedal.h"
#include "items/CSlur.h"
#include "items/SpannerRecord.h"
#include "score/CClickLocation.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemFactory.h"
#include "score/ItemTypes.h"

namespace {

// Memory sizes of the new items: the stored size and the object word.
constexpr int kSlurMemorySize = SlurRecord::kStoredSize + ItemRecord::kObjectWord;
constexpr int kBendMemorySize = BendRecord::kStoredSize + ItemRecord::kObjectWord;
constexpr int kBarreMemorySize = BarreRecord::kStoredSize + ItemRecord::kObjectWord;
constexpr int16_t kEndOffsetX = 60;

CNote* AsNote(CRawHead* item)
{
    // Gives null for a rest as well as for null, so callers can fall back to the item's plain
    // line.
    return item != nullptr && item->IsNote() ? static_cast<CNote*>(item) : nullptr;
}

// Builds an item of a type over a zeroed buffer of a given memory size.
CTieType* BuildInBuffer(BYTE* buffer, int memorySize, BYTE type)
{
    // Clears kBufferSize bytes whatever the item's size, so the buffer passed in must be at least
    // that long.
    std::memset(buffer, 0, CAddSlurTask::kBufferSize);
    StoreI16(StoredPart(buffer) + ItemRecord::kSize, static_cast<int16_t>(memorySize));
    return static_cast<CTieType*>(CreateItem(type, buffer));
}

} // namespace

void CAddSlurTask::Execute()
{
    std::memset(m_buffer, 0, sizeof m_buffer);
    // The item must exist before Run, because CruiseSelection works on whatever lies in the
    // buffer.
    CreateSpanner();
    SetFinishTrackBars(false);
    // The selection has to outlast the walk: the parentheses case still asks which heads are
    // selected, and CruiseSelection deselects the range itself at the end.
    SetDeselectItems(false);
    Run();
}

void CAddSlurTask::InitAtCursor()
{
    const CScoreCursor& cursor = m_doc->GetCursor();
    CClickLocation at;
    // Clamped before the unsigned cast, otherwise a negative voice would turn into a very large
    // one.
    at.voice = static_cast<uint16_t>(std::clamp<int>(cursor.voice, 0, 7));
    at.position = cursor.position;
    at.time = cursor.time;
    at.line = cursor.lineOnStaff;
    // Writes into the buffer's item, so each CreateSpanner calls this only after BuildInBuffer.
    GetSpanner()->InitAtLocation(&at);
}

void CAddSlurTask::CreateSpanner()
{
    CTieType* slur = BuildInBuffer(m_buffer, kSlurMemorySize, kSlurItem);
    InitAtCursor();
    // Any nonzero option adds the style bit and leaves the other span flags as they were.
    if (GetParameter() != 0) {
        slur->SetSpanFlags(static_cast<BYTE>(slur->GetSpanFlags() | SpannerRecord::kStyle));
    }
}

void CAddSlurTask::CruiseSelection()
{
    // The limits start crossed, so the first line compared replaces both. If no line is ever
    // compared, low stays above high, which the group's ShapeSpanner tests for.
    m_highLine = -32767;
    m_lowLine = 32767;
    m_stemDown = 0;
    m_stemUp = 0;
    m_noteCount = 0;
    m_lastLine = 0;
    m_first = nullptr;
    m_last = nullptr;
    m_firstTrkBar = nullptr;
    m_lastTrkBar = nullptr;
    CCruise::CruiseSelection();
    // With nothing collected there is no track measure to insert into, so the score stays
    // unchanged.
    if (m_first == nullptr) {
        return;
    }
    m_firstTrkBar->SetContext();
    // AttachStart settles m_curveAbove, which AttachEnd and ShapeSpanner read, so this order must
    // hold.
    AttachStart();
    AttachEnd();
    ShapeSpanner();
    m_firstTrkBar->SetContext();

    CTieType* spanner = GetSpanner();
    if (m_noteCount == 1 && spanner->GetType() == kGroupItem && static_cast<CBend*>(spanner)->GetKind() == 0) {
        // Parentheses round one note go on its selected heads instead of a group item.
        if (CNote* note = AsNote(m_first)) {
            for (int h = 0; h < note->GetHeadCount(); ++h) {
                if (note->IsHeadSelected(h)) {
                    // The exclusive or makes the command a toggle: a selected head that already
                    // has parentheses loses them.
                    note->SetHeadTies(h, static_cast<BYTE>(note->GetHeadTies(h) ^ HeadRecord::kHeadParens));
                }
            }
            note->Invalidate();
            SetChanged(true);
        }
    } else if (CBarItem* inserted = m_firstTrkBar->InsertItem(spanner)) {
        // The item returned by the insert is the one to redraw; the spanner in the buffer only
        // served as its source. On a null return nothing is marked as changed.
        inserted->Invalidate();
        SetChanged(true);
    }
    // The insert may have moved the collected notes: they are deselected through the range, not the pointers.
    m_first = nullptr;
    m_last = nullptr;
    DeselectRange();
}

void CAddSlurTask::Collect(CRawHead* item)
{
    // A single collected item leaves m_last null, and the later steps take that as "one note
    // only". m_firstTrkBar is set together with m_first, so it is valid whenever m_first is.
    if (m_first == nullptr) {
        m_first = item;
        m_firstTrkBar = m_trkBarRec;
    } else {
        m_last = item;
    }
    m_lastTrkBar = m_trkBarRec;
    if (item->IsNoteOrRaw()) {
        if (static_cast<CRawNote*>(item)->IsStemUp()) {
            ++m_stemUp;
        } else {
            ++m_stemDown;
        }
    }
    m_lastLine = item->GetLine();
    ++m_noteCount;
}

void CAddSlurTask::ProcessItem()
{
    auto* item = static_cast<CBarItem*>(m_item);
    if (item == nullptr || !item->IsNote() || item->GetVoice() != m_voice) {
        return;
    }
    auto* note = static_cast<CRawHead*>(item);
    // Collect comes first so that IsGraceStart already sees this note when it is the first one.
    Collect(note);
    const int16_t grace = IsGraceStart() ? 1 : 0;
    m_highLine = std::max(m_highLine, note->GetAttachLine(true, grace));
    m_lowLine = std::min(m_lowLine, note->GetAttachLine(false, grace));
}

bool CAddSlurTask::IsGraceStart() const
{
    // The first item alone decides: the whole slur is treated as a grace slur even when later
    // notes are ordinary ones.
    return m_first != nullptr && m_first->IsGrace();
}

int16_t CAddSlurTask::BarSpan() const
{
    if (m_firstTrkBar == nullptr || m_lastTrkBar == nullptr) {
        return 0;
    }
    // A first note in measure 5 and a last one in measure 7 give 2; both in the same measure give
    // 0.
    return static_cast<int16_t>(static_cast<int>(m_lastTrkBar->GetMeasure()) -
                                static_cast<int>(m_firstTrkBar->GetMeasure()));
}

namespace {

bool StemDown(CRawHead* item)
{
    // False for null and for rests too, so false does not by itself mean an upward stem.
    return item != nullptr && item->IsNoteOrRaw() && !static_cast<CRawNote*>(item)->IsStemUp();
}

} // namespace

void CAddSlurTask::AttachStart()
{
    const ModifierKeys& keys = GetModifierKeys();
    bool above = false;
    // For ordinary notes, Alt forces the curve above. Otherwise stems all up put it below, stems
    // all down or mixed put it above, and Ctrl puts it below. A single note gets it above even
    // with Ctrl, unlike a longer selection.
    if (!m_first->IsGrace()) {
        if ((m_stemUp < 1 || m_stemDown < 1 || keys.ctrl) && !keys.alt) {
            above = m_last == nullptr || ((StemDown(m_first) || StemDown(m_last)) && !keys.ctrl);
        } else {
            above = true;
        }
    } else {
        // From a grace note the curve goes above for a downward stem or with Alt, but Ctrl
        // overrides both and puts it below.
        above = !keys.ctrl && (StemDown(m_first) || keys.alt);
    }
    m_curveAbove = above;
    CTieType* spanner = GetSpanner();
    spanner->SetUpwardFlag(above);
    // The size is kept across InitAt and put back, so the item still has the size BuildInBuffer
    // stored, whatever InitAt writes.
    const int16_t size = spanner->GetSize();
    spanner->InitAt(m_first->GetVoice(), m_first->GetTime(), m_first->GetPos());
    spanner->SetSize(size);
    if (CNote* note = AsNote(m_first)) {
        spanner->SetPairId(static_cast<BYTE>(note->GetHeadKey(0) & 0x7F));
        // The mask keeps the start staff offset within 0 to 7.
        spanner->SetStartStaffOffset(static_cast<int16_t>(note->GetPartStaffOffset(0) & 7));
        spanner->SetStartLine(note->CalcAttachLine(above));
    } else {
        // A rest, which the pedal task can collect, has no head key or attach line, so neutral
        // values and its own line stand in.
        spanner->SetPairId(0);
        spanner->SetStartStaffOffset(0);
        spanner->SetStartLine(m_first->GetLine());
    }
    spanner->SetXOffset(kEndOffsetX);
    spanner->SetStartMark(m_first, TRUE, 0);
}

void CAddSlurTask::AttachEnd()
{
    // With one note the end is left as it is here; ShapeSpanner gives the slur and the group their
    // own end.
    if (m_last == nullptr) {
        return;
    }
    // The last note's attach line is worked out in its own track measure's context. The first
    // one's context is put back afterwards because the following steps expect it.
    m_lastTrkBar->SetContext();
    CTieType* spanner = GetSpanner();
    CNote* note = AsNote(m_last);
    spanner->SetEndStaffOffset(note != nullptr ? note->GetPartStaffOffset(0) : 0);
    spanner->SetEndLine(note != nullptr ? note->CalcAttachLine(m_curveAbove) : m_last->GetLine());
    spanner->SetEnd(BarSpan(), m_last->GetPos());
    spanner->SetEndXOffset(kEndOffsetX);
    spanner->SetEndMark(m_last, TRUE, 0);
    m_firstTrkBar->SetContext();
}

void CAddSlurTask::ShapeSpanner()
{
    auto* slur = static_cast<CSlur*>(GetSpanner());
    int16_t h = 0;
    if (m_last == nullptr) {
        // A slur on a single note runs 256 position units to the right on the same line and
        // carries no end mark.
        slur->SetEnd(0, static_cast<uint16_t>(slur->GetPos() + 256));
        slur->SetEndLine(slur->GetStartLine());
        slur->SetEndStaffOffset(0);
        slur->SetEndXOffset(0);
        slur->SetEndYOffset(0);
        h = static_cast<int16_t>(slur->GetStartLine() - 4);
    } else {
        CNote* last = AsNote(m_last);
        slur->SetXOffset(kEndOffsetX);
        slur->SetEndStaffOffset(last != nullptr ? last->GetPartStaffOffset(0) : 0);
        slur->SetEnd(BarSpan(), m_last->GetPos());
        slur->SetEndXOffset(kEndOffsetX);
        slur->SetEndYOffset(0);
        slur->SetEndMark(m_last, TRUE, 0);
        if (last != nullptr && last->IsBeamed() && last->IsStemUp() != m_curveAbove) {
            // The curve ends on the beam's side: at the staff the beam lies on.
            m_lastTrkBar->SetContext();
            if (CBarItem* beam = m_lastTrkBar->FindBeam(last)) {
                slur->SetEndStaffOffset(beam->GetStartStaffOffset());
            }
            m_firstTrkBar->SetContext();
        }
        // Width in position units, with a measure counted as 1024. From position 800 to 200 in the
        // next measure it is 200 - 800 + 1024 = 424.
        const int32_t w = slur->GetEndPos() - slur->GetPos() + 1024 * slur->GetEndBar();
        const int16_t grace = IsGraceStart() ? 1 : 0;
        m_firstTrkBar->SetContext();
        // Each end's line is read under its own track measure's context, hence the switching back
        // and forth.
        int16_t startLine = m_first->GetAttachLine(m_curveAbove, grace);
        m_lastTrkBar->SetContext();
        int16_t endLine = m_last->GetAttachLine(m_curveAbove, grace);
        m_firstTrkBar->SetContext();
        if (!m_first->IsGrace()) {
            int32_t depth = 0;
            if (!m_curveAbove) {
                depth = startLine - (m_lowLine - 4) - (w < 1024 ? 2 : 0);
            } else {
                depth = startLine - (m_highLine + 4) + (w < 1024 ? 2 : 0);
            }
            // Clamped in 32 bits first, because the product could overflow the 16-bit control
            // height.
            h = static_cast<int16_t>(std::clamp<int32_t>(depth * 60, -32767, 32767));
        } else if (!m_curveAbove) {
            const bool firstUp = !StemDown(m_first);
            // A downward stem on the first note keeps the attach line as the start; otherwise the
            // start goes one line under the head, as the end does in either case.
            if (firstUp) {
                startLine = static_cast<int16_t>(m_first->GetPartLine(0) - 1);
            }
            endLine = static_cast<int16_t>(m_last->GetPartLine(0) - 1);
            slur->SetEndYOffset(30);
            // The end moves 30 left for a downward stem, or stands 30 right when the last note's
            // line is greater than the first's. In the remaining case it keeps kEndOffsetX from
            // above.
            if (StemDown(m_last)) {
                slur->SetEndXOffset(-30);
            } else if (m_last->GetPartLine(0) > m_first->GetPartLine(0)) {
                slur->SetEndXOffset(30);
            }
            h = 30;
        } else {
            h = static_cast<int16_t>((m_highLine - startLine + 1) * -60 + 30);
            slur->SetYOffset(static_cast<int16_t>(slur->GetStartY() + 30));
            slur->SetEndYOffset(static_cast<int16_t>(slur->GetEndY() + 30));
        }
        slur->SetStartLine(startLine);
        slur->SetEndLine(endLine);
    }
    // Both control points take the same height and lie 256 either side of 512, which keeps the
    // curve symmetric.
    slur->SetControl(0, 256, h);
    slur->SetControl(1, 768, h);
}

/// Groups

void CAddGroupTask::CreateSpanner()
{
    auto* group = static_cast<CBend*>(BuildInBuffer(m_buffer, kBendMemorySize, kGroupItem));
    InitAtCursor();
    group->SetKind(static_cast<BYTE>(GetParameter()));
    // A starting height: ShapeSpanner replaces it for kinds 1 and 2, while parentheses round
    // several notes keep it.
    StoreU8(group->Rec() + GroupRecord::kHeight, 24);
    group->SetEndPos(group->GetPos());
}

void CAddGroupTask::ProcessItem()
{
    auto* item = static_cast<CBarItem*>(m_item);
    if (item == nullptr || !item->IsNote() || item->GetVoice() != m_voice) {
        return;
    }
    auto* note = static_cast<CNote*>(item);
    // The note counts as collected even if none of its heads is selected; only selected heads
    // widen the line range below.
    Collect(note);
    for (int h = 0; h < note->GetHeadCount(); ++h) {
        if (note->IsHeadSelected(h)) {
            m_highLine = std::max(m_highLine, note->GetHeadLine(h));
            m_lowLine = std::min(m_lowLine, note->GetHeadLine(h));
        }
    }
}

void CAddGroupTask::ShapeSpanner()
{
    auto* group = static_cast<CBend*>(GetSpanner());
    if (m_lowLine > m_highLine) {
        // No head of the collected notes was selected: the group spans their lines as notes.
        m_highLine = m_lastLine;
        m_lowLine = m_lastLine;
    }
    const int16_t middle = static_cast<int16_t>(m_lowLine - 2 + (m_highLine - m_lowLine) / 2);
    group->SetEndLine(middle);
    group->SetStartLine(middle);
    group->SetEndYOffset(0);
    group->SetYOffset(0);
    group->SetXOffset(-60);
    const BYTE kind = group->GetKind();
    if (kind == 0) {
        group->SetEndXOffset(180);
    } else {
        group->SetEndXOffset(120);
        group->SetXOffset(-180);
        const int height = std::clamp((m_highLine - m_lowLine) * 2, GroupRecord::kMinHeight, GroupRecord::kMaxHeight);
        StoreU8(group->Rec() + GroupRecord::kHeight, static_cast<BYTE>(height));
        // Kind 2 spans from one line above the top head to one line below the bottom head instead
        // of sitting at the middle.
        if (kind == 2) {
            group->SetStartLine(static_cast<int16_t>(m_highLine + 1));
            group->SetEndLine(static_cast<int16_t>(m_lowLine - 1));
        }
    }
    if (m_last == nullptr) {
        // AttachEnd did nothing for a single note, so the end is put at the start position here.
        group->SetEnd(0, group->GetPos());
        group->SetEndXOffset(static_cast<int16_t>(group->GetEndX() + 60));
        if (kind == 0) {
            StoreU8(group->Rec() + GroupRecord::kHeight, 12);
            group->SetStartLine(m_lastLine);
            group->SetEndLine(m_lastLine);
        }
    }
}

/// Bends

void CAddBendTask::CreateSpanner()
{
    auto* bend = static_cast<CBend*>(BuildInBuffer(m_buffer, kBendMemorySize, kBendItem));
    bend->SetKind(static_cast<BYTE>(GetParameter() & 0xFF));
    InitAtCursor();
}

void CAddBendTask::ShapeSpanner()
{
    CTieType* spanner = GetSpanner();
    // The barre task inherits this method but builds another item type, so its barre leaves here
    // with what the attach steps set.
    if (spanner->GetType() != kBendItem) {
        return;
    }
    auto* bend = static_cast<CBend*>(spanner);
    const BYTE kind = bend->GetKind();
    // Kinds 0 and 1 have no end place of their own: the end is zeroed, and the last note is only
    // recorded as the end mark.
    if (kind < 2) {
        bend->SetEndStaffOffset(0);
        bend->SetEnd(0, 0);
        bend->SetEndLine(0);
        bend->SetEndXOffset(0);
        if (m_last != nullptr) {
            bend->SetEndMark(m_last, FALSE, 0);
        }
        return;
    }
    const int32_t d = bend->GetEndPos() - bend->GetPos() + 1024 * bend->GetEndBar();
    // Kinds 3 and 6 use one inner point, 4 and 5 use two, and other kinds none.
    const int points = (kind == 3 || kind == 6) ? 1 : (kind == 4 || kind == 5) ? 2 : 0;
    if (points == 0 || bend->GetPointCount() < points) {
        return;
    }
    StoreI16(bend->Rec() + BendRecord::kPointCount, static_cast<int16_t>(points));
    if (points == 1) {
        // For a width of 900 the single point goes to 450. Kind 5 gets 300 and 600, and kind 4
        // sets only its second point, to 600.
        bend->SetPointValue(0, static_cast<int16_t>(d / 2));
    } else {
        if (kind == 5) {
            bend->SetPointValue(0, static_cast<int16_t>(d / 3));
        }
        bend->SetPointValue(1, static_cast<int16_t>((d / 3) * 2));
    }
}

/// Pedals

void CAddPedalTask::CreateSpanner()
{
    auto* pedal = static_cast<CBend*>(BuildInBuffer(m_buffer, kBendMemorySize, kPedalItem));
    pedal->SetKind(static_cast<BYTE>(GetParameter()));
    InitAtCursor();
}

void CAddPedalTask::ProcessItem()
{
    auto* item = static_cast<CBarItem*>(m_item);
    if (item == nullptr || !item->IsNoteOrRest() || item->GetVoice() != m_voice) {
        return;
    }
    auto* head = static_cast<CRawHead*>(item);
    Collect(head);
    // Rests are measured by their plain line, since the attach lines are asked of notes only.
    if (item->IsRest()) {
        m_highLine = std::max(m_highLine, head->GetLine());
        m_lowLine = std::min(m_lowLine, head->GetLine());
    } else {
        const int16_t grace = IsGraceStart() ? 1 : 0;
        m_highLine = std::max(m_highLine, head->GetAttachLine(true, grace));
        m_lowLine = std::min(m_lowLine, head->GetAttachLine(false, grace));
    }
    // Deselected during the walk, unlike in the slur and group walks, as nothing later in this
    // task reads the selection.
    item->Deselect();
}

void CAddPedalTask::ShapeSpanner()
{
    auto* pedal = static_cast<CBend*>(GetSpanner());
    // The line stays at -8 however low the notes go; the lines collected by the walk are not used
    // for it.
    pedal->SetStartLine(-8);
    pedal->SetEndLine(-8);
    pedal->SetYOffset(0);
    pedal->SetEndYOffset(pedal->GetKind() == 0 ? -120 : 0);
}

/// Barres

CBarreSettings& BarreSettings()
{
    // Lives as long as the program, so the next barre starts from the values last chosen.
    static CBarreSettings settings;
    return settings;
}

void CAddBarreTask::CreateSpanner()
{
    auto* barre = static_cast<CBend*>(BuildInBuffer(m_buffer, kBarreMemorySize, kBarreItem));
    barre->SetKind(static_cast<BYTE>(GetParameter() & 0xFF));
    InitAtCursor();
}

BOOL CAddBarreTask::DoDialog()
{
    CBarreSettings& settings = BarreSettings();
    BYTE kind = 0;
    if (GetParameter() == -1) {
        // Only a live, selected barre of the cursor's measure is edited.
        auto* barre = static_cast<CBarre*>(FindSelectedAtCursor(kBarreItem));
        if (barre == nullptr) {
            return FALSE;
        }
        kind = barre->GetKind();
        settings.type = static_cast<uint16_t>(std::min(barre->GetPrefix(), 2));
        settings.lineStyle = static_cast<uint16_t>(std::min(barre->GetLineStyle(), 2));
        settings.brackets = barre->HasHook() ? 1 : 0;
        settings.fret = static_cast<uint16_t>(std::clamp(barre->GetFret(), 1, 31));
        settings.amount = static_cast<uint16_t>(std::clamp(barre->GetFraction(), 0, 5));
    } else {
        // Built here only to learn the kind; Execute clears the buffer and builds the item again.
        std::memset(m_buffer, 0, sizeof m_buffer);
        CreateSpanner();
        kind = static_cast<CBend*>(GetSpanner())->GetKind();
        // A fret of 0 cannot come from a barre, whose fret is clamped to 1 or more, so it marks a
        // record never filled in.
        if (settings.fret == 0) {
            settings = CBarreSettings { 1, 1, 1, 1, 3 };
        }
    }
    if (kind != 0) {
        return FALSE;
    }
    // The dialog works on the shared record itself, which StoreSettings reads later.
    CBarreDlg dialog(&settings);
    return dialog.Run() ? TRUE : FALSE;
}

void CAddBarreTask::StoreSettings(CTieType* item)
{
    const CBarreSettings& settings = BarreSettings();
    auto* barre = static_cast<CBarre*>(item);
    // Values are limited again on writing, so an out-of-range setting cannot spill into the
    // neighbouring style fields packed below.
    StoreU8(barre->Rec() + BarreRecord::kFraction, static_cast<BYTE>(std::min<int>(settings.amount, 5)));
    barre->SetFret(std::clamp<int>(settings.fret, 1, 31));
    BYTE style = static_cast<BYTE>((std::min<int>(settings.type, 2) << BarreRecord::kPrefixShift) |
                                   (std::min<int>(settings.lineStyle, 2) << BarreRecord::kLineStyleShift) |
                                   (settings.brackets != 0 ? BarreRecord::kHook : 0));
    if (barre->GetKind() == 0) {
        style = static_cast<BYTE>(style | BarreRecord::kLabel);
    }
    barre->SetStyle(style);
}

void CAddBarreTask::Execute()
{
    if (GetParameter() != -1) {
        CAddSlurTask::Execute();
        return;
    }
    auto* barre = static_cast<CTieType*>(FindSelectedAtCursor(kBarreItem));
    if (barre == nullptr) {
        return;
    }
    const CScoreCursor& cursor = m_doc->GetCursor();
    // The measure is saved before the barre is touched; if that fails, the exception leaves the
    // barre as it was.
    if (!BackupTrackBar(cursor.track, cursor.bar)) {
        ThrowMemoryError();
    }
    // The saved copy may not hold the same address: the barre is looked for again.
    barre = static_cast<CTieType*>(FindSelectedAtCursor(kBarreItem));
    CTrkBar* trkBar = m_score->GetTrackBar(cursor.track, cursor.bar);
    trkBar->SetContext();
    StoreSettings(barre);
    barre->Invalidate();
    SetChanged(true);
}

void CAddBarreTask::AttachStart()
{
    CAddSlurTask::AttachStart();
    CTieType* barre = GetSpanner();
    StoreSettings(barre);
    barre->SetStartLine(8);
    barre->SetEndLine(8);
}
