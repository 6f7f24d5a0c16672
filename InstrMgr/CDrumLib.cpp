/*
 * Keeps the drum map as a single library entry with a fixed-size record for each key, and supplies
 * the choosers that pick its values. The getters and setters reach a record through GetDrum and
 * limit values on the way, so bytes read from a file may be out of range. The staff position
 * chooser draws in a window of its own: its tracking loop leaves the current position in
 * g_shownPosition and the window procedure paints it. ChooseDrum builds a menu from the names of a
 * port, channel and patch, then answers with the map's settings for the picked key.
 */
#include "InstrMgr/CDrumLib.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "InstrMgr/CDrumDlg.h"
#include "InstrMgr/CMenuBox.h"
#include "InstrMgr/CNameMgr.h"
#include "InstrMgr/MidiPickers.h"
#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawContext.h"
#include "draw/DrawHelpers.h"
#include "edit/CPopup.h"
#include "edit/PaletteResources.h"
#include "foundation/ErrorCode.h"
#include "foundation/InputState.h"
#include "foundation/ResString.h"
#include "items/HeadShape.h"
#include "items/PitchSpelling.h"
#include "midi/PatchNames.h"
#include "platform/gdi/CDC.h"
#include "platform/win/Painting.h"
#include "platform/win/Window.h"
#include "score/CPreferences.h"

namespace {

struct DefaultDrum {
    int key;
    signed char position;
};
// The C major scale from middle C up, on the lines and spaces from below the staff; 72 shares the top position.
constexpr DefaultDrum kDefaultDrums[] = { { 60, -6 }, { 62, -5 }, { 64, -4 }, { 65, -3 },
                                          { 67, -2 }, { 69, -1 }, { 71, 0 },  { 72, 0 } };

} // namespace

CDrumLib::CDrumLib()
{
    SetMagic("VDML");
    SetEntrySize(kEntrySize);
    // The zeroed buffer leaves every key out of use, with an empty name and zero in its other
    // fields. Only the eight scale keys are then changed.
    BYTE entry[kEntrySize] {};
    for (const DefaultDrum& drum : kDefaultDrums) {
        BYTE* record = entry + kMapOffset + drum.key * DrumRecord::kSize;
        record[DrumRecord::kInUse] = 1;
        record[DrumRecord::kPosition] = static_cast<BYTE>(drum.position);
    }
    AddEntry(entry);
}

std::unique_ptr<CLibrary> CDrumLib::Clone() const
{
    std::unique_ptr<CDrumLib> copy(new (std::nothrow) CDrumLib(*this));
    // Two things can fail: allocating the object, and bringing its contents across, which
    // CopiedWhole reports. A partial copy is destroyed and the caller gets null.
    if (!copy || !copy->CopiedWhole(*this))
        return nullptr;
    return copy;
}

void CDrumLib::ReadData(CFile& file)
{
    CLibrary::ReadData(file);
    // GetDrum works on entry 0, so a file without entries is refused here.
    if (GetCount() < 1)
        ThrowUserError(kErrNotReadable);
}

BOOL CDrumLib::Edit()
{
    CDrumDlg dialog;
    return dialog.EditLibrary(*this, CDrumDlg::kTemplateId, GetLibraryRecord(LibraryKind::kDrumMap));
}

void CDrumLib::SetDefaultNames()
{
    // Every key gets the default head, but only keys from kFirstNamedKey to kLastNamedKey have a
    // name string. Other names, and all positions, voices and in-use flags, stay as they are.
    for (int key = 0; key < kKeys; ++key) {
        BYTE* record = GetDrum(key);
        if (record == nullptr)
            return;
        record[DrumRecord::kHead] = kDefaultHead;
        if (key >= kFirstNamedKey && key <= kLastNamedKey)
            SetName(key, LoadCachedString(kNameStrings + static_cast<UINT>(key)));
    }
}

