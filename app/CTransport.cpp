/*
 * Runs the transport tool bar and the two MIDI thru buttons laid over it. Refresh takes a command
 * or notification code and passes the four transport commands to SetTransportState, which prepares
 * the punch range while the engine is idle, sets the button faces and then calls the engine. The
 * thru buttons show and change the shared thru settings and send the patch on through the same
 * engine. The bar has two layouts, and CalcFixedLayout switches between them, so the thru buttons
 * and separators show only while it floats. Engine and chooser callbacks may be unset and are
 * tested before each call.
 */
#include "app/CTransport.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "InstrMgr/CNameMgr.h"
#include "app/CMainToolBar.h"
#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawDCScope.h"
#include "draw/DrawHelpers.h"
#include "edit/PaletteResources.h"
#include "foundation/CmdUpdate.h"
#include "foundation/CommandIds.h"
#include "midi/PatchNames.h"
#include "platform/app/CFrameWnd.h"
#include "platform/res/StringTable.h"
#include "score/CDevices.h"
#include "score/CVesDoc.h"

namespace {

constexpr UINT kTitle = 8000;
constexpr UINT kThruBitmap = 2605;
constexpr int kSeparatorWidth = 3;
constexpr int kGrey = 8;
constexpr int kText = 1;

} // namespace

/// Thru buttons

bool CThruBtn::GetFaceText(char* buffer, size_t size) const
{
    if (buffer == nullptr || size == 0)
        return false;
    // Emptied first, so that the caller has a valid string even on the paths that write nothing
    // more.
    buffer[0] = '\0';
    const MidiThruSettings& thru = MidiThru();
    if (m_buttonCommand == kPort) {
        // The instrument assigned to the thru port and channel, else the port's own name.
        std::string instrument;
        if (MidiOutPorts().HasPort(thru.port)
            && NameMgr().GetAssignedInstrumentName(CNameMgr::OutputPortIndex(thru.port), thru.channel, &instrument)) {
            std::snprintf(buffer, size, "%s", instrument.c_str());
            return true;
        }
        MidiOutPorts().GetPortName(thru.port, buffer, size);
        // The result tells DrawFace whether the text stands for something real: the name of a port
        // that does not exist is drawn grey.
        return MidiOutPorts().HasPort(thru.port) != FALSE;
    }
    if (m_document == nullptr)
        return false;
    // A lookup that succeeds with an empty name counts as unknown. The number is then shown
    // instead with a false result, so a patch of -1 appears as a grey "-1".
    if (thru.patch >= 0 && LookupPatchName(thru.port, thru.channel, thru.patch, buffer, size) && buffer[0] != '\0')
        return true;
    std::snprintf(buffer, size, "%d", static_cast<int>(thru.patch));
    return false;
}

void CThruBtn::DrawFace()
{
    CArtist* artist = Current().artist;
    if (artist == nullptr || m_hWnd == nullptr)
        return;
    // Without a document the patch button stays blank, while the port button still draws its name.
    if (m_buttonCommand == kPatch && m_document == nullptr)
        return;
    char text[128] {};
    const bool known = GetFaceText(text, sizeof text);
    RECT client {};
    GetClientRect(&client);
    artist->PushFont();
    artist->SelectLabelFont();
    // A client width of 130 leaves 122 for the text; as it starts at 3, at least 5 stay free on
    // the right.
    EllipsizeText(text, sizeof text, client.right - client.left - 8);
    artist->SetTextColorIndex(known ? kText : kGrey);
    artist->DrawTextLeft(3, client.bottom - 4, text);
    // The normal colour is put back so that grey does not carry over into later drawing. PushFont
    // and PopFont must stay paired, so an early return belongs above them.
    artist->SetTextColorIndex(kText);
    artist->PopFont();
}

