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
#include "draw/CFontMap.h"
#include "edit/CExtracter.h"
#include "edit/CTitleTextPage.h"
#include "foundation/CmdUpdate.h"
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

// The command map below writes its ranges as bare numbers, so an id changed here must be changed
// there too; 32800, for instance, stands alone in a range of its own.
constexpr UINT kVesDocMenusRevert = 32800;
constexpr UINT kVesDocMenusExport = 32802;
constexpr UINT kVesDocMenusExtractParts = 32803;
// The map gives these two an update range but no command range, so its own entries set their state
// and do not bring them to OnDocCommand.
constexpr UINT kSave = 57603;
constexpr UINT kSaveAs = 57604;
constexpr UINT kVesDocMenusPageSetup = 57606;
constexpr UINT kVesDocMenusPrint = 57607;
constexpr UINT kInsertPage = 33000;
constexpr UINT kDeletePage = 33001;
constexpr UINT kIncreaseSystems = 33004;
constexpr UINT kDecreaseSystems = 33005;
constexpr UINT kHideShowStaves = 33006;
constexpr UINT kSetupTrack = 33007;
constexpr UINT kVesDocMenusRedrawPage = 33010;
constexpr UINT kAllotment = 33011;
constexpr UINT kVesDocMenusFontMap = 33012;
constexpr UINT kTitlePage = 33013;
constexpr UINT kDeleteMeasures = 34001;
constexpr UINT kJustify = 34012;

// The show options: where each one is kept.
constexpr UINT kBeatChart = 36001;
// This id and the next start a search in FindFault and switch no stored option, which is why
// UpdateOptionsMenu sets no tick for them.
constexpr UINT kIncorrectRhythms = 36006;
constexpr UINT kRangeErrors = 36007;
constexpr UINT kBeatChartKey = 36014;
constexpr UINT kShowHandles = 36002;
constexpr UINT kShowMargin = 36003;
constexpr UINT kShowRulers = 36004;
constexpr UINT kShowInvisibles = 36005;
constexpr UINT kTracksTransposed = 36008;
constexpr UINT kFilledRests = 36009;
constexpr UINT kSeparations = 36010;
// PositionBitOf counts from this id, so 36011 to 36013 must stay consecutive and in the order of
// their bits in the cursor's state.
constexpr UINT kChordPositions = 36011;
constexpr UINT kSlashPositions = 36013;
// The play style in the score header is the distance from this id: 36301 is kept as 0, 36302 as 1
// and 36303 as 2.
constexpr UINT kAsRecorded = 36301;
constexpr UINT kAsWritten = 36303;
constexpr UINT kPlayRepeats = 36304;

// Gives the offset of an option's flag byte in the score header, or -1 for an option kept
// elsewhere. DoOptionsCommand and UpdateOptionsMenu both test for -1 before they index the header
// with the result.
int HeaderByteOf(UINT id)
{
    switch (id) {
    case kShowMargin:
        return ScoreHeader::kShowMargin;
    case kShowRulers:
        return ScoreHeader::kShowRulers;
    case kFilledRests:
        return ScoreHeader::kFilledRests;
    case kSeparations:
        return ScoreHeader::kSeparations;
    case kPlayRepeats:
        return ScoreHeader::kPlayRepeats;
    default:
        return -1;
    }
}

