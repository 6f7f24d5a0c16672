// The score window's menus as the document sees them: the command map that brings every menu and accelerator id
// of a score window to DoCommand, the File, Score and Options workers, and the states of the menus' items.

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "InstrMgr/CAllotLib.h"
#include "InstrMgr/CFontLibDlg.h"
#include "document/CScoreWindowDoc.h"
#include "draw/CFontMap.h"
#include "edit/CExtracter.h"
#include "edit/CTitleTextPage.h"
#include "foundation/CmdUpdate.h"
#include "foundation/CommandIds.h"
#include "foundation/InputState.h"
#include "foundation/Messages.h"
#include "items/CRawHead.h"
#include "items/CRawNote.h"
#include "midi/IScorePlayer.h"
#include "platform/app/CCmdUI.h"
#include "platform/core/LittleEndian.h"
#include "platform/win/WinDefs.h"
#include "score/BarRecord.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CPage.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ContextScope.h"
#include "score/ItemTypes.h"
#include "score/ScoreHeader.h"
#include "score/TransportState.h"

#include "app/CVesView.h"

namespace {

int HeaderByteOf(UINT id)
{
    switch (id) {
    case Cmd::kShowMargin:
        return ScoreHeader::kShowMargin;
    case Cmd::kShowRulers:
        return ScoreHeader::kShowRulers;
    case Cmd::kShowFilledRests:
        return ScoreHeader::kFilledRests;
    case Cmd::kShowSeparations:
        return ScoreHeader::kSeparations;
    case Cmd::kPlayRepeats:
        return ScoreHeader::kPlayRepeats;
    default:
        return -1;
    }
}

uint8_t PositionBitOf(UINT id)
{
    return static_cast<uint8_t>(CScoreCursor::kShowChordPositions << (id - Cmd::kShowChordPositions));
}

// Whether the notes and rests of a track measure fill its meter: each voice that holds any must end at the
// measure's length (a partial measure: not past it).
bool FillsMeter(CScore& score, int track, int bar)
{
    CTrkBar* trkBar = score.GetTrackBar(track, bar);
    const CBar* measure = score.GetBar(bar);
    // A whole-measure value lasts the measure the context holds.
    const CContextScope keep;
    trkBar->SetContext();
    const bool partial = (measure->GetFlagsB() & BarRecord::kPartial) != 0;
    const long length = measure->GetBarLength();
    for (int voice = 0; voice < 8; ++voice) {
        bool any = false;
        double end = 0;
        for (CBarItem* item : trkBar->LiveItems()) {
            const BYTE type = item->GetType();
            if ((type != kNoteItem && type != kRestItem && type != kRawNoteItem) || item->GetVoice() != voice) {
                continue;
            }
            any = true;
            auto* head = static_cast<CRawHead*>(item);
            if (!head->IsGrace()) {
                end += head->GetDuration();
            }
        }
        const long ticks = std::lround(end);
        if (any && (partial ? ticks > length : ticks != length)) {
            return false;
        }
    }
    return true;
}

// Whether a track measure holds a note head outside its track's range.
bool HasHeadOutOfRange(CScore& score, int track, int bar)
{
    const CTrack* owner = score.GetTrack(track);
    for (CBarItem* item : score.GetTrackBar(track, bar)->LiveItems()) {
        if (!item->IsNoteOrRaw()) {
            continue;
        }
        auto* note = static_cast<CRawNote*>(item);
        for (int h = 0; h < note->GetHeadCount(); ++h) {
            if (!owner->IsInRange(note->GetHeadKey(h))) {
                return true;
            }
        }
    }
    return false;
}

// What a Score, Measures or Notes command needs, besides a stopped transport and no print or text edit running.
enum class Needs : uint8_t {
    kNothing,
    kNever,
    kCursor,               // the cursor placed on the score
    kCursorOnShownPage,    // ... on a page a pane shows
    kSystemToGiveUp,       // ... on a page with more than one system, not the last page
    kPageToSpare,          // more than one page
    kCursorOrSelection,    // the cursor placed, or something selected
    kCursorAndMeasures,    // the cursor placed on a score that has measures
    kSelection,            // anything selected
    kNotesOrGraces,        // selected notes or rests, or grace notes
    kNotesRawOrChords,     // selected notes or rests, raw notes or chord symbols
    kNotesOrRaw,           // selected notes or rests, or raw notes
    kNotes,                // selected notes or rests
    kNotesAboveTablature,  // selected notes or rests, on the staff above a tablature staff
};

// One row per command or run of commands; the first row that holds an id decides, a command without one takes the
// menu's default.
struct CommandNeeds {
    UINT first;
    UINT last;
    Needs needs;
};

constexpr CommandNeeds kScoreMenuNeeds[] = {
    { Cmd::kSetupTrack, Cmd::kSetupTrack, Needs::kCursor },
    { Cmd::kIncreaseSystems, Cmd::kIncreaseSystems, Needs::kCursor },
    { Cmd::kHideShowStaves, Cmd::kHideShowStaves, Needs::kCursorOnShownPage },
    { Cmd::kDecreaseSystems, Cmd::kDecreaseSystems, Needs::kSystemToGiveUp },
    { Cmd::kDeletePage, Cmd::kDeletePage, Needs::kPageToSpare },
};

constexpr CommandNeeds kMeasuresMenuNeeds[] = {
    { Cmd::kJustify, Cmd::kJustify, Needs::kCursorOrSelection },
    { Cmd::kDeleteMeasures, Cmd::kDeleteMeasures, Needs::kCursorAndMeasures },
};

// The Notes commands that act on the selection (the voice commands have their own rule).
constexpr CommandNeeds kNotesMenuNeeds[] = {
    { Cmd::kFlipDirection, Cmd::kFlipDirection, Needs::kSelection },
    { Cmd::kStemUp, Cmd::kResetStemHeight, Needs::kNotesOrGraces },
    { Cmd::kBeamByMeter, Cmd::kTremolo64ths, Needs::kNotesOrGraces },
    { Cmd::kTranspose, Cmd::kTranspose, Needs::kNotesRawOrChords },
    { Cmd::kEnharmonic, Cmd::kEnharmonic, Needs::kNotesRawOrChords },
    { Cmd::kModify, Cmd::kModify, Needs::kNotesOrRaw },
    { Cmd::kQuantize, Cmd::kQuantize, Needs::kNotesOrRaw },
    { Cmd::kMoveToPrevTrack, Cmd::kMoveToPrevTrack, Needs::kNotesOrRaw },
    { Cmd::kMoveToNextTrack, Cmd::kMoveToNextTrack, Needs::kNotesOrRaw },
    { Cmd::kTranscribe, Cmd::kTranscribe, Needs::kNotesOrRaw },
    { Cmd::kSharpsToFlats, Cmd::kSharpsToFlats, Needs::kNotesOrRaw },
    { Cmd::kFlatsToSharps, Cmd::kFlatsToSharps, Needs::kNotesOrRaw },
    { Cmd::kDisplayOnPrevStaff, Cmd::kDisplayOnPrevStaff, Needs::kNotes },
    { Cmd::kDisplayOnNextStaff, Cmd::kDisplayOnNextStaff, Needs::kNotes },
    { Cmd::kDeleteMarks, Cmd::kDeleteMarks, Needs::kNotes },
    { Cmd::kDeleteBeams, Cmd::kDeleteBeams, Needs::kNotes },
    { Cmd::kTie, Cmd::kSeptuplet, Needs::kNotes },
    { Cmd::kNotateArpeggio, Cmd::kNotateGraceNotes, Needs::kNotes },
    { Cmd::kNotesToRaw, Cmd::kNotesToRaw, Needs::kNotes },
    { Cmd::kNotesToTablature, Cmd::kNotesToTablature, Needs::kNotesAboveTablature },
};

template <size_t N>
Needs NeedsOf(const CommandNeeds (&table)[N], UINT id, Needs otherwise)
{
    for (const CommandNeeds& row : table) {
        if (id >= row.first && id <= row.last) {
            return row.needs;
        }
    }
    return otherwise;
}

// Whether the score, its cursor (`placed`: on the score) and its selection give a command what it needs.
bool Holds(const CVesDoc& doc, bool placed, Needs needs)
{
    const CScore& score = *doc.GetScore();
    const CScoreCursor& cursor = doc.GetCursor();
    const CSelect& selection = *doc.GetSelection();
    const bool notes = selection.GetNoteRestCount() > 0;
    switch (needs) {
    case Needs::kNothing:
        return true;
    case Needs::kNever:
        return false;
    case Needs::kCursor:
        return placed;
    case Needs::kCursorOnShownPage:
        return placed && doc.GetPagePane(cursor.page) != nullptr;
    case Needs::kSystemToGiveUp: {
        const CPage* page = placed ? score.GetPage(cursor.page) : nullptr;
        return page != nullptr && page->GetLineCount() > 1 && cursor.page < score.GetPageCount() - 1;
    }
    case Needs::kPageToSpare:
        return score.GetPageCount() > 1;
    case Needs::kCursorOrSelection:
        return placed || !selection.IsEmpty();
    case Needs::kCursorAndMeasures:
        return placed && score.GetBarCount() > 0;
    case Needs::kSelection:
        return !selection.IsEmpty();
    case Needs::kNotesOrGraces:
        return notes || selection.GetGraceCount() > 0;
    case Needs::kNotesRawOrChords:
        return selection.GetChordCount() > 0 || notes || selection.GetRawNoteCount() > 0;
    case Needs::kNotesOrRaw:
        return notes || selection.GetRawNoteCount() > 0;
    case Needs::kNotes:
        return notes;
    case Needs::kNotesAboveTablature: {
        const int next = selection.GetLastTrack() + 1;
        return notes && next < score.GetTrackCount() && score.GetTrack(next)->IsTablature();
    }
    }
    return false;
}

// A command of the menu is enabled when it applies now and the program carries it out.
void EnableWhen(UINT id, bool applies)
{
    if (applies && CScoreWindowDoc::IsCommandWired(id)) {
        EnableCmdId(id);
    } else {
        DisableCmdId(id);
    }
}

} // namespace

