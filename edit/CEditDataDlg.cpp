/*
 * Shows one measure's velocities, controller-type events or tempo as a graph and turns pointer
 * strokes into score changes. InitItems sets the measure, the graph rectangle and the zoom on
 * which all coordinate conversions rest. A stroke is first collected as one height per pixel
 * column in m_columns; ApplyColumns then converts columns to times and heights to values and hands
 * them to LaneEvents, which works on the score itself. Scroll and zoom state is shared by the
 * conversions and the drawing, so it has to be updated before anything is redrawn. Kind,
 * controller and tool outlive the dialog.
 */
#include "edit/CEditDataDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawContext.h"
#include "edit/InstrumentLinks.h"
#include "foundation/AppCursor.h"
#include "foundation/InputState.h"
#include "foundation/ProgramResources.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/CDC.h"
#include "platform/win/Input.h"
#include "platform/win/Painting.h"
#include "platform/win/Window.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CItemArray.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/LaneEvents.h"

namespace {

// The position in this list is taken as the kind code when the combo is read, so the order has to
// match the kind constants.
constexpr const char* kEditDataDlgKindNames[] = { "Velocity", "Wheel", "ChnAft", "Control", "Tempo" };
// The graph's drawing starts this far below its top edge; the scroll range leaves twice that.
constexpr int kTopGap = 8;
// Counted in ticks, so the margin shrinks with the zoom: at 50 per cent it is 60 pixels wide.
constexpr int kMargin = 120;
constexpr int kColourGuide = 6;
constexpr int kColourData = 1;
constexpr int kColourStroke = 3;

struct ButtonPlace {
    int id;
    UINT picture;
    int image;
    RECT units; // dialog units: left, top, right, bottom
};

// Row i describes m_buttons[i]. InitItems, UpdateControls and ShowTool index both with the same
// number, so the two must have the same length and order.
constexpr ButtonPlace kButtonPlaces[] = {
    { CEditDataDlg::kDrawButton, CEditDataDlg::kToolPicture, 1, { 8, 4, 24, 18 } },
    { CEditDataDlg::kLineButton, CEditDataDlg::kToolPicture, 2, { 26, 4, 42, 18 } },
    { CEditDataDlg::kEraseButton, CEditDataDlg::kToolPicture, 3, { 44, 4, 60, 18 } },
    { CEditDataDlg::kZoomOutX, CEditDataDlg::kZoomOutPicture, 0, { 318, 180, 329, 191 } },
    { CEditDataDlg::kZoomInX, CEditDataDlg::kZoomInPicture, 0, { 331, 180, 342, 191 } },
    { CEditDataDlg::kZoomOutY, CEditDataDlg::kZoomOutPicture, 0, { 356, 142, 367, 153 } },
    { CEditDataDlg::kZoomInY, CEditDataDlg::kZoomInPicture, 0, { 356, 155, 367, 166 } },
};

int ToolButton(int tool)
{
    // Relies on the three tool buttons having consecutive ids in the order of the tool codes;
    // OnItemHit does the reverse by subtracting kDrawButton.
    return CEditDataDlg::kDrawButton + std::clamp(tool, 0, 2);
}

// The five guide values of a kind, bottom to top.
std::array<int32_t, 5> GuideValues(int kind)
{
    if (kind == CEditDataDlg::kWheel) {
        // Raw wheel values, with the rest position in the middle; the top guide is the highest
        // value, 16383, not 16384.
        return { 0, 4096, 8192, 12288, 16383 };
    }
    if (kind == CEditDataDlg::kTempo) {
        return { 0, 100, 200, 300, 400 };
    }
    return { 0, 32, 64, 96, 127 };
}

} // namespace

CEditDataDlg::Choices& CEditDataDlg::ProgramChoices()
{
    // A function static, so the next dialog opens with the last kind, controller and tool. Zoom
    // and scroll are members and start afresh.
    static Choices choices;
    return choices;
}

CEditDataDlg::CEditDataDlg(CVesDoc* doc) : CStdDlg(kTemplate), m_doc(doc) {}

bool CEditDataDlg::Run()
{
    if (!RegisterDialogFile("midi-data-dialog.txt", { kTemplate })) {
        return false;
    }
    return DoModal() == IDOK;
}

void CEditDataDlg::MarkChanged()
{
    m_changed = true;
    EnableItem(IDOK, TRUE);
}

/// Coordinates

int32_t CEditDataDlg::TicksToPixels(int32_t ticks) const
{
    // At zoom 100 a tick is one pixel; at 50, 240 ticks take 120 pixels.
    return MulDiv(ticks, m_zoomX, 100);
}

