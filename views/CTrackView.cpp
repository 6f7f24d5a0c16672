/*
 * Shows the tracks of a score as a grid of equally high rows and reorderable columns, and turns
 * clicks and keys into changes of the track records. RebuildRows flattens tracks and their
 * unfolded voices into m_rows, which drawing, hit testing and editing index, so it must run after
 * a change to the track order, the voice counts or the expanded state. OnClick maps a point to a
 * row and a column kind, then flips a flag, drags, runs a popup or opens a number editor whose
 * result is stored by ApplyEditorValue. Throughout, a voice of -1 means a collapsed track as a
 * whole, and its cells show the values of voice 0. Playback shares the records, so edits that
 * reach the sound are made under ScoreRenderLock.
 */
#include "views/CTrackView.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "app/CStdWnd.h"
#include "app/CVesApp.h"
#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawDCScope.h"
#include "draw/DrawHelpers.h"
#include "edit/CNumeric.h"
#include "foundation/ClickCount.h"
#include "foundation/CommandIds.h"
#include "foundation/Geometry.h"
#include "foundation/InputState.h"
#include "foundation/ModifierKeys.h"
#include "foundation/ResString.h"
#include "foundation/Ticks.h"
#include "midi/CScorePlayer.h"
#include "midi/IScorePlayer.h"
#include "platform/app/CPaintDC.h"
#include "platform/app/CWinApp.h"
#include "platform/gdi/GdiObjects.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CVesDoc.h"
#include "score/PatchCode.h"
#include "score/TransportState.h"
#include "views/CTVLabels.h"
#include "views/CTVNumeric.h"

IMPLEMENT_DYNAMIC(CTrackView, CStdView)

namespace {

// The array order is the order on screen from left to right. With these widths the name column
// starts at 16 + 14 = 30 and the whole grid is 706 wide.
constexpr std::array<CTrackView::Column, CTrackView::kColumnCount> kStartColumns { {
    { CTrackView::kNumber, 16, -1 },
    { CTrackView::kExpand, 14, -1 },
    { CTrackView::kName, 100, 1 },
    { CTrackView::kMute, 16, 2 },
    { CTrackView::kSolo, 16, 3 },
    { CTrackView::kVolume, 30, 4 },
    { CTrackView::kPan, 30, 5 },
    { CTrackView::kKeyPlus, 32, 6 },
    { CTrackView::kDevice, 130, 8 },
    { CTrackView::kChannel, 40, 9 },
    { CTrackView::kBank, 80, 10 },
    { CTrackView::kPatch, 120, 11 },
    { CTrackView::kVoices, 44, 12 },
    { CTrackView::kStem, 38, 13 },
} };

// Images of the track list's picture strip.
constexpr int kCollapsedImage = 0;
constexpr int kExpandedImage = 1;
// The stem direction 0, 1 or 2 is added to this, giving images 2 to 4; the mute picture follows
// directly at 5, so DrawCell clamps the direction.
constexpr int kFirstStemImage = 2;
constexpr int kMuteImage = 5;
constexpr int kSoloImage = 6;
constexpr int kTrackViewSeeThrough = 13;
constexpr int kTrackViewInvertMode = 6;
constexpr int kTrackViewCopyMode = 13;
constexpr int kItalic = 2;
constexpr int kBaselineAbove = 3;
constexpr int kTrackViewHoldTicks = 8;
constexpr int kOutlineWidth = 1000;
constexpr int kTrackViewLineLength = 2000;
constexpr COLORREF kGridGrey = RGB(192, 192, 192);
constexpr UINT kHintPortsChanged = Cmd::kPortsChanged;

// Kinds whose value belongs to the track and not to a voice. Their cells stay empty and dead in
// voice rows; kName is left out because track rows and voice rows both have a name.
bool IsTrackLevel(int kind)
{
    return kind == CTrackView::kNumber || kind == CTrackView::kExpand || kind == CTrackView::kMute ||
           kind == CTrackView::kSolo || kind == CTrackView::kVoices;
}

// The patch a program makes on a voice: the voice's bank bytes stay, the program byte changes ("None" on a patch
// with bank bytes is a program byte of 0xFF, on a plain program no patch).
int32_t PatchWithProgram(int32_t patch, int program)
{
    // A value of 256 or more carries bank bytes above the program byte. Patch 0x0105 with program
    // 7 becomes 0x0107, and with program -1 it becomes 0x01FF; plain patch 5 becomes 7 or -1. A
    // voice without a patch (-1) counts as plain.
    const bool banked = patch >= 256;
    if (program < 0)
        return banked ? static_cast<int32_t>((static_cast<uint32_t>(patch) & ~0xFFu) | 0xFFu) : -1;
    return banked ? static_cast<int32_t>((static_cast<uint32_t>(patch) & ~0xFFu) | static_cast<uint32_t>(program))
                  : program;
}

} // namespace

/// The column table

std::array<CTrackView::Column, CTrackView::kColumnCount>& CTrackView::Columns()
{
    // One table serves every track view, filled from the start order on first use. Changing it
    // repaints nothing by itself, so whoever moves or resets columns has to refresh the views and
    // their header strips.
    static std::array<Column, kColumnCount> columns = kStartColumns;
    return columns;
}

void CTrackView::ResetColumns()
{
    Columns() = kStartColumns;
}

int CTrackView::ColumnsWidth()
{
    return ColumnLeft(kColumnCount);
}

// Adds up the widths in front of a position. In the start order position 3 gives 16 + 14 + 100 =
// 130. A position of kColumnCount or more gives the full width, which ColumnsWidth uses, and a
// negative one gives 0.
int CTrackView::ColumnLeft(int position)
{
    int x = 0;
    for (int p = 0; p < std::min<int>(position, kColumnCount); ++p)
        x += Columns()[static_cast<size_t>(p)].width;
    return x;
}

