/*
 * Lays five label and value pairs over the status bar and keeps them in step with the document's
 * cursor. CreatePanes makes the child windows and publishes the bar through Get; SetDocument hands
 * a document to the panes and resets the cached values, and the next UpdatePanes writes what
 * differs from that cache. A click on a menu pane runs a pop-up menu, passes the choice to the
 * document and then calls UpdatePanes on the published bar. The page buttons step the document
 * directly for as long as the mouse button is held.
 */
#include "app/CStatBar.h"

#include <cstdio>
#include <cstring>

#include "app/CVesView.h"
#include "draw/DrawContext.h"
#include "foundation/CommandIds.h"
#include "foundation/InputState.h"
#include "foundation/ResString.h"
#include "foundation/SysColorBitmap.h"
#include "foundation/Ticks.h"
#include "platform/app/CPaintDC.h"
#include "platform/dlg/ResourceFiles.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/win/Input.h"
#include "platform/win/Menu.h"
#include "platform/win/Window.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CVesDoc.h"

namespace {

// Set at the end of a successful CreatePanes and cleared by that bar's destructor, so it is null
// whenever no finished bar exists.
CStatBar* g_statBar = nullptr;

constexpr UINT kValuePane = 57344;
// Pane order matters: for k from 0 to 4 the label is pane 2k and its value pane 2k + 1. Six panes
// share one id, so CreatePanes addresses panes by index. The closing 0 is the message pane, not an
// end mark.
constexpr UINT kIndicators[] = { 57350, kValuePane, 57349, kValuePane, 57348,      kValuePane,
                                 57347, kValuePane, 57346, kValuePane, kValuePane, 0 };
// Indexed by pair: zoom, track, voice, bar, page.
constexpr int kValueWidths[] = { 34, 100, 30, 30, 30 };
constexpr UINT kViewCommand = Cmd::kViewChoice;
constexpr UINT kTrackCommand = Cmd::kCurrentTrack;
constexpr UINT kVoiceCommand = Cmd::kCurrentVoice;
constexpr UINT kPreviousPageCommand = Cmd::kPreviousPage;
constexpr UINT kNextPageCommand = Cmd::kNextPage;
constexpr int kPreviousPageBitmap = 113;
constexpr int kNextPageBitmap = 114;
constexpr UINT kAllVoicesString = 6621;
constexpr int kButtonWidth = 22;
// Ticks of 1/60 s between two steps of a held page button.
constexpr int kStepTicks = 8;

// These ids come back from the pop-up and go to DoCommand unchanged. The check marks are also set
// by id, so the numbers must agree with the Cmd constants used in kZoomItems and OnClick.
constexpr const char* kViewMenuText = "POPUP View\n"
                                      "    38007 Zoom In\n"
                                      "    38008 Zoom Out\n"
                                      "    38009 Fit In Window\n"
                                      "    38000 250%\n"
                                      "    38001 200%\n"
                                      "    38002 150%\n"
                                      "    38003 100%\n"
                                      "    38013 75%\n"
                                      "    38010 70%\n"
                                      "    38011 50%\n"
                                      "    38012 X%...\n"
                                      "    SEPARATOR\n"
                                      "    38004 Single Page\n"
                                      "    38005 Horizontal Pages\n"
                                      "    38006 Vertical Pages\n";
// Item order matters here: the check mark is set by position, with All at 0 and voice n at n.
constexpr const char* kVoiceMenuText = "POPUP Voice\n"
                                       "    4906 All\n"
                                       "    35900 1\n"
                                       "    35901 2\n"
                                       "    35902 3\n"
                                       "    35903 4\n"
                                       "    35904 5\n"
                                       "    35905 6\n"
                                       "    35906 7\n"
                                       "    35907 8\n";

// Zoom items that carry a check mark for their zoom.
constexpr struct {
    UINT id;
    int zoom;
} kZoomItems[] = { { Cmd::kZoom250, 250 }, { Cmd::kZoom200, 200 }, { Cmd::kZoom150, 150 }, { Cmd::kZoom100, 100 },
                   { Cmd::kZoom75, 75 },   { Cmd::kZoom70, 70 },   { Cmd::kZoom50, 50 } };

// Shows a pop-up menu below the pane; the chosen id, 0 when none.
UINT PopUpBelow(CWnd* pane, HMENU popup)
{
    RECT rect;
    pane->GetWindowRect(&rect);
    // TPM_RETURNCMD makes the call wait for the choice and return its id instead of posting a
    // WM_COMMAND, so the caller decides what to do with it.
    return static_cast<UINT>(
        TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RETURNCMD, rect.left, rect.bottom, 0, pane->m_hWnd, nullptr));
}

} // namespace