/// Routing

const CCommandMap* CScoreWindowDoc::GetCommandMap() const
{
    static const CCommandMap map(
        CDocument::GetCommandMap(),
        {
            MapCommandRange(Cmd::kFirstPage, Cmd::kLastPage, &CScoreWindowDoc::OnDocCommand),
            MapCommandRange(Cmd::kBold, Cmd::kOpaque, &CScoreWindowDoc::OnDocCommand),
            MapCommandRange(Cmd::kNextPage, Cmd::kPreviousPage, &CScoreWindowDoc::OnDocCommand),
            MapCommandRange(Cmd::kAllVoices, Cmd::kAllVoices, &CScoreWindowDoc::OnDocCommand),
            MapCommandRange(Cmd::kRevert, Cmd::kRevert, &CScoreWindowDoc::OnDocCommand),
            MapCommandRange(Cmd::kExport, Cmd::kExtractParts, &CScoreWindowDoc::OnDocCommand),
            MapCommandRange(Cmd::kMerge, Cmd::kMidiData, &CScoreWindowDoc::OnDocCommand),
            MapCommandRange(Cmd::kInsertPage, Cmd::kEngraver, &CScoreWindowDoc::OnDocCommand),
            MapCommandRange(Cmd::kInsertMeasures, Cmd::kJustify, &CScoreWindowDoc::OnDocCommand),
            MapCommandRange(Cmd::kTranspose, Cmd::kVoice8, &CScoreWindowDoc::OnDocCommand),
            MapCommandRange(Cmd::kOptionsRangeStart, Cmd::kBeatChartKey, &CScoreWindowDoc::OnDocCommand),
            MapCommandRange(Cmd::kPlayStylesRangeStart, Cmd::kPlayRepeats, &CScoreWindowDoc::OnDocCommand),
            MapCommandRange(Cmd::kZoom250, Cmd::kZoom75, &CScoreWindowDoc::OnDocCommand),
            MapCommandRange(Cmd::kPageSetup, Cmd::kPrint, &CScoreWindowDoc::OnDocCommand),
            MapCommandRange(Cmd::kClear, Cmd::kClear, &CScoreWindowDoc::OnDocCommand),
            MapCommandRange(Cmd::kCopy, Cmd::kCut, &CScoreWindowDoc::OnDocCommand),
            MapCommandRange(Cmd::kPaste, Cmd::kPaste, &CScoreWindowDoc::OnDocCommand),
            MapCommandRange(Cmd::kPasteSpecial, Cmd::kPasteSpecial, &CScoreWindowDoc::OnDocCommand),
            MapCommandRange(Cmd::kSelectAll, Cmd::kRedo, &CScoreWindowDoc::OnDocCommand),
            MapUpdateRange(Cmd::kFirstPage, Cmd::kLastPage, &CScoreWindowDoc::UpdateGeneralCommand),
            MapUpdateRange(Cmd::kNextPage, Cmd::kPreviousPage, &CScoreWindowDoc::UpdateGeneralCommand),
            MapUpdateRange(Cmd::kBold, Cmd::kOpaque, &CScoreWindowDoc::UpdateGeneralCommand),
            MapUpdateRange(Cmd::kRevert, Cmd::kRevert, &CScoreWindowDoc::UpdateFileMenu),
            MapUpdateRange(Cmd::kExport, Cmd::kExtractParts, &CScoreWindowDoc::UpdateFileMenu),
            MapUpdateRange(Cmd::kSave, Cmd::kSaveAs, &CScoreWindowDoc::UpdateFileMenu),
            MapUpdateRange(Cmd::kPageSetup, Cmd::kPrint, &CScoreWindowDoc::UpdateFileMenu),
            MapUpdateRange(Cmd::kMerge, Cmd::kMidiData, &CScoreWindowDoc::UpdateEditMenu),
            MapUpdateRange(Cmd::kClear, Cmd::kRedo, &CScoreWindowDoc::UpdateEditMenu),
            MapUpdateRange(Cmd::kInsertPage, Cmd::kEngraver, &CScoreWindowDoc::UpdateScoreMenu),
            MapUpdateRange(Cmd::kInsertMeasures, Cmd::kJustify, &CScoreWindowDoc::UpdateMeasuresMenu),
            MapUpdateRange(Cmd::kTranspose, Cmd::kVoice8, &CScoreWindowDoc::UpdateNotesMenu),
            MapUpdateRange(Cmd::kAllVoices, Cmd::kAllVoices, &CScoreWindowDoc::UpdateNotesMenu),
            MapUpdateRange(Cmd::kOptionsRangeStart, Cmd::kBeatChartKey, &CScoreWindowDoc::UpdateOptionsMenu),
            MapUpdateRange(Cmd::kPlayStylesRangeStart, Cmd::kPlayRepeats, &CScoreWindowDoc::UpdateOptionsMenu),
            MapUpdateRange(Cmd::kZoom250, Cmd::kZoom75, &CScoreWindowDoc::UpdateViewMenu),
        });
    return &map;
}

