/*
 * The dialog shows one track at a time and writes most changes straight into that track's record
 * as its items are hit. The two names are the exception: they are read back when the user moves to
 * another track, opens the instrument chooser or presses OK. SetControls carries the data the
 * other way, from record to items, and sets m_filling so that the hits it causes write nothing.
 * m_index picks the track and m_row the row of its percussion map, and the drawing methods read
 * the record afresh through them. Choosers and name lookups come through the instrument links,
 * which may be unset and are tested before use.
 */
#include "edit/CTrackDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawSettings.h"
#include "edit/CPopup.h"
#include "edit/InstrumentLinks.h"
#include "foundation/ModifierKeys.h"
#include "foundation/ProgramResources.h"
#include "foundation/ResString.h"
#include "items/KeyClefTables.h"
#include "items/PitchSpelling.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/LittleEndian.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CVesDoc.h"
#include "score/InstrumentChoice.h"
#include "score/ItemRecord.h"
#include "score/ScoreHeader.h"

namespace {

// The record's flag byte keeps the mark beside the last-record flag.
constexpr BYTE kTrackDlgEditedMark = 0x02;
// The five column widths add up to 216, which is this width less the 16 pixels left for the scroll
// bar; a wider column needs a wider grid.
constexpr int kGridWidth = 232;
constexpr int kGridGap = 8;
constexpr int kRowHeight = 16;
constexpr int16_t kTrackDlgColumnWidths[CTrackDlg::kMapColumns] = { 28, 100, 32, 24, 32 };
constexpr int kTrackDlgVoices = TrackRecord::kVoiceCountMax;

// The shown texts of the checks and the flag each one keeps: label flags for the names, display flags else.
struct CheckBit {
    int id;
    bool label;
    BYTE bit;
};
constexpr CheckBit kChecks[] = {
    { CTrackDlg::kShowName, true, TrackRecord::kShowName },
    { CTrackDlg::kShowShortName, true, TrackRecord::kShowShortName },
    { CTrackDlg::kClefCheck, false, TrackRecord::kShowClef },
    { CTrackDlg::kKeyCheck, false, TrackRecord::kShowKeySignature },
    { CTrackDlg::kTimeCheck, false, TrackRecord::kShowTimeSignature },
    { CTrackDlg::kFlatBeams, false, TrackRecord::kFlatBeams },
    { CTrackDlg::kHideStaffClefs, false, TrackRecord::kHideStaffClefs },
};

// Null means that the id is not a check; OnItemHit uses this to tell checks from the remaining
// items.
const CheckBit* FindCheck(int id)
{
    for (const CheckBit& check : kChecks) {
        if (check.id == id) {
            return &check;
        }
    }
    return nullptr;
}

bool HasBit(const CTrack& track, const CheckBit& check)
{
    const BYTE flags = check.label ? track.GetStaffFlags() : track.GetDisplayFlags();
    return (flags & check.bit) != 0;
}

// Label flags and display flags live in separate bytes, so the entry's label field decides which
// one changes. The display byte is rewritten whole with its other bits kept: 0x0D with bit 0x04
// turned off gives 0x09.
void SetBit(CTrack& track, const CheckBit& check, bool on)
{
    if (check.label) {
        track.SetStaffFlag(check.bit, on);
        return;
    }
    const BYTE flags = track.GetDisplayFlags();
    track.SetDisplayFlags(static_cast<BYTE>(on ? (flags | check.bit) : (flags & ~check.bit)));
}

void ClearDisplayBits(CTrack& track, BYTE bits)
{
    track.SetDisplayFlags(static_cast<BYTE>(track.GetDisplayFlags() & ~bits));
}


} // namespace

bool RegisterTrackDialog()
{
    return RegisterDialogFile("track-dialog.txt", { CTrackDlg::kTemplate });
}

CTrackDlg::CTrackDlg(CVesDoc* doc) : CStdDlg(kTemplate), m_doc(doc) {}

bool CTrackDlg::IsEdited(const CTrack& track)
{
    return (LoadU8(track.Rec() + ArrayItemRecord::kFlags) & kTrackDlgEditedMark) != 0;
}

// The mark shares its byte with other flags of the record, so it is set and cleared by mask and
// never by storing a whole value.
void CTrackDlg::SetEdited(CTrack& track, bool on)
{
    BYTE* flags = track.Rec() + ArrayItemRecord::kFlags;
    StoreU8(flags,
            static_cast<BYTE>(on ? (LoadU8(flags) | kTrackDlgEditedMark) : (LoadU8(flags) & ~kTrackDlgEditedMark)));
}

// Checks the document, the score and the index at every call, so a null here covers all the ways
// in which there may be no track to edit.
CTrack* CTrackDlg::Track() const
{
    CScore* score = m_doc != nullptr ? m_doc->GetScore() : nullptr;
    return score != nullptr && m_index >= 0 && m_index < score->GetTrackCount() ? score->GetTrack(m_index) : nullptr;
}