// The right edge belongs to the next column: in the start order x = 29 is position 1 and x = 30 is
// position 2. Points left of the grid or past the last column give -1, which OnClick ignores.
int CTrackView::ColumnAt(int x)
{
    if (x < 0)
        return -1;
    int right = 0;
    for (int p = 0; p < kColumnCount; ++p) {
        right += Columns()[static_cast<size_t>(p)].width;
        if (x < right)
            return p;
    }
    return -1;
}

int CTrackView::FindColumn(int kind)
{
    for (int p = 0; p < kColumnCount; ++p)
        if (Columns()[static_cast<size_t>(p)].kind == kind)
            return p;
    return -1;
}

// The second argument is the position the column has afterwards. Moving 2 to 4 shifts columns 3
// and 4 one place left and puts the saved column at 4. The ranges overlap, so a shift left copies
// forwards and a shift right copies backwards; the other direction would overwrite entries before
// they are read.
void CTrackView::MoveColumn(int from, int to)
{
    if (from < 0 || to < 0 || from >= kColumnCount || to >= kColumnCount || from == to)
        return;
    auto& columns = Columns();
    const Column moved = columns[static_cast<size_t>(from)];
    if (from < to)
        std::copy(columns.begin() + from + 1, columns.begin() + to + 1, columns.begin() + from);
    else
        std::copy_backward(columns.begin() + to, columns.begin() + from, columns.begin() + from + 1);
    columns[static_cast<size_t>(to)] = moved;
}

/// The grid

CTrackView::CTrackView() = default;

CTrackView::~CTrackView()
{
    // An editor still open outlives nothing of the grid.
    if (m_editor != nullptr) {
        // The links are cut before the delete: m_editor is cleared and the editor's cell no longer
        // names this view, so its teardown does not reach a grid that is being destroyed.
        // g_activeNumeric would dangle if it still named the editor.
        CTVNumeric* editor = m_editor;
        m_editor = nullptr;
        editor->SetCell(nullptr, 0, 0);
        if (g_activeNumeric == editor)
            g_activeNumeric = nullptr;
        delete editor;
    }
}

// The grid leaves kLabelsHeight free at the top for the header strip. m_labels is set only after
// the strip exists, so ScrollBy finds either null or a created strip; a strip that could not be
// created is deleted here. A FALSE result can leave the grid's own window in place.
BOOL CTrackView::CreateView(CWnd* frame)
{
    if (!CreateChildPane(frame, 0, kLabelsHeight, 0, 0))
        return FALSE;
    RebuildRows();
    auto* labels = new CTVLabels;
    if (!labels->CreateStrip(frame, this)) {
        delete labels;
        return FALSE;
    }
    m_labels = labels;
    return TRUE;
}

// The open entry is ended first, while m_doc and m_score still belong to the tracks it was opened
// on. Ending it later would apply its track index to the new score. A null document leaves an
// empty grid.
void CTrackView::SetDocument(CVesDoc* doc)
{
    EndActiveNumeric();
    m_doc = doc;
    m_score = doc != nullptr ? doc->GetScore() : nullptr;
    m_hasTracks = m_score != nullptr && m_score->GetTrackCount() > 0;
    RebuildRows();
}

// Gives null for an index outside the score or when there is no score, so callers can pass a row's
// track without checking the range themselves.
CTrack* CTrackView::TrackAt(int track) const
{
    if (m_score == nullptr || track < 0 || track >= m_score->GetTrackCount())
        return nullptr;
    return m_score->GetTrack(track);
}

bool CTrackView::IsExpandedTrack(int track) const
{
    const CTrack* t = TrackAt(track);
    return t != nullptr && t->IsExpanded();
}

// Each track gives one track row, followed by one row per voice when it is expanded and has more
// than one. An expanded track with three voices followed by a collapsed one gives five rows: track
// 0, voices 0, 1 and 2, track 1. Filling stops at kMaxRows, so the last track may show only part
// of its voices.
void CTrackView::RebuildRows()
{
    m_rows.clear();
    if (m_score != nullptr) {
        // Tracks added or removed since the document came: the flag follows the score.
        m_hasTracks = m_score->GetTrackCount() > 0;
        for (int t = 0; t < m_score->GetTrackCount(); ++t) {
            CTrack* track = m_score->GetTrack(t);
            const int voices = track->GetVoiceCount();
            // A single voice has nothing to unfold. The flag is cleared in the track itself
            // because VoiceOfRow and the editors ask the track and not the row; left set, they
            // would treat the lone row as having no voice.
            if (voices == 1)
                track->SetStaffFlag(TrackRecord::kExpanded, false);
            if (GetRowCount() >= kMaxRows)
                break;
            m_rows.push_back(Row { 0, static_cast<uint8_t>(t), 0, 1 });
            if (!track->IsExpanded() || voices <= 1)
                continue;
            m_rows.back().hasVoiceRows = 1;
            for (int v = 0; v < voices && GetRowCount() < kMaxRows; ++v)
                m_rows.push_back(Row { static_cast<int8_t>(v), static_cast<uint8_t>(t), 0, 0 });
        }
    }
    // At least one row's height is kept, so the content rectangle does not collapse when there are
    // no tracks.
    const int height = kRowHeight * std::max(1, GetRowCount());
    SetContentRect(RECT { 0, 0, ColumnsWidth(), height });
    if (m_hWnd != nullptr)
        InvalidateAll();
}

int CTrackView::TrackOfRow(int row) const
{
    if (row < 0 || row >= kMaxRows || row >= GetRowCount())
        return kNoTrack;
    return GetRow(row).track;
}

// Tells which voice a row edits: a voice index for a voice row, -1 for a collapsed track's row
// that stands for all its voices, and -2 where there is no single voice, meaning the track row of
// an expanded track or a row out of range. Callers that read a value turn -1 into voice 0.
int CTrackView::VoiceOfRow(int row) const
{
    if (row < 0 || row >= GetRowCount())
        return -2;
    const Row& r = GetRow(row);
    if (!IsExpandedTrack(r.track))
        return -1;
    return r.trackRow ? -2 : r.voice;
}