int32_t CEditDataDlg::ValueToPixels(int32_t value) const
{
    return MulDiv(value, m_zoomY, 100);
}

int32_t CEditDataDlg::XOfTime(int32_t time) const
{
    // With the graph's left at 10, zoom 50 and no scroll, the margin takes 60 pixels, so time 0
    // lies at x = 70 and time 240 at x = 190.
    return m_graph.left + TicksToPixels(kMargin) - m_scrollX + TicksToPixels(time);
}

int32_t CEditDataDlg::TimeOfX(int32_t x) const
{
    // The inverse of XOfTime, apart from rounding: below zoom 100 a pixel covers more than one
    // tick. Points in the margins give negative times or times past the measure's end, which
    // callers have to deal with.
    return MulDiv(x - (m_graph.left + TicksToPixels(kMargin) - m_scrollX), 100, m_zoomX);
}

int32_t CEditDataDlg::YOfValue(int32_t value) const
{
    // Wheel values are divided by 128 so that they fit the same 128-high range as the other
    // controllers. At zoom 150, value 8192 becomes 12288 / 128 = 96 pixels, half of the 192 the
    // range takes. The height is then subtracted because y grows downwards.
    const int32_t pixels = ProgramChoices().kind == kWheel ? ValueToPixels(value) / 128 : ValueToPixels(value);
    return m_graph.top + kTopGap - m_scrollY + ValueToPixels(m_range) - pixels;
}

int32_t CEditDataDlg::ValueOfY(int32_t y) const
{
    int32_t height = m_graph.top + kTopGap - m_scrollY + ValueToPixels(m_range) - y;
    if (ProgramChoices().kind == kWheel) {
        // Scaled up before the division by the zoom, so precision is not lost: 96 pixels at zoom
        // 150 give 12288 * 100 / 150 = 8192.
        height *= 128;
    }
    return MulDiv(height, 100, m_zoomY);
}

int32_t CEditDataDlg::BaselineValue(bool erasing) const
{
    // Where a stroke's vertical lines start: the wheel is drawn from its centre, up or down, while
    // erasing sweeps from the bottom for every kind.
    return ProgramChoices().kind == kWheel && !erasing ? LaneEvents::kWheelCentre : 0;
}

void CEditDataDlg::FormatReadout(POINT point, char* time, int timeSize, char* value, int valueSize) const
{
    // Points in the left margin read as the start of the measure.
    int32_t t = std::max(TimeOfX(point.x), 0);
    int bar = m_barIndex + 1;
    // Times at or past the measure's end count into the next measure.
    if (m_barLength > 0 && t >= m_barLength) {
        t -= m_barLength;
        ++bar;
    }
    // Keeps the two divisions below from dividing by zero when no beat length is set.
    const int32_t beatLength = std::max(m_beatLength, 1);
    // In measure 5 with 240-tick beats and a length of 960, tick 250 reads 5:02:010; tick 1000 has
    // become tick 40 of the next measure and reads 6:01:040.
    std::snprintf(time, static_cast<size_t>(timeSize), "%d:%02d:%03d", bar, t / beatLength + 1, t % beatLength);
    const int kind = ProgramChoices().kind;
    int32_t v = ValueOfY(point.y);
    if (kind == kWheel) {
        // The wheel is shown as a signed distance from its centre, so its rest position reads 0.
        v = std::clamp(v, 0, 16383) - LaneEvents::kWheelCentre;
    } else {
        v = std::clamp(v, 0, kind == kTempo ? 400 : 127);
    }
    std::snprintf(value, static_cast<size_t>(valueSize), "%d", v);
}

void CEditDataDlg::ShowReadout(POINT point)
{
    char time[32] = {};
    char value[16] = {};
    FormatReadout(point, time, sizeof time, value, sizeof value);
    SetItemTextQuietly(kTimeReadout, time);
    SetItemTextQuietly(kValueReadout, value);
}

/// Setting up

void CEditDataDlg::ResetVertical()
{
    const bool tempo = ProgramChoices().kind == kTempo;
    // Each range is paired with a zoom that gives a similar height: 400 at 50 per cent is 200
    // pixels, 128 at 150 per cent is 192.
    m_range = tempo ? 400 : 128;
    m_zoomY = tempo ? 50 : 150;
    m_scrollY = 0;
}