// Shifts the first display's bit by the id's distance from kChordPositions: 36011 gives the bit
// itself, 36012 the next higher one and 36013 the one after. An id below 36011 must not be passed,
// since the unsigned difference would wrap to a huge shift count.
uint8_t PositionBitOf(UINT id)
{
    return static_cast<uint8_t>(CScoreCursor::kShowChordPositions << (id - kChordPositions));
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
    // Voices are numbered 0 to 7, the same limit SetCurrentVoice keeps, and each pass sums one
    // voice over the whole item list.
    for (int voice = 0; voice < 8; ++voice) {
        bool any = false;
        double end = 0;
        for (CBarItem* item : trkBar->LiveItems()) {
            const BYTE type = item->GetType();
            if ((type != kNoteItem && type != kRestItem && type != kRawNoteItem) || item->GetVoice() != voice) {
                continue;
            }
            // Grace notes add no time but still mark the voice as present, so a voice of graces
            // alone ends at 0 and fails in a full measure.
            any = true;
            auto* head = static_cast<CRawHead*>(item);
            if (!head->IsGrace()) {
                end += head->GetDuration();
            }
        }
        // Rounding once, after the sum, keeps fractions from piling up: seven durations of 480/7
        // come to 480, whereas rounding each to 69 first would give 483.
        const long ticks = std::lround(end);
        // With a length of 1920, a voice that sums to 1440 passes only in a partial measure, and
        // one that sums to 2000 fails in both kinds.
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
        // The cast to CRawNote below relies on this test; items without note heads have no key to
        // compare with the track's range.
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

// A command of the menu is enabled when it applies now and the program carries it out.
void EnableWhen(UINT id, bool applies)
{
    // The other branch disables outright, so an updater that sets several ids in one call, as
    // UpdateFileMenu does, leaves none of them in an earlier state.
    if (applies && CVesDoc::IsCommandWired(id)) {
        EnableCmdId(id);
    } else {
        DisableCmdId(id);
    }
}

} // namespace

/// Routing

const CCommandMap* CVesDoc::GetCommandMap() const
{
    // Built on the first call and shared by all documents, so it may hold ids and member pointers
    // but nothing that belongs to one document. Command and update ranges are independent: 57632
    // to 57644 is a single update range, while only some of those ids have a command entry.
    static const CCommandMap map(CDocument::GetCommandMap(),
                                 {
                                     MapCommandRange(165, 166, &CVesDoc::OnDocCommand),
                                     MapCommandRange(2600, 2608, &CVesDoc::OnDocCommand),
                                     MapCommandRange(4327, 4328, &CVesDoc::OnDocCommand),
                                     MapCommandRange(4906, 4906, &CVesDoc::OnDocCommand),
                                     MapCommandRange(32800, 32800, &CVesDoc::OnDocCommand),
                                     MapCommandRange(32802, 32803, &CVesDoc::OnDocCommand),
                                     MapCommandRange(32872, 32875, &CVesDoc::OnDocCommand),
                                     MapCommandRange(33000, 33014, &CVesDoc::OnDocCommand),
                                     MapCommandRange(34000, 34012, &CVesDoc::OnDocCommand),
                                     MapCommandRange(35000, 35907, &CVesDoc::OnDocCommand),
                                     MapCommandRange(36000, 36014, &CVesDoc::OnDocCommand),
                                     MapCommandRange(36300, 36304, &CVesDoc::OnDocCommand),
                                     MapCommandRange(38000, 38013, &CVesDoc::OnDocCommand),
                                     MapCommandRange(57606, 57607, &CVesDoc::OnDocCommand),
                                     MapCommandRange(57632, 57632, &CVesDoc::OnDocCommand),
                                     MapCommandRange(57634, 57635, &CVesDoc::OnDocCommand),
                                     MapCommandRange(57637, 57637, &CVesDoc::OnDocCommand),
                                     MapCommandRange(57639, 57639, &CVesDoc::OnDocCommand),
                                     MapCommandRange(57642, 57644, &CVesDoc::OnDocCommand),
                                     MapUpdateRange(165, 166, &CVesDoc::UpdateGeneralCommand),
                                     MapUpdateRange(4327, 4328, &CVesDoc::UpdateGeneralCommand),
                                     MapUpdateRange(2600, 2608, &CVesDoc::UpdateGeneralCommand),
                                     MapUpdateRange(32800, 32800, &CVesDoc::UpdateFileMenu),
                                     MapUpdateRange(32802, 32803, &CVesDoc::UpdateFileMenu),
                                     MapUpdateRange(57603, 57604, &CVesDoc::UpdateFileMenu),
                                     MapUpdateRange(57606, 57607, &CVesDoc::UpdateFileMenu),
                                     MapUpdateRange(32872, 32875, &CVesDoc::UpdateEditMenu),
                                     MapUpdateRange(57632, 57644, &CVesDoc::UpdateEditMenu),
                                     MapUpdateRange(33000, 33014, &CVesDoc::UpdateScoreMenu),
                                     MapUpdateRange(34000, 34012, &CVesDoc::UpdateMeasuresMenu),
                                     MapUpdateRange(35000, 35907, &CVesDoc::UpdateNotesMenu),
                                     MapUpdateRange(4906, 4906, &CVesDoc::UpdateNotesMenu),
                                     MapUpdateRange(36000, 36014, &CVesDoc::UpdateOptionsMenu),
                                     MapUpdateRange(36300, 36304, &CVesDoc::UpdateOptionsMenu),
                                     MapUpdateRange(38000, 38013, &CVesDoc::UpdateViewMenu),
                                 });
    return &map;
}

void CVesDoc::OnDocCommand(UINT id)
{
    DoCommand(id);
}

bool CVesDoc::IsTransportRunning() const
{
    // Rests on ScoreEditsAllowed alone, so whatever makes that function refuse edits counts as a
    // running transport in the updaters below.
    return !ScoreEditsAllowed();
}

bool CVesDoc::IsCursorPlaced() const
{
    // The cursor holds plain indices, so each is checked against the score's present counts. A
    // score without measures, tracks or pages fails here because 0 < 0 is false. Callers use this
    // test before they pass the cursor's measure or page to GetBar or GetPage.
    return m_cursor.bar >= 0 && m_cursor.bar < m_score->GetBarCount() && m_cursor.track >= 0 &&
           m_cursor.track < m_score->GetTrackCount() && m_cursor.page >= 0 && m_cursor.page < m_score->GetPageCount();
}

/// Workers

void CVesDoc::DoFileCommand(UINT id)
{
    switch (id) {
    case kVesDocMenusPageSetup: {
        std::vector<BYTE> before;
        // The bytes are taken before the dialog opens because an accepted dialog alone does not
        // prove a change; the comparison afterwards decides.
        const bool known = ContentBytes(&before);
        if (m_printer.DoSetupDialog()) {
            // The paper follows the printer's page the user chose.
            InitPageGeometry(FALSE);
            UpdatePageRects(TRUE, TRUE);
            // The file keeps the paper and the printer's settings: another choice is something to save.
            std::vector<BYTE> after;
            // A capture that fails, before or after the dialog, counts as a change, so the mark
            // errs towards asking for a save. The second capture has to follow InitPageGeometry,
            // or new paper would be missed.
            if (!known || !ContentBytes(&after) || after != before) {
                SetModified(true);
            }
        }
        break;
    }
    case kVesDocMenusPrint:
        // SendMessage returns only once the view's window has handled the command. Without a
        // window there is nothing to print from and the command does nothing.
        if (m_view != nullptr && m_view->m_hWnd != nullptr) {
            m_view->SendMessage(WM_COMMAND, kVesDocMenusPrint, 0);
        }
        break;
    case kVesDocMenusRevert:
        Revert();
        break;
    case kVesDocMenusExport:
        ExportMidiFile();
        break;
    case kVesDocMenusExtractParts:
        ExtractParts(this);
        break;
    default:
        break;
    }
}

// Reads the document's own file again. It returns FALSE when the document has no path yet or the
// reading fails, and in both cases the undo list, the selection and the modified mark are not
// touched by the steps further down.
BOOL CVesDoc::Revert()
{
    const CString path = GetPathName();
    if (path.IsEmpty()) {
        return FALSE;
    }
    if (!OnOpenDocument(path)) {
        return FALSE;
    }
    // The undo steps and the selection describe the score as it was before the reading, so both
    // are emptied before the new content is laid out and painted.
    ClearUndoList();
    m_selection->RemoveAll();
    // This goes through SetModifiedFlag when the mark was on, which also takes the asterisk off
    // the title.
    SetModified(false);
    LayoutAllPages(TRUE);
    InvalidateView();
    return TRUE;
}

void CVesDoc::DoScoreCommand(UINT id)
{
    switch (id) {
    case kVesDocMenusRedrawPage:
        RedrawPanes();
        break;
    case kAllotment: {
        // The document's own table; it is stored with the document but is no step of the undo history.
        auto* library = dynamic_cast<CAllotLib*>(GetLibrary(LibraryKind::kAllotment));
        // The cast gives null for a missing library and for one of another class alike; either way
        // the command ends with nothing changed.
        if (library == nullptr) {
            break;
        }
        // A score read without a table gets one only when the edit is kept.
        std::array<BYTE, kAllotTableSize> table {};
        // Editing starts from a local copy of the document's table or, when it has none, from what
        // InitAllotTable writes, so a cancelled edit leaves the document as it was.
        if (GetAllotTable() != nullptr) {
            std::memcpy(table.data(), GetAllotTable(), kAllotTableSize);
        } else {
            InitAllotTable(table.data());
        }
        const std::array<BYTE, kAllotTableSize> before = table;
        // Unchanged bytes end the command only if the document already has a table. A document
        // without one that accepts the initial values still gets them stored and is marked as
        // modified.
        if (!library->EditTable(table.data()) || (GetAllotTable() != nullptr && table == before)) {
            break;
        }
        // GetAllotTable can be null while the document has no table, so the flag must be set
        // before the copy writes through that pointer.
        SetHasAllotTable(true);
        std::memcpy(GetAllotTable(), table.data(), kAllotTableSize);
        SetModified(true);
        break;
    }
    case kVesDocMenusFontMap: {
        // The dialog works on a copy; the document gets a map only when the user keeps the changes.
        CFontMap copy;
        // When the document has no map yet, the dialog starts from a default-constructed one.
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
    case kTitlePage:
        // The sheet's OK puts the edited blocks in as one step of the history, which repaints the panes.
        EditTitlePageText(this);
        break;
    default:
        break;
    }
}

void CVesDoc::DoOptionsCommand(UINT id)
{
    // The play style and repeats may change while the score plays; the player reads them as it renders.
    const std::lock_guard<std::recursive_mutex> guard(ScoreRenderLock());
    // The guard lasts to the end of the function, repainting included. The mutex is recursive, so
    // a call made below can lock it again on this thread without a deadlock.
    BYTE* header = m_score->Header();
    if (const int at = HeaderByteOf(id); at >= 0) {
        // The byte is used as a flag: any nonzero value becomes 0, and 0 becomes 1.
        header[at] = header[at] != 0 ? 0 : 1;
        // Rulers are switched in the view itself. Play repeats alters nothing that is drawn, so it
        // is the one header option here that skips the repaint.
        if (id == kShowRulers) {
            if (m_view != nullptr && m_view->m_hWnd != nullptr) {
                m_view->ShowRulers(header[at] != 0);
            }
        } else if (id != kPlayRepeats) {
            RedrawPanes();
        }
        return;
    }
    switch (id) {
    case kBeatChart:
    case kBeatChartKey:
        // Shift is read at the moment the command runs; holding it widens the switch from the
        // cursor's measure to the whole score.
        ToggleBeatCharts(IsShiftDown() != FALSE);
        break;
    // AutoBeam, AutoPosition and AutoTranscribe: program-wide, kept with the preferences.
    case 36100:
    case 36101:
    case 36102: {
        const int flag = id == 36100 ? PrefField::kAutoBeam
                         : id == 36101 ? PrefField::kAutoPosition
                                       : PrefField::kAutoTranscribe;
        GetPreferences().SetFlag(flag, !GetPreferences().GetFlag(flag));
        break;
    }
    case kIncorrectRhythms:
    case kRangeErrors:
        FindFault(id == kRangeErrors);
        break;
    case kShowHandles:
        // The exclusive or flips this one bit and leaves the position displays, which share the
        // same state byte, as they are.
        m_cursor.state ^= CScoreCursor::kShowHandles;
        RedrawPanes();
        break;
    case kShowInvisibles:
        m_showHidden = !m_showHidden;
        RedrawPanes();
        break;
    case kTracksTransposed:
        // The history's saved measures hold the other spelling: they cannot come back.
        ClearUndoList();
        m_score->ToggleTracksTransposed();
        RedrawPanes();
        SetModified(true);
        break;
    case 36011:
    case 36012:
    case 36013: {
        // The position displays exclude one another. Whether this one was off has to be read
        // before all their bits are cleared; only then is its bit set. Choosing the display that
        // is already shown therefore turns it off and leaves none.
        const uint8_t bit = PositionBitOf(id);
        const bool on = (m_cursor.state & bit) == 0;
        m_cursor.state &= static_cast<uint8_t>(~CScoreCursor::kPositionDisplays);
        if (on) {
            m_cursor.state |= bit;
        }
        RedrawPanes();
        break;
    }
    case 36301:
    case 36302:
    case 36303:
        header[ScoreHeader::kPlayStyle] = static_cast<BYTE>(id - kAsRecorded);
        break;
    default:
        break;
    }
}

// The cursor's measure alone decides the new state. With everyMeasure that state is given to all
// measures, so a mixed score ends up uniform and is not flipped measure by measure: if the
// cursor's measure shows its chart, all charts go off.
void CVesDoc::ToggleBeatCharts(bool everyMeasure)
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
        // The chart's staff is taken from the cursor only when charts are switched on; switching
        // them off leaves the stored staff as it was.
        if (on) {
            StoreU8(bar->Rec() + BarRecord::kChartStaff, static_cast<BYTE>(m_cursor.track));
        }
    }
    RedrawVisiblePanes();
}

