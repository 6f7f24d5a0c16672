/*
 * Edits the lyric lines of a score one at a time: m_current is the line, and the tab, that the
 * text and numeric fields hold. LoadLine fills the fields from the lyric array and remembers their
 * state; StoreLine builds a new record from them, measures its syllables and puts it in the array.
 * Switching tabs, inserting, applying and hiding store the shown line first. Insert, Delete and
 * Apply each work within a CLyricTask, whose Begin copies the array before the step changes it.
 * Made() lets undo and document code reach the window.
 */
#include "edit/CLyricWnd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "draw/DrawSettings.h"
#include "edit/CLyricTask.h"
#include "edit/CTextEdit.h"
#include "foundation/Messages.h"
#include "foundation/ProgramResources.h"
#include "foundation/ResString.h"
#include "items/CLyric.h"
#include "items/CLyricLine.h"
#include "items/LyricLineRecord.h"
#include "items/LyricRecord.h"
#include "items/LyricTokens.h"
#include "platform/dlg/CTabCtrl.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/WinDefs.h"
#include "platform/win/Window.h"
#include "score/CLyricArray.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemList.h"
#include "score/ItemRecord.h"
#include "score/TransportState.h"

namespace {

constexpr const char* kLyricWndResourceName = "lyrics-dialog.txt";
constexpr int kLyricTextStyle = 4;
constexpr int kFirstCommandItem = 3;
constexpr int kLastCommandItem = 32;
// The text field under the tabs, in pixels from the tab control's bottom.
constexpr int kFieldTop = 10;
constexpr int kFieldBottom = 180;

// A record in the array's memory form, made from its stored form.
std::vector<uint64_t> MemoryForm(const std::vector<BYTE>& stored)
{
    // The size is rounded up to whole 8-byte words, so 21 bytes in all give (21 + 7) / 8 = 3
    // words. A vector of uint64_t also gives the record 8-byte alignment, which a byte vector
    // would not promise.
    std::vector<uint64_t> memory((stored.size() + ItemRecord::kObjectWord + 7) / 8, 0);
    UnpackItems(stored.data(), reinterpret_cast<BYTE*>(memory.data()), 1);
    return memory;
}

// Calls visit(track, measure, track measure) for every track measure of the score that holds a live lyric item.
template <class Visit> void ForEachLyricBar(CScore* score, Visit visit)
{
    for (int t = 0; t < score->GetTrackCount(); ++t) {
        for (int b = 0; b < score->GetBarCount(); ++b) {
            CTrkBar* trkBar = score->GetTrackBar(t, b);
            if (trkBar == nullptr) {
                continue;
            }
            for (CBarItem* item : trkBar->LiveItems()) {
                if (item->IsLyric()) {
                    // A visitor that returns false ends the whole walk. After a visit the item
                    // loop is left, so a measure with many lyrics is visited once and its items
                    // are not walked further after the visitor has changed them.
                    if (!visit(t, b, trkBar)) {
                        return;
                    }
                    break;
                }
            }
        }
    }
}

} // namespace

CLyricWnd::CLyricWnd() : CStdDlg(kTemplate, nullptr) {}

CLyricWnd::~CLyricWnd()
{
    // Made() is cleared only when it points to this window, so destroying another instance leaves
    // the registered one reachable.
    if (Made() == this) {
        Made() = nullptr;
    }
    if (m_text && m_text->m_hWnd != nullptr) {
        m_text->DestroyWindow();
    }
    if (m_hWnd != nullptr) {
        DestroyWindow();
    }
}

bool CLyricWnd::RegisterTemplate()
{
    return RegisterDialogFile(kLyricWndResourceName, { kTemplate });
}

FontSpec CLyricWnd::DefaultFont()
{
    FontSpec f = GetPreferences().GetTextStyleFont(kLyricTextStyle);
    // A preference without a usable size or face falls back to the default text face at size 12,
    // so callers do not get an empty font.
    if (f.size <= 0 || f.face < 0) {
        f = FontSpec { GetDefaultFonts().text.face, 12, 0, 0 };
    }
    return f;
}

