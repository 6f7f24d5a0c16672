/*
 * Runs the preferences sheet and moves settings between the global preferences block and the
 * dialog controls. One class serves six pages, and m_index picks the branch: OnInitDialog fills
 * the controls and OnOK reads them back. The Fonts page differs by writing to the block as soon as
 * a font is chosen, which is why DoPreferencesSheet copies the block before the modal loop. Chord
 * spellings are kept in the chord library, not in the block, so they are changed only on the OK
 * path.
 */
#include "app/CPrefPage.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "InstrMgr/CChordLib.h"
#include "InstrMgr/MidiPickers.h"
#include "app/ActivityMonitor.h"
#include "app/CLibraryPart.h"
#include "draw/AppFontTable.h"
#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawDCScope.h"
#include "draw/DrawSettings.h"
#include "foundation/EmbeddedResources.h"
#include "foundation/Messages.h"
#include "foundation/ResString.h"
#include "items/CDynamic.h"
#include "items/CTempo.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CButton.h"
#include "platform/dlg/CComboBox.h"
#include "platform/dlg/CSpinButtonCtrl.h"
#include "platform/dlg/DialogTemplate.h"
#include "platform/dlg/DrawItem.h"
#include "platform/gdi/CDC.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "score/CDevices.h"
#include "score/CPreferences.h"
#include "score/PortRecord.h"

