/*
 * Shows the pedal diagram and turns clicks into pedal states. Clicks change only m_working, which
 * is filled in the constructor and copied back to the caller's bytes on OK, so those bytes must
 * outlive the dialog. Drawing and hit testing both go through PedalX and the control's vertical
 * centre, which keeps a click and the stroke it moves in step.
 */
#include "edit/CHarpDlg.h"

#include <cstring>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "foundation/ProgramResources.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/win/Input.h"
#include "platform/win/WinDefs.h"
#include "platform/win/Window.h"

namespace {

constexpr const char* kHarpDlgResourceName = "harp-dialog.txt";
// The line and bar of the large diagram, in pixels.
constexpr int kLineStart = 10;
constexpr int kLineLength = 99;
constexpr int kBarOffset = 45;
constexpr int kBarHalfHeight = 18;

int CentreOf(const RECT& control)
{
    return (control.top + control.bottom) / 2;
}

} // namespace

CHarpDlg::CHarpDlg(BYTE* states, CWnd* parent) : CStdDlg(kTemplate, parent), m_states(states)
{
    std::memcpy(m_working, states, sizeof m_working);
}

bool CHarpDlg::RegisterTemplate()
{
    return RegisterDialogFile(kHarpDlgResourceName, { kTemplate });
}

int CHarpDlg::PedalX(const RECT& control, int i)
{
    int x = control.left + kFirstPedal;
    for (int k = 0; k < i; ++k) {
        // The gap after the third pedal is double, leaving room for the bar. With the control's
        // left at 0 the strokes stand at 16, 28, 40, 64, 76, 88 and 100.
        x += k == 2 ? 2 * kSpacing : kSpacing;
    }
    return x;
}

int CHarpDlg::PedalAt(const RECT& control, POINT point)
{
    for (int i = 0; i < HarpPedalRecord::kPedals - 1; ++i) {
        // The first pedal whose right edge reaches the point wins. With the left at 0, x 30 picks
        // the second pedal and x 50, in the wide gap, the fourth; points further right fall to the
        // last.
        if (PedalX(control, i) + kHalf >= point.x) {
            return i;
        }
    }
    return HarpPedalRecord::kPedals - 1;
}

int CHarpDlg::StateAt(const RECT& control, POINT point)
{
    const int centre = CentreOf(control);
    // With the centre at 50, heights above 44 on the screen mean up, 44 to 55 the middle, and 56
    // onwards down.
    if (point.y < centre - kHalf) {
        return HarpPedalRecord::kUp;
    }
    return point.y < centre + kHalf ? HarpPedalRecord::kMiddle : HarpPedalRecord::kDown;
}

void CHarpDlg::ClickAt(POINT point)
{
    RECT control {};
    GetItemRect(kDiagram, &control);
    // States are signed values kept in bytes; DrawUserItem casts them back through int8_t to get
    // the sign.
    m_working[PedalAt(control, point)] = static_cast<BYTE>(static_cast<int8_t>(StateAt(control, point)));
    if (m_hWnd != nullptr) {
        ::InvalidateRect(::GetDlgItem(m_hWnd, kDiagram), nullptr, TRUE);
    }
}

void CHarpDlg::InitItems()
{
    AddUserItem(kDiagram, TRUE);
}

void CHarpDlg::OnItemHit(int id)
{
    CStdDlg::OnItemHit(id);
    if (id == kDiagram) {
        // The hit brings only the control's id, so the point is read from the pointer and
        // converted to the dialog's coordinates.
        POINT point {};
        ::GetCursorPos(&point);
        ::ScreenToClient(m_hWnd, &point);
        ClickAt(point);
        return;
    }
    if (id == IDOK) {
        std::memcpy(m_states, m_working, sizeof m_working);
    }
}

void CHarpDlg::DrawUserItem(int id)
{
    CArtist* artist = Current().artist;
    if (id != kDiagram || artist == nullptr) {
        CStdDlg::DrawUserItem(id);
        return;
    }
    RECT control {};
    GetItemRect(id, &control);
    const int centre = CentreOf(control);
    const int left = control.left + kLineStart;
    artist->SetPenWidth(20);
    artist->DrawLine(left, centre, left + kLineLength, centre);
    artist->DrawLine(left + kBarOffset, centre - kBarHalfHeight, left + kBarOffset, centre + kBarHalfHeight);
    artist->SetPenWidth(80);
    for (int i = 0; i < HarpPedalRecord::kPedals; ++i) {
        const int state = static_cast<int8_t>(m_working[i]);
        // Each stroke is kSpacing high. With the centre at 50, a negative state spans 32 to 44,
        // zero 44 to 56 and a positive one 56 to 68.
        const int top = state < 0 ? centre - 3 * kHalf : state > 0 ? centre + kHalf : centre - kHalf;
        const int x = PedalX(control, i);
        artist->DrawLine(x, top, x, top + kSpacing);
    }
    artist->SetPenWidth(20);
}