// The rectangle is one unit smaller on each side than the grid square, which keeps the grid lines
// outside it. In the start order the name column spans 30 to 130, so its cells run from 31 to 129.
RECT CTrackView::GetCellRect(int row, int position) const
{
    const int left = ColumnLeft(position);
    const int width = position >= 0 && position < kColumnCount ? Columns()[static_cast<size_t>(position)].width : 0;
    RECT cell { left, row * kRowHeight, left + width, row * kRowHeight + kRowHeight };
    ::InflateRect(&cell, -1, -1);
    return cell;
}

// Clamps to an existing row, so a drag that ends above or below the list still has a target; with
// no rows it gives 0. OnClick divides for itself because a click below the last row must do
// nothing.
int CTrackView::RowAt(int y) const
{
    return std::clamp(y < 0 ? -1 : y / kRowHeight, 0, std::max(0, GetRowCount() - 1));
}

// The result is not success: true asks the caller to draw the text in italics, which happens when
// a device, bank or patch lookup reports failure. The text is emptied first, so a cell without a
// value gives an empty string and false. The buffer must hold at least one character.
bool CTrackView::GetCellText(int row, int kind, char* text, size_t size) const
{
    text[0] = 0;
    if (row < 0 || row >= GetRowCount())
        return false;
    const Row& r = GetRow(row);
    const CTrack* track = TrackAt(r.track);
    if (track == nullptr)
        return false;
    const int voice = VoiceOfRow(row);
    // Track values are blank in voice rows, and voice values are blank in an expanded track's own
    // row, since its voices may differ. OnClick applies the same rule, so a blank cell takes no
    // click.
    if ((IsTrackLevel(kind) && !r.trackRow) || (!IsTrackLevel(kind) && kind != kName && voice == -2))
        return false;
    const int v = voice < 0 ? 0 : voice;
    switch (kind) {
    case kNumber:
        std::snprintf(text, size, "%d", r.track + 1);
        return false;
    case kName:
        if (r.trackRow) {
            track->GetName(text, size);
        } else {
            char word[32];
            std::snprintf(text, size, "%s%d", LoadResString(kVoiceString, word, sizeof word), r.voice + 1);
        }
        return false;
    case kVolume:
        track->GetVoiceVolumeText(v, text, size);
        return false;
    case kPan:
        track->GetVoicePanText(v, text, size);
        return false;
    case kKeyPlus:
        track->GetVoiceTransposeText(v, text, size);
        return false;
    case kDevice:
        // A port instrument's text wins and stays upright. Only without one is the device text
        // asked for, and that is drawn in italics when its lookup fails.
        if (track->GetVoicePortInstrumentText(v, text, size))
            return false;
        return m_score != nullptr && !track->GetVoiceDeviceText(*m_score, v, text, size);
    case kChannel:
        std::snprintf(text, size, "%d", track->GetVoiceChannel(v) + 1);
        return false;
    case kBank:
        return !track->GetVoiceBankText(v, text, size);
    // The bank text is fetched only to learn whether the bank has a name. A patch that is named
    // itself still turns italic when its voice has a bank set (not -1) that cannot be named.
    case kPatch: {
        char bank[64];
        const bool bankNamed = track->GetVoiceBankText(v, bank, sizeof bank) != FALSE;
        const bool named = track->GetVoicePatchName(v, text, size) != FALSE;
        return !named || (track->GetVoiceBank(v) != -1 && !bankNamed);
    }
    case kVoices:
        std::snprintf(text, size, "%d", track->GetVoiceCount());
        return false;
    default:
        return false;
    }
}

/// Drawing

void CTrackView::DrawArea(const RECT& update)
{
    CArtist* artist = Current().artist;
    CDC* dc = GetDrawDC();
    if (!m_hasTracks || m_score == nullptr || artist == nullptr || dc == nullptr)
        return;
    artist->PushFont();
    artist->SelectLabelFont();
    CPen grey(PS_SOLID, 1, kGridGrey);
    // The previous pen is kept and selected again after the lines, because a GDI pen must not be
    // destroyed while it is still selected in a device context.
    HGDIOBJ old = dc->SelectObject(&grey);
    for (int row = 0; row < GetRowCount(); ++row) {
        // An expanded track's rows share one block: the line goes under its last voice row only.
        const bool last = row + 1 >= GetRowCount() || GetRow(row + 1).trackRow;
        if (!last)
            continue;
        const int y = row * kRowHeight + kRowHeight - 1;
        dc->MoveTo(0, y);
        dc->LineTo(kTrackViewLineLength, y);
    }
    for (int p = 1; p < kColumnCount - 1; ++p) {
        const int x = ColumnLeft(p + 1) - 1;
        dc->MoveTo(x, update.top);
        dc->LineTo(x, update.bottom);
    }
    dc->SelectObject(old);
    // One row more is taken on either side of the update area, and the intersection test in the
    // loop then drops the cells that are not touched. The limits also keep the loop inside m_rows.
    const int first = std::max(0, update.top / kRowHeight - 1);
    const int lastRow = std::min(GetRowCount() - 1, update.bottom / kRowHeight + 1);
    for (int row = first; row <= lastRow; ++row)
        for (int p = 0; p < kColumnCount; ++p) {
            const RECT cell = GetCellRect(row, p);
            if (RectsIntersect(cell, update))
                DrawCell(row, p, cell);
        }
    artist->PopFont();
}