void CThruBtn::OnClick(int, int, UINT)
{
    RECT client {};
    GetClientRect(&client);
    DrawPane(client);
    const ThruChoosers& choosers = GetThruChoosers();
    // A working copy: the shared settings change only through SetMidiThru, after a chooser has
    // returned true. Cancelling leaves them as they were.
    MidiThruSettings thru = MidiThru();
    // One pixel below the button's lower edge, turned into screen coordinates for the chooser; a
    // button 18 high gives y = 19 before the conversion.
    POINT at { 1, client.bottom + 1 };
    ClientToScreen(&at);
    if (m_buttonCommand == kPort) {
        int16_t port = thru.port, channel = thru.channel;
        if (choosers.portChannel && choosers.portChannel(at.x, at.y, port, channel)) {
            thru.port = port;
            thru.channel = channel;
            SetMidiThru(thru);
            if (choosers.apply)
                choosers.apply();
            // The new port and channel get the current patch as well; -1 means there is no patch
            // to send.
            if (thru.patch != -1 && GetTransportEngine().sendPatch)
                GetTransportEngine().sendPatch(thru.port, thru.channel, thru.patch);
            // The patch name is looked up by port and channel, so the patch command is sent out
            // even though the patch number has not changed.
            TheMainToolBar().SendAppCommand(kPatch);
        }
    } else {
        int32_t patch = thru.patch;
        if (choosers.patch && choosers.patch(at.x, at.y, thru.port, thru.channel, patch)) {
            thru.patch = patch;
            SetMidiThru(thru);
            if (patch != -1 && GetTransportEngine().sendPatch)
                GetTransportEngine().sendPatch(thru.port, thru.channel, patch);
        }
    }
    DrawPane(client);
    Invalidate();
}

/// Transport bar

CTransport::CTransport() : CToolBox(kResource, 0, 8) {}

BOOL CTransport::Create(CFrameWnd* parent, const RECT& rect, UINT resourceId)
{
    if (parent == nullptr || !EnsurePaletteResources())
        return FALSE;
    // Replaces the first id given to the constructor, so OwnsCommand now covers resourceId to
    // resourceId + 99.
    m_firstId = resourceId;
    // The window has to exist before the tool bar resource is loaded into it; the short circuit
    // also skips the load when creation fails.
    if (!CreateEx(parent, 0, kStyle, CRect(3, 3, 3, 3), NextControlId()) || !LoadToolBar(resourceId))
        return FALSE;
    SetBorders(3, 3, 3, 3);
    std::string title;
    LoadStringResource(kTitle, title);
    SetWindowText(title.c_str());

    // Layout: the spare button goes, the separators narrow, the thru buttons are laid over the bar's right part.
    EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
    // Indexes count from 0, so this is the eighth entry. The separators at 1, 3 and 5 lie before
    // it and keep their indexes.
    SendMessage(TB_DELETEBUTTON, 7, 0);
    for (int i : { 1, 3, 5 })
        SetButtonInfo(i, ID_SEPARATOR, TBBS_SEPARATOR, kSeparatorWidth);
    // Taken after the deletion, so that the count matches the final set of buttons.
    m_buttonCount = static_cast<int16_t>(m_buttons.size());
    // Two rows, each 130 wide and 18 high with a gap of 2 between them. The space left of 156 must
    // stay free for the pictures that DrawItems puts there.
    m_thruPort.CreateButton(this, RECT { 156, 0, 286, 18 }, CThruBtn::kPort, 0, 16, 16);
    m_thruPatch.CreateButton(this, RECT { 156, 20, 286, 38 }, CThruBtn::kPatch, 0, 16, 16);
    ShowWindow(SW_SHOW);
    Float(POINT { rect.left, rect.top });
    return TRUE;
}

void CTransport::Float(POINT at)
{
    if (m_pDockSite == nullptr && GetParentFrame() == nullptr)
        return;
    CFrameWnd* frame = m_pDockSite != nullptr ? m_pDockSite : GetParentFrame();
    // While this is set, CalcFixedLayout answers the floating size even if IsFloating does not say
    // so yet, so a layout made during the FloatControlBar call comes out right.
    m_floatPending = true;
    frame->FloatControlBar(this, CPoint(at.x, at.y), CBRS_ALIGN_TOP);
    m_floatPending = false;
}