void CScoreWindowDoc::OnDocCommand(UINT id)
{
    DoCommand(id);
}

bool CScoreWindowDoc::IsTransportRunning() const
{
    return !ScoreEditsAllowed();
}

bool CScoreWindowDoc::IsCursorPlaced() const
{
    return m_cursor.bar >= 0 && m_cursor.bar < m_score->GetBarCount() && m_cursor.track >= 0 &&
           m_cursor.track < m_score->GetTrackCount() && m_cursor.page >= 0 && m_cursor.page < m_score->GetPageCount();
}

/// Workers

void CScoreWindowDoc::DoFileCommand(UINT id)
{
    switch (id) {
    case Cmd::kPageSetup: {
        std::vector<BYTE> before;
        const bool known = ContentBytes(&before);
        if (m_printer.DoSetupDialog()) {
            // The paper follows the printer's page the user chose.
            InitPageGeometry(FALSE);
            UpdatePageRects(TRUE, TRUE);
            // The file keeps the paper and the printer's settings: another choice is something to save.
            std::vector<BYTE> after;
            if (!known || !ContentBytes(&after) || after != before) {
                SetModified(true);
            }
        }
        break;
    }
    case Cmd::kPrint:
        if (m_view != nullptr && m_view->m_hWnd != nullptr) {
            m_view->SendMessage(WM_COMMAND, Cmd::kPrint, 0);
        }
        break;
    case Cmd::kRevert:
        Revert();
        break;
    case Cmd::kExport:
        ExportMidiFile();
        break;
    case Cmd::kExtractParts:
        ExtractParts(this);
        break;
    default:
        break;
    }
}