namespace {

int16_t g_lastPage = 0;

/// Fonts page: the button ids and the text-style font records they choose.
struct FontButton {
    int id;
    int record;
};
// The order follows the buttons, not the records, so a click must be looked up: button 100 edits
// record 5 and button 106 edits record 0. Record 7 has no button because ChooseStyleFont fills it
// from record 6.
constexpr FontButton kFontButtons[] = {
    { 100, 5 }, { 101, 9 }, { 102, 10 }, { 103, 8 }, { 104, 6 }, { 105, 11 },
    { 106, 0 }, { 107, 3 }, { 108, 2 },  { 109, 1 }, { 110, 4 }, { 111, 12 },
};
constexpr int kTrackNameRecord = 6;
constexpr int kTrackAbbrRecord = 7;

/// General page
constexpr int kDragCheck = 3, kRemapCheck = 4, kPortCombo = 5, kChannelCombo = 6, kSkipTiedCheck = 8,
              kDoubleBarCheck = 9, kMiddleC3 = 10, kMiddleC5 = 12;

/// Chord page: the font box, then the spellings of the qualities (major, minor, diminished, augmented).
constexpr int kChordFontCombo = 40;
constexpr int kFirstSpellingCombo = 41;
constexpr UINT kChordFontStrings = 13001;
constexpr int kChordFontCount = 4;
constexpr UINT kChordLibraryString = 13022;
struct Spellings {
    UINT first;
    int count;
};
// A row is a run of consecutive string ids, and the position in the run is also the style number
// given to the chord library. The third string of quality 1, for example, is 13014 and stands for
// style 2.
constexpr Spellings kSpellings[4] = { { 13005, 7 }, { 13012, 4 }, { 13016, 3 }, { 13019, 3 } };
constexpr int kChordLibrary = 1;

/// Playback page: check box id and block offset.
struct CheckField {
    int id;
    int offset;
};
constexpr CheckField kPlaybackChecks[] = {
    { 3, PrefField::kThruFollowsTracks }, { 4, PrefField::kPlayDynamics },    { 5, PrefField::kPlayNotes },
    { 6, PrefField::kPlayTrills },        { 7, PrefField::kSpaceFromCursor }, { 8, PrefField::kActivityMonitor },
};
constexpr int kActivityCheck = 8;

/// Dynamics page: entry i is shown in field 3 + 2i with its spin button beside it.
constexpr int kDynamicsShown = 14;
// Fields take the odd ids and their spin buttons the even ids after them: entry 0 has 3 and 4,
// entry 13 has 29 and 30. The glyph columns start right after, at 31.
constexpr int kFirstDynamicField = 3;
constexpr int kMinVelocity = 1, kMaxVelocity = 127;
constexpr int kGlyphColumns[2] = { 31, 32 };
constexpr int kRowsPerColumn = 7;

int FieldOfEntry(int i)
{
    return kFirstDynamicField + 2 * i;
}

std::string PrefPageResText(UINT id)
{
    char text[kResStringSize];
    LoadResString(id, text, sizeof text);
    return text;
}

HWND Item(HWND page, int id)
{
    return ::GetDlgItem(page, id);
}

void ResetCombo(HWND page, int id)
{
    ::SendMessage(Item(page, id), CB_RESETCONTENT, 0, 0);
}
void AddCombo(HWND page, int id, const std::string& text)
{
    ::SendMessage(Item(page, id), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}
int ComboSel(HWND page, int id)
{
    return static_cast<int>(::SendMessage(Item(page, id), CB_GETCURSEL, 0, 0));
}
void SetComboSel(HWND page, int id, int index)
{
    ::SendMessage(Item(page, id), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

} // namespace

// Loads the embedded text only if template 200 or a page template cannot be found, so calls after
// a complete registration return early.
bool RegisterPreferenceTemplates()
{
    bool all = FindDialogTemplate(200).has_value();
    for (UINT id : CPrefPage::kTemplates)
        all = all && FindDialogTemplate(id).has_value();
    if (all)
        return true;
    const EmbeddedResource* resource = FindEmbeddedResource("preference-dialogs.txt");
    if (resource == nullptr)
        return false;
    const std::string text(reinterpret_cast<const char*>(resource->data), resource->size);
    return RegisterDialogResources(text.c_str());
}

// An index out of range goes to the nearest page: 9 becomes 5 and takes template 231. The clamp
// appears twice because the base class needs the template before m_index is initialised.
CPrefPage::CPrefPage(int index)
    : CPropertyPage(kTemplates[std::clamp(index, 0, kPageCount - 1)]), m_index(std::clamp(index, 0, kPageCount - 1))
{
}

BOOL CPrefPage::OnSetActive()
{
    g_lastPage = static_cast<int16_t>(m_index);
    return CPropertyPage::OnSetActive();
}

BOOL CPrefPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    switch (m_index) {
    case kGeneralPage:
        InitGeneral();
        break;
    case kChordPage:
        InitChord();
        break;
    case kPlaybackPage:
        InitPlayback();
        break;
    case kDynamicsPage:
        InitDynamics();
        break;
    case kLibrariesPage:
        InitLibraries();
        break;
    default:
        break;
    }
    return TRUE;
}

// The page's values go to the block before the base class handles OK. The Fonts page has nothing
// left to store here because ChooseStyleFont has already written its records.
void CPrefPage::OnOK()
{
    switch (m_index) {
    case kGeneralPage:
        OkGeneral();
        break;
    case kChordPage:
        OkChord();
        break;
    case kPlaybackPage:
        OkPlayback();
        break;
    case kDynamicsPage:
        OkDynamics();
        break;
    case kLibrariesPage:
        OkLibraries();
        break;
    default:
        break;
    }
    CPropertyPage::OnOK();
}

BOOL CPrefPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (m_index == kFontsPage && code == BN_CLICKED) {
        for (const FontButton& b : kFontButtons)
            if (b.id == id) {
                ChooseStyleFont(b.record);
                return TRUE;
            }
    }
    if (m_index == kGeneralPage) {
        if (id == kRemapCheck && code == BN_CLICKED) {
            CPropertyPage::OnCommand(wParam, lParam);
            EnableRemap();
            return TRUE;
        }
        // The port texts depend on the channel, so a new channel rebuilds the port list. The
        // rebuild empties the box, so the selected port is carried across by its id, or as -1 when
        // none was selected.
        if (id == kChannelCombo && code == CBN_SELCHANGE) {
            const int sel = ComboSel(m_hWnd, kPortCombo);
            const CDevices& ports = MidiOutPorts();
            FillPorts(sel >= 0 ? ports.GetPortId(sel) : int16_t { -1 });
            return TRUE;
        }
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

BOOL CPrefPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_DRAWITEM && m_index == kDynamicsPage) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item && (item->CtlID == static_cast<UINT>(kGlyphColumns[0]) ||
                     item->CtlID == static_cast<UINT>(kGlyphColumns[1]))) {
            DrawDynamics(static_cast<int>(item->CtlID), item->hDC, item->rcItem);
            if (result)
                *result = TRUE;
            return TRUE;
        }
    }
    return CPropertyPage::OnWndMsg(message, wParam, lParam, result);
}