int CTrackDlg::TrackCount() const
{
    return m_doc != nullptr && m_doc->GetScore() != nullptr ? m_doc->GetScore()->GetTrackCount() : 0;
}

void CTrackDlg::InitItems()
{
    // The inner max keeps the upper bound from falling below the lower one in a score without
    // tracks, where std::clamp would be undefined. The index is then 0 and Track() gives null.
    m_index = static_cast<int16_t>(m_doc != nullptr ? std::clamp<int>(m_doc->GetCursor().track, 0,
                                                                       std::max(TrackCount() - 1, 0))
                                                    : 0);
    m_row = 0;
    // The grid takes the room of the range, transposition and clef items, which a percussion staff hides: its
    // header just below the General MIDI box, centred for its width with the scroll bar. The dialog grows while it
    // shows the grid so that the 16 rows and the buttons below them all fit.
    RECT program {};
    GetItemRect(kGMProgram, &program);
    RECT client {};
    GetClientRect(&client);
    RECT ok {};
    GetItemRect(IDOK, &ok);
    const int left = (client.right - kGridWidth) / 2;
    const int top = program.bottom + kGridGap + kRowHeight;
    const int bottom = top + kMapRows * kRowHeight;
    // The growth is what the grid needs beyond the top of the OK button. With the program box
    // ending at 100, the rows start at 124, 16 rows end at 380, and an OK button at 300 gives 380
    // + 8 - 300 = 88. If the grid already fits, the growth is 0 and FitGrid does nothing.
    m_growth = std::max(0, bottom + kGridGap - ok.top);
    m_grown = false;
    // The item is 16 pixels narrower than the grid's full width, which leaves the strip at its
    // right to the scroll bar.
    MoveItem(kGrid, RECT { left, top, left + kGridWidth - 16, bottom });
    m_grid.Init(this, kGrid, kGridScroll, kMapColumns, kMapRows, kTrackDlgColumnWidths[1], kRowHeight, TRUE,
                kRowHeight);
    m_grid.FitColumns(kTrackDlgColumnWidths);
    InitUserList(m_grid.m_list, 0);
    for (int id : { kInstrument, kGMProgram, kStartClef, kTransposedClef, kGrid }) {
        AddUserItem(id, FALSE);
    }
    AddUserItem(kLinePreview, TRUE);
    SetControls(false);
}

// Brings the whole dialog in line with the current track: which items are visible, the window's
// height, the values and the buttons. Methods that change several fields at once call it instead
// of updating items one by one.
void CTrackDlg::SetControls(bool redraw)
{
    CTrack* track = Track();
    if (track == nullptr) {
        return;
    }
    // Setting an item's value can come back as a hit; while this flag is set OnItemHit stops
    // early, so filling the dialog can't write half-filled values into the record.
    m_filling = true;
    for (int id = kFirstTitle; id < kFirstTitle + kMapColumns; ++id) {
        HideItem(id);
    }
    const bool percussion = track->IsPercussion();
    // The loop takes the ids from kLowNote to 29 as one block. An item given an id in that range
    // is hidden for a percussion staff and shown for the others.
    for (int id = kLowNote; id <= 29; ++id) {
        if (percussion) {
            HideItem(id);
        } else {
            ShowItem(id);
        }
    }
    FitGrid(percussion);
    for (int id : { kGrid, kGridScroll }) {
        if (percussion) {
            ShowItem(id);
        } else {
            HideItem(id);
        }
    }
    // Showing such a staff is enough to mark it, even if the user changes nothing; the clef pass
    // on OK goes by this mark.
    if (!track->IsNormalStaff()) {
        SetEdited(*track, true);
    }

    char text[TrackRecord::kNameSize + 16] {};
    track->GetName(text, sizeof text);
    SetItemText(kName, text);
    track->GetShortName(text, sizeof text);
    SetItemText(kShortName, text);
    SetItemValue(kSize, 0, static_cast<int16_t>(track->GetStaffSize()), TrackRecord::kMinStaffSize,
                 TrackRecord::kMaxStaffSize, FALSE);
    // The range as stored: concert pitch, whatever the transposed display shows.
    SetItemValue(kLowNote, kPitchField, LoadU8(track->Rec() + TrackRecord::kLowPitch), 0, 127, FALSE);
    SetItemValue(kHighNote, kPitchField, LoadU8(track->Rec() + TrackRecord::kHighPitch), 0, 127, FALSE);
    SetItemValue(kTransposition, 0, track->GetTransposition(), -kMaxInterval, kMaxInterval, FALSE);
    SetItemValue(kKeyPlus, 0, track->GetVoiceTranspose(0), -kMaxInterval, kMaxInterval, FALSE);
    for (const CheckBit& check : kChecks) {
        CheckItem(check.id, HasBit(*track, check) ? TRUE : FALSE);
    }
    EnableItem(kPrev, m_index > 0 ? TRUE : FALSE);
    EnableItem(kNext, m_index + 1 < TrackCount() ? TRUE : FALSE);
    // OnSize may have turned OK off for a size out of range. The size just filled in comes from
    // the record, so the button is turned on again.
    EnableItem(IDOK, TRUE);
    FocusItemSelectAll(kName);
    m_filling = false;
    if (redraw) {
        for (int id : { kLinePreview, kInstrument, kGMProgram }) {
            RedrawItem(id);
        }
        if (percussion) {
            RedrawItem(kGrid);
        } else {
            RedrawItem(kStartClef);
            RedrawItem(kTransposedClef);
        }
    }
}