BOOL CLyricWnd::Create(CWnd* parent)
{
    if (!RegisterTemplate() || !CDialog::Create(kTemplate, parent)) {
        return FALSE;
    }
    RECT tabs {};
    GetItemRect(kTabs, &tabs);
    // The field starts 10 pixels below the tabs and ends 180 below them, which makes it 170 high.
    const RECT field { tabs.left, tabs.bottom + kFieldTop, tabs.right + 1, tabs.bottom + kFieldBottom };
    m_text = std::make_unique<CTextEdit>();
    if (!m_text->CRichEditCtrl::Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE, field, this,
                                       kText)) {
        // A null m_text is what Reset, UpdateControls and the font commands test, so a control
        // that was not created must not stay behind.
        m_text.reset();
        return FALSE;
    }
    m_text->SetOptions(ECOOP_OR, ECO_AUTOVSCROLL | ECO_NOHIDESEL | ECO_WANTRETURN | ECO_SAVESEL);
    m_text->HideSelection(FALSE, TRUE);
    SetDefaultFieldFont();
    FillFontCombo(kFont);
    Reset();
    // The window is registered last: the static functions that go through Made() then find it only
    // with its text field and combos in place.
    Made() = this;
    return TRUE;
}

CLyricWnd*& CLyricWnd::Made()
{
    static CLyricWnd* window = nullptr;
    return window;
}

void CLyricWnd::ResyncAfterUndo(CVesDoc* doc, int& line)
{
    CLyricWnd* window = Made();
    if (window == nullptr || window->m_hWnd == nullptr || doc == nullptr || window->m_doc != doc ||
        window->m_score == nullptr) {
        return;
    }
    // The exchange makes the same call serve undo and redo. With 2 kept in the task and 3 shown,
    // an undo shows 2 and keeps 3, and the next call turns that round. RefreshTabs then loads the
    // line from the array without storing the field first.
    std::swap(line, window->m_current);
    window->RefreshTabs();
    window->UpdateControls();
}

void CLyricWnd::StorePendingLine(CVesDoc* doc)
{
    CLyricWnd* window = Made();
    // A hidden window stored its line when it was hidden.
    if (window == nullptr || window->m_hWnd == nullptr || doc == nullptr || window->m_doc != doc ||
        window->m_score == nullptr || window->m_score != doc->GetScore() || !window->IsWindowVisible()) {
        return;
    }
    // Stored again untouched, a line would take the field's own widths and fonts: a save would change the score.
    if (window->m_current < 0 || window->FieldState() == window->m_shownState) {
        return;
    }
    if (window->StoreLine()) {
        // The stored line may carry another verse number than before, so the verses are counted
        // again.
        window->m_score->CountLyricVerses();
    }
}

void CLyricWnd::DocumentClosing(CVesDoc* doc)
{
    CLyricWnd* window = Made();
    if (window != nullptr && doc != nullptr && window->m_doc == doc) {
        window->Detach();
    }
}

/// Document and showing

void CLyricWnd::Detach()
{
    // The pointers are cleared before the fields: Reset then leaves the numeric fields alone, and
    // UpdateControls disables the controls that need a score. Nothing is stored here.
    m_doc = nullptr;
    m_score = nullptr;
    m_current = -1;
    if (m_hWnd != nullptr) {
        DeleteAllTabs();
        Reset();
        UpdateControls();
    }
}

void CLyricWnd::SetDocument(CVesDoc* doc)
{
    CScore* score = doc != nullptr ? doc->GetScore() : nullptr;
    // The score is compared as well as the document, so a document that has received another score
    // is taken up again.
    if (doc == m_doc && score == m_score) {
        return;
    }
    // The score left behind keeps what was typed for it (a closing one has let go of the window already).
    if (m_doc != nullptr && m_doc != doc) {
        // This must come before m_doc changes, because StorePendingLine acts only when the window
        // still belongs to the document it is given.
        StorePendingLine(m_doc);
    }
    m_doc = doc;
    m_score = score;
    // A hidden window only takes the new pointers; Show loads the first line and builds the tabs
    // when the window is next opened.
    if (m_score != nullptr && m_hWnd != nullptr && IsWindowVisible()) {
        m_current = 0;
        RefreshTabs();
    } else if (m_score == nullptr) {
        m_current = -1;
        DeleteAllTabs();
        Reset();
    }
    UpdateControls();
}