// Searches measure by measure, and track by track within a measure, and stops at the first fault.
// A range search looks only at the cursor's track, a rhythm search at all tracks. The starting
// measure is included, so a fault left as it is will be found again. When nothing is found, the
// cursor stays put and no beep sounds.
void CVesDoc::FindFault(bool range)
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
            // SetCursorStaff sets the cursor's track as well, so the next range search stays on
            // the track of this fault.
            SetCursorStaff(t);
            SetCursorBar(b, FALSE);
            ScrollToBar(b, FALSE);
            BeepWarning();
            return;
        }
    }
}

/// Menu states

void CVesDoc::UpdateGeneralCommand(CCmdUI* cmdUI)
{
    // This comes before the tests that return early, here and in the other updaters, because such
    // a return leaves the item in the state it was given by this call.
    BeginCmdUI(cmdUI, 0);
    if (cmdUI == nullptr || IsTransportRunning() || m_printing) {
        return;
    }
    EnableWhen(cmdUI->m_nID, true);
}

void CVesDoc::UpdateFileMenu(CCmdUI* cmdUI)
{
    BeginCmdUI(cmdUI, 0);
    if (cmdUI == nullptr || IsTransportRunning() || m_textEditor != nullptr) {
        return;
    }
    // Revert needs unsaved changes to drop and a path to read from. The loop that follows sets the
    // other File items by id without looking at the item asked about, so updating any one of them
    // refreshes the whole group.
    EnableWhen(kVesDocMenusRevert, m_bModified && !GetPathName().IsEmpty());
    for (UINT id :
         { kVesDocMenusPrint, kVesDocMenusPageSetup, kSave, kSaveAs, kVesDocMenusExtractParts, kVesDocMenusExport }) {
        EnableWhen(id, true);
    }
}