// Edits a copy of the font and stores it only if the dialog reports success, without waiting for
// the sheet's OK. The copy to record 7 runs after either outcome, so it follows record 6 even when
// another record was edited or the dialog was cancelled.
void CPrefPage::ChooseStyleFont(int record)
{
    CPreferences& prefs = GetPreferences();
    FontSpec font = prefs.GetTextStyleFont(record);
    if (ChooseFontSpec(font))
        prefs.SetTextStyleFont(record, font);
    // The abbreviations of track names always take the names' font.
    prefs.SetTextStyleFont(kTrackAbbrRecord, prefs.GetTextStyleFont(kTrackNameRecord));
}

/// General

void CPrefPage::InitGeneral()
{
    CPreferences& prefs = GetPreferences();
    CheckDlgButton(kDragCheck, prefs.GetFlag(PrefField::kDragChromatically));
    CheckDlgButton(kRemapCheck, prefs.GetRemapUnknown());
    CheckDlgButton(kSkipTiedCheck, prefs.GetFlag(PrefField::kSkipTiedLyrics));
    CheckDlgButton(kDoubleBarCheck, prefs.GetFlag(PrefField::kDoubleBarForKeys));
    // The radio ids are consecutive, so offset 1 checks button 11. GetOctaveOffset returns only 0
    // to 2, which keeps the id within the group.
    CheckRadioButton(kMiddleC3, kMiddleC5, kMiddleC3 + prefs.GetOctaveOffset());
    // The channel box is filled and selected before FillPorts runs, because FillPorts reads the
    // channel from it. Entries show 1 to 16, while their indexes and the stored channel run from 0
    // to 15.
    ResetCombo(m_hWnd, kChannelCombo);
    for (int channel = 1; channel <= 16; ++channel)
        AddCombo(m_hWnd, kChannelCombo, std::to_string(channel));
    // A damaged channel is shown, and kept, as the nearest one there is.
    const int16_t channel = static_cast<int16_t>(std::clamp<int>(prefs.GetRemapChannel(), 0, 15));
    prefs.SetRemapTarget(prefs.GetRemapPort(), channel);
    SetComboSel(m_hWnd, kChannelCombo, channel);
    FillPorts(prefs.GetRemapPort());
    EnableRemap();
}

// Entry i of the box is port i of the device list, since no port is skipped; OkGeneral and
// OnCommand rely on this when they turn a selection into a port id. If no port has the wanted id,
// the box ends without a selection and OkGeneral keeps the stored port.
void CPrefPage::FillPorts(int16_t selectedPort)
{
    // The instrument assigned to a port on the chosen channel names the entry.
    const CDevices& ports = MidiOutPorts();
    const int chosen = ComboSel(m_hWnd, kChannelCombo);
    const int channel = std::clamp<int>(chosen >= 0 ? chosen : GetPreferences().GetRemapChannel(), 0, 15);
    ResetCombo(m_hWnd, kPortCombo);
    int selected = -1;
    for (int i = 0; i < ports.GetCount(); ++i) {
        AddCombo(m_hWnd, kPortCombo, NumberedPortText(ports, i, channel));
        if (ports.GetPortId(i) == selectedPort)
            selected = i;
    }
    SetComboSel(m_hWnd, kPortCombo, selected);
}

void CPrefPage::EnableRemap()
{
    const BOOL on = IsDlgButtonChecked(kRemapCheck) ? TRUE : FALSE;
    ::EnableWindow(Item(m_hWnd, kPortCombo), on);
    ::EnableWindow(Item(m_hWnd, kChannelCombo), on);
}