// Acts only when the percussion state flips, so repeated calls don't add up. With a growth of 88
// the four buttons move down by 88 and the window gets 88 taller; going back to another kind of
// staff applies -88 to both.
void CTrackDlg::FitGrid(bool percussion)
{
    if (percussion == m_grown || m_growth == 0 || m_hWnd == nullptr) {
        return;
    }
    const int by = percussion ? m_growth : -m_growth;
    for (int id : { IDOK, IDCANCEL, kPrev, kNext }) {
        RECT rect {};
        GetItemRect(id, &rect);
        ::OffsetRect(&rect, 0, by);
        MoveItem(id, rect);
    }
    RECT window {};
    ::GetWindowRect(m_hWnd, &window);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, window.right - window.left, window.bottom - window.top + by,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_grown = percussion;
}

// Writes the typed names to the current track, so it has to run before m_index changes or the
// fields are filled again.
void CTrackDlg::ReadNames()
{
    CTrack* track = Track();
    if (track == nullptr) {
        return;
    }
    char text[TrackRecord::kNameSize] {};
    GetItemText(kName, text, TrackRecord::kNameSize - 1);
    // The default "Track n" shown for an unnamed track stays no name.
    char shown[TrackRecord::kNameSize + 16] {};
    track->GetName(shown, sizeof shown);
    char bare[TrackRecord::kNameSize + 1] {};
    track->GetName(bare, sizeof bare, true);
    // For an unnamed third track showing "Track 3", an untouched field equals the shown text and
    // no name is stored. Typing "Flute" differs and is stored. A track that has a name of its own
    // takes whatever the field holds, an emptied one included.
    if (bare[0] != '\0' || std::strcmp(text, shown) != 0) {
        track->SetName(text);
    }
    GetItemText(kShortName, text, TrackRecord::kShortNameSize - 1);
    track->SetShortName(text);
}

void CTrackDlg::MoveTo(int index)
{
    if (index < 0 || index >= TrackCount()) {
        return;
    }
    // The names still belong to the old track, so they are read before the index moves on.
    ReadNames();
    const bool wasPercussion = Track()->IsPercussion();
    m_index = static_cast<int16_t>(index);
    m_row = 0;
    // Percussion and other staves put different items in the same place, so a change between them
    // repaints the whole dialog and not just single items.
    if (wasPercussion != Track()->IsPercussion()) {
        Invalidate();
    }
    SetControls(true);
}

// Takes every hit on an item after the base class has seen it. The guard below also assures the
// handlers called from here that there is a track, which is why several of them don't test for
// one.
void CTrackDlg::OnItemHit(int id)
{
    CStdDlg::OnItemHit(id);
    if (m_filling || Track() == nullptr) {
        return;
    }
    switch (id) {
    case IDOK: {
        ReadNames();
        // A staff the dialog showed as percussion or tablature takes that kind's clef.
        CScore* score = m_doc->GetScore();
        for (int t = 0; t < score->GetTrackCount(); ++t) {
            CTrack* track = score->GetTrack(t);
            // Tablature is tested first, so a marked track that answered to both kinds would take
            // the tablature clef.
            if (IsEdited(*track) && track->IsTablature()) {
                track->SetClef(kTablatureClef);
            } else if (IsEdited(*track) && track->IsPercussion()) {
                track->SetClef(kPercussionClef);
            }
        }
        return;
    }
    case kPrev:
        MoveTo(m_index - 1);
        return;
    case kNext:
        MoveTo(m_index + 1);
        return;
    case kFont:
        OnFont();
        return;
    case kSize:
        OnSize();
        return;
    case kLowNote:
    case kHighNote:
    case kTransposition:
    case kKeyPlus:
        OnNumber(id);
        return;
    case kInstrument: {
        // The typed name must be in the record before the chooser opens: it is handed to the
        // chooser, it decides whether Shift has a name to keep, and SetControls later refills the
        // fields from the record, which would wipe text that had not been read.
        ReadNames();
        char name[TrackRecord::kNameSize + 1] {};
        Track()->GetName(name, sizeof name, true);
        const POINT at = BelowItem(id);
        InstrumentChoice entry;
        if (::ChooseInstrument(at.x, at.y, name, &entry)) {
            ChooseInstrument(entry, GetModifierKeys().shift);
        }
        return;
    }
    case kGMProgram: {
        const POINT at = BelowItem(id);
        int16_t program = static_cast<int16_t>(Track()->GetGMProgram());
        const InstrumentLinks& links = GetInstrumentLinks();
        if (links.chooseGMProgram && links.chooseGMProgram(at.x, at.y, program)) {
            ChooseGMProgram(program);
        }
        return;
    }
    case kStartClef:
    case kTransposedClef: {
        const POINT at = BelowItem(id);
        CClefMenu menu;
        menu.SetFont(GetDefaultFonts().music);
        menu.EnableLastClef(TRUE);
        // A cancelled menu leaves the record alone, because the clef is worked on in a local
        // variable and stored by the two methods below.
        int16_t clef = id == kStartClef ? Track()->GetClef() : Track()->GetTransposedClef();
        if (menu.Choose(at.x, at.y, clef)) {
            if (id == kStartClef) {
                ChooseStartingClef(clef);
            } else {
                ChooseTransposedClef(clef);
            }
        }
        return;
    }
    case kGrid:
        OnGridClick();
        return;
    default:
        break;
    }
    if (FindCheck(id) != nullptr) {
        OnCheck(id);
    }
}