void CLyricWnd::Show()
{
    if (m_doc != nullptr) {
        // Opening starts at the first line. In a score without lines LoadLine turns this into -1.
        m_current = 0;
        RefreshTabs();
    }
    UpdateControls();
    ShowWindow(SW_SHOW);
    SetFocus();
}

void CLyricWnd::Hide()
{
    if (m_doc != nullptr && m_score != nullptr) {
        // StorePendingLine passes over a hidden window, so the line has to reach the array before
        // the window goes. With no line shown StoreLine does nothing.
        StoreLine();
        m_score->CountLyricVerses();
    }
    ShowWindow(SW_HIDE);
}

/// Fields

int CLyricWnd::LineCount() const
{
    return m_score != nullptr && m_score->GetLyricArray() != nullptr ? m_score->GetLyricArray()->GetCount() : 0;
}

void CLyricWnd::SetDefaultFieldFont()
{
    BYTE spec[FontSpec::kStoredSize];
    DefaultFont().Store(spec);
    // From 0 to -1 selects the whole text. The font goes to the selection, and the caret then
    // returns to the start so that the text does not stay selected.
    m_text->SetSel(0, -1);
    m_text->SetSelectionFontSpec(spec);
    m_text->SetCaret(0);
}

void CLyricWnd::ShowSpecInCombos(const BYTE* spec)
{
    const FontSpec f = FontSpec::Load(spec);
    if (GetComboFont(kFont) != f.face)
        SelectComboFont(kFont, f.face);
    if (GetComboFontSize(kSize) != f.size)
        SelectComboFontSize(kSize, f.size);
    // Underline has no place in the style combo and is masked out before the comparison; otherwise
    // underlined text would never match the combo's bold and italic value.
    const int style = f.style & (FontSpec::kBold | FontSpec::kItalic);
    if (GetComboFontStyle(kStyle) != style)
        SelectComboFontStyle(kStyle, style);
}

void CLyricWnd::SetNumericFields(int track, int measure, int voice, int verse)
{
    // The fields count from 1, and the upper limits are at least 1, so an empty or absent score
    // still gives the valid range 1 to 1.
    const int tracks = m_score != nullptr ? std::max<int>(1, m_score->GetTrackCount()) : 1;
    const int measures = m_score != nullptr ? std::max<int>(1, m_score->GetBarCount()) : 1;
    SetItemValue(kTrack, 0, static_cast<int16_t>(track), 1, static_cast<int16_t>(tracks), FALSE);
    SetItemValue(kMeasure, 0, static_cast<int16_t>(measure), 1, static_cast<int16_t>(measures), FALSE);
    SetItemValue(kVoice, 0, static_cast<int16_t>(voice), 1, 4, FALSE);
    SetItemValue(kVerse, 0, static_cast<int16_t>(verse), 1, 8, FALSE);
}

bool CLyricWnd::IsFieldInRange(int id, int low, int high) const
{
    BOOL ok = FALSE;
    const int value = GetItemInt(id, &ok);
    // Text that is not a number counts as out of range, whatever value came back with it.
    return ok && value >= low && value <= high;
}

void CLyricWnd::Reset()
{
    if (!m_text) {
        return;
    }
    m_text->SetText("");
    // Without a document the numeric fields keep what they show. The text, the name and the font
    // combos are reset in either case.
    if (m_doc != nullptr) {
        SetNumericFields(1, 1, 1, 1);
    }
    SetItemTextQuietly(kName, "");
    BYTE spec[FontSpec::kStoredSize];
    DefaultFont().Store(spec);
    ShowSpecInCombos(spec);
}

/// The tab control

int CLyricWnd::TabCount() const
{
    return static_cast<int>(::SendMessage(::GetDlgItem(m_hWnd, kTabs), TCM_GETITEMCOUNT, 0, 0));
}