// Serves both DrawArea and RedrawCell. The caller must have a drawing context current and the
// label font selected, and the row must exist, since it is used without a range check.
void CTrackView::DrawCell(int row, int position, const RECT& cell)
{
    CArtist* artist = Current().artist;
    CDC* dc = GetDrawDC();
    if (artist == nullptr || dc == nullptr)
        return;
    const int kind = Columns()[static_cast<size_t>(position)].kind;
    const Row& r = GetRow(row);
    const CTrack* track = TrackAt(r.track);
    if (track == nullptr)
        return;
    if (position >= 2) {
        CPen grey(PS_SOLID, 1, kGridGrey);
        HGDIOBJ old = dc->SelectObject(&grey);
        dc->MoveTo(cell.left - 1, cell.top - 1);
        dc->LineTo(cell.left - 1, cell.bottom + 1);
        dc->SelectObject(old);
    }
    if (kind == kName || kind == kMute || kind == kSolo || kind == kDevice || kind == kBank || kind == kPatch) {
        RECT fill = cell;
        dc->FillSolidRect(&fill, GetSysColor(COLOR_WINDOW));
    }
    char text[160];
    const bool italic = GetCellText(row, kind, text, sizeof text);
    const int baseline = cell.bottom - kBaselineAbove;
    const int width = cell.right - cell.left;
    const int voice = VoiceOfRow(row);
    auto fit = [&](int room) { EllipsizeText(text, sizeof text, room); };
    // The font is saved for each cell so that italics set for one unresolved name do not carry
    // over to the next cell.
    artist->PushFont();
    if (italic)
        artist->SetFontStyle(kItalic);
    switch (kind) {
    case kNumber:
        if (r.trackRow)
            artist->DrawTextRight(cell.right, baseline, text);
        break;
    case kExpand:
        // The arrow appears under the same condition as the click in OnClick: a track with one
        // voice shows none and cannot be unfolded.
        if (r.trackRow && track->GetVoiceCount() > 1) {
            const bool expanded = track->IsExpanded();
            DrawStripImage(cell.left - 1, cell.top - 1 + (expanded ? 4 : 0), kImages,
                           expanded ? kExpandedImage : kCollapsedImage, kTrackViewSeeThrough);
        }
        break;
    case kName: {
        const int indent = r.trackRow ? 0 : 8;
        fit(width - 1 - indent);
        artist->DrawTextLeft(cell.left + indent, baseline, text);
        break;
    }
    case kMute:
    case kSolo:
        if (r.trackRow && track->GetStaffFlags() & (kind == kMute ? TrackRecord::kMuted : TrackRecord::kSoloed))
            DrawStripImage(cell.left, cell.top - 1, kImages, kind == kMute ? kMuteImage : kSoloImage,
                           kTrackViewSeeThrough);
        break;
    case kDevice:
        fit(width - 4);
        artist->DrawTextLeft(cell.left + 2, baseline, text);
        break;
    case kVolume:
    case kPan:
    case kKeyPlus:
    case kChannel:
    case kBank:
    case kPatch:
    case kVoices:
        fit(width - 1);
        artist->DrawTextCentered(cell.left + width / 2, baseline, text);
        break;
    case kStem:
        if (voice != -2)
            DrawStripImage(cell.left + 10, cell.top - 1, kImages,
                           kFirstStemImage + std::clamp<int>(track->GetVoiceStemDir(voice < 0 ? 0 : voice), 0, 2),
                           kTrackViewSeeThrough);
        break;
    default:
        break;
    }
    artist->PopFont();
}

// Repaints a group of columns in the track row and in the voice rows below it. Any hint other than
// kHintMuteSolo means device, channel, patch and bank. Volume, pan and transposition are in
// neither group, so ApplyEditorValue repaints its own column as well.
void CTrackView::RedrawTrack(int track, int hint)
{
    if (m_hWnd == nullptr || !m_hasTracks)
        return;
    static constexpr int kMuteSolo[] = { kMute, kSolo };
    static constexpr int kPorts[] = { kDevice, kChannel, kPatch, kBank };
    for (int row = 0; row < GetRowCount(); ++row) {
        if (GetRow(row).track != track)
            continue;
        if (hint == kHintMuteSolo) {
            for (int kind : kMuteSolo)
                RedrawCell(row, kind);
        } else {
            for (int kind : kPorts)
                RedrawCell(row, kind);
        }
    }
}

// Paints at once instead of waiting for a paint message. OnPrepareDC must come before the drawing
// so that content coordinates land at the scrolled place. The background is cleared here for every
// kind because DrawCell fills only some of them, and old digits would otherwise show through.
void CTrackView::RedrawCell(int row, int kind)
{
    const int position = FindColumn(kind);
    if (m_hWnd == nullptr || position < 0 || row < 0 || row >= GetRowCount())
        return;
    CClientDC dc(this);
    OnPrepareDC(&dc);
    CDrawDCScope drawing(&dc);
    RECT cell = GetCellRect(row, position);
    dc.FillSolidRect(&cell, GetSysColor(COLOR_WINDOW));
    if (CArtist* artist = Current().artist) {
        artist->PushFont();
        artist->SelectLabelFont();
        DrawCell(row, position, cell);
        artist->PopFont();
    }
}

void CTrackView::ScrollBy(int dx, int dy)
{
    CStdView::ScrollBy(dx, dy);
    // The header strip is drawn shifted by the horizontal position: it follows at once.
    if (dx != 0 && m_labels != nullptr && m_labels->m_hWnd != nullptr) {
        m_labels->Invalidate(TRUE);
        m_labels->UpdateWindow();
    }
}

/// Clicks

POINT CTrackView::ContentPoint(POINT screen) const
{
    // From screen to content coordinates: a point 10 below the top of the window with the list
    // scrolled by 40 is content y = 50. PopupPoint goes the opposite way and subtracts the scroll
    // position.
    ScreenToClient(&screen);
    const CPoint scroll = GetScrollPosition();
    return POINT { screen.x + scroll.x, screen.y + scroll.y };
}

// Gives the screen point where a popup opens: the bottom of the cell, a quarter of its width in.
// For the patch column in the start order the cell runs from 505 to 623, so x is 505 + 29 = 534
// before scrolling.
POINT CTrackView::PopupPoint(int row, int position) const
{
    const RECT cell = GetCellRect(row, position);
    const CPoint scroll = GetScrollPosition();
    POINT at { cell.left + (cell.right - cell.left) / 4 - scroll.x, cell.bottom - scroll.y };
    ClientToScreen(&at);
    return at;
}

void CTrackView::Modified()
{
    // The cells change the track records outside the history: the mark says whether the file must be saved again,
    // so a value put back, or an entry that changed nothing, leaves the score as clean as it was.
    if (m_doc != nullptr)
        m_doc->MarkModifiedByContent();
}

