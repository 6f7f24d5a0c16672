/*
 * Builds the main frame's client window and status bar, then routes typed keys, activation and
 * colour changes to the objects that depend on them. Closing or ending the session writes the bar
 * state and the window placement to the registry. The placement travels as a fixed 44-byte record:
 * saving packs the fields into it, and restoring reads it back, checks its size and length field,
 * fits it to the present screen and only then applies it.
 */
#include "app/CDesktop.h"

#include <algorithm>

#include "app/CStyleBar.h"
#include "app/PlacementRecord.h"
#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "edit/CNumeric.h"
#include "foundation/InputState.h"
#include "foundation/Profile.h"
#include "platform/core/LittleEndian.h"
#include "platform/registry/Registry.h"
#include "platform/res/StringTable.h"
#include "platform/shell/SystemMetrics.h"

namespace {
constexpr UINT kTitleString = 144;
constexpr UINT kPercussionClef1 = 2108;
constexpr UINT kPercussionClef = 2109;
// Visible child at the bottom with a top border.
constexpr DWORD kStatusBarStyle = 0x50008200;
} // namespace

int CDesktop::OnCreate(LPCREATESTRUCT cs)
{
    // The base call comes first because it creates the client window whose handle is subclassed
    // next.
    if (CMDIFrameWnd::OnCreate(cs) == -1 || !m_client.SubclassWindow(m_hWndMDIClient))
        return -1;
    if (!m_statusBar.Create(this, kStatusBarStyle, AFX_IDW_STATUS_BAR) ||
        !m_statusBar.SetIndicators(CStatBar::Indicators(), CStatBar::IndicatorCount()))
        return -1;
    EnableDocking(CBRS_ALIGN_ANY);
    m_statusBar.SetBarStyle(m_statusBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY);
    std::string title;
    LoadStringResource(kTitleString, title);
    // The title is given to the frame for the captions it builds later, and set as window text to
    // show at once.
    SetTitle(title.c_str());
    SetWindowText(title.c_str());
    return 0;
}

void CDesktop::OnChar(UINT ch, UINT repeat, UINT flags)
{
    // A number being edited takes what is typed wherever the focus is in the frame.
    if (g_activeNumeric != nullptr) {
        g_activeNumeric->OnChar(ch, flags);
        return;
    }
    CMDIFrameWnd::OnChar(ch, repeat, flags);
}

BOOL CDesktop::PreTranslateMessage(MSG* msg)
{
    // The frame sees the key messages of its windows and of the tool windows: a modifier let go anywhere is no
    // longer held for the commands that follow.
    if (msg != nullptr && (msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP))
        ForgetReleasedModifierKey(static_cast<int>(msg->wParam));
    return CMDIFrameWnd::PreTranslateMessage(msg);
}

void CDesktop::OnActivateApp(BOOL active, DWORD threadId)
{
    m_inactive = !active;
    CMDIFrameWnd::OnActivateApp(active, threadId);
}

void CDesktop::OnSysColorChange()
{
    if (CArtist* artist = Current().artist)
        artist->InitColors();
}

void CDesktop::OnClose()
{
    // The text-style bar comes back hidden at the next start, whatever it was now.
    CStyleBar& styleBar = TheStyleBar();
    // The last argument asks for no delay, so the bar is already hidden when its state is saved
    // below.
    if (styleBar.m_hWnd != nullptr)
        ShowControlBar(&styleBar, FALSE, FALSE);
    SaveBarState(kBarStateSection);
    // Both saves need the live window, which the base OnClose may destroy.
    SaveWindowPlacement();
    CMDIFrameWnd::OnClose();
}

// Saves without looking at the flag: Windows may end the process soon after this message, and
// OnClose is not called on that path.
void CDesktop::OnEndSession(BOOL ending)
{
    CMDIFrameWnd::OnEndSession(ending);
    SaveBarState(kBarStateSection);
    SaveWindowPlacement();
}

void CDesktop::GetMessageString(UINT id, CString& message) const
{
    // The first percussion clef's button shares the prompt of the clef family.
    CMDIFrameWnd::GetMessageString(id == kPercussionClef1 ? kPercussionClef : id, message);
}