void CLyricWnd::SetTab(int index, const char* text, bool insert)
{
    // The item structure wants a writable pointer, so the label is copied. SendMessage returns
    // only after the control has handled the message, so the local copy lives long enough.
    std::string label = text;
    TCITEM item;
    item.mask = TCIF_TEXT;
    item.pszText = label.data();
    ::SendMessage(::GetDlgItem(m_hWnd, kTabs), insert ? TCM_INSERTITEM : TCM_SETITEM, static_cast<WPARAM>(index),
                  reinterpret_cast<LPARAM>(&item));
}

void CLyricWnd::DeleteTab(int index)
{
    ::SendMessage(::GetDlgItem(m_hWnd, kTabs), TCM_DELETEITEM, static_cast<WPARAM>(index), 0);
}

void CLyricWnd::DeleteAllTabs()
{
    if (m_hWnd != nullptr)
        ::SendMessage(::GetDlgItem(m_hWnd, kTabs), TCM_DELETEALLITEMS, 0, 0);
}

void CLyricWnd::SelectTab(int index)
{
    ::SendMessage(::GetDlgItem(m_hWnd, kTabs), TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
}

int CLyricWnd::SelectedTab() const
{
    // The control's own selection can differ from m_current: after a click it is already the new
    // tab while the fields still hold the old line. OnCommand relies on that difference.
    return static_cast<int>(::SendMessage(::GetDlgItem(m_hWnd, kTabs), TCM_GETCURSEL, 0, 0));
}

void CLyricWnd::RefreshViews()
{
    if (m_doc != nullptr)
        m_doc->UpdateAllViews(nullptr, CVesDoc::kHintRebuildAll);
}

void CLyricWnd::RefreshTabs()
{
    if (m_doc == nullptr || m_score == nullptr) {
        DeleteAllTabs();
        return;
    }
    const int lines = LineCount();
    const int tabs = TabCount();
    for (int i = 0; i < lines; ++i) {
        // Existing tabs are renamed and only the missing ones inserted. With 2 tabs and 4 lines,
        // indices 0 and 1 are set and 2 and 3 are added.
        SetTab(i, m_score->GetLyricLine(i)->GetName(), i >= tabs);
    }
    // Surplus tabs go from the end, so that a deletion does not shift an index still to be
    // visited. With 5 tabs and 3 lines, 4 goes first and then 3.
    for (int i = TabCount() - 1; i >= lines; --i) {
        DeleteTab(i);
    }
    RefreshViews();
    m_score->CountLyricVerses();
    LoadLine(m_current);
}

/// Loading and storing a line

void CLyricWnd::LoadLine(int i)
{
    const int lines = LineCount();
    // With nothing to show m_current becomes -1, the mark that makes StoreLine and
    // StorePendingLine leave the array alone.
    if (i < 0 || lines == 0) {
        m_current = -1;
        Reset();
        DeleteAllTabs();
        return;
    }
    // An index past the end shows the last line. After the last of three lines is deleted,
    // LoadLine(2) finds two lines and shows index 1.
    m_current = std::min(i, lines - 1);
    // The track of the line's first item; the cursor's track when it has none yet.
    m_track = m_doc->GetCursor().track;
    // The walk goes by track and then by measure and stops at the first item of this line, so a
    // line with items on several tracks takes the lowest track.
    ForEachLyricBar(m_score, [&](int t, int, CTrkBar* trkBar) {
        for (CBarItem* item : trkBar->LiveItems()) {
            if (item->IsLyric() && static_cast<CLyric*>(item)->GetLineIndex() == m_current) {
                m_track = t;
                return false;
            }
        }
        return true;
    });
    CLyricLine* line = m_score->GetLyricLine(m_current);
    const int length = line->GetTextLength();
    BYTE first[FontSpec::kStoredSize];
    DefaultFont().Store(first);
    BYTE* runs = length > 0 ? line->GetRuns() : nullptr;
    if (runs == nullptr) {
        m_text->SetText("");
        SetDefaultFieldFont();
    } else {
        const char* text = reinterpret_cast<const char*>(line->GetText());
        // The text is cut at its first null byte or at the stored length, whichever comes first,
        // so it need not be terminated in the record.
        m_text->SetText(std::string(text, strnlen(text, static_cast<size_t>(length))).c_str());
        const long end = m_text->GetTextLength();
        // Each font is laid from its run's start to the end of the text, and the next run
        // overwrites the tail. Runs at 0 and 5 in 12 characters format 0-12 and then 5-12, so the
        // runs must come in ascending order.
        line->ForEachFontNumber([&, index = 0](BYTE* spec) mutable {
            // The callback receives the font within the run; stepping back by the font's offset
            // reaches the run's start position.
            const BYTE* run = spec - LyricLineRecord::kRunFont;
            const long start = std::clamp<long>(LoadI16(run), 0, end);
            if (index++ == 0) {
                std::memcpy(first, spec, sizeof first);
            }
            m_text->SetSel(start, end);
            m_text->SetSelectionFontSpec(spec);
        });
        m_text->SetCaret(0);
    }
    ShowSpecInCombos(first);
    SetItemTextQuietly(kName, line->GetName());
    SetNumericFields(m_track + 1, LoadI16(line->Rec() + LyricLineRecord::kFirstBar) + 1,
                     LoadI8(line->Rec() + LyricLineRecord::kVoice) + 1,
                     LoadI8(line->Rec() + LyricLineRecord::kVerse) + 1);
    SelectTab(m_current);
    // The state is taken after all fields are filled. Taken earlier, it would differ from the
    // finished fields and the line would count as edited.
    m_shownState = FieldState();
    if (IsWindowVisible())
        m_text->SetFocus();
}

std::string CLyricWnd::FieldState()
{
    std::string state;
    for (int id : { kName, kTrack, kMeasure, kVoice, kVerse }) {
        char text[LyricLineRecord::kNameCapacity] = {};
        GetItemText(id, text, sizeof text - 1);
        // The null byte keeps neighbouring fields apart: without it, 1 and 12 would give the same
        // string as 11 and 2.
        state.append(text).push_back('\0');
    }
    state.append(m_text->GetText()).push_back('\0');
    for (const CTextEdit::Run& run : m_text->ReadRuns()) {
        state.append(std::to_string(run.start)).push_back(':');
        state.append(reinterpret_cast<const char*>(run.spec), sizeof run.spec);
    }
    return state;
}

BOOL CLyricWnd::StoreLine()
{
    if (m_score == nullptr || m_current < 0 || m_current >= LineCount()) {
        return FALSE;
    }
    LyricLineSpec spec;
    char name[LyricLineRecord::kNameCapacity] = {};
    GetItemText(kName, name, sizeof name - 1);
    spec.name = name;
    BOOL ok = FALSE;
    // The fields count from 1 and the record from 0, so measure 5 is stored as 4. LoadLine adds
    // the 1 back.
    spec.track = GetItemInt(kTrack, &ok) - 1;
    spec.firstBar = GetItemInt(kMeasure, &ok) - 1;
    spec.voice = GetItemInt(kVoice, &ok) - 1;
    spec.verse = GetItemInt(kVerse, &ok) - 1;
    spec.text = m_text->GetText();
    for (const CTextEdit::Run& run : m_text->ReadRuns()) {
        LyricLineSpec::Run r { static_cast<int16_t>(run.start), {} };
        std::memcpy(r.font, run.spec, sizeof r.font);
        spec.runs.push_back(r);
    }
    // Text without any font run gets one default run at 0. LoadLine shows a line without runs as
    // empty, and the clean-up below treats it as having no syllables.
    if (!spec.text.empty() && spec.runs.empty()) {
        LyricLineSpec::Run r { 0, {} };
        DefaultFont().Store(r.font);
        spec.runs.push_back(r);
    }
    // The record is sized from the counts; a line that would not fit a record is refused and the old one kept.
    const std::vector<BYTE> stored = BuildLyricLine(spec);
    if (stored.empty()) {
        return FALSE;
    }
    const std::vector<uint64_t> memory = MemoryForm(stored);
    CLyricArray* lyrics = m_score->GetLyricArray();
    if (!lyrics->SetAt(m_current, memory.data())) {
        return FALSE;
    }
    lyrics->ReconstructElements();
    m_track = spec.track;
    // Each syllable's width as the field lays it out.
    CLyricLine* line = m_score->GetLyricLine(m_current);
    // The width is the distance between two character positions in the field: a syllable from x =
    // 40 to x = 65 gets 25. CLyricTask uses these widths to shift hyphens, so they are measured
    // before any placing.
    for (int j = 0; j < line->GetSyllableCount(); ++j) {
        BYTE* syllable = line->GetSyllable(j);
        if (syllable == nullptr) {
            break;
        }
        const long start = LoadI16(syllable + SyllableRecord::kStart);
        const long end = start + LoadU8(syllable + SyllableRecord::kLength);
        const int width = m_text->GetCharPos(end).x - m_text->GetCharPos(start).x;
        StoreI16(syllable + SyllableRecord::kWidth, static_cast<int16_t>(width));
    }
    // Items of the line whose syllable it no longer holds are let go now, as the next drawing would let them go: the
    // store is no Undo step, and the edit that happens to draw them next must not find them changed by its drawing.
    const int syllables = line->GetTextLength() > 0 && line->GetRunCount() > 0 ? line->GetSyllableCount() : 0;
    ForEachLyricBar(m_score, [&](int, int, CTrkBar* trkBar) {
        for (CBarItem* item : trkBar->LiveItems()) {
            auto* lyric = item->IsLyric() ? static_cast<CLyric*>(item) : nullptr;
            // Only indices from 0 to syllables - 1 remain. If a line shrinks from 6 syllables to
            // 4, its items 4 and 5 are marked removed; with no syllables all of its items are.
            if (lyric != nullptr && lyric->GetLineIndex() == m_current &&
                (lyric->GetSyllableIndex() < 0 || lyric->GetSyllableIndex() >= syllables)) {
                item->SetFlags(static_cast<BYTE>(item->GetFlags() | BarItemRecord::kRemoved));
            }
        }
        return true;
    });
    SetTab(m_current, line->GetName(), false);
    // The stored fields become the new reference, so StorePendingLine does not store the same line
    // again until something is edited.
    m_shownState = FieldState();
    if (m_doc != nullptr) {
        m_doc->MarkModifiedByContent();
    }
    return TRUE;
}

/// Commands

void CLyricWnd::OnItemHit(int id)
{
    CStdDlg::OnItemHit(id);
    // Items 3 to 32 are passed on as command ids. The controls are updated afterwards in every
    // case, since an edited number can decide whether Apply is enabled.
    if (id >= kFirstCommandItem && id <= kLastCommandItem) {
        OnCommand(kItemCommandBase + static_cast<UINT>(id));
    }
    UpdateControls();
}

BOOL CLyricWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // A tab change is turned into a hit of the tab item; the stored and loaded lines are handled
    // in OnCommand.
    if (header != nullptr && header->idFrom == static_cast<UINT_PTR>(kTabs) && header->code == TCN_SELCHANGE) {
        TriggerItem(kTabs);
        return TRUE;
    }
    return CStdDlg::OnNotify(wParam, lParam, result);
}