BOOL CScoreWindowDoc::Revert()
{
    const CString path = GetPathName();
    if (path.IsEmpty()) {
        return FALSE;
    }
    if (!OnOpenDocument(path)) {
        return FALSE;
    }
    ClearUndoList();
    m_selection->RemoveAll();
    SetModified(false);
    LayoutAllPages(TRUE);
    InvalidateView();
    return TRUE;
}

void CScoreWindowDoc::DoScoreCommand(UINT id)
{
    switch (id) {
    case Cmd::kRedrawPage:
        RedrawPanes();
        break;
    case Cmd::kAllotment: {
        // The document's own table; it is stored with the document but is no step of the undo history.
        auto* library = dynamic_cast<CAllotLib*>(GetLibrary(LibraryKind::kAllotment));
        if (library == nullptr) {
            break;
        }
        // A score read without a table gets one only when the edit is kept.
        std::array<BYTE, kAllotTableSize> table {};
        if (GetAllotTable() != nullptr) {
            std::memcpy(table.data(), GetAllotTable(), kAllotTableSize);
        } else {
            InitAllotTable(table.data());
        }
        const std::array<BYTE, kAllotTableSize> before = table;
        if (!library->EditTable(table.data()) || (GetAllotTable() != nullptr && table == before)) {
            break;
        }
        SetHasAllotTable(true);
        std::memcpy(GetAllotTable(), table.data(), kAllotTableSize);
        SetModified(true);
        break;
    }
    case Cmd::kFontMap: {
        // The dialog works on a copy; the document gets a map only when the user keeps the changes.
        CFontMap copy;
        if (m_fontMap) {
            copy = *m_fontMap;
        }
        if (!CFontLibDlg::EditMap(&copy)) {
            break;
        }
        *MakeFontMap() = copy;
        // The command runs on the active score: a map made just now is drawn through from here on.
        CFontMap::SetCurrent(m_fontMap.get());
        // The map is stored with the document but is no step of the undo history.
        SetModified(true);
        RedrawPanes();
        break;
    }
    case Cmd::kTitlePage:
        // The sheet's OK puts the edited blocks in as one step of the history, which repaints the panes.
        EditTitlePageText(this);
        break;
    default:
        break;
    }
}