void CEditDataDlg::UpdateHorizontalRange()
{
    const int32_t width = m_graph.right - m_graph.left;
    // The furthest scroll is the content's width less the graph's, or 0 when it all fits: 1200
    // pixels in a 500-pixel graph leave 700. The upper bound keeps the value within the 16-bit
    // scroll range.
    SetScrollRange(kHScroll, 0, static_cast<int16_t>(std::clamp(TicksToPixels(m_scrolledWidth) - width, 0, 32767)));
    // The base version only moves the bar; the override would also shift pixels. Callers set
    // m_scrollX to 0 themselves to agree with it.
    CStdDlg::SetScrollPos(kHScroll, 0);
}

void CEditDataDlg::UpdateVerticalRange(bool centre)
{
    const int32_t height = m_graph.bottom - m_graph.top;
    // At tempo zoom 100 a graph 216 pixels high gives 400 + 16 - 216 = 200, and centring then
    // starts at 100.
    const int32_t max = std::clamp(ValueToPixels(m_range) + 2 * kTopGap - height, 0, 32767);
    SetScrollRange(kVScroll, 0, static_cast<int16_t>(max));
    m_scrollY = centre ? max / 2 : 0;
    CStdDlg::SetScrollPos(kVScroll, static_cast<int16_t>(m_scrollY));
}

void CEditDataDlg::InitItems()
{
    Choices& choices = ProgramChoices();
    // The stored choices are brought into range first, since they select combo rows and a tool
    // button below.
    choices.kind = std::clamp<int32_t>(choices.kind, kVelocity, kTempo);
    choices.controller = std::clamp<int32_t>(choices.controller, 0, 127);
    choices.tool = std::clamp<int32_t>(choices.tool, kDrawTool, kEraseTool);
    m_changed = false;
    m_scrollX = 0;
    m_zoomX = 100;
    ResetVertical();
    CScore* score = m_doc != nullptr ? m_doc->GetScore() : nullptr;
    // With nothing to edit the setup stops here without setting m_bar; Stroke and DrawUserItem
    // test it for null.
    if (score == nullptr || score->GetBarCount() <= 0 || score->GetTrackCount() <= 0) {
        return;
    }
    const CScoreCursor& cursor = m_doc->GetCursor();
    m_barIndex = std::clamp<int>(cursor.bar, 0, score->GetBarCount() - 1);
    const int track = std::clamp<int>(cursor.track, 0, score->GetTrackCount() - 1);
    m_bar = score->GetBar(m_barIndex);
    m_trkBar = score->GetTrackBar(track, m_barIndex);
    m_track = score->GetTrack(track);
    m_barLength = m_bar->GetBarLength();
    m_beatLength = m_bar->GetBeatLength();
    m_beats = m_bar->GetBeatsPerBar();

    char name[64] = {};
    m_track->GetName(name, sizeof name);
    SetItemText(kTrackName, name[0] != '\0' ? name : std::to_string(track + 1).c_str());
    SetItemText(kBarNumber, std::to_string(m_barIndex + 1).c_str());

    AddUserItem(kBeatRuler, FALSE);
    AddUserItem(kValueScale, FALSE);
    AddUserItem(kGraph, TRUE);
    // Has to precede the column buffer, the fitting zoom and both scroll ranges, which are all
    // measured from this rectangle.
    GetItemRect(kGraph, &m_graph);
    const int32_t graphWidth = m_graph.right - m_graph.left;
    // One entry per pixel column of the graph, however wide the dialog's font makes it.
    m_columns.assign(static_cast<size_t>(std::max(graphWidth, 0)), kUndrawn);

    // The graph shows 120 ticks either side of the measure; the zoom steps down until the measure fits.
    m_scrolledWidth = m_barLength + 2 * kMargin;
    // A 960-tick measure in a 500-pixel graph still takes 528 pixels at 55 and stops at 50, where
    // it takes 480. The floor of 5 keeps the zoom, a divisor in TimeOfX, above zero.
    while (m_zoomX > 5 && TicksToPixels(m_barLength) >= graphWidth) {
        m_zoomX -= 5;
    }
    // The fitting zoom becomes the lower limit for zooming out, so the measure cannot be made
    // smaller than this.
    m_fitZoom = m_zoomX;
    UpdateHorizontalRange();
    UpdateVerticalRange(false);

    // The controllers as the instrument on the track's first voice's port and channel names them (by number
    // while no definitions are loaded).
    const InstrumentLinks& links = GetInstrumentLinks();
    // Row c must stand for controller c, because the selected row is used directly as the
    // controller number. The number is put in first and remains when there is no naming function.
    for (int c = 0; c < 128; ++c) {
        std::string controller = std::to_string(c);
        if (links.controllerName) {
            links.controllerName(m_track->GetVoiceDevice(0), m_track->GetVoiceChannel(0), c, &controller);
        }
        AddComboString(kControllerCombo, controller.c_str());
    }
    for (const char* kind : kEditDataDlgKindNames) {
        AddComboString(kKindCombo, kind);
    }
    SetComboSel(kKindCombo, choices.kind);
    SetComboSel(kControllerCombo, choices.controller);

    size_t i = 0;
    for (const ButtonPlace& place : kButtonPlaces) {
        RECT r = place.units;
        MapDialogRect(&r);
        CDlgBtn& button = m_buttons[i++];
        const bool tool = place.picture == kToolPicture;
        // A button that cannot be created is passed over but keeps its index; later code checks
        // its window handle before using it.
        if (button.CreateButton(this, r, static_cast<UINT>(place.id), static_cast<int>(place.picture), tool ? 16 : 12,
                                tool ? 15 : 12)) {
            button.SetDlgCtrlID(place.id);
            button.SetImages(place.image);
        }
    }
    UpdateControls();
    ShowTool(choices.tool, true);
}