// The port and channel are stored even when remapping is off, so the choice is still there when it
// is turned on again. A list without a selection leaves its stored value as it is.
void CPrefPage::OkGeneral()
{
    CPreferences& prefs = GetPreferences();
    prefs.SetFlag(PrefField::kDragChromatically, IsDlgButtonChecked(kDragCheck) != 0);
    prefs.SetRemapUnknown(IsDlgButtonChecked(kRemapCheck) != 0);
    prefs.SetFlag(PrefField::kSkipTiedLyrics, IsDlgButtonChecked(kSkipTiedCheck) != 0);
    prefs.SetFlag(PrefField::kDoubleBarForKeys, IsDlgButtonChecked(kDoubleBarCheck) != 0);
    for (int id = kMiddleC3; id <= kMiddleC5; ++id)
        if (IsDlgButtonChecked(id)) {
            prefs.SetOctaveOffset(id - kMiddleC3);
            break;
        }
    int16_t port = prefs.GetRemapPort();
    const int portSel = ComboSel(m_hWnd, kPortCombo);
    if (portSel >= 0)
        port = MidiOutPorts().GetPortId(portSel);
    const int channelSel = ComboSel(m_hWnd, kChannelCombo);
    prefs.SetRemapTarget(port, static_cast<int16_t>(channelSel >= 0 ? channelSel : prefs.GetRemapChannel()));
}

/// Chord

void CPrefPage::InitChord()
{
    const std::string name = GetPreferences().GetLibraryName(kChordLibrary);
    std::string font;
    // The font is the text between the parentheses: in "Lib (Abc)" they are at 4 and 8, so three
    // characters from position 5 give "Abc".
    const size_t open = name.find('(');
    // Without an opening parenthesis the second search must be skipped, because npos + 1 wraps to
    // 0 and would search from the start. The font then stays empty.
    const size_t close = open == std::string::npos ? std::string::npos : name.find(')', open + 1);
    if (close != std::string::npos)
        font = name.substr(open + 1, close - open - 1);
    ResetCombo(m_hWnd, kChordFontCombo);
    int fontSel = -1;
    for (int i = 0; i < kChordFontCount; ++i) {
        const std::string text = PrefPageResText(kChordFontStrings + i);
        AddCombo(m_hWnd, kChordFontCombo, text);
        if (text == font)
            fontSel = i;
    }
    SetComboSel(m_hWnd, kChordFontCombo, fontSel);
    m_chordFontShown = fontSel;
    for (int quality = 0; quality < 4; ++quality) {
        const int id = kFirstSpellingCombo + quality;
        ResetCombo(m_hWnd, id);
        for (int k = 0; k < kSpellings[quality].count; ++k)
            AddCombo(m_hWnd, id, PrefPageResText(kSpellings[quality].first + k));
        SetComboSel(m_hWnd, id, GetChordLib().GetStyleChoice(quality));
    }
}

void CPrefPage::OkChord()
{
    bool respelled = false;
    for (int quality = 0; quality < 4; ++quality) {
        const int sel = ComboSel(m_hWnd, kFirstSpellingCombo + quality);
        if (sel >= 0 && sel != GetChordLib().GetStyleChoice(quality)) {
            GetChordLib().SetStyleChoice(quality, sel);
            respelled = true;
        }
    }
    // The spellings live in the chord library and travel with its file: they are kept as the library's edits are,
    // before a new chord font names another library for the next start.
    if (respelled)
        KeepChordSpellings();
    const int fontSel = ComboSel(m_hWnd, kChordFontCombo);
    if (fontSel >= 0 && fontSel != m_chordFontShown) {
        // Builds the form that InitChord takes apart again: the library text, a space, then the
        // font text in parentheses.
        const std::string name =
            PrefPageResText(kChordLibraryString) + " (" + PrefPageResText(kChordFontStrings + fontSel) + ")";
        GetPreferences().SetLibraryName(kChordLibrary, name.c_str());
    }
}

