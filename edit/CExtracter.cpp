/*
 * Splits a score into separate part documents and saves each under a name made from the score's
 * title and the part's name. ExtractParts runs the dialog, whose rows stand for tracks; after OK,
 * RunExtraction has PlanParts turn the rows into plans, and ExtractPart builds and saves one
 * document for each. The order of the rows and their part-end flags decide which tracks go
 * together. The chosen title and folder travel in the source document, so ChooseFiles has to
 * succeed before any path is made.
 */
#include "edit/CExtracter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "draw/CArtist.h"
#include "draw/CFontMap.h"
#include "draw/CurrentContext.h"
#include "edit/CNumeric.h"
#include "edit/CPartBuilder.h"
#include "edit/CProgressDlg.h"
#include "foundation/AppCursor.h"
#include "foundation/InputState.h"
#include "foundation/Messages.h"
#include "foundation/ModifierKeys.h"
#include "foundation/ProgramResources.h"
#include "foundation/ResString.h"
#include "foundation/TextCase.h"
#include "platform/commdlg/FileDialog.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/file/FilePath.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ContextScope.h"
#include "score/TrackRecord.h"

namespace fs = std::filesystem;

namespace {

constexpr UINT kTrackTitle = 3840;
constexpr UINT kNameTitle = 3841;
constexpr UINT kSplitTitle = 3842;
constexpr UINT kSaveTitle = 3847;
constexpr UINT kPartMark = 3848;
constexpr UINT kFileFilter = 3407;
constexpr UINT kOverwriteMessage = 10010;
constexpr UINT kExtracterOutOfMemoryMessage = 28069;
constexpr BYTE kGroupBrace = 1;
constexpr int kCheckSize = 10;
// Requested column widths: drag handle, track number and check, name, split.
constexpr int16_t kExtracterColumnWidths[CExtracter::kColumns] = { 18, 36, 130, 32 };
constexpr const char* kPartExtension = ".brv";
// A part name cut for a long file title keeps at least this many of its characters.
constexpr int kShortestPartName = 2;

std::string TrackName(const CScore& score, int track)
{
    char name[TrackRecord::kNameSize + 16] {};
    score.GetTrack(track)->GetName(name, sizeof name);
    return name;
}

// Whether a live item of one of the tracks stands in one of the voices first..last.
bool VoicesHoldItems(const CScore& score, const PartPlan& part, int first, int last)
{
    for (int t = 0; t < score.GetTrackCount() && t < PartPlan::kMaxTracks; ++t) {
        if (part.trackMap[static_cast<size_t>(t)] < 0) {
            continue;
        }
        for (int b = 0; b < score.GetBarCount(); ++b) {
            for (CBarItem* item : score.GetTrackBar(t, b)->LiveItems()) {
                // Only the low three bits of the voice count, so the number compared lies in 0..7.
                const int voice = item->GetVoice() & 7;
                if (voice >= first && voice <= last) {
                    return true;
                }
            }
        }
    }
    return false;
}

// "1", "1&2", "1,2&3": the voices first..last counted from 1.
std::string VoiceNumbers(int first, int last)
{
    std::string text;
    for (int v = first; v <= last; ++v) {
        if (v > first) {
            text += v == last ? "&" : ",";
        }
        text += std::to_string(v + 1);
    }
    return text;
}

// What reading a part document makes its own, the current context and the current music-font map, is the
// score's again once the part is gone.
class PartDocumentScope {
public:
    PartDocumentScope() : m_fontMap(CFontMap::GetCurrent()) {}
    ~PartDocumentScope() { CFontMap::SetCurrent(m_fontMap); }
    PartDocumentScope(const PartDocumentScope&) = delete;
    PartDocumentScope& operator=(const PartDocumentScope&) = delete;

private:
    CContextScope m_context;
    CFontMap* m_fontMap;
};

} // namespace

// Hands out a reference so that callers can set the value as well as read it: InitItems fills it
// the first time, and RunExtraction replaces it after a successful run with multiple rests on.
int16_t& PartRestMinimum()
{
    // 0 until the first extraction dialog takes a document's limits.
    static int16_t minimum = 0;
    return minimum;
}