void CTrackView::OnClick(int x, int y, UINT)
{
    if (!m_hasTracks || m_score == nullptr || y < 0)
        return;
    const int position = ColumnAt(x);
    const int row = y / kRowHeight;
    if (position < 0 || row >= GetRowCount())
        return;
    const Row& r = GetRow(row);
    const int kind = Columns()[static_cast<size_t>(position)].kind;
    const int voice = VoiceOfRow(row);
    if (IsTrackLevel(kind) ? !r.trackRow : (kind != kName && voice == -2))
        return;
    // While the score plays the list changes only what the player takes at once (mute, solo, volume, pan, ports,
    // banks and patches); Setup Track, moves and instruments are refused by the document.
    if (!ScoreEditsAllowed() && (kind == kKeyPlus || kind == kVoices || kind == kStem))
        return;
    // Remembered for the steps that follow the click; ClickValue takes the voice from here.
    m_clickRow = row;
    m_clickColumn = position;
    m_clickTrack = r.track;
    m_clickVoice = voice;
    CTrack* track = TrackAt(r.track);
    switch (kind) {
    case kNumber:
        // The first press of a double click goes through DragTrack, which does nothing when the
        // pointer has not moved. The second press arrives with a count of 2 and opens the setup.
        if (g_clickCount == 2)
            SetupTrack(r.track);
        else
            DragTrack(row);
        break;
    case kExpand:
        if (track->GetVoiceCount() > 1) {
            track->SetStaffFlag(TrackRecord::kExpanded, !track->IsExpanded());
            RebuildRows();
            // The file keeps whether the voices are shown apart.
            Modified();
        }
        break;
    case kMute:
        ToggleFlag(row, TrackRecord::kMuted);
        break;
    case kSolo:
        ToggleFlag(row, TrackRecord::kSoloed);
        break;
    case kVolume:
    case kPan:
    case kPatch:
        ClickValue(row, position, kind);
        break;
    case kKeyPlus:
    case kVoices:
        OpenEditor(row, position, kind);
        break;
    case kDevice:
        if (GetModifierKeys().ctrl) {
            if (m_score->ApplyInstrument(PopupPoint(row, position).x, PopupPoint(row, position).y, r.track)) {
                RECT grid { 0, 0, kTrackViewLineLength, kRowHeight * GetRowCount() };
                InvalidateDocRect(&grid);
                if (m_doc != nullptr)
                    m_doc->RedrawPanes();
            }
        } else {
            ChooseFromPopup(row, position, kind);
        }
        AfterPortClick(r.track);
        break;
    case kChannel:
    case kBank:
        ChooseFromPopup(row, position, kind);
        break;
    case kStem: {
        const int v = voice < 0 ? 0 : voice;
        // The setting steps 0, 1, 2 and back to 0. A collapsed track steps from the value of voice
        // 0, the one its cell shows.
        const auto next = static_cast<int16_t>((track->GetVoiceStemDir(v) + 1) % 3);
        // A track that is not expanded keeps one setting for all eight voices.
        track->SetVoiceStemDir(track->IsExpanded() ? voice : -1, next);
        RedrawCell(row, kStem);
        Modified();
        break;
    }
    default:
        break;
    }
}

void CTrackView::SetupTrack(int track)
{
    if (m_doc == nullptr)
        return;
    // The command works on the cursor's track, so the cursor is lent to the clicked track and put
    // back afterwards. The cursor is fetched again after the command instead of using the earlier
    // reference. The rows are rebuilt because the setup may have changed what they show.
    CScoreCursor& cursor = m_doc->GetCursor();
    const int16_t saved = cursor.track;
    cursor.track = static_cast<int16_t>(track);
    m_doc->DoCommand(kSetupTrack);
    m_doc->GetCursor().track = saved;
    RebuildRows();
}

// Holds the loop until the button is released and moves the track only then. The outline is drawn
// in invert mode, where a second drawing at the same place removes the first. Each outline call
// must therefore be paired at an unchanged dy: erase, change dy, draw. The last call erases, and
// the copy mode is restored before any later return.
void CTrackView::DragTrack(int row)
{
    CArtist* artist = Current().artist;
    if (artist == nullptr || m_doc == nullptr)
        return;
    const int from = GetRow(row).track;
    const int top = row * kRowHeight;
    int dy = 0;
    artist->SetDrawMode(kTrackViewInvertMode);
    auto outline = [&] { artist->FrameRectDotted(RECT { 0, top + dy, kOutlineWidth, top + dy + kRowHeight }); };
    outline();
    CHeldPress press(m_hWnd);
    const POINT start = ContentPoint(press.Start());
    POINT now {};
    while (press.Next(&now)) {
        const POINT at = ContentPoint(now);
        if (at.y - start.y != dy) {
            outline();
            dy = at.y - start.y;
            outline();
        }
    }
    outline();
    artist->SetDrawMode(kTrackViewCopyMode);
    const POINT end = ContentPoint(now);
    if (end.x == start.x && end.y == start.y)
        return;
    // The drop is turned into a track index, not a row index: a drop on any voice row of track 3
    // moves to place 3. Above the list it is track 0, below the list the track of the last row.
    const int to = std::clamp(end.y < 0 ? 0 : TrackOfRow(RowAt(end.y)), 0, m_score->GetTrackCount() - 1);
    if (to == from)
        return;
    if (m_doc->MoveTrack(from, to)) {
        RebuildRows();
        Modified();
    }
}