void CLyricWnd::ApplyComboToSelection(int id)
{
    BYTE spec[FontSpec::kStoredSize];
    // The selection's font is read first and only one attribute is replaced, so choosing a size
    // keeps the face and style. A style change also keeps the underline, which the combo cannot
    // show.
    m_text->GetSelectionFontSpec(spec);
    FontSpec f = FontSpec::Load(spec);
    if (id == kFont) {
        f.face = static_cast<int16_t>(GetComboFont(kFont));
    } else if (id == kSize) {
        f.size = static_cast<int16_t>(GetComboFontSize(kSize));
    } else {
        f.style = static_cast<uint8_t>((f.style & FontSpec::kUnderline) | GetComboFontStyle(kStyle));
    }
    f.Store(spec);
    m_text->SetSelectionFontSpec(spec);
}

void CLyricWnd::OnCommand(UINT id)
{
    switch (id) {
    case CVesDoc::kHintRebuildAll:
        RefreshViews();
        break;
    case kItemCommandBase + kFont:
    case kItemCommandBase + kSize:
    case kItemCommandBase + kStyle:
        if (m_text)
            ApplyComboToSelection(static_cast<int>(id - kItemCommandBase));
        break;
    case kItemCommandBase + kTabs: {
        const int selected = SelectedTab();
        // The current tab is ignored, so a second hit does not reload it. Otherwise StoreLine must
        // run first, because LoadLine overwrites both the fields and m_current.
        if (selected >= 0 && selected < LineCount() && selected != m_current) {
            StoreLine();
            LoadLine(selected);
        }
        break;
    }
    case kItemCommandBase + kInsert:
    case kItemCommandBase + kDelete:
    case kItemCommandBase + kApply:
        // Lines and their syllables are score items: they wait for a stopped transport like every edit.
        if (!ScoreEditsAllowed()) {
            BeepWarning();
        } else if (id == kItemCommandBase + kInsert) {
            InsertLine();
        } else if (id == kItemCommandBase + kDelete) {
            DeleteLine();
        } else {
            ApplyLine();
        }
        break;
    default:
        break;
    }
}