void RegisterStatusBarMenus()
{
    // Becomes true only when both menus were registered; after a failure the next click tries both
    // again.
    static bool registered = false;
    if (registered)
        return;
    registered = RegisterMenuResource(CStatBar::kViewMenu, kViewMenuText) &&
                 RegisterMenuResource(CStatBar::kVoiceMenu, kVoiceMenuText);
}

// Keeps a copy cut to the size of m_shown, so GetShownText agrees with the pane; null counts as
// empty text.
void CSBMenu::ShowText(const char* text)
{
    std::snprintf(m_shown, sizeof m_shown, "%s", text != nullptr ? text : "");
    SetText(m_shown);
}

// m_buttonCommand, given at creation, selects the menu. The pane looks pressed from the first
// TogglePressed to the second, so no branch may return in between.
void CSBMenu::OnClick(int, int, UINT)
{
    if (m_doc == nullptr)
        return;
    TogglePressed();
    const UINT command = GetCommandId() != 0 ? GetCommandId() : 0;
    (void)command;
    if (m_buttonCommand == kViewCommand) {
        RegisterStatusBarMenus();
        HMENU menu = LoadMenu(nullptr, MAKEINTRESOURCE(CStatBar::kViewMenu));
        HMENU popup = GetSubMenu(menu, 0);
        // Marks are set or cleared for each listed zoom: 75 checks one item, while a zoom outside
        // the table, such as 90, checks none.
        for (const auto& item : kZoomItems)
            CheckMenuItem(popup, item.id, MF_BYCOMMAND | (item.zoom == m_doc->GetZoom() ? MF_CHECKED : 0));
        const UINT arrangement = m_doc->IsSinglePage()        ? Cmd::kSinglePage
                                 : m_doc->IsHorizontalPages() ? Cmd::kHorizontalPages
                                                              : Cmd::kVerticalPages;
        CheckMenuItem(popup, arrangement, MF_BYCOMMAND | MF_CHECKED);
        const UINT chosen = PopUpBelow(this, popup);
        // Destroying the loaded menu also destroys its submenu, so popup must not be used after
        // this.
        DestroyMenu(menu);
        if (chosen != 0)
            m_doc->DoCommand(chosen);
    } else if (m_buttonCommand == kTrackCommand) {
        CScore* score = m_doc->GetScore();
        HMENU popup = CreatePopupMenu();
        for (int t = 0; t < score->GetTrackCount(); ++t) {
            char name[64] = {};
            score->GetTrack(t)->GetName(name, sizeof name);
            // Ids start at 1 because 0 means that nothing was chosen: track 0 gets id 1, and the 1
            // is taken off again below.
            AppendMenu(popup, MF_STRING | (t == m_doc->GetCursor().track ? MF_CHECKED : 0),
                       static_cast<UINT_PTR>(t + 1), name);
        }
        const UINT chosen = PopUpBelow(this, popup);
        DestroyMenu(popup);
        if (chosen != 0) {
            m_doc->SetCursorStaff(static_cast<int>(chosen) - 1);
            m_doc->ScrollToBar(m_doc->GetCursor().bar, FALSE);
        }
    } else if (m_buttonCommand == kVoiceCommand) {
        RegisterStatusBarMenus();
        HMENU menu = LoadMenu(nullptr, MAKEINTRESOURCE(CStatBar::kVoiceMenu));
        HMENU popup = GetSubMenu(menu, 0);
        const CScoreCursor& cursor = m_doc->GetCursor();
        // The cursor's voice counts from 0 and position 0 is All, so voice 2 checks position 3,
        // the item labelled 3.
        const UINT position = cursor.allVoices ? 0 : static_cast<UINT>(cursor.voice + 1);
        CheckMenuItem(popup, position, MF_BYPOSITION | MF_CHECKED);
        const UINT chosen = PopUpBelow(this, popup);
        DestroyMenu(menu);
        // All becomes -1 and the others an index from 0, so kVoice1 + 2 selects voice 2. A
        // dismissed menu returns 0 and changes nothing.
        if (chosen == Cmd::kAllVoices)
            m_doc->SetCurrentVoice(-1);
        else if (chosen >= Cmd::kVoice1 && chosen <= Cmd::kVoice8)
            m_doc->SetCurrentVoice(static_cast<int>(chosen - Cmd::kVoice1));
    }
    TogglePressed();
    // Shows the new choice at once; the cache keeps panes whose value stayed the same from being
    // written again.
    if (CStatBar* bar = CStatBar::Get())
        bar->UpdatePanes();
}