// One press can sweep over several tracks. The state of the pressed track decides, and only tracks
// in that state are turned. With mutes on, off, off, pressing track 1 and dragging over 2 and 0
// mutes 1 and 2 and leaves 0 muted.
void CTrackView::ToggleFlag(int row, BYTE flag)
{
    if (m_doc == nullptr)
        return;
    const bool old = (TrackAt(GetRow(row).track)->GetStaffFlags() & flag) != 0;
    CScoreCursor& cursor = m_doc->GetCursor();
    const int16_t saved = cursor.track;
    auto visit = [&](int t) {
        CTrack* track = TrackAt(t);
        // Each track turns once: after its toggle its flag no longer has the old state.
        if (track == nullptr || ((track->GetStaffFlags() & flag) != 0) != old)
            return;
        {
            // The lock covers just the flag change and is released before the command and the
            // repaint run.
            const std::lock_guard<std::recursive_mutex> guard(ScoreRenderLock());
            track->SetStaffFlag(flag, !old);
        }
        // The command is told its track through the cursor. The user's own cursor track is put
        // back once, after the sweep has ended.
        m_doc->GetCursor().track = static_cast<int16_t>(t);
        m_doc->DoCommand(kTrackSettingsChanged);
        Modified();
        RedrawTrack(t, kHintMuteSolo);
    };
    visit(GetRow(row).track);
    CHeldPress press(m_hWnd);
    POINT now {};
    while (press.Next(&now)) {
        const POINT at = ContentPoint(now);
        if (at.y >= 0 && at.y / kRowHeight < GetRowCount())
            visit(TrackOfRow(at.y / kRowHeight));
    }
    m_doc->GetCursor().track = saved;
}

// Tells a hold from a click by waiting kTrackViewHoldTicks: a button still down brings the popup,
// a released one the number editor. A patch cell whose device and channel offer fewer than two
// programs goes to the popup in either case.
void CTrackView::ClickValue(int row, int position, int kind)
{
    WaitTicks(kTrackViewHoldTicks);
    bool popup = IsPressHeld() != FALSE;
    if (kind == kPatch) {
        const CTrack* track = TrackAt(GetRow(row).track);
        const int v = m_clickVoice < 0 ? 0 : m_clickVoice;
        if (GetProgramCount(track->GetVoiceDevice(v), track->GetVoiceChannel(v)) < 2)
            popup = true;
    }
    if (popup)
        ChooseFromPopup(row, position, kind);
    else
        OpenEditor(row, position, kind);
    if (kind == kPatch)
        AfterPortClick(GetRow(row).track);
}

void CTrackView::OpenEditor(int row, int position, int kind)
{
    const int trackIndex = GetRow(row).track;
    CTrack* track = TrackAt(trackIndex);
    if (track == nullptr)
        return;
    const int voice = VoiceOfRow(row);
    const int v = voice < 0 ? 0 : voice;
    int16_t value = 0, min = 0, max = 0;
    const char* minText = nullptr;
    switch (kind) {
    case kVolume:
        value = track->GetVoiceVolume(v);
        min = -1;
        max = 127;
        minText = "-";
        break;
    case kPan:
        value = track->GetVoicePan(v);
        min = -64;
        max = 63;
        break;
    case kKeyPlus:
        value = track->GetVoiceTranspose(v);
        min = -36;
        max = 36;
        break;
    case kPatch:
        // The editor counts programs from 1 and uses 0 for "None". Program 0 shows as 1, no
        // program (-1) as 0, and with 128 programs the top entry 128 is program 127.
        // ApplyEditorValue subtracts the 1 again.
        value = static_cast<int16_t>(
            ProgramFromPatch(track->GetVoiceDevice(v), track->GetVoiceChannel(v), track->GetVoicePatch(v)) + 1);
        max = static_cast<int16_t>(GetProgramCount(track->GetVoiceDevice(v), track->GetVoiceChannel(v)));
        minText = "None";
        break;
    case kVoices:
        value = static_cast<int16_t>(track->GetVoiceCount());
        min = 1;
        max = 4;
        break;
    default:
        return;
    }
    // A stored value outside the range of the editor is shown at the nearest limit. This alone
    // does not change the track.
    value = std::clamp(value, min, max);
    RECT rect = GetCellRect(row, position);
    ::InflateRect(&rect, -1, -1);
    rect.top -= 1;
    CTVNumeric* editor = kind == kPatch ? new CPatchNumeric : new CTVNumeric;
    editor->Init(value, min, max, rect, minText);
    // The pointer and the kind must be set before Track runs, because a value applied during the
    // drag is stored according to m_editorKind, and a patch also needs m_editor. Nothing may use
    // the editor after Track returns.
    m_editor = editor;
    m_editorKind = kind;
    g_activeNumeric = editor;
    editor->SetCell(this, static_cast<int16_t>(trackIndex), static_cast<int16_t>(voice));
    editor->m_baseline = 2;
    if (kind == kPatch) {
        char name[64];
        const bool named = track->GetVoicePatchName(v, name, sizeof name) != FALSE;
        static_cast<CPatchNumeric*>(editor)->SetPatch(track->GetVoiceDevice(v), track->GetVoiceChannel(v), value, name,
                                                      named);
    }
    Modified();
    // A drag changes the value at once and ends the entry (the editor is gone then); a click leaves it open.
    editor->Track();
}

// Only the current editor clears the pointer, so a late notice from an earlier one cannot drop an
// editor opened since. Nothing is deleted here.
void CTrackView::OnEditorGone(CTVNumeric* editor)
{
    if (m_editor == editor)
        m_editor = nullptr;
}