void CLyricWnd::InsertLine()
{
    if (m_score == nullptr) {
        return;
    }
    // Storing before Begin puts the typed text into the array copy the task keeps, so an undo of
    // the insertion does not lose it.
    StoreLine();
    // A step of its own: an Undo of an earlier Apply or Delete exchanges the whole lyric array, which must not
    // take the new line (or the later lines' renumbered items) with it.
    auto task = std::make_unique<CLyricTask>();
    if (!task->Begin(m_doc, m_track, m_current)) {
        return;
    }
    char base[kResStringSize];
    LoadResString(kNewLineName, base, sizeof base);
    LyricLineSpec spec;
    spec.name = std::string(base) + " " + std::to_string(LineCount() + 1);
    const std::vector<uint64_t> memory = MemoryForm(BuildLyricLine(spec));
    CLyricArray* lyrics = m_score->GetLyricArray();
    // The new line goes behind the current one. In an empty score m_current is -1, which gives
    // index 0.
    const int at = std::min(m_current + 1, LineCount());
    if (lyrics->InsertCopyAt(at, memory.data()) == nullptr) {
        return;
    }
    lyrics->ReconstructElements();
    // Items of the lines behind the new one follow their lines.
    ForEachLyricBar(m_score, [&](int t, int b, CTrkBar* trkBar) {
        bool touches = false;
        for (CBarItem* item : trkBar->LiveItems()) {
            touches = touches || (item->IsLyric() && static_cast<CLyric*>(item)->GetLineIndex() >= at);
        }
        if (!touches) {
            return true;
        }
        task->BackupTrackBar(t, b);
        for (CBarItem* item : m_score->GetTrackBar(t, b)->LiveItems()) {
            if (!item->IsLyric()) {
                continue;
            }
            auto* lyric = static_cast<CLyric*>(item);
            if (lyric->GetLineIndex() >= at) {
                lyric->SetLyric(static_cast<int16_t>(lyric->GetLineIndex() + 1), lyric->GetSyllableIndex(),
                                lyric->GetVerse());
            }
        }
        return true;
    });
    LoadLine(at);
    SetDefaultFieldFont();
    SetTab(at, m_score->GetLyricLine(at)->GetName(), true);
    // LoadLine selected this index before the new tab existed, so it is selected again now that
    // the tab is there.
    SelectTab(at);
    // A step that changed nothing is no step and leaves the modified mark as it was.
    if (m_doc->AddUndoTask(std::move(task))) {
        m_doc->SetModifiedFlag();
    }
    if (LineCount() == 1)
        RefreshViews();
    m_text->SetFocus();
}