// The check is toggled first and its new state read back. With Alt held, all tracks take that same
// state; they are not toggled one by one, so tracks that differed before agree afterwards.
void CTrackDlg::OnCheck(int id)
{
    const CheckBit* check = FindCheck(id);
    ToggleItemCheck(id);
    const bool on = IsItemChecked(id) != FALSE;
    if (GetModifierKeys().alt) {
        CScore* score = m_doc->GetScore();
        for (int t = 0; t < score->GetTrackCount(); ++t) {
            SetBit(*score->GetTrack(t), *check, on);
        }
    } else {
        SetBit(*Track(), *check, on);
    }
}

// Runs while the size is being typed, so it has to put up with half-finished numbers. An empty or
// out-of-range size stores nothing and turns OK off until the field holds a size within the
// limits; Alt gives the size to all tracks.
void CTrackDlg::OnSize()
{
    BOOL read = FALSE;
    const int size = GetItemInt(kSize, &read);
    const bool inside = read != FALSE && size >= TrackRecord::kMinStaffSize && size <= TrackRecord::kMaxStaffSize;
    EnableItem(IDOK, inside ? TRUE : FALSE);
    if (!inside) {
        return;
    }
    if (GetModifierKeys().alt) {
        CScore* score = m_doc->GetScore();
        for (int t = 0; t < score->GetTrackCount(); ++t) {
            score->GetTrack(t)->SetStaffSize(size);
        }
    } else {
        Track()->SetStaffSize(size);
    }
}

// Values are clamped before they are narrowed to the record's fields: 300 typed as a pitch is
// stored as 127, where a bare cast to a byte would give 44. Of the four ids that OnItemHit sends
// here, kKeyPlus is the one that reaches the default case.
void CTrackDlg::OnNumber(int id)
{
    CTrack* track = Track();
    const int value = GetItemValue(id);
    switch (id) {
    case kLowNote:
        StoreU8(track->Rec() + TrackRecord::kLowPitch, static_cast<BYTE>(std::clamp(value, 0, 127)));
        break;
    case kHighNote:
        StoreU8(track->Rec() + TrackRecord::kHighPitch, static_cast<BYTE>(std::clamp(value, 0, 127)));
        break;
    case kTransposition:
        track->SetTransposition(static_cast<int16_t>(std::clamp(value, -kMaxInterval, kMaxInterval)));
        break;
    default:
        track->SetVoiceTranspose(-1, static_cast<int16_t>(std::clamp(value, -kMaxInterval, kMaxInterval)));
        break;
    }
}

// A stored font without a face or with no positive size can't start the chooser, so the default
// text font does. Cancelling leaves the header alone; a choice goes into both font records, which
// keeps them the same.
void CTrackDlg::OnFont()
{
    // The staff labels' font reference is the score header's first font record; the second follows it.
    BYTE* header = m_doc->GetScore()->Header() + ScoreHeader::kDefaults;
    FontSpec font = FontSpec::Load(header);
    if (font.face < 0 || font.size <= 0) {
        font = GetDefaultFonts().text;
    }
    if (!ChooseFont(font)) {
        return;
    }
    font.Store(header);
    font.Store(header + ScoreHeader::kFontSpecSize);
}

