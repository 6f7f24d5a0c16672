/*
 * Builds the piano-roll window and keeps its panes, tool bar and zoom state in step. The base
 * OnCreate runs OnCreateClient, which makes the splitter, panes and zoom buttons; OnCreate then
 * adds the tool bar and lets the controller lane fill the combo boxes. The row divisor is the zoom
 * state: ApplyRows hands it to the note view and copies the resulting top pitch to the keyboard.
 * OnCmdMsg routes commands to the pane that owns them, then to the frame, then to the score on
 * show. Pane getters answer null until the splitter exists, so callers test them.
 */
#include "views/CPianoRollViewFrame.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "app/ShellResources.h"
#include "edit/PaletteResources.h"
#include "foundation/EmbeddedResources.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"
#include "score/CVesDoc.h"
#include "views/CControllerLabelView.h"
#include "views/CControllerView.h"
#include "views/CEmptyPaneView.h"
#include "views/CGraphicWindow.h"
#include "views/CPianoRollLabelView.h"
#include "views/CPianoRollView.h"
#include "views/CSplitterView.h"
#include "views/CTimeRulerView.h"
#include "views/PianoRollFonts.h"

IMPLEMENT_DYNAMIC(CPianoRollViewFrame, CMDIChildWnd)

namespace {

constexpr const char* kAcceleratorFile = "graphic-accelerators.txt";
constexpr UINT kFirstPaneId = 0xE900;
// OnRecalcLayout finds the shared vertical scroll bar among the splitter's children by this id, so
// it must match the id the splitter gives that bar; without a match the row zoom buttons are not
// placed.
constexpr int kPianoRollViewFrameNoteRowScrollBar = 0xEA11;
constexpr int kNoteColumnScrollBar = 0xEA01;
// Widths of the combo boxes in character units, and their drop-down height in row units.
constexpr int kTypeWidth = 12;
constexpr int kControllerWidth = 25;
constexpr int kPianoRollViewFrameGridWidth = 20;
constexpr int kTrackWidth = 30;
constexpr int kDropDownRows = 17;
// Positions in the button list that CreateCombos sets; reordering that list means changing both
// indices.
constexpr int kSeparatorIndex = 5;
constexpr int kSnapIndex = 6;

// Registers the frame's accelerator table from its text resource once; false when it is missing or damaged (the
// frame then has no shortcuts).
bool RegisterFrameAccelerators()
{
    // The static initialiser runs on the first call and its answer is kept, so a failed attempt is
    // not repeated for a later frame.
    static const bool registered = [] {
        const EmbeddedResource* file = FindEmbeddedResource(kAcceleratorFile);
        if (file == nullptr) {
            return false;
        }
        std::string text(reinterpret_cast<const char*>(file->data), file->size);
        // The first line that is not a comment names the table; the shortcuts follow it.
        const std::string header = "ACCELERATORS " + std::to_string(CPianoRollViewFrame::kResourceId);
        const size_t at = text.find(header);
        if (at == std::string::npos) {
            return false;
        }
        // Everything up to and including the header goes, so the parser sees only the shortcut
        // lines. The && chain below registers the table only after it has parsed and holds at
        // least one entry.
        text.erase(0, at + header.size());
        std::vector<ACCEL> table;
        return ParseAcceleratorText(text, CPianoRollViewFrame::kResourceId, table, nullptr) && !table.empty() &&
               RegisterAcceleratorResource(CPianoRollViewFrame::kResourceId, table.data(),
                                           static_cast<int>(table.size()));
    }();
    return registered;
}

// Answers the child's window rectangle in the parent's client coordinates; GetWindowRect gives
// screen coordinates, which MoveWindow on a sibling could not use.
CRect WindowRectIn(CWnd* parent, HWND child)
{
    RECT r {};
    ::GetWindowRect(child, &r);
    parent->ScreenToClient(&r);
    return CRect(r);
}

} // namespace

// The splitter gets the frame as its layout hook, through which it calls OnRecalcLayout and asks
// for the scroll bar sizes.
CPianoRollViewFrame::CPianoRollViewFrame()
    : m_splitter(this), m_zoomIn(0), m_zoomOut(0), m_rowZoomIn(0), m_rowZoomOut(0)
{
    m_nIDHelp = kHelpId;
}

