/*
 * Edits a working copy of the page rectangle and margins in twips, shown both as numbers and as a
 * picture. InitItems fills the copy from the paper; typing, leaving a field or dragging in the
 * picture changes it. Typed values go through ReadFields and dragged ones through Drag, and both
 * pass ClampMargins before the picture is drawn again. m_showing guards the way back, so that
 * fields filled by the program are not read as typing. The paper is written only when OK passes
 * CheckOk.
 */
#include "edit/CPageSizeDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "draw/CArtist.h"
#include "draw/CPaper.h"
#include "draw/CurrentContext.h"
#include "draw/DrawContext.h"
#include "foundation/AppCursor.h"
#include "foundation/InputState.h"
#include "foundation/Scaling.h"
#include "platform/commdlg/MessageBox.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"
#include "score/ScoreHeader.h"

namespace {

constexpr int kPictureLeft = 16;
constexpr int kPictureTop = 10;
constexpr int kZone = 12;

bool Metric()
{
    return GetMetricUnits() != FALSE;
}

// Both edges count, so the zone is 13 pixels wide and high, a little larger than the 10-pixel
// handle drawn there.
bool InZone(POINT p, int left, int top)
{
    return p.x >= left && p.x <= left + kZone && p.y >= top && p.y <= top + kZone;
}

} // namespace

CPageSizeDlg::CPageSizeDlg(CVesDoc* doc) : CStdDlg(kTemplate), m_doc(doc) {}

void CPageSizeDlg::InitItems()
{
    if (m_doc != nullptr && m_doc->GetScore() != nullptr) {
        m_headerByte = m_doc->GetScore()->Header()[ScoreHeader::kByte0];
        m_doc->GetPaper().GetPageRectTwips(m_page);
        m_doc->GetPaper().GetMarginsTwips(m_margins);
    }
    AddUserItem(kPicture, TRUE);
    GetItemRect(kPicture, &m_preview);
    ShowUnits();
    ShowFields();
    FocusItemSelectAll(kWidth);
}

void CPageSizeDlg::ShowUnits()
{
    const char* name = GetUnitName();
    for (int id = kFirstUnit; id <= kLastUnit; ++id) {
        SetItemText(id, name);
    }
}

void CPageSizeDlg::ShowFields()
{
    // Each field shown reports a change: the others still show their old values then, and must not be read.
    const bool showing = m_showing;
    m_showing = true;
    SetItemMeasure(kWidth, GetPageWidth(), kMinSide, kMaxWidth);
    SetItemMeasure(kHeight, GetPageHeight(), kMinSide, kMaxHeight);
    SetItemMeasure(kLeft, m_margins.left, 0, GetPageWidth() / 2);
    SetItemMeasure(kTop, m_margins.top, 0, GetPageHeight() / 2);
    SetItemMeasure(kRight, m_margins.right, 0, GetPageWidth() / 2);
    SetItemMeasure(kBottom, m_margins.bottom, 0, GetPageHeight() / 2);
    // The former value comes back, not false, so a call made while showing does not end the guard
    // early.
    m_showing = showing;
}

// A page narrowed to 2880 twips allows 1440, so a left margin of 2000 becomes 1440.
void CPageSizeDlg::ClampMargins()
{
    const int32_t halfWidth = GetPageWidth() / 2;
    const int32_t halfHeight = GetPageHeight() / 2;
    m_margins.left = std::clamp<int32_t>(m_margins.left, 0, halfWidth);
    m_margins.right = std::clamp<int32_t>(m_margins.right, 0, halfWidth);
    m_margins.top = std::clamp<int32_t>(m_margins.top, 0, halfHeight);
    m_margins.bottom = std::clamp<int32_t>(m_margins.bottom, 0, halfHeight);
}

void CPageSizeDlg::ReadFields()
{
    // The fields answer values inside their ranges.
    const int32_t width = GetItemMeasure(kWidth);
    const int32_t height = GetItemMeasure(kHeight);
    // The page starts at 0, 0 again, dropping any shift that a drag of the picture left in m_page.
    m_page = RECT { 0, 0, width, height };
    m_margins = RECT { GetItemMeasure(kLeft), GetItemMeasure(kTop), GetItemMeasure(kRight), GetItemMeasure(kBottom) };
    // The margin fields keep the ranges of the page size last shown, so a width just typed may be
    // too small for them.
    ClampMargins();
}

bool CPageSizeDlg::TypedOutside(int id, int16_t low, int16_t high) const
{
    // The fields answer values already brought into range: the text itself says what was typed.
    char text[32] = {};
    GetItemText(id, text, sizeof text - 1);
    char* end = nullptr;
    const double typed = std::strtod(text, &end);
    // Text that does not start with a number, an empty field included, counts as outside.
    if (end == text) {
        return true;
    }
    // The limits are in hundredths of the unit shown: 8.5 typed becomes 850. Rounding matters, as
    // 1.15 times 100 falls just under 115 and would be cut to 114.
    const long hundredths = std::lround(typed * 100.0);
    return hundredths < low || hundredths > high;
}