void CEditDataDlg::UpdateControls()
{
    const int kind = ProgramChoices().kind;
    // The picture buttons are enabled through their own objects, found by id; other ids, and a
    // button without a window, go to the dialog's item call.
    const auto enable = [&](int id, bool on) {
        for (size_t i = 0; i < m_buttons.size(); ++i) {
            if (kButtonPlaces[i].id == id && m_buttons[i].m_hWnd != nullptr) {
                m_buttons[i].Enable(on ? TRUE : FALSE);
                return;
            }
        }
        EnableItem(id, on ? TRUE : FALSE);
    };
    enable(kZoomInX, m_zoomX < 100);
    enable(kZoomOutX, m_zoomX > m_fitZoom);
    // Only wheel and tempo zoom vertically; the other kinds stay at 150. These limits are repeated
    // in OnItemHit and have to be changed in both places.
    const bool vertical = kind == kWheel || kind == kTempo;
    enable(kZoomInY, vertical && m_zoomY < (kind == kWheel ? 400 : 100));
    enable(kZoomOutY, vertical && m_zoomY > (kind == kWheel ? 150 : 50));
    enable(kHScroll, GetScrollMax(kHScroll) > GetScrollMin(kHScroll));
    enable(kVScroll, GetScrollMax(kVScroll) > GetScrollMin(kVScroll));
    enable(kControllerCombo, kind == kControl);
    enable(IDOK, m_changed);
}

void CEditDataDlg::ShowTool(int tool, bool pressed)
{
    const int id = ToolButton(tool);
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        CDlgBtn& button = m_buttons[i];
        // The button can only be toggled, so its state is compared first; a second call with the
        // same state would otherwise flip it back.
        if (kButtonPlaces[i].id == id && button.m_hWnd != nullptr && button.IsPressed() != pressed) {
            button.TogglePressed();
        }
    }
}

void CEditDataDlg::Redraw(int id)
{
    if (HWND item = ::GetDlgItem(m_hWnd, id)) {
        ::InvalidateRect(item, nullptr, TRUE);
    }
}

/// Hits