void CVesDoc::UpdateScoreMenu(CCmdUI* cmdUI)
{
    BeginCmdUI(cmdUI, 0);
    if (cmdUI == nullptr || IsTransportRunning() || m_printing || m_textEditor != nullptr) {
        return;
    }
    const UINT id = cmdUI->m_nID;
    const bool placed = IsCursorPlaced();
    switch (id) {
    case kSetupTrack:
    case kIncreaseSystems:
        EnableWhen(id, placed);
        break;
    case kHideShowStaves:
        // The command needs a pane for the cursor's page, and GetPagePane gives null when the
        // document has no view.
        EnableWhen(id, placed && GetPagePane(m_cursor.page) != nullptr);
        break;
    case kDecreaseSystems: {
        // GetPage is reached only with a valid page index. The item then needs more than one line
        // on this page and another page after it: with three pages, the cursor on index 2 leaves
        // it disabled.
        const CPage* page = placed ? m_score->GetPage(m_cursor.page) : nullptr;
        EnableWhen(id, page != nullptr && page->GetLineCount() > 1 && m_cursor.page < m_score->GetPageCount() - 1);
        break;
    }
    case kDeletePage:
        // A score keeps at least one page, so the item is disabled when only one is left.
        EnableWhen(id, m_score->GetPageCount() > 1);
        break;
    default:
        EnableWhen(id, true);
        break;
    }
}