// Whole pixels, rounded down: with a line height of 12, divisor 2 gives 24 / 2 = 12, divisor 3
// gives 8 and divisor 12 gives 2. A divisor of zero or less gives 0, which callers must not divide
// by.
int CPianoRollViewFrame::RowHeight(int divisor)
{
    return divisor > 0 ? (2 * PianoRollLineHeight()) / divisor : 0;
}

/// Creation

int CPianoRollViewFrame::OnCreate(LPCREATESTRUCT cs)
{
    // The fonts come first because the base call below leads to OnCreateClient, which sizes the
    // panes and the key column from the font's measures.
    InitPianoRollFonts();
    if (CMDIChildWnd::OnCreate(cs) == -1) {
        return -1;
    }
    // The table can be loaded by id only once it is registered; otherwise m_hAccel stays null and
    // PreTranslateMessage skips the shortcuts.
    if (RegisterFrameAccelerators()) {
        m_hAccel = LoadAccelerators(nullptr, MAKEINTRESOURCE(kResourceId));
    }
    EnsurePaletteResources();
    if (!m_toolBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP, kToolBarId) || !m_toolBar.LoadToolBar(kResourceId)) {
        return -1;
    }
    m_toolBar.SetBarStyle(m_toolBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY);
    CreateCombos();
    // The lane was made during the base call, before the boxes had windows, so it fills them here.
    if (CControllerView* lane = GetControllerView()) {
        lane->FillEventTypeCombo();
        lane->FillControllerCombo();
        lane->FillGridCombo();
        lane->FillTrackCombo();
    }
    RecalcLayout();
    return 0;
}

// Lays the four boxes over two widened separators, in three steps: measure a normal separator,
// widen both, then read the item positions again and place the boxes by them.
void CPianoRollViewFrame::CreateCombos()
{
    const int unit = PianoRollCharWidth();
    const int dropDown = kDropDownRows * RowHeight(m_nRowDivisor);
    CRect item;
    m_toolBar.GetItemRect(kSeparatorIndex, &item);
    // The separator's width as loaded, used as the gap around the boxes; it must be read before
    // the separator is widened.
    const int s = item.Width();
    // The bar is as long as its items: a separator after Snap to Grid makes the room the grid and track boxes lie
    // over, as the widened one does for the type and controller boxes.
    const UINT ids[] = { kSelectTool, kDrawTool, kLineTool, kEraseTool, kScrubTool, ID_SEPARATOR, kSnapToGrid,
                         ID_SEPARATOR };
    // Replaces the bar's items, putting the first separator at index 5, Snap to Grid at 6 and the
    // second separator at 7.
    m_toolBar.SetButtons(ids, static_cast<int>(std::size(ids)));
    // Two boxes and three gaps: with a unit of 7 and s of 8 this is 37 * 7 + 24 = 283 pixels. The
    // type box then starts 8 in, the controller box 100 in and ends at 275, leaving the last gap
    // of 8.
    m_toolBar.SetButtonInfo(kSeparatorIndex, ID_SEPARATOR, TBBS_SEPARATOR,
                            (kTypeWidth + kControllerWidth) * unit + 3 * s);
    m_toolBar.SetButtonInfo(kSnapIndex + 1, ID_SEPARATOR, TBBS_SEPARATOR,
                            (kPianoRollViewFrameGridWidth + kTrackWidth) * unit + 3 * s);
    CRect snap;
    // Read after the widening, which pushes Snap to Grid and all that follows it to the right.
    m_toolBar.GetItemRect(kSnapIndex, &snap);
    m_toolBar.GetItemRect(kSeparatorIndex, &item);
    struct ComboPlace {
        CComboBox* combo;
        UINT id;
        int left;
        int width;
        DWORD style;
    };
    const int typeLeft = item.left + s;
    const int controllerLeft = typeLeft + kTypeWidth * unit + s;
    const int gridLeft = snap.right + s;
    const int trackLeft = gridLeft + kPianoRollViewFrameGridWidth * unit + s;
    // Only the controller box is CBS_DROPDOWN, which has an edit field to type in;
    // PreTranslateMessage treats its keys apart for that reason.
    const ComboPlace places[] = {
        { &m_typeCombo, kEventTypeCombo, typeLeft, kTypeWidth, CBS_DROPDOWNLIST },
        { &m_controllerCombo, kControllerCombo, controllerLeft, kControllerWidth, CBS_DROPDOWN },
        { &m_gridCombo, kGridCombo, gridLeft, kPianoRollViewFrameGridWidth, CBS_DROPDOWNLIST },
        { &m_trackCombo, kTrackCombo, trackLeft, kTrackWidth, CBS_DROPDOWNLIST },
    };
    for (const ComboPlace& place : places) {
        // A combo box's creation height includes its opened list, so the drop-down height is added
        // below the item's bottom edge.
        const CRect rect(place.left, item.top, place.left + place.width * unit, item.bottom + dropDown);
        if (place.combo->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | place.style, rect, &m_toolBar, place.id)) {
            place.combo->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(PianoRollFont()), TRUE);
            // The controller lane fills and enables them; until it exists they stay empty.
            place.combo->EnableWindow(FALSE);
        }
    }
}