void CEditDataDlg::OnItemHit(int id)
{
    Choices& choices = ProgramChoices();
    switch (id) {
    case kDrawButton:
    case kLineButton:
    case kEraseButton:
        // The old button is released before the new one is pressed, so clicking the current tool
        // again still leaves it down.
        ShowTool(choices.tool, false);
        choices.tool = id - kDrawButton;
        ShowTool(choices.tool, true);
        break;
    case kKindCombo: {
        const int kind = GetComboSel(kKindCombo);
        // Picking the same kind again keeps the current zoom and scroll; a new kind resets both
        // scroll positions and the vertical zoom.
        if (kind >= kVelocity && kind <= kTempo && kind != choices.kind) {
            choices.kind = kind;
            ResetVertical();
            m_scrollX = 0;
            UpdateHorizontalRange();
            UpdateVerticalRange(false);
            Redraw(kGraph);
            Redraw(kBeatRuler);
            Redraw(kValueScale);
        }
        break;
    }
    case kControllerCombo: {
        const int controller = GetComboSel(kControllerCombo);
        if (controller >= 0 && controller <= 127) {
            choices.controller = controller;
            Redraw(kGraph);
        }
        break;
    }
    case kZoomOutX:
    case kZoomInX:
        // The fitting zoom is 100 less a multiple of 5, so steps of 5 land exactly on both limits.
        if (id == kZoomInX ? m_zoomX < 100 : m_zoomX > m_fitZoom) {
            m_zoomX += id == kZoomInX ? 5 : -5;
            m_scrollX = 0;
            UpdateHorizontalRange();
            Redraw(kGraph);
            Redraw(kBeatRuler);
        }
        break;
    case kZoomOutY:
    case kZoomInY: {
        const bool wheel = choices.kind == kWheel;
        if ((wheel || choices.kind == kTempo) &&
            (id == kZoomInY ? m_zoomY < (wheel ? 400 : 100) : m_zoomY > (wheel ? 150 : 50))) {
            m_zoomY += id == kZoomInY ? 10 : -10;
            // The graph stays centred.
            UpdateVerticalRange(true);
            Redraw(kGraph);
            Redraw(kValueScale);
        }
        break;
    }
    case kGraph:
        // Returns when the press ends, so the controls updated below already reflect any change it
        // made.
        Stroke();
        break;
    default:
        break;
    }
    UpdateControls();
    CStdDlg::OnItemHit(id);
}

/// Scrolling

int CEditDataDlg::GetScrollPage(int id)
{
    // A page is half the graph, so part of the old view stays visible; the minimum of 1 keeps a
    // page step from being zero.
    if (id == kHScroll) {
        return std::max<int>((m_graph.right - m_graph.left) / 2, 1);
    }
    if (id == kVScroll) {
        return std::max<int>((m_graph.bottom - m_graph.top) / 2, 1);
    }
    return 1;
}

void CEditDataDlg::SetScrollPos(int id, int16_t pos)
{
    CStdDlg::SetScrollPos(id, pos);
    if (id == kHScroll && pos != m_scrollX) {
        // Old less new: scrolling from 0 to 20 gives -20, which moves the picture left. The new
        // offset is stored before ScrollItem runs, because the uncovered strip is drawn with it.
        const int dx = m_scrollX - pos;
        m_scrollX = pos;
        ScrollItem(kBeatRuler, dx, 0);
        ScrollItem(kGraph, dx, 0);
    } else if (id == kVScroll && pos != m_scrollY) {
        const int dy = m_scrollY - pos;
        m_scrollY = pos;
        ScrollItem(kValueScale, 0, dy);
        ScrollItem(kGraph, 0, dy);
    }
}

void CEditDataDlg::ScrollItem(int id, int dx, int dy)
{
    CDC* dc = GetDrawDC();
    RECT item {};
    GetItemRect(id, &item);
    // The frame stays where it is; only what lies inside it moves.
    RECT inside = item;
    ::InflateRect(&inside, -1, -1);
    RECT uncovered {};
    // Shifting pixels works only on this window's own drawing context; with another one, or when
    // the shift fails, the whole item is redrawn instead.
    if (dc == nullptr || WindowFromDC(dc->GetSafeHdc()) != m_hWnd ||
        !dc->ScrollDC(dx, dy, &inside, &inside, nullptr, &uncovered)) {
        Redraw(id);
        return;
    }
    if (::IsRectEmpty(&uncovered)) {
        return;
    }
    // DrawUserItem paints no background, so the strip is cleared first in the item's own ground
    // colour.
    dc->FillSolidRect(&uncovered, id == kGraph ? RGB(255, 255, 255) : ::GetSysColor(COLOR_BTNFACE));
    // Limits DrawUserItem to the strip. It must be reset afterwards, or later paints would be
    // clipped to this old strip as well.
    m_drawPart = uncovered;
    DrawUserItem(id);
    m_drawPart.reset();
}

/// The pointer

BOOL CEditDataDlg::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    POINT point {};
    ::GetCursorPos(&point);
    ::ScreenToClient(m_hWnd, &point);
    // The width test skips the graph until InitItems has set its rectangle. Returning TRUE keeps
    // the default handling from replacing the tool's cursor.
    if (hitTest == HTCLIENT && m_graph.right > m_graph.left && ::PtInRect(&m_graph, point)) {
        const int tool = ProgramChoices().tool;
        SetAppCursor(tool == kLineTool ? kLineCursor : tool == kEraseTool ? kEraseCursor : kDrawCursor);
        ShowReadout(point);
        return TRUE;
    }
    return CStdDlg::OnSetCursor(wnd, hitTest, message);
}