void CVesDoc::UpdateMeasuresMenu(CCmdUI* cmdUI)
{
    BeginCmdUI(cmdUI, 0);
    if (cmdUI == nullptr || IsTransportRunning() || m_printing || m_textEditor != nullptr) {
        return;
    }
    const UINT id = cmdUI->m_nID;
    const bool placed = IsCursorPlaced();
    // Justify is the one item of this menu that accepts a selection in place of a placed cursor.
    if (id == kJustify) {
        EnableWhen(id, placed || !m_selection->IsEmpty());
    } else if (id == kDeleteMeasures) {
        EnableWhen(id, placed && m_score->GetBarCount() > 0);
    } else {
        EnableWhen(id, placed);
    }
}

void CVesDoc::UpdateNotesMenu(CCmdUI* cmdUI)
{
    BeginCmdUI(cmdUI, 0);
    // The transport is not tested here, unlike in the Score and Measures updaters, because picking
    // a voice and command 4906 stay possible while it runs.
    if (cmdUI == nullptr || m_printing || m_textEditor != nullptr) {
        return;
    }
    const UINT id = cmdUI->m_nID;
    const bool selected = !m_selection->IsEmpty();
    if (id >= 35900 && id <= 35907) {
        // Without a selection a voice is picked; with one the selection moves, which waits for a stopped transport.
        EnableWhen(id, !(IsTransportRunning() && selected));
        return;
    }
    if (id == 4906) {
        EnableWhen(id, !selected);
        return;
    }
    // The ids from here on work on the selection, so an empty one, or a running transport, ends
    // the update early.
    if (!selected || IsTransportRunning()) {
        return;
    }
    const bool notes = m_selection->GetNoteRestCount() > 0;
    const bool raw = m_selection->GetRawNoteCount() > 0;
    const bool graces = m_selection->GetGraceCount() > 0;
    const bool chords = m_selection->GetChordCount() > 0;
    // An id that no branch below names keeps this value and is disabled.
    bool applies = false;
    if (id == 35400) {
        applies = true;
    } else if ((id >= 35500 && id <= 35507) || (id >= 35200 && id <= 35205)) {
        applies = notes || graces;
    } else if (id == 35000 || id == 35401) {
        applies = chords || notes || raw;
    } else if (id == 35001 || id == 35002 || id == 35602 || id == 35603 || id == 35800 || id == 35402 || id == 35403) {
        applies = notes || raw;
    } else if (id == 35600 || id == 35601 || id == 35100 || id == 35101 || (id >= 35300 && id <= 35309) ||
               (id >= 35700 && id <= 35709) || id == 35801) {
        // 35306 lies within the range 35300 to 35309 but stays disabled even with notes selected.
        applies = notes && id != 35306;
    } else if (id == 35802) {
        // The track right after the selection must exist and be a tablature. In a score of four
        // tracks, a selection ending on track 2 asks track 3; one ending on track 3 gives 4, and
        // the count test stops before GetTrack is called.
        const int next = m_selection->GetLastTrack() + 1;
        applies = notes && next < m_score->GetTrackCount() && m_score->GetTrack(next)->IsTablature();
    }
    EnableWhen(id, applies);
}

