/*
 * Runs the chord palette: a header strip with four choice panes above a grid of chords, whose
 * selections together make the shared ChordChoice. ChooseInPane or a typed key changes a pane or
 * the grid, and AfterChoice then picks the chord tool, stores the choice and has the name box
 * redrawn. StoreSelection turns pane cells into steps and accidentals and settles the German note
 * names on the way. The remaining code keeps the window's width to whole grid columns and, on the
 * first showing, moves it off the visible score windows where it can.
 */
#include "views/CChordWnd.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "app/CMainToolBar.h"
#include "app/CVesWnd.h"
#include "edit/CChordTool.h"
#include "foundation/CurrentTool.h"
#include "platform/shell/SystemMetrics.h"
#include "platform/win/Input.h"
#include "score/CPreferences.h"
#include "score/TransportState.h"
#include "views/CChordView.h"

IMPLEMENT_DYNAMIC(CChordWnd, CStdWnd)

namespace {
constexpr RECT kPlacement { 30, 100, 630, 370 };
// CreatePalette adds the array index to kRootStep to get a pane's id, and StoreSelection looks for
// an accidental at its step's id plus 2. Rectangles and starts must therefore keep the order of
// the ids: the two step panes, then the two accidental panes.
constexpr RECT kPaneRects[4] { { 54, 6, 231, 28 }, { 54, 30, 231, 52 }, { 239, 6, 283, 28 }, { 239, 30, 283, 52 } };
constexpr int16_t kPaneStarts[4] { 0, CTonePane::kNone, CTonePane::kNone, CTonePane::kNone };
constexpr int16_t kChordWndSharp = 0, kChordWndFlat = 1;
constexpr int kStepB = 6;
} // namespace

CChordWnd::CChordWnd() = default;

CChordWnd::~CChordWnd() = default;

BOOL CChordWnd::CreatePalette()
{
    if (!CreateWnd(kTitleString, 0, kPlacement))
        return FALSE;
    // The frame owns its child windows: the grid is deleted with its window.
    auto* view = new CChordView;
    // A grid whose window was not made has no frame to delete it, so it is deleted here, and
    // m_view stays unset.
    if (!view->CreateView(this, kHeaderHeight)) {
        delete view;
        return FALSE;
    }
    m_view = view;
    if (!m_header.CreateHeader(this))
        return FALSE;
    for (UINT i = 0; i < m_panes.size(); ++i)
        if (!m_panes[i].CreatePane(this, &m_header, CTonePane::kRootStep + i, kPaneRects[i], kPaneStarts[i]))
            return FALSE;
    RecalcLayout();
    ReloadChords();
    FitToColumns();
    return TRUE;
}

void CChordWnd::SetDocument(CVesDoc* doc)
{
    if (m_view != nullptr)
        m_view->SetDocument(doc);
}

void CChordWnd::Refresh(int hint)
{
    switch (hint) {
    case kHintRebuild:
        Invalidate(TRUE);
        // The width is fitted before the grid is recalculated, so that the columns are counted
        // from the final width.
        FitToColumns();
        if (m_view != nullptr)
            m_view->RecalcGrid();
        InitPlacement();
        break;
    case kHintNameBox:
        m_header.RedrawNameBox();
        break;
    default:
        break;
    }
}

void CChordWnd::ReloadChords()
{
    if (m_view != nullptr)
        m_view->RecalcGrid();
    InitPlacement();
}

