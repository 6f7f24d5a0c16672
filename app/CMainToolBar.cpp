/*
 * Keeps the pressed button, the palettes and the shared tool record in step. A click goes from the
 * button to SetCurrentTool, which releases the old tool's button, presses the new one and
 * announces the change; a button with a palette passes both steps on to it. A palette press made
 * on a pop-up is first offered to the document as an edit of the selected notes and only otherwise
 * picks a cell. Create has to come first, as it stores the palette and bar pointers and binds the
 * buttons that the layout and the palettes then use.
 */
#include "app/CMainToolBar.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "app/CStyleBar.h"
#include "app/CTransport.h"
#include "app/ToolBoxSet.h"
#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawContext.h"
#include "draw/DrawHelpers.h"
#include "edit/CPopup.h"
#include "edit/PaletteResources.h"
#include "foundation/CmdUpdate.h"
#include "foundation/CommandIds.h"
#include "foundation/CurrentTool.h"
#include "foundation/InputState.h"
#include "foundation/Ticks.h"
#include "platform/app/CFrameWnd.h"
#include "platform/app/CWinApp.h"
#include "platform/gdi/CDC.h"
#include "platform/shell/SystemMetrics.h"
#include "platform/win/Window.h"
#include "score/CSelect.h"
#include "score/CVesDoc.h"

namespace {

// Ticks a main-bar button must be held before its palette pops up.
constexpr int kMainToolBarHoldTicks = 8;
constexpr int kButtonStep = 25;
// A gap adds 7 pixels to the plain step of 25, which sets groups of buttons apart.
constexpr int kGapStep = 32;
constexpr UINT kSelectBitmap = 103;
constexpr UINT kExpressionBitmap = 107;
constexpr int kExpressionImage = 12;
constexpr UINT kTupletDigits = 1500;

// The buttons' tools in member order.
constexpr uint16_t kButtonTools[18] = { 900, 901, 902, 905, 906, 908, 907, 912, 911,
                                        904, 915, 913, 914, 916, 918, 909, 920, 919 };

} // namespace

/// Dockable tool bar

BOOL CVesToolBar::Create(CFrameWnd* frame, UINT resourceId, const char* title)
{
    if (frame == nullptr || !EnsurePaletteResources())
        return FALSE;
    if (!CreateEx(frame, 0, kStyle, CRect(3, 3, 3, 3), NextControlId()) || !LoadToolBar(resourceId))
        return FALSE;
    SetBarStyle(GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_FIXED);
    SetWindowText(title != nullptr ? title : "");
    SetBorders(3, 3, 3, 3);
    // The widest choice, for bars in general; CMainToolBar::Create narrows it to top and bottom
    // afterwards.
    EnableDocking(CBRS_ALIGN_ANY);
    return TRUE;
}

/// Tool buttons

void CToolBtn::Bind(CMainToolBar* bar, uint16_t toolId, CToolBox* palette)
{
    m_bar = bar;
    m_toolId = toolId;
    m_palette = palette;
}

void CToolBtn::OnClick(int, int)
{
    if (m_bar == nullptr)
        return;
    m_bar->SetCurrentTool(m_toolId);
    if (m_palette == nullptr)
        return;
    WaitTicks(kMainToolBarHoldTicks);
    if (!IsPressHeld())
        return;
    // Screen coordinates: the pop-up is placed from the button's lower left corner.
    RECT window {};
    GetWindowRect(&window);
    m_palette->PopUp(POINT { window.left, window.bottom });
}

void CToolBtn::ReleaseButton()
{
    if (m_palette != nullptr)
        m_palette->UncheckAll();
    // The palette above is told in either case; a button that was never laid out has no window, so
    // it has no face to raise.
    if (m_hWnd != nullptr)
        CPaneBtn::ReleaseButton();
}

// The palette acts before the face is lowered, and does so for a button without a window too.
// SetCurrentTool relies on this to bring in the palette's choice for tools that have no place on
// the bar.
void CToolBtn::PressButton()
{
    if (m_palette != nullptr)
        m_palette->ActivateTool();
    if (m_hWnd != nullptr)
        CPaneBtn::PressButton();
}

void CToolBtn::SelectPaletteButton(int index)
{
    if (m_palette != nullptr)
        m_palette->SelectButton(index);
}