void CEditDataDlg::Stroke()
{
    if (m_bar == nullptr || m_columns.empty()) {
        return;
    }
    const int tool = ProgramChoices().tool;
    // The pointer is held inside the graph, one pixel in from its frame.
    RECT inner = m_graph;
    ::InflateRect(&inner, -1, -1);
    // Besides keeping the stroke inside the frame, this guarantees that x less the graph's left is
    // a valid index into m_columns.
    const auto hold = [&](POINT p) {
        p.x = std::clamp<LONG>(p.x, inner.left, inner.right - 1);
        p.y = std::clamp<LONG>(p.y, inner.top, inner.bottom - 1);
        return p;
    };
    std::fill(m_columns.begin(), m_columns.end(), kUndrawn);
    CArtist* artist = Current().artist;
    const int32_t baseline = YOfValue(BaselineValue(tool == kEraseTool));

    CHeldPress press(m_hWnd);
    POINT start = press.Start();
    ::ScreenToClient(m_hWnd, &start);
    start = hold(start);
    POINT previous = start;
    int left = INT32_MAX;
    int right = INT32_MIN;
    bool rubber = false;
    // Inverting the same line twice restores the screen, so the rubber line is removed by drawing
    // it again. The copy mode is put back each time for normal drawing.
    const auto invertLine = [&](POINT to) {
        if (artist != nullptr) {
            artist->SetDrawMode(R2_NOT);
            artist->DrawLine(start.x, start.y, to.x, to.y);
            artist->SetDrawMode(R2_COPYPEN);
        }
    };
    if (artist != nullptr) {
        artist->PushClip();
        artist->SetClipRect(inner);
        artist->SetColor(kColourStroke);
    }
    ShowReadout(start);
    // The press's points come in screen coordinates; the last one stays in `raw` when the release brings none.
    POINT raw = press.Start();
    POINT now = start;
    while (press.Next(&raw)) {
        now = raw;
        ::ScreenToClient(m_hWnd, &now);
        now = hold(now);
        ShowReadout(now);
        if (tool == kLineTool) {
            // A point that has not moved must be skipped: inverting the old line and then the same
            // new one gains nothing but flicker.
            if (rubber && now.x == previous.x && now.y == previous.y) {
                continue;
            }
            if (rubber) {
                invertLine(previous);
            }
            invertLine(now);
            rubber = true;
            previous = now;
            continue;
        }
        if (now.x == previous.x && now.y == previous.y) {
            continue;
        }
        const int step = now.x >= previous.x ? 1 : -1;
        // Fills the columns passed since the last point with that point's height, so a fast drag
        // leaves no gaps. Moving from x = 10 to 13 sets columns 10, 11 and 12; column 13 is set
        // when the pointer moves on.
        for (int x = previous.x; x != now.x; x += step) {
            if (artist != nullptr) {
                artist->DrawLine(x, baseline, x, previous.y);
            }
            m_columns[static_cast<size_t>(x - m_graph.left)] = previous.y;
            left = std::min(left, x);
            right = std::max(right, x);
        }
        previous = now;
    }
    now = raw;
    ::ScreenToClient(m_hWnd, &now);
    now = hold(now);
    if (tool == kLineTool) {
        if (rubber) {
            invertLine(previous);
        }
        POINT a = start;
        POINT b = now;
        // The loop below runs left to right, so a line drawn leftwards has its ends exchanged.
        if (b.x < a.x) {
            std::swap(a, b);
        }
        // Velocity needs a height in every column, because a head looks up the exact column of its
        // start. Other kinds create events, so they are spaced out: 4 pixels apart, or 60 ticks
        // for tempo.
        int step = 4;
        if (ProgramChoices().kind == kVelocity) {
            step = 1;
        } else if (ProgramChoices().kind == kTempo) {
            step = std::max(TicksToPixels(60), 1);
        }
        for (int x = a.x; x < b.x; x += step) {
            // From (100, 80) to (200, 30), column 140 gets 80 - 50 * 40 / 100 = 60.
            const int32_t y = b.x == a.x ? a.y : a.y + MulDiv(b.y - a.y, x - a.x, b.x - a.x);
            m_columns[static_cast<size_t>(x - m_graph.left)] = y;
        }
        // Both ends are set separately because the step may pass over the right one. For a
        // vertical line the loop does not run and the release point's height is the one kept.
        m_columns[static_cast<size_t>(a.x - m_graph.left)] = a.y;
        m_columns[static_cast<size_t>(b.x - m_graph.left)] = b.y;
        left = a.x;
        right = b.x;
    }
    if (artist != nullptr) {
        artist->SetColor(kColourData);
        artist->PopClip();
    }
    // When no column was recorded, left is still above right and the score is not touched.
    if (left <= right) {
        ApplyColumns(tool, left, right);
    }
    // Also clears the stroke's own lines, which were drawn straight onto the screen.
    Redraw(kGraph);
}