// The clef can decide the kind of staff: the tablature clef makes a tablature staff, and either
// percussion clef makes a percussion staff without a key signature. For other clefs this method
// sets no kind and leaves the transposed clef alone.
void CTrackDlg::ChooseStartingClef(int clef)
{
    CTrack* track = Track();
    if (track == nullptr) {
        return;
    }
    // Read before the clef and kind are set, since the comparison below needs the state the dialog
    // was last drawn in.
    const bool wasPercussion = track->IsPercussion();
    track->SetClef(static_cast<BYTE>(clef));
    if (clef == kTablatureClef) {
        track->SetStaffKind(TrackRecord::kTablatureStaff);
        TakeStaffKindLook(*track, TrackRecord::kTablatureStaff, false);
    } else if (clef == kPercussionClef || clef == kOtherPercussionClef) {
        track->SetStaffKind(TrackRecord::kPercussionStaff);
        ClearDisplayBits(*track, TrackRecord::kShowKeySignature);
    }
    // These clefs stand for a kind of staff and not for a pitch range, so the transposed display
    // takes the same one.
    if (clef == kTablatureClef || clef == kPercussionClef || clef == kOtherPercussionClef) {
        track->SetTransposedClef(static_cast<BYTE>(clef));
    }
    if (wasPercussion != track->IsPercussion() && m_hWnd != nullptr) {
        Invalidate();
    }
    SetControls(true);
}

void CTrackDlg::ChooseTransposedClef(int clef)
{
    if (CTrack* track = Track()) {
        track->SetTransposedClef(static_cast<BYTE>(clef));
        RedrawItem(kTransposedClef);
    }
}

// Gives the track everything the entry holds: program, range, transposition, clefs, voices and,
// unless they are to be kept, the names. The percussion settings come last because they replace
// some of the values stored before them.
void CTrackDlg::ChooseInstrument(const InstrumentChoice& entry, bool keepNames)
{
    CTrack* track = Track();
    if (track == nullptr) {
        return;
    }
    // An entry with the tablature clef is a tablature instrument, whatever its kind says.
    const BYTE kind = entry.clef == kTablatureClef ? TrackRecord::kTablatureStaff : entry.staffKind;
    // Has to be worked out before SetStaffKind below; afterwards the two kinds would be equal.
    const bool kindChanged = kind != track->GetStaffKind();
    BYTE* r = track->Rec();
    track->SetGMProgram(entry.gmProgram);
    StoreU8(r + TrackRecord::kLowPitch, entry.rangeLow);
    StoreU8(r + TrackRecord::kHighPitch, entry.rangeHigh);
    track->SetTransposition(entry.transposition);
    track->SetStaffKind(kind);
    track->SetClef(entry.clef);
    track->SetTransposedClef(entry.transposedClef);
    track->SetVoiceCount(entry.voiceCount);
    track->SetVoiceTranspose(-1, entry.voiceTransposition);
    char bare[TrackRecord::kNameSize + 1] {};
    track->GetName(bare, sizeof bare, true);
    // A track without a name of its own takes the entry's names even when the names are to be
    // kept, since there is nothing to keep. The long and short names are replaced together.
    if (!keepNames || bare[0] == '\0') {
        track->SetName(entry.name);
        // The extra zeroed byte ends the text even if the entry's short name fills its whole
        // field.
        char shortName[sizeof entry.shortName + 1] {};
        std::memcpy(shortName, entry.shortName, sizeof entry.shortName);
        track->SetShortName(shortName);
    }
    TakeStaffKindLook(*track, kind, kindChanged);
    if (kind == TrackRecord::kPercussionStaff) {
        ClearDisplayBits(*track, TrackRecord::kShowKeySignature);
        track->SetDisplayFlags(static_cast<BYTE>(track->GetDisplayFlags() | TrackRecord::kFlatBeams));
        // The full range of 0 to 127 replaces the entry's range stored above, so on a percussion
        // staff no key falls outside it.
        StoreU8(r + TrackRecord::kLowPitch, 0);
        StoreU8(r + TrackRecord::kHighPitch, 127);
        // The entry's drum rows go into the track first, and the map is then built from a track
        // that already holds them.
        TakeDrumEntries(*track, entry);
        track->BuildDrumMap(*m_doc->GetScore(), m_index);
    }
    if ((kindChanged || kind == TrackRecord::kPercussionStaff) && m_hWnd != nullptr) {
        Invalidate();
    }
    SetControls(true);
}

void CTrackDlg::ChooseGMProgram(int program)
{
    if (CTrack* track = Track()) {
        track->SetGMProgram(program);
        RedrawItem(kGMProgram);
    }
}

// The track's name is shown as its instrument only when the library knows it; otherwise a text
// from the resources stands in. The bare name is asked for, so a default such as "Track 3" is
// never looked up.
void CTrackDlg::GetInstrumentText(char* buffer, size_t size) const
{
    char name[TrackRecord::kNameSize + 1] {};
    if (const CTrack* track = Track()) {
        track->GetName(name, sizeof name, true);
    }
    const InstrumentLinks& links = GetInstrumentLinks();
    if (links.isLibraryInstrument && links.isLibraryInstrument(name)) {
        std::snprintf(buffer, size, "%s", name);
        return;
    }
    LoadResString(kInstrumentNameString, buffer, static_cast<int>(size));
}