void CTransport::OnLButtonDblClk(UINT flags, CPoint point)
{
    // Only a double click on an empty part of the docked bar tears it off; one on a button, or on
    // a floating bar, goes to the base class.
    if (IsFloating() || HitTest(POINT { point.x, point.y }) >= 0) {
        CToolBox::OnLButtonDblClk(flags, point);
        return;
    }
    // Measured before the bar floats, while it still has its docked place. The floating bar then
    // opens 8 pixels below: a docked bottom of 60 gives a top of 68.
    RECT docked {};
    GetWindowRect(&docked);
    Float(POINT { docked.left, docked.bottom + 8 });
    if (CFrameWnd* frame = m_pDockSite)
        frame->ShowControlBar(this, TRUE, FALSE);
}

void CTransport::ApplyLayout(bool floating)
{
    // Layout is calculated often; without this test each calculation would ask for another
    // repaint.
    if (floating == m_floatingLayout)
        return;
    m_floatingLayout = floating;
    m_sizeButton = floating ? CSize(30, 23) : CSize(23, 23);
    // Only the hidden bit of the separators changes, so their other state bits survive a change of
    // layout.
    for (Button& b : m_buttons)
        if (b.style & TBBS_SEPARATOR)
            b.state = floating ? (b.state & ~TBSTATE_HIDDEN) : (b.state | TBSTATE_HIDDEN);
    for (CThruBtn* button : { &m_thruPort, &m_thruPatch })
        if (button->m_hWnd != nullptr)
            button->ShowWindow(floating ? SW_SHOWNA : SW_HIDE);
    if (m_hWnd != nullptr)
        Invalidate();
}

CSize CTransport::CalcFixedLayout(BOOL stretch, BOOL horizontal)
{
    const bool floating = m_floatPending || IsFloating();
    // Must come before the base calculation, which works from the button size and hidden
    // separators set here.
    ApplyLayout(floating);
    if (floating)
        return CSize(kFloatingWidth, kFloatingHeight);
    return CToolBox::CalcFixedLayout(stretch, horizontal);
}

void CTransport::DrawItems(CDC* dc)
{
    CToolBar::DrawItems(dc);
    if (!m_floatingLayout || dc == nullptr)
        return;
    // DrawStripImage is given no device context, so this scope has to be in place before it is
    // called.
    CDrawDCScope scope(dc);
    int image = 0;
    for (CThruBtn* button : { &m_thruPort, &m_thruPatch }) {
        if (button->m_hWnd != nullptr) {
            RECT r {};
            button->GetWindowRect(&r);
            ScreenToClient(&r);
            // The button's rectangle is now in the bar's coordinates: one at left 156, top 20 gets
            // its picture at 138, 24.
            DrawStripImage(r.left - 18, r.top + 4, static_cast<int>(kThruBitmap), image, 13);
        }
        // Counted even when a button has no window, so the patch button keeps picture 1.
        ++image;
    }
}

void CTransport::SetDocument(CVesDoc* document)
{
    if (document != m_document)
        m_document = document;
    m_thruPort.SetDocument(document);
    m_thruPatch.SetDocument(document);
}

void CTransport::SetPunch(bool on, PunchFields in, PunchFields out)
{
    // Only stored here; the values reach the engine at the next SetTransportState call made while
    // it is idle.
    m_punchOn = on;
    m_punchIn = in;
    m_punchOut = out;
}