void CDrumLib::LoadDefault()
{
    // This has to come before Open, or the default heads and names would overwrite those loaded
    // from the file.
    SetDefaultNames();
    const std::string name = GetPreferences().GetLibraryName(static_cast<int>(LibraryKind::kDrumMap));
    Open(GetLibraryRecord(LibraryKind::kDrumMap), name.c_str());
}

// The pointer leads into the entry's own bytes, so writing through it changes the map directly,
// even from a const library. It is null for a key out of range or when there is no entry.
BYTE* CDrumLib::GetDrum(int key) const
{
    if (key < 0 || key >= kKeys)
        return nullptr;
    BYTE* entry = GetEntry(0);
    return entry != nullptr ? entry + kMapOffset + key * DrumRecord::kSize : nullptr;
}

DrumInfo CDrumLib::GetDrumInfo(int key) const
{
    DrumInfo info;
    const BYTE* record = GetDrum(key);
    if (record == nullptr)
        return info;
    const char* name = reinterpret_cast<const char*>(record + DrumRecord::kName);
    // The copy brings no terminator, so it relies on DrumInfo starting with a zeroed name.
    std::memcpy(info.name, name, strnlen(name, DrumRecord::kNameSize - 1));
    // A head or voice out of range reads as 0, while a position is moved to the nearest limit. The
    // position byte is signed: a stored 250 means -6.
    info.head = record[DrumRecord::kHead] < DrumRecord::kHeads ? record[DrumRecord::kHead] : 0;
    info.position = std::clamp<int>(static_cast<signed char>(record[DrumRecord::kPosition]),
                                    DrumRecord::kLowestPosition, DrumRecord::kHighestPosition);
    info.inUse = record[DrumRecord::kInUse] != 0;
    info.voice = record[DrumRecord::kVoice] < DrumRecord::kVoices ? record[DrumRecord::kVoice] : 0;
    return info;
}

int CDrumLib::CountInUse() const
{
    int count = 0;
    for (int key = 0; key < kKeys; ++key) {
        const BYTE* record = GetDrum(key);
        count += record != nullptr && record[DrumRecord::kInUse] != 0 ? 1 : 0;
    }
    return count;
}

void CDrumLib::SetName(int key, const char* name)
{
    BYTE* record = GetDrum(key);
    if (record == nullptr)
        return;
    // Clearing the whole field removes the rest of a longer old name and provides the terminator,
    // since at most kNameSize - 1 characters are copied. A null name leaves the field empty.
    std::memset(record + DrumRecord::kName, 0, DrumRecord::kNameSize);
    if (name != nullptr)
        std::memcpy(record + DrumRecord::kName, name, strnlen(name, DrumRecord::kNameSize - 1));
}

void CDrumLib::SetHead(int key, int head)
{
    if (BYTE* record = GetDrum(key))
        record[DrumRecord::kHead] = static_cast<BYTE>(std::clamp(head, 0, DrumRecord::kHeads - 1));
}

void CDrumLib::SetPosition(int key, int position)
{
    if (BYTE* record = GetDrum(key))
        record[DrumRecord::kPosition] = static_cast<BYTE>(
            static_cast<signed char>(std::clamp(position, DrumRecord::kLowestPosition, DrumRecord::kHighestPosition)));
}

void CDrumLib::SetVoice(int key, int voice)
{
    if (BYTE* record = GetDrum(key))
        record[DrumRecord::kVoice] = static_cast<BYTE>(std::clamp(voice, 0, DrumRecord::kVoices - 1));
}

BOOL CDrumLib::SetInUse(int key, bool inUse)
{
    BYTE* record = GetDrum(key);
    if (record == nullptr)
        return FALSE;
    // The limit applies only to a key that is not yet in use. Setting one that already is succeeds
    // even at the limit, and switching off is not limited.
    if (inUse && record[DrumRecord::kInUse] == 0 && CountInUse() >= kMaxInUse)
        return FALSE;
    record[DrumRecord::kInUse] = inUse ? 1 : 0;
    return TRUE;
}