/// The percussion map

void CTrackDlg::SetMapEntry(int staffPos, int head, int pitch, int voice)
{
    // Without a track or with a selected row outside the map nothing is written. All the map
    // setters end here, so this is also where the grid gets its repaint.
    CTrack* track = Track();
    if (track == nullptr || m_row < 0 || m_row >= kMapRows) {
        return;
    }
    track->SetDrumEntry(m_row, staffPos, static_cast<BYTE>(head), static_cast<BYTE>(pitch),
                        static_cast<BYTE>(voice));
    RedrawItem(kGrid);
}

// A row is stored as a whole, so this setter and the three after it read the row's other values
// from the track and hand them on unchanged. A pitch outside 0 to 127 is brought to the nearer
// end.
void CTrackDlg::SetMapPitch(int pitch)
{
    const CTrack* t = Track();
    if (t != nullptr) {
        SetMapEntry(t->GetDrumStaffPos(m_row), t->GetDrumHead(m_row), std::clamp(pitch, 0, 127),
                    t->GetDrumVoice(m_row));
    }
}

void CTrackDlg::SetMapHead(int head)
{
    const CTrack* t = Track();
    if (t != nullptr) {
        SetMapEntry(t->GetDrumStaffPos(m_row), head, t->GetDrumPitch(m_row), t->GetDrumVoice(m_row));
    }
}

void CTrackDlg::SetMapPosition(int staffPos)
{
    const CTrack* t = Track();
    if (t != nullptr) {
        SetMapEntry(staffPos, t->GetDrumHead(m_row), t->GetDrumPitch(m_row), t->GetDrumVoice(m_row));
    }
}

void CTrackDlg::SetMapVoice(int voice)
{
    const CTrack* t = Track();
    if (t != nullptr) {
        // Voices are kept from 0, so the highest one stored is one less than the number of voices;
        // DrawRow adds 1 for display.
        SetMapEntry(t->GetDrumStaffPos(m_row), t->GetDrumHead(m_row), t->GetDrumPitch(m_row),
                    std::clamp(voice, 0, kTrackDlgVoices - 1));
    }
}

void CTrackDlg::OnGridClick()
{
    // The grid is hit while its press is handled: the press's own point (the pointer may have moved on since).
    const DWORD pressed = ::GetMessagePos();
    POINT point { GET_X_LPARAM(pressed), GET_Y_LPARAM(pressed) };
    ScreenToClient(&point);
    int row = 0;
    int column = 0;
    RECT cell {};
    m_grid.HitTest(point, &row, &column, &cell);
    // Rows count from the top of the map and not from the top of the view. With topRow 4 and 10
    // visible rows, rows 4 to 13 are accepted; a press elsewhere keeps the selection.
    if (row < m_grid.m_list.topRow || row >= m_grid.m_list.topRow + m_grid.m_list.visibleRows || row >= kMapRows ||
        column >= kMapColumns) {
        return;
    }
    // The row is selected before a chooser opens because the map setters write to m_row. A
    // cancelled chooser therefore still leaves the pressed row selected.
    m_row = static_cast<int16_t>(row);
    RedrawItem(kGrid);
    POINT at { cell.left, cell.bottom };
    ClientToScreen(&at);
    const CTrack* t = Track();
    CNumMenu menu;
    int16_t value = 0;
    const InstrumentLinks& links = GetInstrumentLinks();
    switch (column) {
    case 2: {
        int head = t->GetDrumHead(m_row);
        if (links.chooseDrumHead && links.chooseDrumHead(at.x, at.y, head)) {
            SetMapHead(head);
        }
        break;
    }
    case 3: {
        // The head follows the held press from where it was pressed.
        POINT pressed = point;
        ClientToScreen(&pressed);
        int position = t->GetDrumStaffPos(m_row);
        if (links.chooseStaffPosition && links.chooseStaffPosition(pressed.x, pressed.y, position)) {
            SetMapPosition(position);
        }
        break;
    }
    case 4:
        value = static_cast<int16_t>(t->GetDrumVoice(m_row));
        if (menu.Choose(at.x, at.y, 1, kTrackDlgVoices, value, FALSE)) {
            SetMapVoice(value);
        }
        break;
    default:
        // The pitch and name columns: the drum map's chooser sets the whole row.
        if (links.chooseDrum) {
            // The chooser works on local copies, and the row is written in one call only if it
            // reports a choice.
            int head = t->GetDrumHead(m_row);
            int key = t->GetDrumPitch(m_row);
            int position = t->GetDrumStaffPos(m_row);
            int drumVoice = t->GetDrumVoice(m_row);
            if (links.chooseDrum(at.x, at.y, t->GetVoiceDevice(0), t->GetVoiceChannel(0), t->GetVoicePatch(0), head,
                                 key, position, drumVoice)) {
                SetMapEntry(position, head, key, drumVoice);
            }
        }
        break;
    }
}