void CNoteBtn::DrawFace()
{
    CDC* dc = GetDrawDC();
    if (dc == nullptr || !m_images.GetSafeHandle() || m_images.GetImageCount() == 0)
        return;
    const CurrentToolRecord& tool = CurrentTool();
    // Dots or a tuplet number share the face with the note, which then moves one pixel to the
    // left.
    const bool marked = tool.dots != 0 || tool.tupletNumber != 0;
    m_images.SetBkColor(GetSysColor(COLOR_BTNFACE));
    m_images.Draw(dc, 0, POINT { marked ? 2 : 3, 3 }, ILD_NORMAL);
    // Numbers from 10 up share one image: a tuplet of 3 passes 3, one of 12 passes 24. This is
    // drawn in any entry mode, unlike the slash and the dots below.
    if (tool.tupletNumber != 0)
        DrawStripImage(10, -1, kTupletDigits, tool.tupletNumber >= 10 ? 24 : tool.tupletNumber, 13);
    if (tool.entryMode != kToolNotes && tool.entryMode != kEntryRest)
        return;
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ old = dc->SelectObject(&pen);
    if (tool.grace) {
        dc->MoveTo(7, 12);
        dc->LineTo(19, 6);
    }
    // The pen is a local object and must be out of the device context before its destructor
    // deletes it.
    dc->SelectObject(old);
    // At most three dots, as there are three positions: two dots fill the 2 by 2 squares at x 13
    // and 16, from y 20 to 22.
    const int xs[3] = { 13, 16, 19 };
    for (int i = 0; i < std::min<int>(tool.dots, 3); ++i)
        dc->FillSolidRect(xs[i], 22 - 2, 2, 2, RGB(0, 0, 0));
}

void CQuantBtn::DrawFace()
{
    CDC* dc = GetDrawDC();
    if (dc == nullptr)
        return;
    if (m_images.GetSafeHandle() && m_images.GetImageCount() > 0) {
        m_images.SetBkColor(GetSysColor(COLOR_BTNFACE));
        m_images.Draw(dc, 0, POINT { 5, 3 }, ILD_NORMAL);
    }
    if (CArtist* artist = Current().artist) {
        // The push and pop bracket the label font, so whatever is drawn next finds the artist's
        // former font again.
        artist->PushFont();
        artist->SelectLabelFont();
        artist->DrawTextLeft(2, 12, "Q");
        artist->PopFont();
    }
}

// Replaces the ordinary click altogether, so the current tool stays as it is. The menu works on a
// copy of the setting; leaving it without a choice changes nothing and sends no command.
void CQuantBtn::OnClick(int, int)
{
    POINT at { 0, 22 };
    ClientToScreen(&at);
    CQuantizeMenu menu;
    int16_t value = QuantizeSetting();
    if (!menu.Choose(at.x, at.y, value))
        return;
    QuantizeSetting() = value;
    if (m_bar != nullptr)
        m_bar->SendAppCommand(kCmdQuantizeChanged);
}

/// Main tool bar

CMainToolBar::CMainToolBar() = default;
CMainToolBar::~CMainToolBar() = default;

// Notes and quantize have members of their own; for the others, position i in kButtonTools is
// position i in m_buttons, so the two must keep the same order. Null means that no button carries
// the tool, which callers handling an arbitrary tool have to check.
CToolBtn* CMainToolBar::GetToolButton(uint16_t tool)
{
    if (tool == kToolNotes)
        return &m_notes;
    if (tool == kToolQuantize)
        return &m_quantize;
    for (int i = 0; i < 18; ++i)
        if (kButtonTools[i] == tool)
            return &m_buttons[i];
    return nullptr;
}