// An enabled button draws from its image list, a disabled one from a recoloured bitmap made for
// each paint and deleted afterwards.
void CPageBtn::DrawFace()
{
    CDC* dc = GetDrawDC();
    if (dc == nullptr)
        return;
    if (m_enabled) {
        if (!m_images.GetSafeHandle() || m_images.GetImageCount() == 0)
            return;
        // A pressed picture moves one pixel right and down.
        const POINT at = IsPressed() ? POINT { 4, 2 } : POINT { 3, 1 };
        m_images.SetBkColor(GetSysColor(COLOR_BTNFACE));
        m_images.Draw(dc, 0, at, ILD_NORMAL);
        return;
    }
    // Disabled: the picture with its light grey made white, drawn in the system's disabled style.
    static bool registered[2] = { false, false };
    // The flags are shared by all page buttons, one for each bitmap. A slot stays false after a
    // failed load, so the next disabled paint tries again.
    const int slot = m_bitmapId == kNextPageBitmap ? 1 : 0;
    if (!registered[slot]) {
        HBITMAP source = LoadBitmapResource(m_bitmapId);
        registered[slot] = source != nullptr && RegisterBitmapResource(m_bitmapId, source);
        DeleteObject(source);
    }
    const SysColorPair white { RGB(192, 192, 192), RGB(255, 255, 255) };
    HBITMAP bitmap = LoadSysColorBitmap(nullptr, m_bitmapId, 0, &white, 1);
    if (bitmap == nullptr)
        return;
    dc->DrawState(POINT { 3, 1 }, SIZE { m_cellWidth, m_cellHeight }, bitmap, DST_BITMAP | DSS_DISABLED);
    DeleteObject(bitmap);
}

// Runs its own loop until the mouse button is up or an end page is reached. The step comes before
// the test, so even a short click moves one page.
void CPageBtn::OnClick(int, int)
{
    if (m_doc == nullptr)
        return;
    // With the capture held, the release is still noticed when the pointer has left the button.
    SetCapture();
    PressButton();
    for (;;) {
        // Taken before the page change, so the time GoToPage needs counts towards the 8 ticks
        // (about 133 ms) instead of adding to them.
        const DWORD start = GetTicks60();
        m_doc->GoToPage(m_doc->GetCursor().page + m_step);
        while (GetTicks60() - start < static_cast<DWORD>(kStepTicks))
            WaitTicks(1);
        const int page = m_doc->GetCursor().page;
        // Pages count from 0: with 5 pages the loop ends on reaching page 0 or page 4, even with
        // the button still down.
        if (!IsMouseButtonDown() || page < 1 || page >= m_doc->GetScore()->GetPageCount() - 1)
            break;
    }
    ReleaseButton();
    UpdateWindow();
    ::ReleaseCapture();
}

CStatBar::CStatBar() = default;

CStatBar::~CStatBar()
{
    if (g_statBar == this)
        g_statBar = nullptr;
}

CStatBar* CStatBar::Get()
{
    return g_statBar;
}

const UINT* CStatBar::Indicators()
{
    return kIndicators;
}

int CStatBar::IndicatorCount()
{
    // Counts all 12 entries, the final 0 included, since that entry is a pane too.
    return static_cast<int>(sizeof kIndicators / sizeof kIndicators[0]);
}