void CChordWnd::StoreSelection()
{
    const bool german = GetPreferences().IsGermanNames();
    ChordChoice& choice = CurrentChordChoice();
    // The root from its two panes, then the bass from its own.
    for (UINT stepId : { CTonePane::kRootStep, CTonePane::kBassStep }) {
        CTonePane& stepPane = GetPane(stepId);
        CTonePane& accidentalPane = GetPane(stepId + 2);
        int step = stepPane.GetSelection();
        // Cells count from 0 and stored accidentals from 1: the sharp cell 0 becomes 1 and the
        // flat cell 1 becomes 2.
        int accidental = accidentalPane.GetSelection() + 1;
        // H stands for B natural. Without German names the selection moves to the B cell, and a
        // flat is dropped from the pane and from the stored value.
        if (step == CTonePane::kHCell) {
            if (!german)
                stepPane.SetSelection(kStepB, FALSE);
            step = kStepB;
            if (accidental == 2) {
                accidentalPane.ClearSelection(TRUE);
                accidental = 0;
            }
        } else if (step == kStepB && german) {
            // A German B is B flat.
            if (accidentalPane.GetSelection() != CTonePane::kNone)
                accidentalPane.ClearSelection(TRUE);
            // The flat is part of the German letter, so the accidental pane is cleared and the
            // value set here: B with a sharp selected is stored as step 6, accidental 2.
            accidental = 2;
        }
        if (stepId == CTonePane::kRootStep) {
            // A root is stored even when no letter is selected, as step 0. The bass is optional:
            // without a letter hasBass is false and its accidental is stored as 0.
            choice.rootStep = static_cast<BYTE>(step < 0 ? 0 : step);
            choice.rootAccidental = static_cast<BYTE>(accidental);
        } else {
            choice.hasBass = step >= 0;
            choice.bassStep = static_cast<BYTE>(step < 0 ? 0 : step);
            choice.bassAccidental = static_cast<BYTE>(choice.hasBass ? accidental : 0);
        }
    }
    choice.entry = static_cast<int16_t>(m_view != nullptr ? m_view->GetSelectedChordCode() : 0);
}

void CChordWnd::AfterChoice()
{
    TheMainToolBar().SetCurrentTool(kToolChords);
    StoreSelection();
    Refresh(kHintNameBox);
}

void CChordWnd::ChooseInPane(CTonePane& pane, int16_t cell)
{
    pane.SetSelection(cell, TRUE);
    AfterChoice();
    if (m_view != nullptr)
        m_view->SetFocus();
}

void CChordWnd::ShowWnd()
{
    ReloadChords();
    // The search for a clear place runs once, before the window is shown; later showings leave it
    // where the user has put it.
    if (!m_placed) {
        m_placed = true;
        PlaceClearOfScores();
    }
    CStdWnd::ShowWnd();
}

