/*
 * Makes a tool bar with two drop-down lists set into it and keeps it in step with the text being
 * edited. On a command update the editor's style, alignment, typeface and size are copied to the
 * buttons and lists. A choice in a list goes the other way: the selection's font spec is read, one
 * field is changed and the spec is handed back. Both directions go through m_editor; while it is
 * null the style buttons are disabled and the lists stay as they are.
 */
#include "app/CStyleBar.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "draw/AppFontTable.h"
#include "draw/DrawSettings.h"
#include "edit/CTextStyleTarget.h"
#include "edit/PaletteResources.h"
#include "foundation/CmdUpdate.h"
#include "foundation/CommandIds.h"
#include "platform/app/CFrameWnd.h"
#include "platform/app/CPaintDC.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/res/StringTable.h"
#include "platform/win/Window.h"

namespace {

// Child, aligned top, bottom border, tool tips, fly-by prompts.
constexpr DWORD kStyle = WS_CHILD | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM | CBRS_TOOLTIPS | CBRS_FLYBY;
// Button indexes, not command ids, of the two places that BuildBoxes widens to hold the lists;
// they must agree with the button order of the tool bar resource.
constexpr int kTypefacePlace = 10;
constexpr int kSizePlace = 11;
constexpr size_t kFaceLength = 32;

} // namespace

CStyleBar::CStyleBar() : CToolBox(kResource, 0, 12) {}

CStyleBar::~CStyleBar()
{
    if (m_font != nullptr)
        DeleteObject(m_font);
}

BOOL CStyleBar::Create(CFrameWnd* mainFrame, const RECT& rect, UINT resourceId)
{
    // Cleared ahead of the checks, so a bar made again for a new main frame starts without an
    // editor even when creation fails.
    m_editor = nullptr;
    if (mainFrame == nullptr || !EnsurePaletteResources())
        return FALSE;
    m_firstId = resourceId;
    if (!CreateEx(mainFrame, 0, kStyle, CRect(3, 3, 3, 3), NextControlId()) || !LoadToolBar(resourceId))
        return FALSE;
    m_buttonCount = static_cast<int16_t>(m_buttons.size());
    std::string caption;
    LoadStringResource(kCaption, caption);
    SetWindowText(caption.c_str());
    // Needs the loaded buttons, since the lists take their rectangles from them. Its result does
    // not decide Create's: UpdateLists checks that both lists have windows before using them.
    BuildBoxes();
    EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
    mainFrame->FloatControlBar(this, CPoint(rect.left, rect.top), CBRS_ALIGN_TOP);
    return TRUE;
}

BOOL CStyleBar::BuildBoxes()
{
    const int face = GetDefaultFonts().label.face;
    // The program's one bar is made again with each new main frame.
    if (m_font != nullptr)
        DeleteObject(m_font);
    m_font = CreateAppFont(face >= 0 ? face : 0, 9, 0, 0);
    // Used when the font cannot be measured.
    int lineHeight = 14, average = 6;
    {
        // Measures with the lists' own font, as the widths and heights below are multiples of its
        // character size.
        CClientDC dc(this);
        HGDIOBJ old = m_font ? dc.SelectObject(m_font) : nullptr;
        TEXTMETRIC tm;
        if (dc.GetTextMetrics(&tm)) {
            lineHeight = tm.tmHeight + tm.tmExternalLeading;
            average = tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : average;
        }
        if (old != nullptr)
            dc.SelectObject(old);
    }
    // For a separator the last argument is a width in pixels, not an image: with an average
    // character of 6 the typeface place is 240 wide and the size place 60.
    SetButtonInfo(kTypefacePlace, kTypeface, TBBS_SEPARATOR, 40 * average);
    SetButtonInfo(kSizePlace, kSize, TBBS_SEPARATOR, 10 * average);
    RECT r {};
    GetItemRect(kTypefacePlace, &r);
    // A drop-down list's creation height includes its opened part, so this sets how far the list
    // drops: 18 lines of 14 give 252 pixels.
    r.bottom = r.top + lineHeight * 18;
    if (!m_typefaces.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT, r, this, kTypeface))
        return FALSE;
    GetItemRect(kSizePlace, &r);
    r.bottom = r.top + lineHeight * 19;
    if (!m_sizes.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, r, this, kSize))
        return FALSE;
    // WM_SETFONT does not pass ownership on: the bar keeps the handle and deletes it itself.
    if (m_font != nullptr) {
        m_typefaces.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font), 0);
        m_sizes.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font), 0);
    }
    // The list sorts its names, so a row there is not a font number; OnTypefaceChosen goes back
    // from the name to the number.
    for (int i = 0; i < GetAppFontCount(); ++i) {
        char name[64] {};
        GetAppFontName(i, name, sizeof name);
        if (name[0] != '\0')
            m_typefaces.AddString(name);
    }
    // This list is unsorted and keeps the order of kSizes; sorted as text, 10 would come before 8.
    for (int size : kSizes)
        m_sizes.AddString(std::to_string(size).c_str());
    return TRUE;
}