BOOL ChooseDrumHead(int x, int y, int& head)
{
    constexpr int kRows = 8;
    constexpr int kCell = 20;
    constexpr int kImageWidth = 16;
    CPopup popup;
    if (!EnsurePaletteResources() || !popup.CreatePopup(kRows, DrumRecord::kHeads, kCell, kCell, kHeadStrip, kImageWidth))
        return FALSE;
    // A head out of range starts the popup at -1, and a cell still out of range after tracking is
    // refused, so head changes only on a valid choice.
    int16_t cell = static_cast<int16_t>(head >= 0 && head < DrumRecord::kHeads ? head : -1);
    if (!popup.Track(x, y, cell) || cell < 0 || cell >= DrumRecord::kHeads)
        return FALSE;
    head = cell;
    return TRUE;
}

void DrawDrumCell(const RECT& cell, DrumCell kind, int value)
{
    constexpr int kImageSize = 16;
    constexpr int kSeeThrough = 13;
    // The preview's step 0 is its bottom line; the map's position 0 the middle line, two steps up.
    constexpr int kMiddleLineStep = 4;
    const int centre = (cell.left + cell.right) / 2;
    switch (kind) {
    case DrumCell::kHead:
        DrawStripImage(centre - kImageSize / 2, (cell.top + cell.bottom - kImageSize) / 2, kHeadStrip,
                       HeadShapePaletteCell(std::clamp(value, 0, DrumRecord::kHeads - 1)), kSeeThrough);
        return;
    case DrumCell::kPosition:
        // Position -6, which the built-in map gives middle C, becomes preview step -2, one ledger
        // line below the staff.
        DrawStaffStepPreview(cell, std::clamp(value, DrumRecord::kLowestPosition, DrumRecord::kHighestPosition) +
                                       kMiddleLineStep);
        return;
    case DrumCell::kVoice:
        if (CArtist* artist = Current().artist) {
            // Voices are stored from 0 and shown from 1.
            const std::string text = std::to_string(std::clamp(value, 0, DrumRecord::kVoices - 1) + 1);
            artist->DrawTextCentered(centre, cell.bottom - 5, text.c_str());
        }
        return;
    }
}

// Two pixels make one step, and dragging down lowers the position: from 0, 5 pixels down gives -2,
// the odd pixel being dropped. Outside the frame the answer is the start value, so the display
// goes back to it while the pointer is out.
int DraggedStaffPosition(int start, int pixelsDown, bool inside)
{
    if (!inside)
        return start;
    return std::clamp(start - pixelsDown / 2, DrumRecord::kLowestPosition, DrumRecord::kHighestPosition);
}

RECT StaffPositionFrame(POINT point, int position)
{
    // Places the frame so that the head at this position lies level with the point. For a point at
    // y 100 and position -6 the zero line is at 88 and the frame's top at 62; the head is drawn 12
    // below the zero line, at 100 again.
    const int zeroLine = point.y + 2 * position;
    return RECT { point.x - 28, zeroLine - 26, point.x + 20, zeroLine + 25 };
}