void CEditDataDlg::ApplyColumns(int tool, int left, int right)
{
    const int kind = ProgramChoices().kind;
    const int controller = ProgramChoices().controller;
    const int32_t t1 = TimeOfX(left);
    const int32_t t2 = TimeOfX(right);
    // A head's time may lie outside the visible part of the graph, so the index is checked and
    // such a column counts as undrawn.
    const auto columnAt = [&](int32_t x) {
        const int32_t c = x - m_graph.left;
        return c >= 0 && c < static_cast<int32_t>(m_columns.size()) ? m_columns[static_cast<size_t>(c)] : kUndrawn;
    };
    bool changed = false;
    if (tool == kEraseTool) {
        changed = LaneEvents::EraseRange(m_trkBar, m_bar, kind, controller, t1, t2) > 0;
    } else if (kind == kVelocity) {
        // Velocities belong to existing heads, so nothing is added or removed: each head whose
        // start lies in the stroke takes the height of its column.
        for (CBarItem* item : m_trkBar->LiveItems()) {
            if (!item->IsNoteOrRaw()) {
                continue;
            }
            for (int16_t h = 0; h < item->GetPartCount(); ++h) {
                // Read as a signed 16-bit time, so a head that starts ahead of the measure gets a
                // negative start.
                const int32_t start = static_cast<int16_t>(item->GetPartStart(h));
                const int32_t y = columnAt(XOfTime(start));
                if (start < t1 || start > t2 || y == kUndrawn) {
                    continue;
                }
                LaneEvents::SetHeadVelocity(item, h, ValueOfY(y));
                changed = true;
            }
        }
    } else {
        // Clears the stroke's span first, so the new curve replaces the old events instead of
        // mixing with them.
        changed = LaneEvents::EraseRange(m_trkBar, m_bar, kind, controller, t1, t2) > 0;
        int32_t lastY = kUndrawn;
        for (int32_t c = 0; c < static_cast<int32_t>(m_columns.size()); ++c) {
            const int32_t y = m_columns[static_cast<size_t>(c)];
            const int32_t t = TimeOfX(m_graph.left + c);
            // Columns in the margins are dropped, and a run of equal heights gives one event:
            // heights 50, 50, 50, 48 add events at the first and fourth columns.
            if (y == kUndrawn || t < 0 || t >= m_barLength || y == lastY) {
                continue;
            }
            // When an event cannot be added the rest are given up; those already added stay and
            // still count as a change.
            if (LaneEvents::AddEvent(m_trkBar, m_bar, kind, controller, t, ValueOfY(y)) == nullptr) {
                break;
            }
            lastY = y;
            changed = true;
        }
    }
    if (changed) {
        MarkChanged();
    }
}

/// Drawing

void CEditDataDlg::DrawUserItem(int id)
{
    CArtist* artist = Current().artist;
    if (artist == nullptr || m_bar == nullptr) {
        CStdDlg::DrawUserItem(id);
        return;
    }
    RECT r {};
    GetItemRect(id, &r);
    RECT clip = r;
    // Returns before anything is pushed, so the clip and font pushes below stay matched by their
    // pops.
    if (m_drawPart && !::IntersectRect(&clip, &r, &*m_drawPart)) {
        return;
    }
    artist->PushClip();
    artist->SetClipRect(clip);
    artist->PushFont();
    artist->SelectLabelFont();
    artist->SetColor(kColourData);
    switch (id) {
    case kBeatRuler:
        DrawRuler(r);
        break;
    case kValueScale:
        DrawScale(r);
        break;
    case kGraph:
        DrawGraph(r);
        break;
    default:
        artist->DrawRect(r);
        break;
    }
    artist->PopFont();
    artist->PopClip();
}