PunchRecord CTransport::BuildPunchRecord(bool& punchOn) const
{
    PunchRecord record;
    punchOn = m_punchOn;
    if (!m_punchOn) {
        // With punch off the range is wide open, from 0 to 32767, and the caller learns from
        // punchOn that it does not apply.
        record.inMeasure = record.inBeat = 0;
        record.outMeasure = record.outBeat = 32767;
        return record;
    }
    record.inMeasure = m_punchIn.measure;
    record.inBeat = m_punchIn.beat;
    record.outMeasure = m_punchOut.measure;
    record.outBeat = m_punchOut.beat;
    const bool inAtOrPastOut = m_punchIn.measure > m_punchOut.measure ||
                               (m_punchIn.measure == m_punchOut.measure && m_punchIn.beat >= m_punchOut.beat);
    // Measures are compared first and beats only within the same measure. In at 5/3 and out at 6/1
    // is kept; in and out both at 5/1 is an empty range, so its end is opened to 32767.
    if (inAtOrPastOut)
        record.outMeasure = record.outBeat = 32767;
    return record;
}

void CTransport::SetTransportState(UINT command)
{
    const TransportEngine& engine = GetTransportEngine();
    // An engine without a state callback counts as idle.
    const int state = engine.state ? engine.state() : 0;
    bool punchOn = false;
    if (state == 0) {
        // The punch range is fixed at the start: a command given while the engine runs leaves
        // m_lastPunch alone and reads only the on/off switch.
        m_lastPunch = BuildPunchRecord(punchOn);
        if (punchOn && m_document != nullptr)
            m_document->SetCursorBar(std::max<int>(0, m_lastPunch.inMeasure), FALSE);
        if (engine.punch)
            engine.punch(m_lastPunch, punchOn);
    } else {
        punchOn = m_punchOn;
    }
    switch (command) {
    case kRecord:
        // With punch on, recording lights the play button; the record button's face can be
        // switched separately through codes 2510 and 2511 in Refresh.
        if (!punchOn) {
            SetButtonImage(kRecordButton, kLitRecordImage);
            CheckButton(kRecordButton, TRUE);
        } else {
            CheckButton(kPlayButton, TRUE);
        }
        break;
    case kPlay:
        CheckButton(kPlayButton, TRUE);
        break;
    case kFromBeginning:
        CheckButton(kFromBeginningButton, TRUE);
        break;
    case kStop:
        if (IsButtonChecked(kRecordButton)) {
            SetButtonImage(kRecordButton, kRecordImage);
            CheckButton(kRecordButton, FALSE);
        }
        CheckButton(kPlayButton, FALSE);
        CheckButton(kFromBeginningButton, FALSE);
        break;
    default:
        break;
    }
    // Painted before the engine is called, so the new faces show without waiting for that call to
    // return.
    RepaintNow();
    if (engine.command)
        engine.command(command);
}

void CTransport::Refresh(UINT code)
{
    switch (code) {
    case kRecord:
    case kStop:
    case kPlay:
    case kFromBeginning:
        SetTransportState(code);
        break;
    // The codes 2510, 2511 and 2512 light, clear and toggle the record button; they change its
    // face only and send nothing to the engine.
    case 2510:
        SetButtonImage(kRecordButton, kLitRecordImage);
        CheckButton(kRecordButton, TRUE);
        break;
    case 2511:
        SetButtonImage(kRecordButton, kRecordImage);
        CheckButton(kRecordButton, FALSE);
        break;
    case 2512:
        Refresh(IsButtonChecked(kRecordButton) ? 2511 : 2510);
        break;
    case CThruBtn::kPort:
        m_thruPort.Invalidate();
        break;
    case CThruBtn::kPatch:
        m_thruPatch.Invalidate();
        break;
    case Cmd::kPortsChanged:
        m_thruPort.Invalidate();
        m_thruPatch.Invalidate();
        break;
    case Cmd::kRefreshAll:
        RepaintNow();
        break;
    case Cmd::kVoiceSettingsChanged: {
        const MidiThruSettings thru = MidiThru();
        if (thru.patch != -1 && GetTransportEngine().sendPatch)
            GetTransportEngine().sendPatch(thru.port, thru.channel, thru.patch);
        m_thruPort.Invalidate();
        m_thruPatch.Invalidate();
        break;
    }
    default:
        break;
    }
}

CTransport& TheTransport()
{
    // Built on the first call without a window; Create has to be called on it before it can be
    // shown.
    static CTransport bar;
    return bar;
}