void CScoreWindowDoc::DoOptionsCommand(UINT id)
{
    // The play style and repeats may change while the score plays; the player reads them as it renders.
    const std::lock_guard<std::recursive_mutex> guard(ScoreRenderLock());
    BYTE* header = m_score->Header();
    if (const int at = HeaderByteOf(id); at >= 0) {
        header[at] = header[at] != 0 ? 0 : 1;
        if (id == Cmd::kShowRulers) {
            if (m_view != nullptr && m_view->m_hWnd != nullptr) {
                m_view->ShowRulers(header[at] != 0);
            }
        } else if (id != Cmd::kPlayRepeats) {
            RedrawPanes();
        }
        return;
    }
    switch (id) {
    case Cmd::kShowBeatChart:
    case Cmd::kBeatChartKey:
        ToggleBeatCharts(IsShiftDown() != FALSE);
        break;
    // AutoBeam, AutoPosition and AutoTranscribe: program-wide, kept with the preferences.
    case Cmd::kAutoBeam:
    case Cmd::kAutoPosition:
    case Cmd::kAutoTranscribe: {
        const int flag = id == Cmd::kAutoBeam       ? PrefField::kAutoBeam
                         : id == Cmd::kAutoPosition ? PrefField::kAutoPosition
                                                    : PrefField::kAutoTranscribe;
        GetPreferences().SetFlag(flag, !GetPreferences().GetFlag(flag));
        break;
    }
    case Cmd::kShowIncorrectRhythms:
    case Cmd::kShowRangeErrors:
        FindFault(id == Cmd::kShowRangeErrors);
        break;
    case Cmd::kShowHandles:
        m_cursor.state ^= CScoreCursor::kShowHandles;
        RedrawPanes();
        break;
    case Cmd::kShowInvisibles:
        m_showHidden = !m_showHidden;
        RedrawPanes();
        break;
    case Cmd::kShowTracksTransposed:
        // The history's saved measures hold the other spelling: they cannot come back.
        ClearUndoList();
        m_score->ToggleTracksTransposed();
        RedrawPanes();
        SetModified(true);
        break;
    case Cmd::kShowChordPositions:
    case Cmd::kShowLyricPositions:
    case Cmd::kShowSlashPositions: {
        const uint8_t bit = PositionBitOf(id);
        const bool on = (m_cursor.state & bit) == 0;
        m_cursor.state &= static_cast<uint8_t>(~CScoreCursor::kPositionDisplays);
        if (on) {
            m_cursor.state |= bit;
        }
        RedrawPanes();
        break;
    }
    case Cmd::kPlayAsRecorded:
    case Cmd::kPlayInSwing:
    case Cmd::kPlayAsWritten:
        header[ScoreHeader::kPlayStyle] = static_cast<BYTE>(id - Cmd::kPlayAsRecorded);
        break;
    default:
        break;
    }
}