// Runs on the dialog's timer and does nothing for staves without a percussion map, so notes played
// then can't alter a hidden row.
void CTrackDlg::OnTimerTick()
{
    const CTrack* track = Track();
    if (track == nullptr || !track->IsPercussion()) {
        return;
    }
    // Whenever the grid shows, the first key of a chord played on the MIDI input becomes the selected row's pitch.
    BYTE chord[16][4] {};
    const InstrumentLinks& links = GetInstrumentLinks();
    // The count has to be tested because the buffer starts as zeros: without a chord its first
    // entry would set the row's pitch to 0.
    if (links.captureChord && links.captureChord(chord) > 0) {
        SetMapPitch(chord[0][1]);
    }
}

// A page is one row less than the view, so one row stays visible across a page step: 16 visible
// rows move by 15. It never drops below 1, which would stop paging.
int CTrackDlg::GetScrollPage(int id)
{
    return id == kGridScroll ? std::max<int>(m_grid.m_list.visibleRows - 1, 1) : 1;
}

void CTrackDlg::SetScrollPos(int id, int16_t pos)
{
    // The grid's first row follows its scroll bar, and both must change together or presses and
    // drawing would work on different rows. An unchanged position needs no repaint.
    if (id == kGridScroll && pos != GetScrollPos(id)) {
        CStdDlg::SetScrollPos(id, pos);
        m_grid.m_list.topRow = pos;
        RedrawItem(kGrid);
        return;
    }
    CStdDlg::SetScrollPos(id, pos);
}

/// Drawing

POINT CTrackDlg::BelowItem(int id) const
{
    // Gives the bottom left corner of an item, where choosers open. Without a window there is
    // nothing to convert by, and the point stays in dialog coordinates.
    RECT rect {};
    GetItemRect(id, &rect);
    POINT at { rect.left, rect.bottom };
    if (m_hWnd != nullptr) {
        ClientToScreen(&at);
    }
    return at;
}

// Marks the item for repainting and draws nothing itself. Doing nothing without a window lets the
// methods that change the track run before the dialog is on the screen.
void CTrackDlg::RedrawItem(int id)
{
    if (m_hWnd == nullptr) {
        return;
    }
    if (HWND item = ::GetDlgItem(m_hWnd, id)) {
        ::InvalidateRect(item, nullptr, TRUE);
    }
}

void CTrackDlg::DrawUserItem(int id)
{
    const CTrack* track = Track();
    if (track == nullptr) {
        return;
    }
    switch (id) {
    case kLinePreview:
        DrawLinePreview();
        return;
    case kInstrument: {
        char text[64] {};
        GetInstrumentText(text, sizeof text);
        DrawTextBox(id, 0, text);
        return;
    }
    case kGMProgram: {
        char name[64] {};
        // Without the link the name stays empty and the box shows just its label.
        if (const InstrumentLinks& links = GetInstrumentLinks(); links.gmProgramName) {
            links.gmProgramName(track->GetGMProgram(), name, sizeof name);
        }
        std::string text = "GM Equivalent: ";
        text += name;
        DrawTextBox(id, 0, text.c_str());
        return;
    }
    case kStartClef:
        DrawClefBox(id, track->GetClef());
        return;
    case kTransposedClef:
        DrawClefBox(id, track->GetTransposedClef());
        return;
    case kGrid:
        DrawGrid();
        return;
    default:
        CStdDlg::DrawUserItem(id);
        return;
    }
}

void CTrackDlg::DrawLinePreview()
{
    CArtist* artist = Current().artist;
    if (artist == nullptr) {
        return;
    }
    RECT rect {};
    GetItemRect(kLinePreview, &rect);
    constexpr int kPositions = 16;
    constexpr int kStep = 6;
    const int middle = (rect.left + rect.right) / 2;
    // Positions count upward from here, 6 pixels apart. The start lies 48 pixels below the middle
    // of the item, which puts the 16 positions about evenly around it.
    const int bottom = (rect.top + rect.bottom) / 2 + kPositions * kStep / 2;
    const int x1 = rect.left + 6;
    const int x2 = rect.right - 6;
    const uint16_t mask = Track()->GetLineMask();
    int lowest = -1;
    int highest = -1;
    for (int p = 0; p < kPositions; ++p) {
        const int y = bottom - p * kStep;
        // Bit p of the mask stands for position p. A mask of 0x1550 has bits 4, 6, 8, 10 and 12
        // set: these five are drawn black, the rest grey, and lowest ends as 4 and highest as 12.
        if ((mask & (1u << p)) != 0) {
            artist->SetBlackPen();
            artist->DrawLine(x1, y, x2, y);
            lowest = lowest < 0 ? p : lowest;
            highest = p;
        } else {
            artist->DrawGreyLine(x1, y, x2, y);
        }
    }
    artist->SetBlackPen();
    // The upright joins the lowest and highest black lines, from 24 to 72 pixels above the bottom
    // for positions 4 to 12. That length would be zero for a single line, so the upright then
    // reaches 12 pixels to either side of it; with no lines it stands at the centre of the
    // positions.
    if (lowest < 0) {
        const int y = bottom - (kPositions - 1) * kStep / 2;
        artist->DrawLine(middle, y - 12, middle, y + 12);
    } else if (lowest == highest) {
        const int y = bottom - lowest * kStep;
        artist->DrawLine(middle, y - 12, middle, y + 12);
    } else {
        artist->DrawLine(middle, bottom - lowest * kStep, middle, bottom - highest * kStep);
    }
}