void CLyricWnd::DeleteLine()
{
    if (LineCount() < 1 || m_current < 0) {
        return;
    }
    auto task = std::make_unique<CLyricTask>();
    if (!task->Begin(m_doc, m_track, m_current)) {
        return;
    }
    // The line's items go; those of later lines follow their lines down by one.
    const int gone = m_current;
    ForEachLyricBar(m_score, [&](int t, int b, CTrkBar* trkBar) {
        // Measures holding only items of earlier lines are neither saved nor touched.
        bool touches = false;
        for (CBarItem* item : trkBar->LiveItems()) {
            touches = touches || (item->IsLyric() && static_cast<CLyric*>(item)->GetLineIndex() >= gone);
        }
        if (touches) {
            task->BackupTrackBar(t, b);
            CTrkBar* kept = m_score->GetTrackBar(t, b);
            for (CBarItem* item : kept->LiveItems()) {
                if (!item->IsLyric()) {
                    continue;
                }
                auto* lyric = static_cast<CLyric*>(item);
                if (lyric->GetLineIndex() == gone) {
                    item->Delete();
                } else if (lyric->GetLineIndex() > gone) {
                    lyric->SetLyric(static_cast<int16_t>(lyric->GetLineIndex() - 1), lyric->GetSyllableIndex(),
                                    lyric->GetVerse());
                }
            }
        }
        return true;
    });
    DeleteTab(gone);
    m_score->GetLyricArray()->RemoveAt(gone);
    m_score->GetLyricArray()->ReconstructElements();
    m_score->CountLyricVerses();
    // The same index now holds the line that followed, or the new last line when the last one
    // went. Once none is left, LoadLine clears the fields and sets m_current to -1.
    LoadLine(gone);
    m_doc->RedrawPanes();
    // A step that changed nothing is no step and leaves the modified mark as it was.
    if (m_doc->AddUndoTask(std::move(task))) {
        m_doc->SetModifiedFlag();
    }
    if (LineCount() == 0)
        RefreshViews();
}