void CScoreWindowDoc::ToggleBeatCharts(bool everyMeasure)
{
    if (!IsCursorPlaced()) {
        return;
    }
    const bool on = (m_score->GetBar(m_cursor.bar)->GetFlagsB() & BarRecord::kShowChart) == 0;
    const int first = everyMeasure ? 0 : m_cursor.bar;
    const int last = everyMeasure ? m_score->GetBarCount() - 1 : m_cursor.bar;
    for (int b = first; b <= last; ++b) {
        CBar* bar = m_score->GetBar(b);
        bar->SetFlagsB(on ? (bar->GetFlagsB() | BarRecord::kShowChart)
                          : (bar->GetFlagsB() & static_cast<BYTE>(~BarRecord::kShowChart)));
        if (on) {
            StoreU8(bar->Rec() + BarRecord::kChartStaff, static_cast<BYTE>(m_cursor.track));
        }
    }
    RedrawVisiblePanes();
}

void CScoreWindowDoc::FindFault(bool range)
{
    if (!IsCursorPlaced()) {
        return;
    }
    // From the cursor's measure on: fixing what was found and asking again finds the next fault.
    for (int b = m_cursor.bar; b < m_score->GetBarCount(); ++b) {
        const int firstTrack = range ? m_cursor.track : 0;
        const int lastTrack = range ? m_cursor.track : m_score->GetTrackCount() - 1;
        for (int t = firstTrack; t <= lastTrack; ++t) {
            const bool fault = range ? HasHeadOutOfRange(*m_score, t, b) : !FillsMeter(*m_score, t, b);
            if (!fault) {
                continue;
            }
            SetCursorStaff(t);
            SetCursorBar(b, FALSE);
            ScrollToBar(b, FALSE);
            BeepWarning();
            return;
        }
    }
}

/// Menu states

void CScoreWindowDoc::UpdateGeneralCommand(CCmdUI* cmdUI)
{
    BeginCmdUI(cmdUI, 0);
    if (cmdUI == nullptr || IsTransportRunning() || m_printing) {
        return;
    }
    EnableWhen(cmdUI->m_nID, true);
}

void CScoreWindowDoc::UpdateFileMenu(CCmdUI* cmdUI)
{
    BeginCmdUI(cmdUI, 0);
    if (cmdUI == nullptr || IsTransportRunning() || m_textEditor != nullptr) {
        return;
    }
    EnableWhen(Cmd::kRevert, m_bModified && !GetPathName().IsEmpty());
    for (UINT id : { Cmd::kPrint, Cmd::kPageSetup, Cmd::kSave, Cmd::kSaveAs, Cmd::kExtractParts, Cmd::kExport }) {
        EnableWhen(id, true);
    }
}

void CScoreWindowDoc::UpdateScoreMenu(CCmdUI* cmdUI)
{
    BeginCmdUI(cmdUI, 0);
    if (cmdUI == nullptr || IsTransportRunning() || m_printing || m_textEditor != nullptr) {
        return;
    }
    const UINT id = cmdUI->m_nID;
    EnableWhen(id, Holds(*this, IsCursorPlaced(), NeedsOf(kScoreMenuNeeds, id, Needs::kNothing)));
}

void CScoreWindowDoc::UpdateMeasuresMenu(CCmdUI* cmdUI)
{
    BeginCmdUI(cmdUI, 0);
    if (cmdUI == nullptr || IsTransportRunning() || m_printing || m_textEditor != nullptr) {
        return;
    }
    const UINT id = cmdUI->m_nID;
    EnableWhen(id, Holds(*this, IsCursorPlaced(), NeedsOf(kMeasuresMenuNeeds, id, Needs::kCursor)));
}