void CChordWnd::PlaceClearOfScores()
{
    CWnd* client = GetParent();
    if (client == nullptr || client->m_hWnd == nullptr)
        return;
    RECT area {};
    client->GetClientRect(&area);
    std::vector<RECT> scores;
    for (CWnd* w = client->GetTopWindow(); w != nullptr; w = w->GetNextWindow()) {
        // Hidden and minimized score windows cover nothing worth keeping clear, so they do not
        // count.
        if (w == this || dynamic_cast<CVesWnd*>(w) == nullptr || !w->IsWindowVisible() || w->IsIconic())
            continue;
        RECT r {};
        w->GetWindowRect(&r);
        client->ScreenToClient(&r);
        scores.push_back(r);
    }
    RECT own {};
    GetWindowRect(&own);
    client->ScreenToClient(&own);
    const int width = own.right - own.left, height = own.bottom - own.top;
    // Candidate corners are the area's own corner and the right and bottom edges of the scores.
    // For one score from 0, 0 to 500, 400 in an area of 1200 x 800, a palette of 600 x 270 fails
    // at 0, 0 and fits at 500, 0.
    std::vector<int> xs { area.left }, ys { area.top };
    for (const RECT& r : scores) {
        xs.push_back(r.right);
        ys.push_back(r.bottom);
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    // Strict comparisons let windows touch: a palette starting at x = 500 does not overlap a score
    // that ends there.
    const auto overlaps = [](const RECT& a, const RECT& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    // Where it stands already (its place as made, or one it was moved to) is kept when it covers none.
    if (std::none_of(scores.begin(), scores.end(), [&](const RECT& r) { return overlaps(own, r); }))
        return;
    for (const int y : ys) {
        for (const int x : xs) {
            const RECT place { x, y, x + width, y + height };
            if (place.right > area.right || place.bottom > area.bottom)
                continue;
            if (std::none_of(scores.begin(), scores.end(), [&](const RECT& r) { return overlaps(place, r); })) {
                SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                return;
            }
        }
    }
    // Nowhere clear: the place inside the area that covers the least of the score windows, so that a window
    // only a little too wide for the room beside a score leaves the score's page in sight.
    const auto covered = [&](const RECT& place) {
        // Sums the overlap with each score by itself, so a spot where two scores lie over each
        // other counts twice.
        long long sum = 0;
        for (const RECT& r : scores) {
            const long long w = std::min(place.right, r.right) - std::max(place.left, r.left);
            const long long h = std::min(place.bottom, r.bottom) - std::max(place.top, r.top);
            if (w > 0 && h > 0)
                sum += w * h;
        }
        return sum;
    };
    // Adds the places flush with the right and bottom edges, which the first search did not try.
    xs.push_back(area.right - width);
    ys.push_back(area.bottom - height);
    RECT best = own;
    long long least = covered(own);
    for (const int y : ys) {
        for (const int x : xs) {
            // Pulls the place back inside the area: with an area 1000 wide and a palette of 600, x
            // = 700 becomes 400. If the palette is wider than the area, the outer max keeps its
            // left edge in sight.
            const int left = std::max<int>(area.left, std::min<int>(x, area.right - width));
            const int top = std::max<int>(area.top, std::min<int>(y, area.bottom - height));
            const RECT place { left, top, left + width, top + height };
            const long long cover = covered(place);
            // A tie changes nothing, so the window moves just for a real gain over where it
            // stands.
            if (cover < least) {
                least = cover;
                best = place;
            }
        }
    }
    if (best.left != own.left || best.top != own.top)
        SetWindowPos(nullptr, best.left, best.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CChordWnd::HideWnd()
{
    CStdWnd::HideWnd();
}

void CChordWnd::OnWndChar(UINT character, UINT)
{
    // Shift as it was when the key was typed, not as it is now.
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    if (!ScoreEditsAllowed() || !IsWindowVisible())
        return;
    const int key = std::toupper(static_cast<int>(character));
    if ((key >= 'A' && key <= 'G') || (key == 'H' && GetPreferences().IsGermanNames())) {
        // Steps count from C: C is 67 and gives 7 % 7 = 0, A is 65 and gives 5, B is 66 and gives
        // 6. H has a cell of its own, which StoreSelection resolves.
        const int step = key == 'H' ? CTonePane::kHCell : (key - 60) % 7;
        GetPane(shift ? CTonePane::kBassStep : CTonePane::kRootStep).SetSelection(static_cast<int16_t>(step), TRUE);
        AfterChoice();
        return;
    }
    if (key == 'S' || key == 'W') {
        GetPane(shift ? CTonePane::kBassAccidental : CTonePane::kRootAccidental)
            .SetSelection(key == 'S' ? kChordWndSharp : kChordWndFlat, TRUE);
        AfterChoice();
        return;
    }
    if (m_view == nullptr)
        return;
    // Keys not taken above go to the grid. Comparing the selection before and after keeps a key
    // that moved nothing from switching to the chord tool.
    const int before = m_view->GetSelection();
    m_view->MoveSelection(character);
    if (m_view->GetSelection() != before)
        AfterChoice();
}

void CChordWnd::InitPlacement()
{
    constexpr int kMinWidth = 400, kMinHeight = kHeaderHeight + 180 + 4;
    constexpr int kMaximizedHeightLess = 24;
    if (m_view == nullptr) {
        m_sizeLimits = RECT {};
        return;
    }
    // The rectangle holds sizes, not a place: left and top are the least width and height, right
    // and bottom the greatest.
    m_sizeLimits = RECT { kMinWidth + 2 * GetSystemMetrics(SM_CXVSCROLL),
                          kMinHeight + 2 * GetSystemMetrics(SM_CYHSCROLL), GetSystemMetrics(SM_CXMAXIMIZED),
                          GetSystemMetrics(SM_CYMAXIMIZED) - kMaximizedHeightLess };
}

void CChordWnd::OnSize(UINT type, int cx, int cy)
{
    CStdWnd::OnSize(type, cx, cy);
    FitToColumns();
}

void CChordWnd::FitToColumns()
{
    if (m_view == nullptr || m_view->m_hWnd == nullptr || IsIconic() || IsZoomed())
        return;
    RECT client {};
    m_view->GetClientRect(&client);
    // The width goes to the nearest whole column: a view of 584 has 84 left over and the window
    // grows by 16, while 630 has 30 left over and it shrinks by 30. Exactly 50 shrinks.
    const int remainder = (client.right - client.left) % CChordView::kCellWidth;
    // Resizing below can bring OnSize back here; a remainder of 0 is what ends that round.
    if (remainder == 0)
        return;
    RECT window {};
    GetWindowRect(&window);
    int width = window.right - window.left - remainder;
    if (remainder > CChordView::kCellWidth / 2)
        width += CChordView::kCellWidth;
    SetWindowPos(nullptr, 0, 0, width, window.bottom - window.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