void CLyricWnd::ApplyLine()
{
    // PlaceLyrics reads syllables and widths from the array, so the fields must be stored first.
    // The task copies the array after that: an undo takes back the placing but leaves the typed
    // text.
    if (LineCount() < 1 || !StoreLine()) {
        return;
    }
    auto task = std::make_unique<CLyricTask>();
    // m_track now comes from the track field, through StoreLine. If placing fails after items have
    // changed, PlaceLyrics has already undone them, and the task is simply dropped.
    if (!task->Begin(m_doc, m_track, m_current) || !task->PlaceLyrics(m_current)) {
        return;
    }
    // Ownership moves to the document in the next step. The plain pointer is used only if the task
    // was recorded, since otherwise it no longer exists.
    CLyricTask* placed = task.get();
    // A step that changed nothing is no step (the task is gone) and leaves the modified mark as it was.
    const bool recorded = m_doc->AddUndoTask(std::move(task));
    if (recorded) {
        m_doc->SetModifiedFlag();
    }
    RefreshViews();
    if (recorded) {
        placed->UpdateViews();
    }
}

void CLyricWnd::UpdateControls()
{
    if (m_hWnd == nullptr) {
        return;
    }
    // The combos follow the caret only while the text has the focus, so a value being chosen in a
    // combo is not overwritten.
    if (m_text && CWnd::GetFocus() == m_text.get()) {
        BYTE spec[FontSpec::kStoredSize];
        m_text->GetSelectionFontSpec(spec);
        ShowSpecInCombos(spec);
    }
    const bool lines = m_score != nullptr && LineCount() > 0;
    // Apply needs all four numbers in range: measure 40 in a score of 32 disables it. Delete and
    // the fields stay enabled, so the number can be corrected.
    const bool inRange = m_score != nullptr && IsFieldInRange(kTrack, 1, m_score->GetTrackCount()) &&
                         IsFieldInRange(kMeasure, 1, m_score->GetBarCount()) && IsFieldInRange(kVoice, 1, 4) &&
                         IsFieldInRange(kVerse, 1, 8);
    EnableItem(kInsert, m_doc != nullptr && m_score != nullptr);
    EnableItem(kApply, lines && inRange);
    for (int id : { kDelete, kName, kTrack, kMeasure, kVoice, kVerse }) {
        EnableItem(id, lines);
    }
    if (m_text)
        m_text->EnableWindow(lines);
}