void CStyleBar::UpdateTextStyle()
{
    const bool editing = m_editor != nullptr;
    // Relies on the style commands having consecutive ids from bold to opaque; an id with no
    // button on the bar is skipped.
    for (UINT id = Cmd::kBold; id <= Cmd::kOpaque; ++id) {
        const int index = CommandToIndex(id);
        if (index >= 0)
            EnableButton(index, editing);
    }
    if (!editing)
        return;
    // Zero or less counts as left, so one alignment button is checked for each value up to 2.
    const int alignment = m_editor->GetAlignment();
    FontSpec selected;
    m_editor->GetSelectionFontSpec(selected);
    const struct {
        UINT id;
        bool on;
    } checks[] = {
        { Cmd::kBold, (selected.style & FontSpec::kBold) != 0 },
        { Cmd::kItalic, (selected.style & FontSpec::kItalic) != 0 },
        { Cmd::kUnderline, (selected.style & FontSpec::kUnderline) != 0 },
        { Cmd::kAlignLeft, alignment <= 0 },
        { Cmd::kAlignCenter, alignment == 1 },
        { Cmd::kAlignRight, alignment == 2 },
        { Cmd::kOpaque, m_editor->IsOpaque() != FALSE },
    };
    for (const auto& check : checks)
        CheckButton(CommandToIndex(check.id), check.on);
}

void CStyleBar::UpdateLists()
{
    if (m_editor == nullptr || m_typefaces.m_hWnd == nullptr || m_sizes.m_hWnd == nullptr)
        return;
    // While the user is in a list, what is typed there stays.
    const HWND focus = ::GetFocus();
    if (focus != nullptr && (focus == m_typefaces.m_hWnd || focus == m_sizes.m_hWnd ||
                             ::IsChild(m_typefaces.m_hWnd, focus) || ::IsChild(m_sizes.m_hWnd, focus)))
        return;
    const TextSelectionFormat format = m_editor->GetSelectionFormat();
    char face[kFaceLength + 1] {};
    // A selection of mixed typefaces leaves the name empty, which clears the list's choice below.
    if (format.uniformFace)
        std::snprintf(face, sizeof face, "%s", format.face);
    char shown[kFaceLength + 1] {};
    m_typefaces.GetWindowText(shown, sizeof shown);
    // This runs on each command update, so the list is touched only when its text differs. A
    // typeface missing from the list is not found and also clears the choice.
    if (std::strcmp(face, shown) != 0) {
        const int index = face[0] != '\0' ? m_typefaces.FindStringExact(-1, face) : -1;
        m_typefaces.SetCurSel(index);
    }
    // The size the editor's own font spec gives: its twips are taken at the screen's resolution, so a chosen size
    // reads back as itself.
    FontSpec spec;
    m_editor->GetSelectionFontSpec(spec);
    // -1 stands for mixed sizes and, below, for an empty list, so the two compare equal and
    // nothing is set. A size not offered, such as 13, finds no row and clears the choice.
    const int size = format.uniformSize ? spec.size : -1;
    char text[16] {};
    m_sizes.GetWindowText(text, sizeof text);
    const int listed = text[0] != '\0' ? std::atoi(text) : -1;
    if (size != listed) {
        const int index = size > 0 ? m_sizes.FindStringExact(-1, std::to_string(size).c_str()) : -1;
        m_sizes.SetCurSel(index);
    }
}

void CStyleBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler)
{
    // The base class goes first so that the states set from the editor are the last ones applied.
    CToolBar::OnUpdateCmdUI(target, disableIfNoHandler);
    UpdateTextStyle();
    UpdateLists();
}

void CStyleBar::OnTypefaceChosen()
{
    const int index = m_typefaces.GetCurSel();
    if (m_editor == nullptr || index < 0)
        return;
    char name[64] {};
    m_typefaces.GetLBText(index, name);
    const int number = FindAppFont(name, false);
    if (number < 0)
        return;
    // Starting from the selection's present spec and replacing just the face hands its other
    // fields back as they were read.
    FontSpec spec;
    m_editor->GetSelectionFontSpec(spec);
    spec.face = static_cast<int16_t>(number);
    m_editor->SetSelectionFontSpec(spec);
}

void CStyleBar::OnSizeChosen()
{
    const int index = m_sizes.GetCurSel();
    if (m_editor == nullptr || index < 0)
        return;
    char text[16] {};
    m_sizes.GetLBText(index, text);
    FontSpec spec;
    m_editor->GetSelectionFontSpec(spec);
    spec.size = static_cast<int16_t>(std::atoi(text));
    m_editor->SetSelectionFontSpec(spec);
}

// Runs when a list closes, whether or not something was chosen. Giving the focus back lets typing
// go on in the text and lets UpdateLists work again, as it holds off while a list has the focus.
void CStyleBar::OnBoxClosed()
{
    if (m_editor != nullptr)
        m_editor->TakeFocus();
}

BOOL CStyleBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(static_cast<DWORD>(wParam));
    const UINT code = HIWORD(static_cast<DWORD>(wParam));
    if (id == kTypeface || id == kSize) {
        // Sent when the user accepts a row, not when the list is cancelled, so browsing the open
        // list leaves the text alone. Other notifications of the two lists are used up here
        // without effect.
        if (code == CBN_SELENDOK) {
            if (id == kTypeface)
                OnTypefaceChosen();
            else
                OnSizeChosen();
        } else if (code == CBN_CLOSEUP) {
            OnBoxClosed();
        }
        return TRUE;
    }
    return CToolBox::OnCommand(wParam, lParam);
}

CStyleBar& TheStyleBar()
{
    // Constructed at the first call and kept until the program ends; Create may run on it more
    // than once.
    static CStyleBar bar;
    return bar;
}