void CVesDoc::UpdateOptionsMenu(CCmdUI* cmdUI)
{
    BeginCmdUI(cmdUI, 0);
    if (cmdUI == nullptr || m_textEditor != nullptr) {
        return;
    }
    const UINT id = cmdUI->m_nID;
    const BYTE* header = m_score->Header();
    // The play style and repeats are dealt with before the transport test, so they stay available
    // during playback; DoOptionsCommand takes the render lock for that reason.
    if (id >= 36300) {
        EnableWhen(id, true);
        // Mirrors how the style is stored: a header value of 1 ticks 36302 and clears the tick of
        // the other two as each is updated.
        if (id >= kAsRecorded && id <= kAsWritten) {
            SetCmdIdCheck(id, header[ScoreHeader::kPlayStyle] == id - kAsRecorded ? 1 : 0);
        } else {
            SetCmdIdCheck(id, header[ScoreHeader::kPlayRepeats] != 0 ? 1 : 0);
        }
        return;
    }
    EnableWhen(id, !IsTransportRunning() && !m_printing);
    if (const int at = HeaderByteOf(id); at >= 0) {
        SetCmdIdCheck(id, header[at] != 0 ? 1 : 0);
    } else if (id == kShowHandles) {
        SetCmdIdCheck(id, (m_cursor.state & CScoreCursor::kShowHandles) != 0 ? 1 : 0);
    } else if (id == kShowInvisibles) {
        SetCmdIdCheck(id, m_showHidden ? 1 : 0);
    } else if (id == kTracksTransposed) {
        SetCmdIdCheck(id, m_score->IsShownTransposed() ? 1 : 0);
    } else if (id == kBeatChart) {
        // The tick shows the state of the cursor's measure only, the same one ToggleBeatCharts
        // goes by. IsCursorPlaced comes first so that GetBar gets a valid index.
        const bool shown =
            IsCursorPlaced() && (m_score->GetBar(m_cursor.bar)->GetFlagsB() & BarRecord::kShowChart) != 0;
        SetCmdIdCheck(id, shown ? 1 : 0);
    } else if (id >= kChordPositions && id <= kSlashPositions) {
        SetCmdIdCheck(id, (m_cursor.state & PositionBitOf(id)) != 0 ? 1 : 0);
    }
}

void CVesDoc::UpdateViewMenu(CCmdUI* cmdUI)
{
    BeginCmdUI(cmdUI, 0);
    // There is no transport test, so the zoom and page arrangement can be changed while the score
    // plays.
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
    constexpr ZoomItem kZoomItems[] = { { 38000, 250 }, { 38001, 200 }, { 38002, 150 }, { 38003, 100 },
                                        { 38013, 75 },  { 38010, 70 },  { 38011, 50 } };
    constexpr UINT kOtherZoom = 38012;
    constexpr UINT kFitInWindow = 38009;
    bool named = false;
    // The loop runs through all entries even after finding the item's own, because named depends
    // on the whole table. At 75 % the entry 38013 matches and 38012 loses its tick; at 130 % none
    // matches and 38012 is ticked.
    for (const ZoomItem& item : kZoomItems) {
        named = named || item.percent == m_zoom;
        if (item.id == id) {
            SetCmdIdCheck(id, item.percent == m_zoom ? 1 : 0);
        }
    }
    if (id == kOtherZoom) {
        SetCmdIdCheck(id, named ? 0 : 1);
    }
    SetCmdIdCheck(kFitInWindow, 0);
}