void CPrefPage::KeepChordSpellings()
{
    CChordLib& library = GetChordLib();
    library.SetModified(true);
    // Without the automatic save the library stays changed, and closing the program asks about it.
    if (!GetPreferences().GetAutoSaveLibraries())
        return;
    CFileRecord& record = GetLibraryRecord(LibraryKind::kChord);
    if (record.m_title[0] == 0) {
        // A library read from no file is saved under the name the next start reads.
        const std::string name = GetPreferences().GetLibraryName(kChordLibrary);
        // The path needs the name, four characters for ".lib" and a terminating zero, so the
        // name's size plus 5 may not exceed kPathSize. An empty or overlong name leaves the
        // library marked as changed but unsaved.
        if (name.empty() || name.size() + 4 >= CFileRecord::kPathSize)
            return;
        std::snprintf(record.m_title, sizeof record.m_title, "%s", name.c_str());
        std::snprintf(record.m_path, sizeof record.m_path, "%s.lib", name.c_str());
    }
    std::string failure;
    if (!library.Save(record, FALSE, &failure) && !failure.empty())
        ShowMessage(kMessageExclamation, failure.c_str());
}

/// Playback

void CPrefPage::InitPlayback()
{
    for (const CheckField& c : kPlaybackChecks)
        CheckDlgButton(c.id, GetPreferences().GetFlag(c.offset));
}

void CPrefPage::OkPlayback()
{
    CPreferences& prefs = GetPreferences();
    // The old flag must be read before the loop overwrites it. The monitor is toggled, not set to
    // a given state, so the call may happen only when the box differs from that flag.
    const bool wasOn = prefs.GetFlag(PrefField::kActivityMonitor);
    for (const CheckField& c : kPlaybackChecks)
        prefs.SetFlag(c.offset, IsDlgButtonChecked(c.id) != 0);
    if (wasOn != (IsDlgButtonChecked(kActivityCheck) != 0))
        ToggleActivityMonitor();
}

/// Dynamics

void CPrefPage::InitDynamics()
{
    for (int i = 0; i < kDynamicsShown; ++i) {
        const int field = FieldOfEntry(i);
        SetDlgItemInt(field, static_cast<UINT>(static_cast<int>(GetPreferences().GetDynamicVelocity(i))), TRUE);
        // The spin button has the id after its field. UDM_SETRANGE takes the upper limit in the
        // low word and the lower limit in the high word, hence 127 before 1; swapped, the arrows
        // would count the wrong way.
        HWND spin = Item(m_hWnd, field + 1);
        ::SendMessage(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(Item(m_hWnd, field)), 0);
        ::SendMessage(spin, UDM_SETRANGE, 0, MAKELPARAM(kMaxVelocity, kMinVelocity));
    }
}

// The typed text is forced into 1 to 127: "200" is stored as 127, while an empty field or one
// without leading digits reads as 0 and is stored as 1. Marks 0 to 13 are written here, so the
// velocities of marks 14 and 15 keep their values.
void CPrefPage::OkDynamics()
{
    for (int i = 0; i < kDynamicsShown; ++i) {
        char text[32] = "";
        GetDlgItemText(FieldOfEntry(i), text, sizeof text);
        const long value = std::strtol(text, nullptr, 10);
        GetPreferences().SetDynamicVelocity(i,
                                            static_cast<int16_t>(std::clamp<long>(value, kMinVelocity, kMaxVelocity)));
    }
}

// The HDC comes with the draw message, so it is attached for the drawing and detached again before
// dc is destroyed. The inner block makes CDrawDCScope end while dc still holds the handle.
void CPrefPage::DrawDynamics(int control, HDC hdc, const RECT& rect)
{
    CDC dc;
    dc.Attach(hdc);
    {
        CDrawDCScope scope(&dc);
        if (CArtist* artist = Current().artist) {
            const int first = control == kGlyphColumns[0] ? 0 : kRowsPerColumn;
            // Integer division can leave a few pixels unused at the bottom: a height of 150 gives
            // rows of 21, and row 2 is drawn at 2 * 21 + 14 = 56 below the top.
            const int rowHeight = (rect.bottom - rect.top) / kRowsPerColumn;
            artist->PushFont();
            artist->SelectDorirFont(24);
            artist->SetTextColorIndex(CArtist::kBlack);
            for (int row = 0; row < kRowsPerColumn; ++row)
                if (const int glyph = CDynamic::GlyphOf(first + row))
                    artist->DrawChar(rect.left + 4, rect.top + row * rowHeight + rowHeight * 2 / 3, glyph);
            artist->PopFont();
        }
    }
    dc.Detach();
}