// The bar must already hold its twelve indicators. On failure it returns FALSE before g_statBar is
// set, so Get does not hand out a half-made bar.
BOOL CStatBar::CreatePanes()
{
    // Leaves room after the page value for the two buttons: a gap of 4 and twice 22 make 48 of the
    // 60 pixels.
    SetPaneInfo(10, kValuePane, SBPS_NOBORDERS | SBPS_DISABLED, 60);
    SetPaneInfo(kMessagePane, 0, SBPS_NOBORDERS | SBPS_STRETCH, 100);
    const UINT commands[] = { kViewCommand, kTrackCommand, kVoiceCommand, CSBNumeric::kMeasureField,
                              CSBNumeric::kPageField };
    CSBMenu* menus[] = { &m_viewPane, &m_trackPane, &m_voicePane };
    for (int k = 0; k < 5; ++k) {
        UINT id = 0;
        UINT style = 0;
        int width = 0;
        GetPaneInfo(2 * k, id, style, width);
        SetPaneInfo(2 * k, id, SBPS_NOBORDERS, width);
        GetPaneInfo(2 * k + 1, id, style, width);
        // The width must be set before GetItemRect is asked, because the child window is created
        // in that rectangle. SBPS_DISABLED keeps the bar from drawing pane text beneath it.
        SetPaneInfo(2 * k + 1, id, SBPS_NOBORDERS | SBPS_DISABLED, kValueWidths[k]);
        RECT rect;
        GetItemRect(2 * k + 1, &rect);
        BOOL made;
        if (k < 3)
            made = menus[k]->Create(this, rect, commands[k]);
        else
            made = (k == 3 ? m_barField : m_pageField).CreateField(this, rect, commands[k]);
        if (!made)
            return FALSE;
    }
    RECT page;
    GetItemRect(9, &page);
    // Placed from the right edge of the page value: an edge at 400 puts the previous button at 404
    // to 426 and the next one at 426 to 448.
    const RECT previous { page.right + 4, 1, page.right + 4 + kButtonWidth, 19 };
    const RECT next { previous.left + kButtonWidth, 1, previous.right + kButtonWidth, 19 };
    if (!m_previousPage.CreateButton(this, previous, kPreviousPageCommand, kPreviousPageBitmap, 16, 16) ||
        !m_nextPage.CreateButton(this, next, kNextPageCommand, kNextPageBitmap, 16, 16))
        return FALSE;
    m_previousPage.SetStep(-1);
    m_nextPage.SetStep(1);
    g_statBar = this;
    SetDocument(nullptr);
    return TRUE;
}

// Changes no visible text itself; the new document's values appear with the next UpdatePanes. The
// bar keeps a plain pointer, so a document about to go away must be replaced here first.
void CStatBar::SetDocument(CVesDoc* doc)
{
    m_doc = doc;
    m_viewPane.SetDocument(doc);
    m_trackPane.SetDocument(doc);
    m_voicePane.SetDocument(doc);
    m_barField.SetDocument(doc);
    m_pageField.SetDocument(doc);
    m_previousPage.SetDocument(doc);
    m_nextPage.SetDocument(doc);
    // Another document: everything is written again, even values equal to the last ones shown.
    m_cachedTrack = m_cachedVoice = m_cachedBar = m_cachedPage = m_cachedZoom = -1;
}

void CStatBar::UpdatePanes()
{
    // Without a document the texts are blank, both numbers are 1 and the buttons are off. The
    // cache and write counts are left alone.
    if (m_doc == nullptr) {
        m_viewPane.ShowText("");
        m_trackPane.ShowText("");
        m_voicePane.ShowText("");
        m_barField.SetValue(1);
        m_pageField.SetValue(1);
        m_previousPage.Enable(FALSE);
        m_nextPage.Enable(FALSE);
        return;
    }
    const CScoreCursor& cursor = m_doc->GetCursor();
    CScore* score = m_doc->GetScore();
    char text[64];
    const int16_t zoom = m_doc->GetZoom();
    if (zoom != m_cachedZoom) {
        m_cachedZoom = zoom;
        std::snprintf(text, sizeof text, "%d%%", zoom);
        m_viewPane.ShowText(text);
        ++m_writes[0];
    }
    // Compared by track index, so the name is read again only when the index changes or
    // SetDocument has reset the cache.
    if (cursor.track != m_cachedTrack) {
        m_cachedTrack = cursor.track;
        text[0] = 0;
        // A track outside the score shows as empty text.
        if (cursor.track >= 0 && cursor.track < score->GetTrackCount())
            score->GetTrack(cursor.track)->GetName(text, sizeof text);
        m_trackPane.ShowText(text);
        ++m_writes[1];
    }
    // The same numbering as in the voice menu: 0 for all voices, otherwise one more than the
    // cursor's voice.
    const int16_t voice = cursor.allVoices ? 0 : static_cast<int16_t>(cursor.voice + 1);
    if (voice != m_cachedVoice) {
        m_cachedVoice = voice;
        if (voice == 0)
            LoadResString(kAllVoicesString, text, sizeof text);
        else
            std::snprintf(text, sizeof text, "%d", voice);
        m_voicePane.ShowText(text);
        ++m_writes[2];
    }
    if (cursor.bar != m_cachedBar) {
        m_cachedBar = cursor.bar;
        m_barField.Refresh();
        ++m_writes[3];
    }
    if (cursor.page != m_cachedPage) {
        m_cachedPage = cursor.page;
        m_pageField.Refresh();
        ++m_writes[4];
    }
    // Set on every call, without a cache, because the page count can change while the cursor
    // stays. With one page both buttons are off; on page 4 of 5 only the previous one is on.
    m_previousPage.Enable(cursor.page > 0);
    m_nextPage.Enable(cursor.page < score->GetPageCount() - 1);
}