void CScoreWindowDoc::UpdateNotesMenu(CCmdUI* cmdUI)
{
    BeginCmdUI(cmdUI, 0);
    if (cmdUI == nullptr || m_printing || m_textEditor != nullptr) {
        return;
    }
    const UINT id = cmdUI->m_nID;
    const bool selected = !m_selection->IsEmpty();
    if (id >= Cmd::kVoice1 && id <= Cmd::kVoice8) {
        // Without a selection a voice is picked; with one the selection moves, which waits for a stopped transport.
        EnableWhen(id, !(IsTransportRunning() && selected));
        return;
    }
    if (id == Cmd::kAllVoices) {
        EnableWhen(id, !selected);
        return;
    }
    if (!selected || IsTransportRunning()) {
        return;
    }
    // A Notes command no row names applies to no selection.
    EnableWhen(id, Holds(*this, IsCursorPlaced(), NeedsOf(kNotesMenuNeeds, id, Needs::kNever)));
}

void CScoreWindowDoc::UpdateOptionsMenu(CCmdUI* cmdUI)
{
    BeginCmdUI(cmdUI, 0);
    if (cmdUI == nullptr || m_textEditor != nullptr) {
        return;
    }
    const UINT id = cmdUI->m_nID;
    const BYTE* header = m_score->Header();
    if (id >= Cmd::kPlayAsRecorded) {
        EnableWhen(id, true);
        if (id >= Cmd::kPlayAsRecorded && id <= Cmd::kPlayAsWritten) {
            SetCmdIdCheck(id, header[ScoreHeader::kPlayStyle] == id - Cmd::kPlayAsRecorded ? 1 : 0);
        } else {
            SetCmdIdCheck(id, header[ScoreHeader::kPlayRepeats] != 0 ? 1 : 0);
        }
        return;
    }
    EnableWhen(id, !IsTransportRunning() && !m_printing);
    if (const int at = HeaderByteOf(id); at >= 0) {
        SetCmdIdCheck(id, header[at] != 0 ? 1 : 0);
    } else if (id == Cmd::kShowHandles) {
        SetCmdIdCheck(id, (m_cursor.state & CScoreCursor::kShowHandles) != 0 ? 1 : 0);
    } else if (id == Cmd::kShowInvisibles) {
        SetCmdIdCheck(id, m_showHidden ? 1 : 0);
    } else if (id == Cmd::kShowTracksTransposed) {
        SetCmdIdCheck(id, m_score->IsShownTransposed() ? 1 : 0);
    } else if (id == Cmd::kShowBeatChart) {
        const bool shown =
            IsCursorPlaced() && (m_score->GetBar(m_cursor.bar)->GetFlagsB() & BarRecord::kShowChart) != 0;
        SetCmdIdCheck(id, shown ? 1 : 0);
    } else if (id >= Cmd::kShowChordPositions && id <= Cmd::kShowSlashPositions) {
        SetCmdIdCheck(id, (m_cursor.state & PositionBitOf(id)) != 0 ? 1 : 0);
    }
}

void CScoreWindowDoc::UpdateViewMenu(CCmdUI* cmdUI)
{
    BeginCmdUI(cmdUI, 0);
    if (cmdUI == nullptr || m_printing) {
        return;
    }
    const UINT id = cmdUI->m_nID;
    EnableWhen(id, IsCommandEnabled(id) != FALSE);
    // The zoom in use is ticked: its own item, or "X%..." for a zoom no item names. Fit In Window is a one-time
    // fit (the zoom stays when the window is resized), so it is never ticked.
    struct ZoomItem {
        UINT id;
        int16_t percent;
    };
    constexpr ZoomItem kZoomItems[] = { { Cmd::kZoom250, 250 }, { Cmd::kZoom200, 200 }, { Cmd::kZoom150, 150 },
                                        { Cmd::kZoom100, 100 }, { Cmd::kZoom75, 75 },   { Cmd::kZoom70, 70 },
                                        { Cmd::kZoom50, 50 } };
    bool named = false;
    for (const ZoomItem& item : kZoomItems) {
        named = named || item.percent == m_zoom;
        if (item.id == id) {
            SetCmdIdCheck(id, item.percent == m_zoom ? 1 : 0);
        }
    }
    if (id == Cmd::kZoomPercent) {
        SetCmdIdCheck(id, named ? 0 : 1);
    }
    SetCmdIdCheck(Cmd::kFitInWindow, 0);
}