int16_t& PartRestMaximum()
{
    static int16_t maximum = 0;
    return maximum;
}

bool RegisterExtracterDialog()
{
    return RegisterDialogFile("extract-dialog.txt", { CExtracter::kTemplate });
}

CExtracter::CExtracter(CVesDoc* doc) : CStdDlg(kTemplate), m_doc(doc) {}

CExtracter::~CExtracter() = default;

/// Rows and plans

std::vector<CExtracter::Row> CExtracter::MakeRows(const CScore& score, int markedTrack)
{
    // The row count is capped at kMaxTracks because a row's track later indexes a plan's trackMap.
    const int tracks = std::min<int>(score.GetTrackCount(), PartPlan::kMaxTracks);
    std::vector<Row> rows(static_cast<size_t>(std::max(tracks, 0)));
    for (int t = 0; t < tracks; ++t) {
        Row& row = rows[static_cast<size_t>(t)];
        // Each track starts as a part of its own, and only the marked track, the one the cursor is
        // on, is set to be extracted.
        row.flags = static_cast<BYTE>(kPartEnd | (t == markedTrack ? kExtract : 0));
        row.track = static_cast<BYTE>(t);
        row.name = TrackName(score, t);
        row.split = 0;
    }
    // Staves a brace joins in the first system (a piano's two) make one part.
    if (score.GetLineCount() > 0) {
        const CLine* first = score.GetLine(0);
        for (int t = 0; t < tracks && t < first->GetStaffCount(); ++t) {
            const CStaff* staff = first->GetStaff(t);
            const int span = staff->GetBracketSpan(0);
            if (staff->GetBracketKind(0) != kGroupBrace || span <= 0) {
                continue;
            }
            // The span counts the staves below the first, and only the rows above the brace's last
            // staff lose their part end. A brace on track 2 with span 1 clears row 2 alone; row 3
            // keeps its flag and closes the part of two.
            for (int r = t; r < t + span && r < tracks; ++r) {
                rows[static_cast<size_t>(r)].flags &= static_cast<BYTE>(~kPartEnd);
            }
        }
    }
    // The last row closes a part even when a brace reaches past the tracks listed here.
    if (!rows.empty()) {
        rows.back().flags |= kPartEnd;
    }
    return rows;
}

std::vector<PartPlan> CExtracter::PlanParts(const CScore& score, const std::vector<Row>& rows)
{
    std::vector<PartPlan> parts;
    int16_t number = 0;
    size_t start = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Rows are gathered until one carries the part end; the last row closes its group with or
        // without the flag, as the user can switch it off with Alt.
        if ((rows[i].flags & kPartEnd) == 0 && i + 1 < rows.size()) {
            continue;
        }
        std::vector<const Row*> marked;
        for (size_t r = start; r <= i; ++r) {
            if ((rows[r].flags & kExtract) != 0 && rows[r].track < score.GetTrackCount()) {
                marked.push_back(&rows[r]);
            }
        }
        start = i + 1;
        if (marked.empty()) {
            continue;
        }
        PartPlan part;
        part.trackMap.fill(-1);
        // Staves of the part follow the rows, not the score: with tracks 3 and 1 marked in that
        // order, trackMap[3] is 0, trackMap[1] is 1 and the rest stay -1, which leaves them out.
        for (size_t k = 0; k < marked.size(); ++k) {
            part.trackMap[marked[k]->track] = static_cast<int8_t>(k);
        }
        // Only groups with a marked row use up a number, and the parts split from one group share
        // it.
        part.number = ++number;
        std::string name = marked.front()->name;
        // The name is compared with every other track of the score, marked or not, so that equal
        // names don't lead to equal files. Two tracks called Violin in parts 1 and 2 give
        // "Violin#1" and "Violin#2".
        for (int t = 0; t < score.GetTrackCount(); ++t) {
            if (t != marked.front()->track && TrackName(score, t) == name) {
                name += '#';
                name += std::to_string(part.number);
                break;
            }
        }
        // The first marked row's split holds for the whole part; splits set on its other rows have
        // no effect. Zero keeps all voices together in one document.
        part.split = std::clamp<int16_t>(marked.front()->split, 0, kMaxSplit);
        if (part.split == 0) {
            for (int v = 0; v < PartPlan::kVoices; ++v) {
                part.voiceMap[static_cast<size_t>(v)] = static_cast<int8_t>(v);
            }
            part.name = name;
            parts.push_back(part);
            continue;
        }
        // Each pass takes the next run of voices and renumbers it from 0. With a split of 2 the
        // second pass maps voices 2 and 3 to 0 and 1, sets the others to -1 and names the part
        // "Flute 3&4". The step is at least 1 here, as 0 was dealt with above.
        for (int first = 0; first < PartPlan::kVoices; first += part.split) {
            const int last = std::min(first + part.split, PartPlan::kVoices) - 1;
            for (int v = 0; v < PartPlan::kVoices; ++v) {
                part.voiceMap[static_cast<size_t>(v)] = static_cast<int8_t>(v >= first && v <= last ? v - first : -1);
            }
            // A run of voices without a single item in the part's tracks yields no document. The
            // test relies on trackMap, which is filled before the loop.
            if (!VoicesHoldItems(score, part, first, last)) {
                continue;
            }
            part.name = name + " " + VoiceNumbers(first, last);
            parts.push_back(part);
        }
    }
    return parts;
}