/// Libraries

static_assert(CPrefPage::kLibraryBoxes == CPreferences::kLibraryCount);

void CPrefPage::InitLibraries()
{
    const CPreferences& prefs = GetPreferences();
    for (int kind = 0; kind < kLibraryBoxes; ++kind) {
        const int id = kFirstLibraryCombo + kind;
        const std::string stored = prefs.GetLibraryName(kind);
        ResetCombo(m_hWnd, id);
        int shown = -1;
        // Counts the names added, not the names found, so it equals the box index. With A, an
        // overlong name and B, entry B gets index 1, not 2.
        int entries = 0;
        for (const std::string& name : CLibraryPart::FindLibraryNames(static_cast<LibraryKind>(kind))) {
            // A name the preferences cannot hold whole would name another file.
            if (name.size() >= CPreferences::kLibraryNameSize)
                continue;
            AddCombo(m_hWnd, id, name);
            if (name == stored && shown < 0)
                shown = entries;
            ++entries;
        }
        // A stored name without a file of its kind shows no entry and stays stored unless one is chosen.
        SetComboSel(m_hWnd, id, shown);
        m_libraryShown[kind] = shown;
    }
    CheckDlgButton(kAutoSaveCheck, prefs.GetAutoSaveLibraries());
}

void CPrefPage::OkLibraries()
{
    CPreferences& prefs = GetPreferences();
    for (int kind = 0; kind < kLibraryBoxes; ++kind) {
        const int id = kFirstLibraryCombo + kind;
        const int sel = ComboSel(m_hWnd, id);
        if (sel < 0 || sel == m_libraryShown[kind])
            continue;
        HWND box = Item(m_hWnd, id);
        // A negative answer means an error, and the stored name is then kept. The length leaves
        // out the terminating zero, hence the extra byte below.
        const auto length = ::SendMessage(box, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0);
        if (length < 0)
            continue;
        std::string name(static_cast<size_t>(length) + 1, '\0');
        ::SendMessage(box, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(name.data()));
        // The reported length may be more than the real one, so the string is cut at its first
        // zero, which also drops the extra byte.
        name.resize(std::strlen(name.c_str()));
        prefs.SetLibraryName(kind, name.c_str());
    }
    prefs.SetAutoSaveLibraries(IsDlgButtonChecked(kAutoSaveCheck) != 0);
}

/// The sheet

int GetLastPreferencesPage()
{
    return g_lastPage;
}

BOOL DoPreferencesSheet()
{
    RegisterPreferenceTemplates();
    // The array order must match the Page enum, because g_lastPage is used as the sheet's start
    // index. The sheet is given pointers to these pages, so they are declared before it and
    // outlive it.
    std::array<CPrefPage, CPrefPage::kPageCount> pages { CPrefPage(0), CPrefPage(1), CPrefPage(2),
                                                         CPrefPage(3), CPrefPage(4), CPrefPage(5) };
    CPropertySheet sheet(CPrefPage::kSheetTitleString, nullptr, static_cast<UINT>(g_lastPage));
    for (CPrefPage& page : pages)
        sheet.AddPage(&page);
    // The copy is taken before DoModal because pages write to the block while the sheet is open:
    // ChooseStyleFont after a font is chosen, InitGeneral when it limits the channel.
    CPreferences saved = GetPreferences();
    if (sheet.DoModal() == IDOK) {
        ResetTempoNumberFont();
        return TRUE;
    }
    GetPreferences() = saved;
    return FALSE;
}