bool CPageSizeDlg::CheckOk()
{
    // A value typed outside its range keeps the dialog open on that field.
    const int16_t halfWidth = static_cast<int16_t>(TwipsToMeasure(GetItemMeasure(kWidth) / 2));
    const int16_t halfHeight = static_cast<int16_t>(TwipsToMeasure(GetItemMeasure(kHeight) / 2));
    const struct {
        int id;
        int16_t low, high;
    } checks[] = {
        { kWidth, static_cast<int16_t>(TwipsToMeasure(kMinSide)), static_cast<int16_t>(TwipsToMeasure(kMaxWidth)) },
        { kHeight, static_cast<int16_t>(TwipsToMeasure(kMinSide)), static_cast<int16_t>(TwipsToMeasure(kMaxHeight)) },
        { kLeft, 0, halfWidth },
        { kTop, 0, halfHeight },
        { kRight, 0, halfWidth },
        { kBottom, 0, halfHeight },
    };
    for (const auto& check : checks) {
        if (TypedOutside(check.id, check.low, check.high)) {
            FocusItemSelectAll(check.id);
            MessageBeep(MB_ICONEXCLAMATION);
            return false;
        }
    }
    // Margins that meet leave the page no room for music, and a page without room is no page the score can be kept
    // on: refused like a value outside its range, on the second margin of the pair.
    const int32_t width = GetItemMeasure(kWidth);
    const int32_t height = GetItemMeasure(kHeight);
    // Each margin may reach half the page, so two at the limit meet: on a page 12240 wide, 6120
    // and 6120 add up to 12240 and the right margin is refused.
    const int id = GetItemMeasure(kLeft) + GetItemMeasure(kRight) >= width    ? kRight
                   : GetItemMeasure(kTop) + GetItemMeasure(kBottom) >= height ? kBottom
                                                                              : 0;
    if (id != 0) {
        FocusItemSelectAll(id);
        MessageBeep(MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

void CPageSizeDlg::OnItemHit(int id)
{
    if (id == IDOK) {
        if (!CheckOk()) {
            // A refused OK returns with the result code cleared, before the base class handles the
            // click.
            m_resultCode = 0;
            return;
        }
        ReadFields();
        if (m_doc != nullptr && m_doc->GetScore() != nullptr) {
            CPaper& paper = m_doc->GetPaper();
            paper.SetSize(GetPageWidth(), GetPageHeight());
            paper.SetMargins(m_margins);
            m_doc->RecalcPageRects();
            if (!GetPreferences().GetPageOverflowMoves()) {
                m_doc->GetScore()->FitPageHeight(false);
            }
            // The header byte read when the dialog opened is written back after the paper and page
            // steps above.
            m_doc->GetScore()->Header()[ScoreHeader::kByte0] = m_headerByte;
        }
    } else if (id >= kWidth && id <= kBottom) {
        if (m_showing) {
            return;
        }
        // The fields are left as typed here, since ShowFields would rewrite a number while it is
        // being entered; OnItemKillFocus does that later.
        ReadFields();
        Redraw();
    } else if (id >= kFirstUnit && id <= kLastUnit) {
        // Read before the switch, while the texts are still in the old unit; ShowFields then
        // writes the same twips in the new one.
        ReadFields();
        // The choice is the user's preference from now on.
        const bool metric = !Metric();
        SetMetricUnits(metric ? TRUE : FALSE);
        GetPreferences().SetFlag(PrefField::kUnits, metric);
        GetPreferences().Save();
        ShowFields();
        ShowUnits();
    } else if (id == kPicture) {
        Drag();
    }
    CStdDlg::OnItemHit(id);
}

void CPageSizeDlg::OnItemKillFocus(int id)
{
    if (id >= kWidth && id <= kBottom && !m_showing) {
        ReadFields();
        ShowFields();
        Redraw();
    }
}

// A page of 12240 by 15840 twips is drawn 153 by 198 pixels. The origin of m_page counts too, so a
// shifted page takes its margins along.
RECT CPageSizeDlg::PagePicture() const
{
    const int left = m_preview.left + kPictureLeft;
    const int top = m_preview.top + kPictureTop;
    return RECT { left + m_page.left / kTwipsPerPixel, top + m_page.top / kTwipsPerPixel,
                  left + m_page.right / kTwipsPerPixel, top + m_page.bottom / kTwipsPerPixel };
}

RECT CPageSizeDlg::MarginPicture() const
{
    const RECT page = PagePicture();
    return RECT { page.left + m_margins.left / kTwipsPerPixel, page.top + m_margins.top / kTwipsPerPixel,
                  page.right - m_margins.right / kTwipsPerPixel, page.bottom - m_margins.bottom / kTwipsPerPixel };
}

void CPageSizeDlg::DrawUserItem(int id)
{
    CArtist* artist = Current().artist;
    if (id != kPicture || artist == nullptr) {
        CStdDlg::DrawUserItem(id);
        return;
    }
    const RECT page = PagePicture();
    const RECT margins = MarginPicture();
    artist->FrameRect(page);
    artist->FrameRect(RECT { page.right + 1, page.bottom + 1, page.right + 1 + kHandle, page.bottom + 1 + kHandle });
    artist->FrameRectDotted(margins);
    artist->FrameRect(
        RECT { margins.left + 1, margins.top + 1, margins.left + 1 + kHandle, margins.top + 1 + kHandle });
    // The offset of 11 puts a 10-pixel handle one pixel inside the corner, matching the one at the
    // top left.
    artist->FrameRect(
        RECT { margins.right - 11, margins.bottom - 11, margins.right - 11 + kHandle, margins.bottom - 11 + kHandle });
}

void CPageSizeDlg::Redraw()
{
    CArtist* artist = Current().artist;
    if (artist == nullptr) {
        return;
    }
    // The white fill wipes the frames of the former size, which would otherwise stay under the new
    // ones.
    artist->FillRectColor(m_preview, CArtist::kWhite);
    DrawUserItem(kPicture);
}

void CPageSizeDlg::Drag()
{
    // From the press's own point, following the moves in the order they came, up to the release.
    CHeldPress press(m_hWnd);
    POINT start = press.Start();
    ScreenToView(&start);
    const RECT page = PagePicture();
    const RECT margins = MarginPicture();
    enum class Kind { kTopLeft, kBottomRight, kPageCorner, kMove, kNone } kind = Kind::kNone;
    // The margin corners are tried before the page, because they lie inside it and a press there
    // would otherwise move the whole picture.
    if (InZone(start, margins.left + 1, margins.top + 1)) {
        kind = Kind::kTopLeft;
    } else if (InZone(start, margins.right - kZone, margins.bottom - kZone)) {
        kind = Kind::kBottomRight;
    } else if (InZone(start, page.right + 1, page.bottom + 1)) {
        kind = Kind::kPageCorner;
    } else if (::PtInRect(&page, start)) {
        kind = Kind::kMove;
    }
    if (kind == Kind::kNone) {
        return;
    }
    if (kind == Kind::kMove) {
        SetAppCursor(kMoveCursor);
    } else if (kind != Kind::kPageCorner) {
        HideMouseCursor();
    }
    // Steps are reckoned from the values at the press, so a pointer that runs past a limit and
    // comes back finds the same dragged value at the same place.
    const RECT startPage = m_page;
    const RECT startMargins = m_margins;
    POINT now = start;
    while (press.Next(&now)) {
        ScreenToView(&now);
        // A pixel of travel counts 20 twips, a quarter of the picture's scale: 40 pixels change a
        // margin by 800 twips, which is 10 pixels in the picture.
        const int32_t dx = (now.x - start.x) * kDragTwipsPerPixel;
        const int32_t dy = (now.y - start.y) * kDragTwipsPerPixel;
        const RECT oldPage = m_page;
        const RECT oldMargins = m_margins;
        switch (kind) {
        case Kind::kTopLeft:
            m_margins.left = startMargins.left + dx;
            m_margins.top = startMargins.top + dy;
            break;
        case Kind::kBottomRight:
            m_margins.right = startMargins.right - dx;
            m_margins.bottom = startMargins.bottom - dy;
            break;
        case Kind::kPageCorner:
            m_page.right =
                startPage.left + std::clamp<int32_t>(startPage.right - startPage.left + dx, kMinSide, kMaxWidth);
            m_page.bottom =
                startPage.top + std::clamp<int32_t>(startPage.bottom - startPage.top + dy, kMinSide, kMaxHeight);
            break;
        // Times 4 makes 80 twips a pixel, so the picture keeps up with the pointer: 5 pixels give
        // 400 twips, drawn as 5 pixels.
        default:
            // The picture moves; the page's size stays, so no value changes.
            m_page = RECT { startPage.left + dx * 4, startPage.top + dy * 4, startPage.right + dx * 4,
                            startPage.bottom + dy * 4 };
            break;
        }
        // Margins dragged out of range are brought back here: 1440 less 100 pixels of 20 twips is
        // -560, which becomes 0.
        ClampMargins();
        // Clamping can leave everything as it was; then neither fields nor picture are shown
        // again.
        if (std::memcmp(&oldPage, &m_page, sizeof(RECT)) == 0 &&
            std::memcmp(&oldMargins, &m_margins, sizeof(RECT)) == 0) {
            continue;
        }
        if (kind != Kind::kMove) {
            ShowFields();
        }
        Redraw();
    }
    // Undoes the cursor change made for the same kind of drag; the page corner made none.
    if (kind == Kind::kMove) {
        SetArrowCursor();
    } else if (kind != Kind::kPageCorner) {
        ShowMouseCursor();
    }
    Redraw();
}