void CTrackDlg::DrawClefBox(int id, int clef)
{
    CArtist* artist = Current().artist;
    if (artist == nullptr) {
        return;
    }
    RECT rect {};
    GetItemRect(id, &rect);
    artist->FrameRect(rect);
    constexpr int kSpace = 6;
    const int middle = (rect.top + rect.bottom) / 2;
    artist->SetBlackPen();
    for (int line = -2; line <= 2; ++line) {
        artist->DrawLine(rect.left + 4, middle + line * kSpace, rect.right - 4, middle + line * kSpace);
    }
    artist->PushFont();
    artist->SetFontSpec(GetDefaultFonts().music);
    // The clef's line counts in steps of half a space from the middle line, hence 3 pixels where a
    // space is 6. A value of 2 lifts the sign by 6 pixels, to the line above the middle.
    artist->DrawChar(rect.left + 8, middle - 3 * GetClefStaffLine(clef), GetClefGlyph(clef));
    artist->PopFont();
}

void CTrackDlg::DrawGrid()
{
    CArtist* artist = Current().artist;
    m_grid.Draw(TRUE);
    if (artist == nullptr) {
        return;
    }
    // The column titles are the hidden statics' texts.
    artist->PushFont();
    artist->SelectLabelFont();
    for (int c = 0; c < kMapColumns; ++c) {
        char title[32] {};
        GetItemText(kFirstTitle + c, title, sizeof title - 1);
        // The titles stand 4 pixels above the first row, in the header strip that InitItems left
        // free, and take their left edges from the columns so that they follow the widths.
        artist->DrawTextLeft(m_grid.GetColumnLeft(c) + 2, m_grid.m_list.rect.top - 4, title);
    }
    artist->PopFont();
}

void CTrackDlg::DrawRow(int row, int value)
{
    (void)value;
    CArtist* artist = Current().artist;
    const CTrack* track = Track();
    if (artist == nullptr || track == nullptr || row < 0 || row >= kMapRows) {
        return;
    }
    RECT cell {};
    const int pitch = track->GetDrumPitch(row);
    artist->PushFont();
    artist->SelectLabelFont();
    char text[64] {};
    // A pitch of 0 marks an unused row, whose cells stay empty; the selection below is still shown
    // on it, so an empty row can be picked and filled.
    if (pitch > 0) {
        std::string name;
        FormatPitchWithOctave(pitch, 0, GetPreferences().GetNameStyle(), name);
        m_grid.GetCellRect(row, 0, &cell);
        artist->DrawTextLeft(cell.left + 1, cell.bottom - 3, name.c_str());
        // The drum map's name for the key; else the instrument definitions' note name, else the plain pitch.
        const InstrumentLinks& links = GetInstrumentLinks();
        if ((!links.drumName || !links.drumName(pitch, text, sizeof text)) && links.noteName) {
            links.noteName(track->GetVoiceDevice(0), track->GetVoiceChannel(0), track->GetVoicePatch(0), pitch, text,
                           sizeof text);
        }
        m_grid.GetCellRect(row, 1, &cell);
        artist->DrawTextLeft(cell.left + 1, cell.bottom - 3, text);
        m_grid.GetCellRect(row, 2, &cell);
        if (links.drawDrumHead) {
            links.drawDrumHead(cell, track->GetDrumHead(row));
        }
        m_grid.GetCellRect(row, 3, &cell);
        if (links.drawDrumPosition) {
            links.drawDrumPosition(cell, track->GetDrumStaffPos(row));
        }
        std::snprintf(text, sizeof text, "%d", track->GetDrumVoice(row) + 1);
        m_grid.GetCellRect(row, 4, &cell);
        artist->DrawTextLeft(cell.left + 1, cell.bottom - 3, text);
    }
    artist->PopFont();
    // The inversion comes after the cells are drawn so that it covers their contents too. It spans
    // from the left of the first column to the right of the last.
    if (row == m_row) {
        RECT whole {};
        m_grid.GetCellRect(row, 0, &whole);
        RECT last {};
        m_grid.GetCellRect(row, kMapColumns - 1, &last);
        whole.right = last.right;
        artist->InvertRect(whole);
    }
}