void CTrackView::ApplyEditorValue(int trackIndex, int voice, int value)
{
    // An entry opened before the score began to play.
    if (!ScoreEditsAllowed() && (m_editorKind == kKeyPlus || m_editorKind == kVoices))
        return;
    // Whatever the entry stored, the mark follows it.
    struct MarkAfter {
        CTrackView* view;
        ~MarkAfter() { view->Modified(); }
    } markAfter { this };
    CTrack* track = TrackAt(trackIndex);
    if (track == nullptr)
        return;
    const bool expanded = track->IsExpanded();
    // The track's present state decides the target: the given voice when expanded, or -1 to set
    // the collapsed track as a whole.
    const int v = expanded ? voice : -1;
    const auto shown = static_cast<int16_t>(value);
    // Declared after markAfter, so on every return the lock is released first and Modified then
    // runs without it.
    std::unique_lock<std::recursive_mutex> guard(ScoreRenderLock());
    switch (m_editorKind) {
    case kVolume:
        // A collapsed track is written only when the value differs from that of voice 0, the one
        // on show. Otherwise leaving the entry unchanged would level voices that have separate
        // settings. The cases below keep the same rule.
        if (expanded || shown != track->GetVoiceVolume(0)) {
            track->SetVoiceVolume(v, shown);
            track->SendVoiceVolume(v);
        }
        break;
    case kPan:
        if (expanded || shown != track->GetVoicePan(0)) {
            track->SetVoicePan(v, shown);
            track->SendVoicePan(v);
        }
        break;
    case kKeyPlus:
        if (expanded || shown != track->GetVoiceTranspose(0))
            track->SetVoiceTranspose(v, shown);
        break;
    case kPatch: {
        // An untouched entry is not stored, since its number may have been clamped and would
        // replace the real patch. The editor must still be registered in m_editor at this point,
        // or the change is dropped.
        auto* editor = dynamic_cast<CPatchNumeric*>(m_editor);
        if (editor == nullptr || !editor->WasChanged())
            break;
        const int w = v < 0 ? 0 : v;
        const int32_t patch = PatchWithProgram(track->GetVoicePatch(w), value - 1);
        if (expanded || patch != track->GetVoicePatch(0)) {
            track->SetVoicePatch(v, patch);
            track->SetVoiceProgram(v, static_cast<int16_t>(value - 1));
            track->SendVoicePatch(v);
            RefreshPlayer(trackIndex);
        }
        break;
    }
    case kVoices: {
        if (value == track->GetVoiceCount())
            return;
        track->SetVoiceCount(value);
        if (expanded && track->GetVoiceCount() <= 1)
            track->SetStaffFlag(TrackRecord::kExpanded, false);
        // RebuildRows repaints the whole grid, so this case returns without the cell redraws
        // below, and it lets go of the lock before that work.
        guard.unlock();
        RebuildRows();
        return;
    }
    default:
        return;
    }
    guard.unlock();
    RedrawTrack(trackIndex, kHintPortsChanged);
    for (int row = 0; row < GetRowCount(); ++row)
        if (GetRow(row).track == trackIndex)
            RedrawCell(row, m_editorKind);
}

void CTrackView::ChooseFromPopup(int row, int position, int kind)
{
    const int trackIndex = GetRow(row).track;
    CTrack* track = TrackAt(trackIndex);
    if (track == nullptr)
        return;
    const int voice = VoiceOfRow(row);
    // Read before the menu opens, because the key may be released by the time an entry is chosen.
    const bool alt = GetModifierKeys().alt;
    const POINT at = PopupPoint(row, position);
    // After a change: the Alt run (or the cell alone), the shared-channel rule and the modified mark.
    auto settle = [&](bool altRun) {
        if (alt && altRun)
            AltRun(trackIndex, voice, kind);
        RedrawCell(row, kind);
        ApplySharedChannel(trackIndex, voice);
        Modified();
    };
    switch (kind) {
    case kVolume:
        if (track->ChooseVoiceVolume(at.x, at.y, voice))
            settle(true);
        break;
    case kPan:
        if (track->ChooseVoicePan(at.x, at.y, voice))
            settle(true);
        break;
    case kDevice: {
        // Here settle runs even when nothing was chosen; the result only decides whether an Alt
        // run follows and whether the player is refreshed.
        const bool chosen = track->ChooseVoiceDevice(at.x, at.y, voice) != FALSE;
        settle(chosen);
        if (chosen)
            RefreshPlayer(trackIndex);
        break;
    }
    case kChannel:
        // The channel takes no part in Alt runs. The new channel is painted first, and then the
        // other voices on the same device and channel are brought into line before the player is
        // refreshed.
        if (track->ChooseVoiceChannel(at.x, at.y, voice)) {
            Modified();
            RedrawTrack(trackIndex, kHintPortsChanged);
            AfterPortClick(trackIndex);
            UpdateWindow();
            ApplySharedChannel(trackIndex, voice);
            RefreshPlayer(trackIndex);
        }
        break;
    case kBank:
        if (track->ChooseVoiceBank(at.x, at.y, voice)) {
            settle(true);
            if (!alt)
                AfterPortClick(trackIndex);
        }
        break;
    case kPatch:
        if (track->ChooseVoicePatch(at.x, at.y, voice)) {
            settle(true);
            RefreshPlayer(trackIndex);
        }
        break;
    default:
        break;
    }
}

// Repaints the port columns whether or not the click changed anything. The thru settings are
// copied only when the preference asks them to follow.
void CTrackView::AfterPortClick(int track)
{
    RedrawTrack(track, kHintPortsChanged);
    if (m_doc != nullptr && GetPreferences().GetThru().follow)
        m_doc->DoCommand(kCopyThruSettings);
}

// Copies one value downwards from the clicked cell. In an expanded track it goes to the higher
// voices of that track: from voice 1 to 2, 3 and so on up to kVoiceCountMax - 1, including voices
// that have no row. From a collapsed track it goes to the later tracks, each set as a whole. The
// lock is held for the whole run.
void CTrackView::AltRun(int trackIndex, int voice, int kind)
{
    const CTrack* from = TrackAt(trackIndex);
    if (from == nullptr)
        return;
    const int v = voice < 0 ? 0 : voice;
    const std::lock_guard<std::recursive_mutex> guard(ScoreRenderLock());
    auto copy = [&](CTrack* to, int w) {
        switch (kind) {
        case kVolume:
            to->SetVoiceVolume(w, from->GetVoiceVolume(v));
            break;
        case kPan:
            to->SetVoicePan(w, from->GetVoicePan(v));
            break;
        case kDevice:
            to->SetVoiceDevice(w, from->GetVoiceDevice(v));
            break;
        case kBank:
            to->SetVoiceBank(w, from->GetVoiceBank(v));
            break;
        case kPatch:
            // The patch and the program number are stored separately, so both are copied; one
            // without the other would leave the voice contradicting itself.
            to->SetVoicePatch(w, from->GetVoicePatch(v));
            to->SetVoiceProgram(w, from->GetVoiceProgram(v));
            break;
        default:
            break;
        }
    };
    if (from->IsExpanded()) {
        CTrack* same = TrackAt(trackIndex);
        for (int w = v + 1; w < TrackRecord::kVoiceCountMax; ++w)
            copy(same, w);
    } else {
        // The run goes on to the last track, whichever keeps separate voice settings on the way.
        for (int t = trackIndex + 1; t < m_score->GetTrackCount(); ++t)
            copy(TrackAt(t), -1);
    }
    InvalidateAll();
}