/// File names

void CExtracter::SplitChosenPath(const std::string& chosen, std::string& folder, std::string& title)
{
    // Folder, extension and mark come off in turn, which leaves the bare title that PartFilePath
    // builds on. ChooseFiles put the mark behind the title it proposed, so accepting that proposal
    // brings the title back.
    const size_t slash = chosen.find_last_of('/');
    folder = slash == std::string::npos ? std::string() : chosen.substr(0, slash);
    title = slash == std::string::npos ? chosen : chosen.substr(slash + 1);
    if (EndsWithNoCase(title, kPartExtension)) {
        title.erase(title.size() - std::char_traits<char>::length(kPartExtension));
    }
    char mark[16] {};
    LoadResString(kPartMark, mark, sizeof mark);
    // Only the file's own name is cut: a folder called "my-parts" stays where it is.
    const size_t cut = mark[0] != '\0' ? title.find(mark) : std::string::npos;
    if (cut != std::string::npos) {
        title.erase(cut);
    }
}

std::string CExtracter::FileSafeName(const std::string& name)
{
    std::string safe = name;
    for (char& c : safe) {
        // The cast matters where char is signed: bytes from 0x80 up would count as negative, fall
        // below 0x20 and be replaced, which would spoil accented names. As it is, "Violin 1/2"
        // becomes "Violin 1_2" and keeps its length.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) {
            c = '_';
        }
    }
    return safe;
}

std::string CExtracter::PartFilePath(const std::string& folder, const std::string& title, const std::string& name)
{
    std::string part = FileSafeName(name);
    // The title and the part name share kMaxFileTitle characters; the hyphen and the extension are
    // not counted. If the title leaves room for 5, "Clarinet" is cut to "Clari".
    const int room = std::max(kMaxFileTitle - static_cast<int>(title.size()), kShortestPartName);
    if (static_cast<int>(part.size()) > room) {
        part.erase(static_cast<size_t>(room));
    }
    const std::string file = title + "-" + part + kPartExtension;
    return folder.empty() ? file : folder + "/" + file;
}

/// The dialog