namespace {

// The chooser's staff with the head at a position, in the current drawing context; 2 pixels a step, lines 4 apart
// around the line of position 0, short ledger lines beyond the staff.
void DrawPositionFrame(CArtist& artist, const RECT& frame, int position)
{
    // The 26 must match the offset in StaffPositionFrame, or the head would not be level with the
    // press.
    const int zeroLine = frame.top + 26;
    artist.PushBkColor();
    artist.SetBkColorIndex(CArtist::kWhite);
    artist.FillRect(frame);
    artist.PopBkColor();
    artist.SetBlackPen();
    artist.FrameRect(frame);
    constexpr int kLine = 4;
    const int left = frame.left + 6;
    const int right = frame.right - 6;
    for (int line = -2; line <= 2; ++line)
        artist.DrawLine(left, zeroLine + line * kLine, right, zeroLine + line * kLine);
    const int centre = (frame.left + frame.right) / 2;
    const int y = zeroLine - 2 * position;
    // The outer staff lines lie 8 pixels from the zero line, so the first ledger line is at 12.
    // Position 5 reaches 10 and gets none; positions 6 and 7 reach 12 and 14 and get one, above or
    // below the staff by the sign.
    for (int ledger = 3 * kLine; ledger <= 2 * std::abs(position); ledger += kLine) {
        const int ly = position > 0 ? zeroLine - ledger : zeroLine + ledger;
        artist.DrawLine(centre - 6, ly, centre + 6, ly);
    }
    artist.PushBkColor();
    artist.SetBkColorIndex(CArtist::kBlack);
    artist.FillEllipse(RECT { centre - 3, y - 2, centre + 3, y + 2 });
    artist.PopBkColor();
}

// The position the chooser's window shows while a drag runs (one chooser runs at a time: it holds the press).
int g_shownPosition = 0;

LRESULT PositionFrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        CDC dc;
        // BeginPaint and EndPaint run even without an artist, because the window would otherwise
        // stay invalid and keep receiving WM_PAINT.
        dc.Attach(::BeginPaint(hwnd, &ps));
        if (CArtist* artist = Current().artist) {
            PushDrawDC(&dc);
            RECT client {};
            ::GetClientRect(hwnd, &client);
            DrawPositionFrame(*artist, client, g_shownPosition);
            PopDrawDC();
        }
        // EndPaint releases the handle, so dc lets go of it first.
        dc.Detach();
        ::EndPaint(hwnd, &ps);
        return 0;
    }
    // Mouse hits pass through to the window below, so the frame does not take the drag away from
    // the window that was pressed.
    if (message == WM_NCHITTEST)
        return HTTRANSPARENT;
    return ::DefWindowProc(hwnd, message, wParam, lParam);
}

const char* PositionFrameClass()
{
    // The initialiser of the static runs once, so the class is registered before the first window
    // is made and not again for later ones.
    static const char* name = [] {
        WNDCLASS wc;
        wc.lpfnWndProc = PositionFrameProc;
        wc.lpszClassName = "StaffPositionChooser";
        ::RegisterClass(&wc);
        return "StaffPositionChooser";
    }();
    return name;
}

} // namespace

BOOL ChooseStaffPosition(int x, int y, int& position, std::vector<int>* shown)
{
    // The press belongs to the window being drawn on (a dialog's item hit), or else to the active window.
    CDC* dc = GetDrawDC();
    HWND owner = dc != nullptr ? ::WindowFromDC(dc->GetSafeHdc()) : nullptr;
    if (owner == nullptr)
        owner = ::GetActiveWindow();
    if (owner == nullptr)
        return FALSE;
    const int start = std::clamp(position, DrumRecord::kLowestPosition, DrumRecord::kHighestPosition);
    // The frame is a window of its own above everything, so no control under the point hides it; destroying it
    // at the end erases it.
    const RECT frame = StaffPositionFrame(POINT { x, y }, start);
    // Set before the window exists, because its first paint reads it.
    g_shownPosition = start;
    HWND window = ::CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, PositionFrameClass(), "", WS_POPUP, frame.left,
                                   frame.top, frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                   nullptr, nullptr);
    // SW_SHOWNA shows the frame without activating it, so the active window stays as it was. If
    // the window could not be created, the drag still runs without a display.
    if (window != nullptr) {
        ::ShowWindow(window, SW_SHOWNA);
        ::UpdateWindow(window);
    }
    if (shown != nullptr)
        shown->push_back(start);
    CHeldPress press(owner);
    const POINT from = press.Start();
    POINT at = from;
    while (press.Next(&at)) {
        // The distance is measured from the start of the press, while the frame test uses the
        // pointer's own place.
        const int next = DraggedStaffPosition(start, at.y - from.y, ::PtInRect(&frame, at) != FALSE);
        if (next == g_shownPosition)
            continue;
        // UpdateWindow paints at once, so the new value has to be in place before it. Unchanged
        // positions were skipped above, which keeps repeats out of the shown list too.
        g_shownPosition = next;
        if (window != nullptr) {
            ::InvalidateRect(window, nullptr, FALSE);
            ::UpdateWindow(window);
        }
        if (shown != nullptr)
            shown->push_back(next);
    }
    if (window != nullptr)
        ::DestroyWindow(window);
    // The place of release decides. Outside the frame position stays untouched and the answer is
    // FALSE; inside, a press that did not move answers TRUE with the start value, clamped to the
    // range.
    if (!::PtInRect(&frame, at))
        return FALSE;
    position = DraggedStaffPosition(start, at.y - from.y, true);
    return TRUE;
}