// A MIDI channel on one device has a single bank, program, volume and pan at a time, so voices
// that share it must agree. After volume 90 is set, a voice on the same device and channel with 70
// gets 90, while one with -1 (not set) stays unset.
void CTrackView::ApplySharedChannel(int trackIndex, int voice)
{
    const CTrack* from = TrackAt(trackIndex);
    if (from == nullptr)
        return;
    const int v = voice < 0 ? 0 : voice;
    const int16_t device = from->GetVoiceDevice(v), channel = from->GetVoiceChannel(v);
    const int16_t bank = from->GetVoiceBank(v), program = from->GetVoiceProgram(v);
    const int16_t volume = from->GetVoiceVolume(v), pan = from->GetVoicePan(v);
    const int32_t patch = from->GetVoicePatch(v);
    const std::lock_guard<std::recursive_mutex> guard(ScoreRenderLock());
    for (int t = 0; t < m_score->GetTrackCount(); ++t) {
        CTrack* other = TrackAt(t);
        bool changed = false;
        for (int w = 0; w < TrackRecord::kVoiceCountMax; ++w) {
            // A collapsed source is skipped as a whole. In an expanded one only the source voice
            // is skipped, so its sister voices on the same channel are adjusted too.
            if (t == trackIndex && (voice < 0 || w == v))
                continue;
            if (other->GetVoiceDevice(w) != device || other->GetVoiceChannel(w) != channel)
                continue;
            // Only where both values are set and differ.
            auto differs = [](int16_t own, int16_t value) { return own != -1 && value != -1 && own != value; };
            if (differs(other->GetVoiceBank(w), bank)) {
                other->SetVoiceBank(w, bank);
                changed = true;
            }
            // The patch is carried along only when the program differs; a difference in the patch
            // value alone changes nothing.
            if (differs(other->GetVoiceProgram(w), program)) {
                other->SetVoiceProgram(w, program);
                other->SetVoicePatch(w, patch);
                changed = true;
            }
            if (differs(other->GetVoiceVolume(w), volume)) {
                other->SetVoiceVolume(w, volume);
                changed = true;
            }
            if (differs(other->GetVoicePan(w), pan)) {
                other->SetVoicePan(w, pan);
                changed = true;
            }
        }
        if (changed)
            RedrawTrack(t, kHintPortsChanged);
    }
}

void CTrackView::RefreshPlayer(int track)
{
    // With the transport stopped there is nothing to refresh. A player of another class than
    // CScorePlayer, or none, is passed over by the cast.
    if (GetTransportState() == kTransportStopped)
        return;
    if (auto* player = dynamic_cast<CScorePlayer*>(GetScorePlayer()))
        player->RefreshTrackVoices(static_cast<int16_t>(track));
}

/// Keys

void CTrackView::ClickCell(int x, int y)
{
    // Acts as a mouse click for the keyboard, with x and y in content coordinates. The drawing
    // context and font are prepared here because OnClick may draw. The click count is forced to 1
    // so that an earlier double click is not taken for this one.
    CClientDC dc(this);
    OnPrepareDC(&dc);
    CDrawDCScope drawing(&dc);
    if (CArtist* artist = Current().artist)
        artist->SelectLabelFont();
    g_clickCount = 1;
    OnClick(x, y, 0);
}

void CTrackView::OnViewChar(UINT key, UINT flags)
{
    CTVNumeric* editor = m_editor != nullptr && g_activeNumeric == m_editor ? m_editor : nullptr;
    if (editor != nullptr && (key == CStdWnd::kCharUp || key == CStdWnd::kCharDown)) {
        // Kind, track and voice are copied before the entry ends, since the editor may be gone
        // afterwards. The row is looked up only after that, because storing a voice count rebuilds
        // the rows and can shift them.
        const int kind = m_editorKind;
        const int track = editor->GetTrack();
        const int voice = editor->GetVoice();
        EndActiveNumeric();
        const int count = GetRowCount();
        int row = -1;
        for (int r = 0; r < count; ++r)
            if (GetRow(r).track == track && (kind == kVoices ? GetRow(r).trackRow != 0 : VoiceOfRow(r) == voice))
                row = r;
        const int position = FindColumn(kind);
        if (row < 0 || position < 0 || count == 0)
            return;
        // The next row in the direction that takes this column's editor, wrapping round the ends.
        const int step = key == CStdWnd::kCharUp ? -1 : 1;
        for (int n = 1; n <= count; ++n) {
            // Adding count before the second remainder keeps the row positive: from row 0 upwards
            // in five rows, -1 % 5 is -1, and -1 + 5 gives row 4. The last pass returns to the
            // starting row, so a lone row reopens its own editor.
            const int r = ((row + step * n) % count + count) % count;
            const bool takes = kind == kVoices ? GetRow(r).trackRow != 0 : VoiceOfRow(r) != -2;
            if (takes) {
                const RECT cell = GetCellRect(r, position);
                ClickCell(cell.left + 4, cell.top + 4);
                return;
            }
        }
        return;
    }
    // An open editor takes every other key except the space, which ends the entry and then goes on
    // to the document like a key typed with no editor open.
    if (editor != nullptr && key != ' ') {
        editor->EditorChar(key, flags);
        return;
    }
    if (editor != nullptr)
        EndActiveNumeric();
    if (m_doc != nullptr)
        m_doc->HandleKey(key, flags);
    else if (auto* app = dynamic_cast<CVesApp*>(AfxGetApp()))
        app->HandleToolKey(key);
}