void CEditDataDlg::DrawRuler(const RECT& r)
{
    CArtist* artist = Current().artist;
    artist->DrawRect(r);
    // The spacing of the marks within a beat: 60 ticks for beats of 120 or more, 30 for beats from
    // 30 up, none for shorter ones, which get just their numbers.
    const int32_t step = m_beatLength >= 120 ? 60 : m_beatLength >= 30 ? 30 : 0;
    for (int b = 0; b < m_beats; ++b) {
        const int32_t beat = b * m_beatLength;
        const int32_t x = XOfTime(beat);
        artist->DrawTextRight(x - 2, r.bottom - 6, std::to_string(b + 1).c_str());
        if (step == 0) {
            continue;
        }
        artist->DrawLine(x, r.bottom, x, r.bottom - 14);
        for (int32_t t = step; t < m_beatLength; t += step) {
            // The mark at half a beat is taller: a 240-tick beat has marks at 60, 120 and 180, and
            // the one at 120 is 8 pixels high.
            const int32_t height = 2 * t == m_beatLength ? 8 : 4;
            artist->DrawLine(XOfTime(beat + t), r.bottom, XOfTime(beat + t), r.bottom - height);
        }
    }
    if (step != 0) {
        artist->DrawLine(XOfTime(m_barLength), r.bottom, XOfTime(m_barLength), r.bottom - 14);
    }
}

void CEditDataDlg::DrawScale(const RECT& r)
{
    CArtist* artist = Current().artist;
    artist->DrawRect(r);
    const int kind = ProgramChoices().kind;
    for (int32_t value : GuideValues(kind)) {
        // Labels follow the readout, with the wheel's centre shown as 0, while the position still
        // uses the raw value.
        const int32_t shown = kind == kWheel ? value - LaneEvents::kWheelCentre : value;
        artist->DrawTextRight(r.right - 2, YOfValue(value) + 3, std::to_string(shown).c_str());
    }
}

void CEditDataDlg::DrawGraph(const RECT& r)
{
    CArtist* artist = Current().artist;
    const int kind = ProgramChoices().kind;
    const int controller = ProgramChoices().controller;
    artist->SetColor(kColourGuide);
    for (int32_t value : GuideValues(kind)) {
        artist->DrawLine(r.left, YOfValue(value), r.right, YOfValue(value));
    }
    // Runs one past the last beat to draw the line that closes the measure.
    for (int b = 0; b <= m_beats; ++b) {
        const int32_t x = XOfTime(b * m_beatLength);
        artist->DrawLine(x, r.top, x, r.bottom);
    }
    artist->SetColor(kColourData);
    artist->DrawRect(r);
    if (kind == kTempo) {
        // Tempo is drawn as steps: it starts at the measure's own tempo, runs level to each tempo
        // item in array order, jumps to that item's value, and holds the last value to the
        // measure's end.
        int32_t x = XOfTime(0);
        int32_t y = YOfValue(m_bar->GetTempo());
        CItemArray* items = m_bar->GetItems();
        for (int i = 0; items != nullptr && i < items->GetCount(); ++i) {
            auto* item = static_cast<CBarItem*>(items->GetAt(i));
            int32_t value = 0;
            if (item == nullptr || item->IsRemoved() || !LaneEvents::GetLaneValue(item, 0, kTempo, 0, &value)) {
                continue;
            }
            const int32_t nx = XOfTime(item->GetSignedTime());
            artist->DrawLine(x, y, nx, y);
            artist->DrawLine(nx, y, nx, YOfValue(value));
            x = nx;
            y = YOfValue(value);
        }
        artist->DrawLine(x, y, XOfTime(m_barLength), y);
        return;
    }
    if (m_trkBar == nullptr) {
        return;
    }
    const int32_t base = YOfValue(kind == kWheel ? LaneEvents::kWheelCentre : 0);
    for (CBarItem* item : m_trkBar->LiveItems()) {
        // In the velocity lane a note gives one line for each head; in other lanes an item is
        // asked once, as head 0. GetLaneValue rejects items that have nothing in the lane.
        const int16_t heads = kind == kVelocity && item->IsNoteOrRaw() ? item->GetPartCount() : 1;
        for (int16_t h = 0; h < heads; ++h) {
            int32_t value = 0;
            if (!LaneEvents::GetLaneValue(item, h, kind, controller, &value)) {
                continue;
            }
            // Heads of one note may start at different times, so velocities stand at the head's
            // start and other events at the item's time.
            const int32_t time = kind == kVelocity ? static_cast<int16_t>(item->GetPartStart(h)) : item->GetSignedTime();
            const int32_t x = XOfTime(time);
            const int32_t y = YOfValue(value);
            // A value equal to the base would give a line of no height, so it is drawn as a short
            // level mark instead.
            if (y == base) {
                artist->DrawLine(x, y, x + 1, y);
            } else {
                artist->DrawLine(x, base, x, y);
            }
        }
    }
}