// Stores field by field at set offsets in little-endian order, so the registry layout does not
// depend on how the structure is laid out in memory.
std::array<BYTE, 44> CDesktop::RecordOfPlacement(const WINDOWPLACEMENT& p)
{
    using namespace PlacementRecord;
    std::array<BYTE, 44> record {};
    BYTE* b = record.data();
    StoreU32(b + kLength, kSize);
    StoreU32(b + kFlags, p.flags);
    StoreU32(b + kShowCmd, p.showCmd);
    StoreI32(b + kMinX, p.ptMinPosition.x);
    StoreI32(b + kMinY, p.ptMinPosition.y);
    StoreI32(b + kMaxX, p.ptMaxPosition.x);
    StoreI32(b + kMaxY, p.ptMaxPosition.y);
    StoreI32(b + kLeft, p.rcNormalPosition.left);
    StoreI32(b + kTop, p.rcNormalPosition.top);
    StoreI32(b + kRight, p.rcNormalPosition.right);
    StoreI32(b + kBottom, p.rcNormalPosition.bottom);
    return record;
}

BOOL CDesktop::PlacementFromRecord(const std::vector<BYTE>& record, SIZE screen, SIZE icon, WINDOWPLACEMENT& out)
{
    using namespace PlacementRecord;
    if (record.size() != static_cast<size_t>(kSize))
        return FALSE;
    const BYTE* b = record.data();
    if (LoadU32(b + kLength) != static_cast<uint32_t>(kSize))
        return FALSE;
    // The length is that of the structure in memory, as Windows expects, not the stored one, which
    // only served as a check.
    out.length = sizeof(WINDOWPLACEMENT);
    out.flags = LoadU32(b + kFlags);
    out.showCmd = LoadU32(b + kShowCmd);
    out.ptMinPosition = POINT { LoadI32(b + kMinX), LoadI32(b + kMinY) };
    out.ptMaxPosition = POINT { LoadI32(b + kMaxX), LoadI32(b + kMaxY) };
    out.rcNormalPosition = RECT { LoadI32(b + kLeft), LoadI32(b + kTop), LoadI32(b + kRight), LoadI32(b + kBottom) };
    // Saved on a larger screen: keep an icon's size of the frame on this one. Only the corner moves.
    out.rcNormalPosition.left = std::min<LONG>(out.rcNormalPosition.left, screen.cx - icon.cx);
    // On a screen 768 high with a 32-pixel icon the limit is 736: a saved top of 900 becomes 736,
    // while 100 or -20 stays as it is.
    out.rcNormalPosition.top = std::min<LONG>(out.rcNormalPosition.top, screen.cy - icon.cy);
    if (out.showCmd == SW_SHOWMINIMIZED)
        out.showCmd = SW_RESTORE;
    return TRUE;
}

BOOL CDesktop::SaveWindowPlacement()
{
    HKEY key = nullptr;
    // Creates the key if it does not exist yet, so a first run can save too.
    if (RegCreateKeyEx(HKEY_CURRENT_USER, g_pszRegistryRoot, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return FALSE;
    WINDOWPLACEMENT placement;
    GetWindowPlacement(&placement);
    const std::array<BYTE, 44> record = RecordOfPlacement(placement);
    const LONG result = RegSetValueEx(key, kPlacementValue, 0, REG_BINARY, record.data(), record.size());
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

BOOL CDesktop::RestoreWindowPlacement()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, g_pszRegistryRoot, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return FALSE;
    // One byte more than a valid record: a value of 45 bytes is read whole and then refused for
    // its size, and a longer one makes the query fail.
    std::vector<BYTE> record(PlacementRecord::kSize + 1);
    DWORD type = 0;
    DWORD size = static_cast<DWORD>(record.size());
    const LONG result = RegQueryValueEx(key, kPlacementValue, nullptr, &type, record.data(), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_BINARY)
        return FALSE;
    // Cut to the bytes really read, so that PlacementFromRecord tests the stored size and not the
    // buffer's.
    record.resize(size);
    WINDOWPLACEMENT placement;
    const SIZE screen { GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) };
    const SIZE icon { GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON) };
    if (!PlacementFromRecord(record, screen, icon, placement))
        return FALSE;
    return SetWindowPlacement(&placement);
}