CDrumLib* GetDrumLibrary()
{
    return dynamic_cast<CDrumLib*>(GetLibrary(LibraryKind::kDrumMap));
}

std::string CDrumLib::DrumName(int16_t port, int16_t channel, int32_t patchValue, int key)
{
    // Where pitch names are in use, the names are the same strings SetDefaultNames uses, and keys
    // outside their range have none. Otherwise the name comes from the patch.
    if (NameMgr().UsesPitchNames(CNameMgr::OutputPortIndex(port), channel, patchValue)) {
        return key >= kFirstNamedKey && key <= kLastNamedKey ? LoadCachedString(kNameStrings + static_cast<UINT>(key))
                                                              : "";
    }
    char text[CMenuBox::kTextSize] {};
    GetNoteName(port, channel, patchValue, key, text, sizeof text);
    return text;
}

std::string CDrumLib::DrumMenuText(int key, const std::string& name, int style)
{
    constexpr int kWideStyle = 2;
    const size_t field = style == kWideStyle ? 6 : 4;
    std::string pitch;
    FormatPitchWithOctave(key, 0, style, pitch);
    // Pads the pitch on the left so that the colons line up in a fixed-width font: a pitch of
    // three characters gets one space, or three in the wide style. A longer pitch is not cut.
    std::string text = pitch.size() < field ? std::string(field - pitch.size(), ' ') + pitch : pitch;
    return text + ": " + name;
}

BOOL CDrumLib::ChooseDrum(int x, int y, int16_t port, int16_t channel, int32_t patchValue, int& head, int& key,
                          int& position, int& voice) const
{
    // Alt is read once, before the list is built, so one state holds for the whole menu.
    const bool namedOnly = IsAltDown() != FALSE;
    const int style = GetPreferences().GetNameStyle();
    // Skipped keys make row numbers differ from key numbers, so this list leads back from one to
    // the other. With Alt held and only keys 36 and 38 named, row 1 means key 38.
    std::vector<int> keys;
    std::vector<std::string> texts;
    for (int k = 0; k < kKeys; ++k) {
        const std::string name = DrumName(port, channel, patchValue, k);
        if (namedOnly && name.empty())
            continue;
        keys.push_back(k);
        texts.push_back(DrumMenuText(k, name, style));
    }
    CMenuBox box;
    if (keys.empty() || !box.AllocItems(static_cast<int>(keys.size())))
        return FALSE;
    // Stays -1 when the current key is not listed, as can happen with Alt held.
    int16_t item = -1;
    for (size_t i = 0; i < keys.size(); ++i) {
        box.SetItemText(static_cast<int>(i), texts[i].c_str());
        if (keys[i] == key)
            item = static_cast<int16_t>(i);
    }
    if (!RunPickerMenu(box, x, y, item) || item < 0 || item >= static_cast<int>(keys.size()))
        return FALSE;
    // The caller's four values are written only from here on, after a valid choice. Head, position
    // and voice come from this map, whether or not the key is in use.
    key = keys[static_cast<size_t>(item)];
    const DrumInfo drum = GetDrumInfo(key);
    head = drum.head;
    position = drum.position;
    voice = drum.voice;
    return TRUE;
}