BOOL CMainToolBar::Create(CFrameWnd* frame, ToolBoxSet* palettes, CTransport* transport, CStyleBar* styleBar)
{
    // Stored before the window is made, because the binding, the layout and the palettes below
    // work through these members.
    m_frame = frame;
    m_palettes = palettes != nullptr ? palettes : &ThePalettes();
    m_transport = transport != nullptr ? transport : &TheTransport();
    m_styleBar = styleBar != nullptr ? styleBar : &TheStyleBar();
    if (!CVesToolBar::Create(frame, kResource, "Main Tool Bar"))
        return FALSE;
    EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
    // The buttons of tools without a place on the bar (scale, tablature, guitar, graphics, chords) exist as
    // objects; those with a palette still make its tool current with its choice.
    for (int i = 0; i < 18; ++i)
        m_buttons[i].Bind(this, kButtonTools[i], m_palettes->ForTool(kButtonTools[i]));
    m_notes.Bind(this, kToolNotes, &m_palettes->notes);
    m_quantize.Bind(this, kToolQuantize, nullptr);
    for (int i = 0; i < ToolBoxSet::kCount; ++i)
        m_palettes->All(i)->SetMainBar(this);
    LayoutButtons();
    CreatePalettes();

    CurrentToolRecord& tool = CurrentTool();
    // The starting note value is set in three places that must agree: the button's image, the
    // palette's selected cell and the record, all 3.
    m_notes.SetImage(3);
    m_palettes->notes.SetSelected(3);
    m_palettes->expressions.SetSelected(1);
    tool.noteValue = 3;
    tool.tool = kToolSelect;
    // Pressed directly rather than through SetCurrentTool: there is no earlier button to release,
    // and no kCmdToolChanged goes out while the program is still being set up.
    GetToolButton(kToolSelect)->PressButton();
    // No score is active yet: the tools wait for one.
    SetDocument(m_document);
    frame->RecalcLayout();
    return TRUE;
}

// Walks the places from left to right, starting at the rectangle of the bar's first item, and
// makes one button window for each. The buttons are windows laid over the bar, not items of it, so
// the bar's own length has to be set separately at the end.
void CMainToolBar::LayoutButtons()
{
    RECT r {};
    GetItemRect(0, &r);
    // The buttons are at least 25 by 23, however small the resource's item is.
    r.right = std::max<LONG>(r.right, r.left + 25);
    r.bottom = std::max<LONG>(r.bottom, r.top + 23);
    struct Place {
        uint16_t tool;
        UINT bitmap;
        int image;
        bool gapAfter;
    };
    const Place places[] = {
        { 900, kSelectBitmap, 0, false },
        { 901, kSelectBitmap, 1, true },
        { 903, 1000, 3, false },
        { 905, 1100, 0, false },
        { 906, 1200, 0, false },
        { 908, 1300, 0, false },
        { 907, 1400, 0, false },
        { 911, 1700, 0, true },
        { 904, 1800, 0, false },
        { 913, 1900, 0, false },
        { 919, kExpressionBitmap, kExpressionImage, true },
        { 914, 2100, 0, false },
        { 915, 2200, 0, false },
        { 916, 2300, 0, true },
        { 917, 1000, 0, false },
    };
    RECT last = r;
    for (const Place& p : places) {
        // The result is used without a test, so an id in the table above must be one that
        // GetToolButton finds.
        CToolBtn* button = GetToolButton(p.tool);
        // The quantize button shows the current setting, not the table's image; the clamp keeps a
        // value outside 0 to 32 within the strip.
        const int image = p.tool == kToolQuantize ? std::clamp<int>(QuantizeSetting(), 0, 32) : p.image;
        button->CreateButton(this, r, p.tool, static_cast<int>(p.bitmap), 16, 16);
        button->SetImage(image);
        // Taken before the step, so it ends as the last button's place and not the next free one.
        // From left 0 and width 25, ten plain steps and four gaps put that button at 378 to 403,
        // and the separator becomes 380 wide.
        last = r;
        const int step = p.gapAfter ? kGapStep : kButtonStep;
        r.left += step;
        r.right += step;
    }
    // A separator under the buttons makes the bar as long as they need.
    SetButtonInfo(1, kToolQuantize, TBBS_SEPARATOR, static_cast<int>(last.right) - 23);
}