void CExtracter::SetLimits(int16_t minimum, int16_t maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

void CExtracter::InitItems()
{
    CScore* score = m_doc->GetScore();
    m_rows = MakeRows(*score, m_doc->GetCursor().track);
    m_multiRests = true;
    m_clickedRow = 0;
    // The limits last while the program runs; the first dialog takes them from the document.
    if (PartRestMinimum() <= 0 || PartRestMaximum() <= 0) {
        PartRestMinimum() = std::clamp(m_doc->GetMinRestRun(), kLowestMinimum, kHighestMinimum);
        PartRestMaximum() = std::clamp(m_doc->GetMaxRestRun(), kLowestMaximum, kHighestMaximum);
    }
    m_minimum = PartRestMinimum();
    m_maximum = PartRestMaximum();
    m_grid.Init(this, kGrid, kGridScroll, kColumns, static_cast<int>(m_rows.size()), kExtracterColumnWidths[2],
                kRowHeight, TRUE, kRowHeight);
    static constexpr UINT kTitles[kColumns] = { 0, kTrackTitle, kNameTitle, kSplitTitle };
    for (int c = 0; c < kColumns; ++c) {
        m_grid.SetColumn(c, c == 0 || c == 3 ? 0 : -1, static_cast<int>(kTitles[c]), 0);
    }
    m_grid.FitColumns(kExtracterColumnWidths);
    InitUserList(m_grid.m_list, 0);
    CheckItem(kMultiRests, TRUE);
    SetItemValue(kMinimum, 0, m_minimum, kLowestMinimum, kHighestMinimum, FALSE);
    SetItemValue(kMaximum, 0, m_maximum, kLowestMaximum, kHighestMaximum, FALSE);
    // OK is available only while the minimum is below the maximum; equal limits are refused too.
    // ReadLimits applies the same rule after later hits.
    EnableItem(IDOK, m_minimum < m_maximum);
    // Filled only when empty, so a title chosen in an earlier extraction from this document is
    // offered again.
    if (m_doc->PartFileTitle().empty()) {
        std::string title = m_doc->GetBaseTitle().GetString();
        if (EndsWithNoCase(title, kPartExtension)) {
            title.erase(title.size() - std::char_traits<char>::length(kPartExtension));
        }
        m_doc->PartFileTitle() = title;
    }
}

void CExtracter::ReadLimits()
{
    m_minimum = GetItemValue(kMinimum);
    m_maximum = GetItemValue(kMaximum);
    EnableItem(IDOK, m_minimum < m_maximum);
}

void CExtracter::OnItemHit(int id)
{
    CStdDlg::OnItemHit(id);
    switch (id) {
    case IDOK:
        // The limits are read again here because the last typed value may not have been taken yet.
        // If they fail the test, ChooseFiles is not run at all; a result code of -1, set after the
        // base class has handled the hit, takes the OK back.
        ReadLimits();
        m_multiRests = IsItemChecked(kMultiRests) != FALSE;
        // Cancel in the Save As dialog keeps this one open.
        if (m_minimum >= m_maximum || !ChooseFiles()) {
            m_resultCode = -1;
        }
        return;
    case kGrid:
        OnGridClick();
        break;
    case kMultiRests:
        ToggleItemCheck(kMultiRests);
        m_multiRests = IsItemChecked(kMultiRests) != FALSE;
        break;
    default:
        break;
    }
    if (id != IDCANCEL) {
        ReadLimits();
    }
}

bool CExtracter::ChooseFiles()
{
    char title[64] {};
    char mark[16] {};
    char filter[256] {};
    LoadResString(kSaveTitle, title, sizeof title);
    LoadResString(kPartMark, mark, sizeof mark);
    LoadResString(kFileFilter, filter, sizeof filter);
    FileDialogRequest request;
    request.save = true;
    request.owner = m_hWnd;
    request.title = title;
    request.filter = filter;
    // Skips the dot, so the dialog gets "brv".
    request.defaultExt = kPartExtension + 1;
    const CString& own = m_doc->GetPathName();
    if (!own.IsEmpty()) {
        const std::string path = own.GetString();
        const size_t slash = path.find_last_of('/');
        request.initialDir = slash == std::string::npos ? std::string() : path.substr(0, slash);
    }
    request.fileName = m_doc->PartFileTitle() + mark;
    request.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    std::string chosen;
    // Leaving here on Cancel keeps the title and folder stored in the document as they were.
    if (!RunFileDialog(request, chosen)) {
        return false;
    }
    std::string folder;
    std::string chosenTitle;
    SplitChosenPath(chosen, folder, chosenTitle);
    // The chosen name only supplies a title and a folder; the files written later are named by
    // PartFilePath, one for each part.
    m_doc->PartFileTitle() = chosenTitle;
    m_doc->PartFileFolder() = folder;
    return true;
}

bool CExtracter::IsRowShown(int row) const
{
    // The row must be on screen and have an entry in m_rows: with topRow 3 and 5 visible rows,
    // rows 3 to 7 pass if the list is that long. Callers index m_rows right after this test.
    return row >= m_grid.m_list.topRow && row < m_grid.m_list.topRow + m_grid.m_list.visibleRows &&
           row < static_cast<int>(m_rows.size());
}

RECT CExtracter::CellRect(int row, int column) const
{
    RECT cell {};
    m_grid.GetCellRect(row, column, &cell);
    return cell;
}

void CExtracter::OnGridClick()
{
    POINT point {};
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    int row = 0;
    int column = 0;
    m_grid.HitTest(point, &row, &column, nullptr);
    if (!IsRowShown(row) || column < 0 || column >= kColumns) {
        return;
    }
    // Set before the column is looked at, because ApplyValue uses it to find the row when the
    // split editor ends.
    m_clickedRow = static_cast<int16_t>(row);
    const bool alt = GetModifierKeys().alt;
    Row& clicked = m_rows[static_cast<size_t>(row)];
    switch (column) {
    case 0: {
        if (alt) {
            clicked.flags ^= kPartEnd;
            break;
        }
        const int target = m_grid.TrackRowDrag(row);
        if (target != row && target >= 0 && target < static_cast<int>(m_rows.size())) {
            // The row is copied before the erase, since clicked refers into m_rows and the erase
            // shifts what stands there. The target is the row's final place: moving A of A B C D
            // to 2 gives B C A D. Its part-end flag moves along, so a drag can change where parts
            // end.
            const Row moved = clicked;
            m_rows.erase(m_rows.begin() + row);
            m_rows.insert(m_rows.begin() + target, moved);
            m_clickedRow = static_cast<int16_t>(target);
        }
        break;
    }
    case 1: {
        const BYTE old = clicked.flags & kExtract;
        const BYTE now = old ^ kExtract;
        clicked.flags = static_cast<BYTE>((clicked.flags & ~kExtract) | now);
        if (alt) {
            // With Alt the rows below take the clicked row's new state, not a toggle of their own,
            // so they all end up alike.
            for (size_t r = static_cast<size_t>(row) + 1; r < m_rows.size(); ++r) {
                m_rows[r].flags = static_cast<BYTE>((m_rows[r].flags & ~kExtract) | now);
            }
            break;
        }
        // Drawn at once, because the loop below holds on until the button is released and
        // RedrawGrid comes only after it.
        DrawRow(row, -1);
        // Dragging on paints the same change over every row that was as the clicked one.
        CHeldPress press(m_hWnd);
        POINT at {};
        while (press.Next(&at)) {
            ScreenToClient(&at);
            int over = 0;
            int overColumn = 0;
            m_grid.HitTest(at, &over, &overColumn, nullptr);
            if (!IsRowShown(over)) {
                continue;
            }
            Row& painted = m_rows[static_cast<size_t>(over)];
            // Comparing with the old state keeps a row from flipping back when the mouse passes
            // over it a second time.
            if ((painted.flags & kExtract) == old) {
                painted.flags = static_cast<BYTE>((painted.flags & ~kExtract) | now);
                DrawRow(over, -1);
            }
        }
        break;
    }
    case 3: {
        // Stored before the editor starts, because ApplyValue reads it when the value arrives.
        m_applyToRowsBelow = alt;
        // The editor hands its value to ApplyValue when it ends, then deletes itself.
        auto* editor = new CDlgNumeric(this, kGrid);
        editor->Init(clicked.split, 0, kMaxSplit, CellRect(row, column), "-");
        m_activeNumeric = editor;
        editor->Track();
        break;
    }
    default:
        break;
    }
    RedrawGrid();
}

void CExtracter::ApplyValue(int16_t value)
{
    // The row is checked again because the value comes through a member set at an earlier click,
    // not from a fresh hit test.
    if (m_clickedRow < 0 || m_clickedRow >= static_cast<int>(m_rows.size())) {
        return;
    }
    const auto split = static_cast<int16_t>(std::clamp<int>(value, 0, kMaxSplit));
    m_rows[static_cast<size_t>(m_clickedRow)].split = split;
    if (m_applyToRowsBelow) {
        for (size_t r = static_cast<size_t>(m_clickedRow) + 1; r < m_rows.size(); ++r) {
            m_rows[r].split = split;
        }
    }
    RedrawGrid();
}

int CExtracter::GetScrollPage(int id)
{
    // A page is one row less than what is visible, so one row stays in sight as a guide: 8 visible
    // rows scroll by 7. It never drops below 1, so paging always moves.
    return id == kGridScroll ? std::max<int>(m_grid.m_list.visibleRows - 1, 1) : 1;
}

void CExtracter::SetScrollPos(int id, int16_t pos)
{
    // Compared before the base class stores the new position; afterwards the two could no longer
    // differ. topRow is then taken from the stored position instead of the one asked for.
    const bool moved = id == kGridScroll && pos != GetScrollPos(id);
    CStdDlg::SetScrollPos(id, pos);
    if (moved) {
        m_grid.m_list.topRow = GetScrollPos(id);
        RedrawGrid();
    }
}

void CExtracter::RedrawGrid()
{
    if (m_hWnd == nullptr) {
        return;
    }
    if (HWND item = ::GetDlgItem(m_hWnd, kGrid)) {
        ::InvalidateRect(item, nullptr, TRUE);
    }
}

/// Drawing

void CExtracter::DrawUserItem(int id)
{
    if (id != kGrid) {
        CStdDlg::DrawUserItem(id);
        return;
    }
    m_grid.Draw(TRUE);
}

void CExtracter::DrawCheck(const RECT& cell, bool checked) const
{
    CArtist* artist = Current().artist;
    const int middle = (cell.top + cell.bottom) / 2;
    // The box is a square of 10 pixels, 3 in from the cell's right edge and centred in its height:
    // a cell with right 54, top 0 and bottom 16 gives 41..51 across and 3..13 down.
    const RECT box { cell.right - kCheckSize - 3, middle - kCheckSize / 2, cell.right - 3,
                     middle - kCheckSize / 2 + kCheckSize };
    artist->FillRectColor(box, CArtist::kWhite);
    artist->SetBlackPen();
    artist->DrawRect(box);
    if (!checked) {
        return;
    }
    // The tick: down from the left, then up to the right corner.
    for (int d = 0; d < 2; ++d) {
        // The second pass runs one pixel lower, which makes both strokes two pixels thick.
        artist->DrawLine(box.left + 2, middle - 1 + d, box.left + 4, middle + 2 + d);
        artist->DrawLine(box.left + 4, middle + 2 + d, box.right - 2, box.top + 2 + d);
    }
}

void CExtracter::DrawRow(int row, int value)
{
    (void)value;
    CArtist* artist = Current().artist;
    if (artist == nullptr || !IsRowShown(row)) {
        return;
    }
    const Row& shown = m_rows[static_cast<size_t>(row)];
    RECT whole = CellRect(row, 0);
    whole.right = CellRect(row, kColumns - 1).right;
    // The cells are wiped first, since OnGridClick also redraws single rows over their old
    // contents during a drag.
    for (int c = 0; c < kColumns; ++c) {
        artist->FillRectColor(CellRect(row, c), CArtist::kWhite);
    }
    artist->PushFont();
    artist->SelectLabelFont();
    artist->SetBlackPen();
    // The drag handle: three short bars.
    const RECT handle = CellRect(row, 0);
    const int x = (handle.left + handle.right) / 2;
    const int y = (handle.top + handle.bottom) / 2;
    for (int d = -3; d <= 3; d += 3) {
        artist->DrawLine(x - 4, y + d, x + 4, y + d);
    }
    const RECT number = CellRect(row, 1);
    char text[16] {};
    // Shows the row's place in the list, not its track, so the numbers run from 1 in order even
    // after rows were moved.
    std::snprintf(text, sizeof text, "%d", row + 1);
    artist->DrawTextLeft(number.left + 2, number.bottom - 3, text);
    DrawCheck(number, (shown.flags & kExtract) != 0);
    const RECT name = CellRect(row, 2);
    artist->DrawTextLeft(name.left + 2, name.bottom - 3, shown.name.c_str());
    const RECT split = CellRect(row, 3);
    if (shown.split == 0) {
        std::snprintf(text, sizeof text, "-");
    } else {
        std::snprintf(text, sizeof text, "%d", shown.split);
    }
    artist->DrawTextCentered((split.left + split.right) / 2, split.bottom - 3, text);
    artist->PopFont();
    if ((shown.flags & kPartEnd) != 0) {
        // The part ends under this row: a line across the whole row.
        artist->SetBlackPen();
        artist->DrawLine(whole.left - 1, whole.bottom, whole.right + 1, whole.bottom);
    }
}

/// The run

BOOL CExtracter::RunExtraction()
{
    const std::vector<PartPlan> parts = PlanParts(*m_doc->GetScore(), m_rows);
    // Nothing to extract counts as success; no file is written and the stored limits stay as they
    // are.
    if (parts.empty()) {
        return TRUE;
    }
    CProgressDlg progress;
    const bool open = CProgressDlg::RegisterTemplates() && progress.Open(CProgressDlg::kExtractingParts);
    // The progress window is optional: if it cannot be opened, the pointer stays null and the
    // parts are extracted without it.
    m_progress = open ? &progress : nullptr;
    BOOL done = TRUE;
    for (const PartPlan& part : parts) {
        if (m_progress != nullptr) {
            m_progress->SetStatusText(part.name.c_str());
        }
        // The first failure ends the run, but parts saved before it remain on disk.
        if (!ExtractPart(part)) {
            done = FALSE;
            break;
        }
    }
    if (open) {
        progress.Close();
    }
    // Cleared because progress is a local object and the member would outlive it.
    m_progress = nullptr;
    // The limits become the program's defaults only after a complete run that used them, so a
    // failed run or one without multiple rests leaves the earlier ones in force.
    if (done && m_multiRests) {
        PartRestMinimum() = m_minimum;
        PartRestMaximum() = m_maximum;
    }
    return done;
}

BOOL CExtracter::ExtractPart(const PartPlan& part)
{
    const CBusyCursorScope busy;
    // Declared before the builder and so destroyed after it: the part document must be gone before
    // the score's context and font map come back.
    const PartDocumentScope partDocument;
    CPartBuilder builder(m_doc, part, m_progress);
    if (!builder.Build(m_multiRests, m_minimum, m_maximum)) {
        // Only running out of memory is reported here; other unfinished builds stop the run
        // without a message.
        if (builder.GetState() == CPartBuilder::kOutOfMemory) {
            ShowMessageRes(kMessageStop, kExtracterOutOfMemoryMessage);
        }
        return FALSE;
    }
    const std::string path = PartFilePath(m_doc->PartFileFolder(), m_doc->PartFileTitle(), part.name);
    std::error_code error;
    // Also catches two parts of one run whose shortened names lead to the same path. Answering No
    // skips this part alone: the result is TRUE, so RunExtraction goes on with the next one.
    if (fs::exists(NativePath(path), error)) {
        char text[256] {};
        LoadResString(kOverwriteMessage, text, sizeof text);
        if (ShowMessage(kMessageExclamation, (path + " " + text).c_str(), MB_YESNO) != IDYES) {
            return TRUE;
        }
    }
    return builder.GetPart()->OnSaveDocument(path.c_str());
}

void ExtractParts(CVesDoc* doc)
{
    // The template must be registered before the dialog object runs, and a document without a
    // score or tracks ends here, so InitItems can use the score without a check.
    if (doc == nullptr || doc->GetScore() == nullptr || doc->GetScore()->GetTrackCount() <= 0 ||
        !RegisterExtracterDialog()) {
        return;
    }
    CExtracter dialog(doc);
    if (dialog.DoModal() != IDOK) {
        return;
    }
    // OK with no row marked ends quietly, before the panes are redrawn or any plan is made.
    const bool anyMarked = std::any_of(dialog.Rows().begin(), dialog.Rows().end(), [](const CExtracter::Row& row) {
        return (row.flags & CExtracter::kExtract) != 0;
    });
    if (!anyMarked) {
        return;
    }
    doc->RedrawPanes();
    dialog.RunExtraction();
}