// Does nothing until the frame and the track box, the rightmost of the four, both have windows. It
// only widens the window and never narrows it.
void CPianoRollViewFrame::FitToolBar()
{
    if (m_hWnd == nullptr || m_trackCombo.m_hWnd == nullptr) {
        return;
    }
    // The combo boxes' widths follow the font, so at the window's given first size the track box can run past the
    // right edge, where a person cannot reach it.
    CRect client;
    GetClientRect(&client);
    const int needed = WindowRectIn(this, m_trackCombo.m_hWnd).right + 2;
    if (needed <= client.Width()) {
        return;
    }
    CRect window;
    GetWindowRect(&window);
    // The shortfall is measured in the client area but added to the outer width, so the borders
    // are kept: a window of 510 with a client width of 500 and 620 needed becomes 630 wide.
    SetWindowPos(nullptr, 0, 0, window.Width() + needed - client.Width(), window.Height(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Order matters here: all six panes are made before any is linked to another, and the zoom buttons
// exist before RecalcLayout, whose hook moves them. The initial updates come last, when the panes
// have their sizes.
BOOL CPianoRollViewFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* context)
{
    // Both shared scroll bars: the row's for the pitches, the column's for time.
    if (!m_splitter.CreateStatic(this, 3, 2, WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, kFirstPaneId)) {
        return FALSE;
    }
    const int row = RowHeight(m_nRowDivisor);
    struct PaneMake {
        int row;
        int col;
        const CRuntimeClass* cls;
        int rows;
    };
    // The last number is the pane's starting height in pitch rows. Both panes of a splitter row
    // carry the same number, since they share one height.
    const PaneMake panes[] = {
        { 0, 0, RUNTIME_CLASS(CEmptyPaneView), 2 },        { 0, 1, RUNTIME_CLASS(CTimeRulerView), 2 },
        { 1, 0, RUNTIME_CLASS(CPianoRollLabelView), 12 },  { 1, 1, RUNTIME_CLASS(CPianoRollView), 12 },
        { 2, 0, RUNTIME_CLASS(CControllerLabelView), 12 }, { 2, 1, RUNTIME_CLASS(CControllerView), 12 },
    };
    for (const PaneMake& pane : panes) {
        // The width of 1 is a placeholder; the key column gets its real width from SetColumnInfo
        // below.
        if (!m_splitter.CreateView(pane.row, pane.col, pane.cls, SIZE { 1, pane.rows * row }, context)) {
            return FALSE;
        }
    }
    // The note view needs its ruler and row height before the panes are told that the splitter is
    // complete.
    if (CPianoRollView* notes = GetNoteView()) {
        notes->SetRuler(GetTimeRuler());
        notes->SetRowDivisor(m_nRowDivisor);
    }
    for (int col = 0; col < 2; ++col) {
        for (int r = 0; r < 3; ++r) {
            if (auto* pane = dynamic_cast<CSplitterView*>(GetPane(r, col))) {
                pane->OnSplitterChanged();
            }
        }
    }
    struct ButtonMake {
        CChkBit* button;
        UINT id;
        UINT picture;
    };
    const ButtonMake buttons[] = { { &m_zoomIn, kZoomIn, kZoomInPicture },
                                   { &m_zoomOut, kZoomOut, kZoomOutPicture },
                                   { &m_rowZoomIn, kRowZoomIn, kZoomInPicture },
                                   { &m_rowZoomOut, kRowZoomOut, kZoomOutPicture } };
    for (const ButtonMake& make : buttons) {
        // Made with an empty rectangle as children of the splitter, because OnRecalcLayout places
        // them in the splitter's coordinates beside its scroll bars.
        if (make.button->CreateButton("", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(), &m_splitter, make.id,
                                      static_cast<int>(make.picture))) {
            make.button->SetAutoRepeat(TRUE);
        }
    }
    const int unit = PianoRollCharWidth();
    // The key column is 15 characters wide and may shrink to 2: 105 and 14 pixels with a unit of
    // 7.
    m_splitter.SetColumnInfo(0, 15 * unit, 2 * unit);
    m_splitter.RecalcLayout();
    for (int col = 0; col < 2; ++col) {
        for (int r = 0; r < 3; ++r) {
            if (auto* pane = dynamic_cast<CView*>(GetPane(r, col))) {
                pane->OnInitialUpdate();
            }
        }
    }
    // Applied after the initial updates so that the keyboard takes over the top pitch the note
    // view has settled on.
    if (CPianoRollView* notes = GetNoteView()) {
        ApplyRows(notes->GetTopPitch());
    }
    m_splitter.SetActivePane(1, 1);
    return TRUE;
}

/// Panes

CWnd* CPianoRollViewFrame::GetPane(int row, int col) const
{
    return m_splitter.m_hWnd != nullptr ? m_splitter.GetPane(row, col) : nullptr;
}

CEmptyPaneView* CPianoRollViewFrame::GetCornerPane() const
{
    return dynamic_cast<CEmptyPaneView*>(GetPane(0, 0));
}

CTimeRulerView* CPianoRollViewFrame::GetTimeRuler() const
{
    return dynamic_cast<CTimeRulerView*>(GetPane(0, 1));
}

CPianoRollView* CPianoRollViewFrame::GetNoteView() const
{
    return dynamic_cast<CPianoRollView*>(GetPane(1, 1));
}

CPianoRollLabelView* CPianoRollViewFrame::GetLabelView() const
{
    return dynamic_cast<CPianoRollLabelView*>(GetPane(1, 0));
}

CControllerView* CPianoRollViewFrame::GetControllerView() const
{
    return dynamic_cast<CControllerView*>(GetPane(2, 1));
}

CControllerLabelView* CPianoRollViewFrame::GetControllerLabelView() const
{
    return dynamic_cast<CControllerLabelView*>(GetPane(2, 0));
}

// The boxes are children of the tool bar, so their WM_COMMAND arrives here first. A nonzero lParam
// marks a message from a control; the range test needs the four box ids to stay consecutive, 6021
// to 6024. Everything else gets the normal tool bar handling.
BOOL CPianoRollViewFrame::CComboToolBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(static_cast<DWORD>(wParam));
    CWnd* owner = GetOwner();
    if (lParam != 0 && id >= kEventTypeCombo && id <= kGridCombo && owner != nullptr) {
        owner->SendMessage(WM_COMMAND, wParam, lParam);
        return TRUE;
    }
    return CToolBar::OnCommand(wParam, lParam);
}

// An id that is none of the others answers the event type box, so a wrong id gives no error.
CComboBox& CPianoRollViewFrame::GetCombo(UINT id)
{
    switch (id) {
    case kControllerCombo:
        return m_controllerCombo;
    case kGridCombo:
        return m_gridCombo;
    case kTrackCombo:
        return m_trackCombo;
    default:
        return m_typeCombo;
    }
}

// Any id other than the three listed answers the row zoom-out button.
CChkBit& CPianoRollViewFrame::GetZoomButton(UINT id)
{
    switch (id) {
    case kZoomIn:
        return m_zoomIn;
    case kZoomOut:
        return m_zoomOut;
    case kRowZoomIn:
        return m_rowZoomIn;
    default:
        return m_rowZoomOut;
    }
}

// All panes get the new owner before any of them recomputes, since the updates that follow may
// read the document through a sibling pane.
void CPianoRollViewFrame::SetDocument(CDocument* doc)
{
    for (int col = 0; col < 2; ++col) {
        for (int r = 0; r < 3; ++r) {
            if (auto* pane = dynamic_cast<CSplitterView*>(GetPane(r, col))) {
                pane->SetOwner(doc);
            }
        }
    }
    if (CPianoRollView* notes = GetNoteView()) {
        notes->OnTrackChanged();
    }
    if (CTimeRulerView* ruler = GetTimeRuler()) {
        ruler->UpdateScrollBars();
    }
    if (CControllerView* lane = GetControllerView()) {
        lane->FillTrackCombo();
        lane->FillControllerCombo();
    }
    if (m_hWnd != nullptr) {
        // RDW_UPDATENOW paints the frame and its children before the call returns, so no pane goes
        // on showing the former document.
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
}

void CPianoRollViewFrame::SetCornerText(const char* text)
{
    if (CEmptyPaneView* corner = GetCornerPane()) {
        corner->SetWindowText(text != nullptr ? text : "");
        corner->Invalidate();
    }
}

// Covers rows 1 and 2 of the right column. A pane that has already drawn its own change passes
// itself to avoid a second repaint; null repaints both.
void CPianoRollViewFrame::InvalidatePanes(CWnd* except)
{
    for (int r = 1; r <= 2; ++r) {
        CWnd* pane = GetPane(r, 1);
        if (pane != nullptr && pane != except) {
            pane->Invalidate();
        }
    }
}

/// Row zoom

void CPianoRollViewFrame::ApplyRows(int topPitch)
{
    CPianoRollView* notes = GetNoteView();
    if (notes == nullptr) {
        return;
    }
    notes->SetRowDivisor(m_nRowDivisor);
    notes->SetTopPitch(topPitch);
    notes->UpdateVScrollBar();
    notes->Invalidate();
    if (CPianoRollLabelView* keys = GetLabelView()) {
        // Reads the pitch back from the note view instead of using the argument, so the keys match
        // the notes even if the view adjusted it.
        keys->SetTopPitch(notes->GetTopPitch());
        keys->Invalidate();
    }
}

// Pitches fall from top to bottom, so the centre pitch is the top one less the rows in half the
// height. With top pitch 80, half height 100 and rows going from 10 to 5 pixels, the centre is 80
// - 10 = 70 and the new top is 70 + 20 = 90.
void CPianoRollViewFrame::SetRowScale(int divisor)
{
    CPianoRollView* notes = GetNoteView();
    const int oldRow = RowHeight(m_nRowDivisor), newRow = RowHeight(divisor);
    // Without a note view or with a row height of 0 there is no centre to work out, and the
    // division would fail, so only the divisor is stored.
    if (notes == nullptr || oldRow <= 0 || newRow <= 0) {
        m_nRowDivisor = divisor;
        return;
    }
    CRect client;
    notes->GetClientRect(&client);
    const int half = client.Height() / 2;
    // Must be worked out with the old row height, before m_nRowDivisor changes.
    const int centre = notes->GetTopPitch() - half / oldRow;
    m_nRowDivisor = divisor;
    ApplyRows(std::min(127, centre + half / newRow));
}

// Steps through the divisors 12, 8, 6, 4, 3, 2; a smaller divisor means taller rows.
void CPianoRollViewFrame::OnRowZoomIn()
{
    if (m_nRowDivisor <= kFirstRowDivisor) {
        return;
    }
    int next = kFirstRowDivisor;
    // GetKeyState is negative while the key is down, so Shift skips the switch and jumps straight
    // to the largest rows.
    if (GetKeyState(VK_SHIFT) >= 0) {
        switch (m_nRowDivisor) {
        case 3:
            next = 2;
            break;
        case 4:
            next = 3;
            break;
        case 6:
            next = 4;
            break;
        case 8:
            next = 6;
            break;
        default:
            next = 8;
            break;
        }
    }
    SetRowScale(next);
}

// The reverse walk, 2, 3, 4, 6, 8, 12; with Shift held it goes straight to 12. The default case
// takes 8 to 12.
void CPianoRollViewFrame::OnRowZoomOut()
{
    if (m_nRowDivisor >= kLastRowDivisor) {
        return;
    }
    int next = kLastRowDivisor;
    if (GetKeyState(VK_SHIFT) >= 0) {
        switch (m_nRowDivisor) {
        case 2:
            next = 3;
            break;
        case 3:
            next = 4;
            break;
        case 4:
            next = 6;
            break;
        case 6:
            next = 8;
            break;
        default:
            next = 12;
            break;
        }
    }
    if (RowHeight(m_nRowDivisor) >= 1) {
        SetRowScale(next);
    }
}

/// Commands

BOOL CPianoRollViewFrame::OnCmdMsg(UINT id, int code, void* extra, CCmdHandlerInfo* handlerInfo)
{
    CPianoRollView* notes = GetNoteView();
    // Panes first for the commands they own.
    CWnd* first = nullptr;
    // These ids go to one pane before the frame looks at them; if that pane declines, the command
    // runs on through the tests below.
    if (id == kZoomIn || id == kZoomOut || id == kSnapToGrid) {
        first = GetTimeRuler();
    } else if (id == 106) {
        first = notes;
    } else if (id == IDOK || id == IDCANCEL || (id >= kEventTypeCombo && id <= kGridCombo)) {
        first = GetControllerView();
    }
    if (first != nullptr && first->OnCmdMsg(id, code, extra, handlerInfo)) {
        return TRUE;
    }
    const bool update = code == CN_UPDATE_COMMAND_UI;
    auto* ui = update ? static_cast<CCmdUI*>(extra) : nullptr;
    // The range test relies on the tool ids being consecutive, with Select the lowest and Scrub
    // the highest.
    if (id >= kSelectTool && id <= kScrubTool && notes != nullptr && (code == CN_COMMAND || update)) {
        if (handlerInfo != nullptr) {
            handlerInfo->pTarget = this;
            return TRUE;
        }
        if (update) {
            if (ui != nullptr) {
                ui->Enable(TRUE);
                // The note view holds the current tool, so the pressed button follows it and the
                // frame keeps no copy.
                ui->SetCheck(notes->GetToolCommand() == id ? 1 : 0);
            }
        } else {
            notes->SetToolCommand(id);
            // The controller lane takes the same tool.
            if (CControllerView* lane = GetControllerView()) {
                lane->SetToolCommand(id);
            }
        }
        return TRUE;
    }
    if (id == kRowZoomIn || id == kRowZoomOut) {
        if (handlerInfo != nullptr) {
            handlerInfo->pTarget = this;
            return TRUE;
        }
        if (update) {
            if (ui != nullptr) {
                // Each button is greyed at its end of the divisor range, matching the early
                // returns in OnRowZoomIn and OnRowZoomOut.
                ui->Enable(id == kRowZoomIn ? m_nRowDivisor > kFirstRowDivisor : m_nRowDivisor < kLastRowDivisor);
            }
            return TRUE;
        }
        // The buttons repeat while held: each press and each repeat step arrives as notification 2.
        if (code == CChkBit::kPressed) {
            if (id == kRowZoomIn) {
                OnRowZoomIn();
            } else {
                OnRowZoomOut();
            }
        }
        // Other notifications from the row zoom buttons are swallowed, so releasing one does not
        // reach the score.
        return TRUE;
    }
    if (id == kSnapOn && code == CN_COMMAND) {
        if (handlerInfo != nullptr) {
            handlerInfo->pTarget = this;
            return TRUE;
        }
        if (CTimeRulerView* ruler = GetTimeRuler()) {
            ruler->SetSnap(true);
        }
        return TRUE;
    }
    if (CFrameWnd::OnCmdMsg(id, code, extra, handlerInfo)) {
        return TRUE;
    }
    // The panes are no document's views: the score shown here takes the menu commands (Undo, Redo, Edit, Notes,
    // Measures) the panes leave, as it does from its own window; only while the window shows, and never a dialog's
    // OK or Cancel.
    if (id == IDOK || id == IDCANCEL || m_hWnd == nullptr || !IsWindowVisible()) {
        return FALSE;
    }
    CVesDoc* doc = notes != nullptr ? notes->GetOwnerDoc() : nullptr;
    return doc != nullptr && doc->OnCmdMsg(id, code, extra, handlerInfo);
}

// The controller box is tested before the accelerators; the other way round, a letter with a
// shortcut would never reach its edit field.
BOOL CPianoRollViewFrame::PreTranslateMessage(MSG* msg)
{
    // Typing in the controller box: Enter applies the name or number, Esc shows the current one again, and the
    // letters are text, not tool keys.
    if (m_controllerCombo.m_hWnd != nullptr && msg->hwnd != nullptr &&
        (msg->hwnd == m_controllerCombo.m_hWnd || ::IsChild(m_controllerCombo.m_hWnd, msg->hwnd))) {
        if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
            if (CControllerView* lane = GetControllerView()) {
                lane->EndControllerEdit(msg->wParam == VK_RETURN);
            }
            // Enter and Esc stop here even without a lane, so they do not go on to the base class
            // as keys.
            return TRUE;
        }
        return CMDIChildWnd::PreTranslateMessage(msg);
    }
    if (m_hAccel != nullptr && msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST &&
        TranslateAccelerator(m_hWnd, m_hAccel, msg)) {
        return TRUE;
    }
    return CMDIChildWnd::PreTranslateMessage(msg);
}

/// Layout

void CPianoRollViewFrame::OnRecalcLayout(CSplitterWndEx* splitter)
{
    const CRect hidden(-1, -1, -1, -1);
    if (HWND vertical = ::GetDlgItem(splitter->m_hWnd, kPianoRollViewFrameNoteRowScrollBar)) {
        const CRect r = WindowRectIn(splitter, vertical);
        const int w = r.Width();
        // A bar too short for both squares keeps its full length and the buttons go to an empty
        // rectangle outside the splitter.
        if (2 * w > r.Height()) {
            m_rowZoomIn.MoveWindow(&hidden);
            m_rowZoomOut.MoveWindow(&hidden);
        } else {
            ::MoveWindow(vertical, r.left, r.top, w, r.Height() - 2 * w, TRUE);
            m_rowZoomOut.MoveWindow(r.left, r.bottom - 2 * w, w, w);
            m_rowZoomIn.MoveWindow(r.left, r.bottom - w, w, w);
        }
    }
    if (HWND horizontal = ::GetDlgItem(splitter->m_hWnd, kNoteColumnScrollBar)) {
        const CRect r = WindowRectIn(splitter, horizontal);
        const int h = r.Height();
        if (2 * h > r.Width()) {
            m_zoomIn.MoveWindow(&hidden);
            m_zoomOut.MoveWindow(&hidden);
        } else {
            ::MoveWindow(horizontal, r.left, r.top, r.Width() - 2 * h, h, TRUE);
            m_zoomOut.MoveWindow(r.right - 2 * h, r.top, h, h);
            m_zoomIn.MoveWindow(r.right - h, r.top, h, h);
        }
    }
}

void CPianoRollViewFrame::OnWindowPosChanging(WINDOWPOS* pos)
{
    CMDIChildWnd::OnWindowPosChanging(pos);
    // A plain move, or a position set before all three rows exist, has no height change to share
    // out.
    if (pos == nullptr || (pos->flags & SWP_NOSIZE) != 0 || m_splitter.m_hWnd == nullptr ||
        m_splitter.GetRowCount() < 3) {
        return;
    }
    CRect window;
    GetWindowRect(&window);
    // Uses the window's height before the change: growing from 400 to 460 gives 60, and shrinking
    // gives a negative number.
    const int d = pos->cy - window.Height();
    // The note row takes the whole change; the controller lane keeps its height.
    int current = 0, minimum = 0;
    m_splitter.GetRowInfo(1, current, minimum);
    m_splitter.SetRowInfo(1, std::max(current + d, 0), minimum);
    m_splitter.GetRowInfo(2, current, minimum);
    m_splitter.SetRowInfo(2, std::max(current - d, 0), minimum);
}

// The controller is told before the base class finishes, and its pointer is cleared so that
// nothing later calls it through this frame.
void CPianoRollViewFrame::OnDestroy()
{
    if (m_pController != nullptr) {
        m_pController->OnFrameDestroyed();
        m_pController = nullptr;
    }
    if (m_hAccel != nullptr) {
        DestroyAcceleratorTable(m_hAccel);
        m_hAccel = nullptr;
    }
    CMDIChildWnd::OnDestroy();
}

/// Focus and Close

void CPianoRollViewFrame::OnSetFocus(CWnd*)
{
    if (m_splitter.m_hWnd != nullptr) {
        m_splitter.SetActivePane(1, 1);
    }
}

// The base handler is not called, because the default answer to WM_CLOSE destroys the window.
void CPianoRollViewFrame::OnClose()
{
    // The window lives as long as the program: Close only hides it.
    if (m_pController != nullptr) {
        m_pController->Hide();
    } else {
        ShowWindow(SW_HIDE);
    }
}