void CMainToolBar::CreatePalettes()
{
    ToolBoxSet& p = *m_palettes;
    // Shown on the main tool bar, each 100 pixels right of the previous one (each is narrower than that), then the
    // tablature, guitar and graphics palettes, which the application's palette commands show; all hidden.
    CToolBox* const order[] = { &p.notes,  &p.groups,   &p.ornaments, &p.articulations, &p.heads,
                                &p.jazz,   &p.dynamics, &p.text,      &p.expressions,   &p.clefs,
                                &p.staves, &p.barlines, &p.tablature, &p.guitar,        &p.graphics };
    // The last three start on a row of their own below the others: after twelve palettes the row would have left
    // the screen, and a palette shown from the menu must be seen. They are wider and the first row's palettes are
    // tall, so the row starts a small gap below the lowest of them, each a small gap right of the previous one's
    // window, where it covers none of them; a palette that would leave the screen's foot is pulled up onto it.
    constexpr int kFirstRow = 12;
    constexpr int kGap = 4;
    int x = 100;
    int y = 100;
    int firstRowBottom = 0;
    for (int i = 0; i < static_cast<int>(std::size(order)); ++i) {
        CToolBox* box = order[i];
        if (i == kFirstRow) {
            x = 100;
            // Never higher than 400: a lowest edge of 350 still gives 400, while one of 430 gives
            // 434.
            y = std::max(400, firstRowBottom + kGap);
        }
        // A column counts 23 pixels, so four columns ask for a width of 92. The real window may
        // differ, which is why its rectangle is read back below.
        const RECT rect { x, y, x + box->GetColumns() * 23, y + 100 };
        box->CreateBox(m_frame, rect, box->GetFirstId(), box->GetToolId(), static_cast<int16_t>(box->GetColumns()));
        RECT placed {};
        const bool floating = box->m_hWndFloat != nullptr && ::GetWindowRect(box->m_hWndFloat, &placed);
        if (i < kFirstRow) {
            x += 100;
            if (floating)
                firstRowBottom = std::max(firstRowBottom, static_cast<int>(placed.bottom));
            continue;
        }
        // Without a floating window there is nothing to measure, so x stays and the next palette
        // starts at the same place.
        if (!floating)
            continue;
        const int screenBottom = GetSystemMetrics(SM_CYSCREEN);
        if (placed.bottom > screenBottom) {
            // A window from 434 to 800 on a screen 768 high is 366 tall and moves up to 402. The
            // lower limit of 0 keeps the top of a palette taller than the screen in view.
            const int top = std::max(0, screenBottom - static_cast<int>(placed.bottom - placed.top));
            ::SetWindowPos(box->m_hWndFloat, nullptr, placed.left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        // The move above changed only the height on the screen, so the right edge measured before
        // it still holds.
        x = static_cast<int>(placed.right) + kGap;
    }
    m_transport->Create(m_frame, RECT { 560, 60, 856, 105 }, CTransport::kResource);
    m_styleBar->Create(m_frame, RECT { 0, 70, 300, 100 }, CStyleBar::kResource);
}

// The record tells which button is down, so the old button is looked up and released before the
// record is overwritten. Choosing the current tool again skips the release but still presses the
// button and sends the command.
void CMainToolBar::SetCurrentTool(uint16_t tool)
{
    CurrentToolRecord& record = CurrentTool();
    if (tool != record.tool)
        if (CToolBtn* old = GetToolButton(record.tool))
            old->ReleaseButton();
    record.tool = tool;
    if (CToolBtn* button = GetToolButton(tool))
        button->PressButton();
    // Sent last, as the message is handled before the call returns and its handlers must find the
    // new tool in the record.
    SendAppCommand(kCmdToolChanged);
}

void CMainToolBar::SetToolButtonImage(uint16_t tool, int index)
{
    // The index selects a cell of the button's palette and is not handed to the button itself; a
    // tool without a button or palette ignores it.
    if (CToolBtn* button = GetToolButton(tool))
        button->SelectPaletteButton(index);
}

// C and E switch to their tool and, pressed again, back. With the notes tool current, C remembers
// notes and takes the selection tool; a second C returns to notes. C followed by E remembers the
// selection tool instead, so the next E returns there.
BOOL CMainToolBar::OnKey(UINT character)
{
    const int c = std::toupper(static_cast<unsigned char>(character));
    if (c == 'C' || c == 'E') {
        const uint16_t target = c == 'C' ? kToolSelect : kToolEraser;
        const uint16_t current = CurrentTool().tool;
        if (current == target && m_previousTool != kNoTool) {
            SetCurrentTool(m_previousTool);
        } else {
            m_previousTool = current;
            SetCurrentTool(target);
        }
        return TRUE;
    }
    return m_palettes != nullptr ? m_palettes->notes.OnKey(character) : FALSE;
}

// The document is kept as a plain pointer that ChooseFromPopUp uses later, so it must be replaced
// or cleared before that score is destroyed.
void CMainToolBar::SetDocument(CVesDoc* document)
{
    m_document = document;
    const BOOL enable = document != nullptr ? TRUE : FALSE;
    for (CToolBtn& button : m_buttons)
        if (button.m_hWnd != nullptr)
            button.Enable(enable);
    // The casts give both members one pointer type, which the braced list needs.
    for (CToolBtn* button : { static_cast<CToolBtn*>(&m_notes), static_cast<CToolBtn*>(&m_quantize) })
        if (button->m_hWnd != nullptr)
            button->Enable(enable);
}

void CMainToolBar::Refresh(UINT hint)
{
    if (hint != kCmdQuantizeChanged)
        return;
    // The image is set even without a window, so the button is up to date once it has one; only
    // the redraw needs the window.
    m_quantize.SetImage(std::clamp<int>(QuantizeSetting(), 0, 32));
    if (m_quantize.m_hWnd != nullptr)
        m_quantize.Invalidate();
}

CToolBox* CMainToolBar::FindPalette(UINT command) const
{
    return m_palettes != nullptr ? m_palettes->ForCommand(command) : nullptr;
}

BOOL CMainToolBar::RouteCommand(UINT command)
{
    // Palettes are asked first; a transport command gets its turn only when none of them owns the
    // number.
    if (CToolBox* box = FindPalette(command)) {
        box->SelectCommand(command);
        return TRUE;
    }
    if (Cmd::kTransportButtons.Holds(command) && m_transport != nullptr) {
        m_transport->Refresh(command);
        return TRUE;
    }
    return FALSE;
}

// Value, grace, accidental and groups tuplet commands pass through unchanged. The rest cells 1011
// to 1019 all become the same command, so 1014 turns notes into rests without carrying a length of
// its own, and 1009 becomes kNotesToTuplet.
UINT CMainToolBar::SelectionCommand(UINT command)
{
    constexpr UINT kFirstValue = Cmd::kDoubleWholeNote;
    constexpr UINT kLastValue = Cmd::kOneTwentyEighthNote;
    constexpr UINT kTuplet = 1009;
    constexpr UINT kFirstRest = 1011;
    constexpr UINT kLastRest = 1019;
    constexpr UINT kGrace = Cmd::kGraceNote;
    constexpr UINT kFirstAccidental = Cmd::kSharp; // sharp, flat, natural
    constexpr UINT kLastAccidental = Cmd::kNatural;
    constexpr UINT kGroupsTuplet = Cmd::kGroupsTuplet;
    constexpr UINT kNotesToRest = Cmd::kNotesToRest;
    constexpr UINT kNotesToTuplet = Cmd::kNotesToTuplet;
    if ((command >= kFirstValue && command <= kLastValue) || command == kGrace ||
        (command >= kFirstAccidental && command <= kLastAccidental) || command == kGroupsTuplet)
        return command;
    if (command >= kFirstRest && command <= kLastRest)
        return kNotesToRest;
    if (command == kTuplet)
        return kNotesToTuplet;
    return 0;
}

BOOL CMainToolBar::EditSelection(CVesDoc* document, UINT command)
{
    if (document == nullptr || document->GetSelection()->IsEmpty())
        return FALSE;
    const UINT edit = SelectionCommand(command);
    if (edit == 0)
        return FALSE;
    // TRUE below means that the command was handed over, not that the document changed anything.
    document->DoCommand(edit);
    return TRUE;
}

void CMainToolBar::ChooseFromPopUp(CToolBox* palette, UINT command)
{
    // A pop-up choice is the same press as one on the floating palette, which the application routes: the tool
    // stays as it is when the press changed the selected notes.
    if (!EditSelection(m_document, command) && palette != nullptr)
        palette->SelectCommand(command);
}

void CMainToolBar::SendAppCommand(UINT command)
{
    CWnd* target = AfxGetMainWnd();
    if (target == nullptr)
        target = m_frame;
    // Before the main window exists there is no one to tell, and the command is dropped.
    if (target != nullptr && target->m_hWnd != nullptr)
        target->SendMessage(WM_COMMAND, command, 0);
}

CMainToolBar& TheMainToolBar()
{
    // Built on the first call and kept until the program ends; its windows come only with Create.
    static CMainToolBar bar;
    return bar;
}
