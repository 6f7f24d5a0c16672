/*
 * Links the program to one piano roll frame: Create makes the frame and registers a repaint
 * callback with CVesDoc, SetDocument hands it a score, and OnIdle polls the score's names and
 * cursor and forwards what changed. The values last seen are kept here, which turns the polling
 * into one hint per change. m_pFrame tells whether there is a window; Destroy or OnFrameDestroyed,
 * whichever comes first, clears it and takes the callback back.
 */
#include "views/CGraphicWindow.h"

#include "app/CVesWnd.h"
#include "platform/app/CMDIFrameWnd.h"
#include "platform/core/CString.h"
#include "score/CScore.h"
#include "score/CScoreCursor.h"
#include "score/CTrack.h"
#include "score/CVesDoc.h"
#include "views/CControllerView.h"
#include "views/CPianoRollLabelView.h"
#include "views/CPianoRollView.h"
#include "views/CPianoRollViewFrame.h"
#include "views/CTimeRulerView.h"

namespace {

// Left, top, right and bottom: 678 wide and 400 high.
constexpr RECT kFirstPlace { 30, 100, 708, 500 };

} // namespace

CGraphicWindow::~CGraphicWindow()
{
    Destroy();
}

BOOL CGraphicWindow::Create(CFrameWnd* mainFrame)
{
    // Only an MDI main frame will do, and a second call while a frame exists fails without
    // touching that frame.
    auto* main = dynamic_cast<CMDIFrameWnd*>(mainFrame);
    if (main == nullptr || m_pFrame != nullptr) {
        return FALSE;
    }
    auto* frame = new CPianoRollViewFrame;
    frame->SetController(this);
    if (!frame->Create(nullptr, "Graphic", WS_CHILD | WS_OVERLAPPEDWINDOW, kFirstPlace, main, nullptr)) {
        // A frame whose window was never made is still ours to delete.
        if (frame->m_hWnd == nullptr) {
            delete frame;
        }
        return FALSE;
    }
    m_pFrame = frame;
    frame->FitToolBar();
    // The callback captures this object, so it must be withdrawn before the object goes.
    CVesDoc::SetPaneInvalidator([this](CView* except) { InvalidateViews(except); });
    SetDocument(nullptr);
    return TRUE;
}

void CGraphicWindow::Destroy()
{
    if (m_pFrame == nullptr) {
        return;
    }
    CVesDoc::SetPaneInvalidator({});
    // m_pFrame is cleared and the frame loses its controller before the window is destroyed, so an
    // OnFrameDestroyed call on the way finds nothing left to do. The local pointer carries the
    // frame through the remaining steps.
    CPianoRollViewFrame* frame = m_pFrame;
    m_pFrame = nullptr;
    frame->SetController(nullptr);
    // The frame deletes itself when its window goes.
    if (frame->m_hWnd != nullptr) {
        frame->DestroyWindow();
    }
}

void CGraphicWindow::OnFrameDestroyed()
{
    // When the window goes without Destroy, dropping the pointer here keeps the destructor from
    // using a frame that has deleted itself.
    if (m_pFrame != nullptr) {
        CVesDoc::SetPaneInvalidator({});
        m_pFrame = nullptr;
    }
}

void CGraphicWindow::SetDocument(CVesDoc* doc)
{
    if (m_pFrame == nullptr || m_pFrame->m_hWnd == nullptr) {
        return;
    }
    // While the window is the active one the menu bar stays the score's (its Edit and Notes menus go on working).
    CVesWnd* scoreFrame = doc != nullptr ? doc->GetFrame() : nullptr;
    m_pFrame->m_hMenuShared = scoreFrame != nullptr ? scoreFrame->m_hMenuShared : nullptr;
    m_pFrame->SetDocument(doc);
    SetCaption(doc);
    // These names are now on show, so the next OnIdle does not set the caption again for them.
    m_lastNames = NamesOf(doc);
}

void CGraphicWindow::SetCaption(CVesDoc* doc)
{
    CString caption;
    caption.LoadString(kCaptionString);
    if (doc != nullptr) {
        caption += doc->GetBaseTitle();
    }
    m_pFrame->SetWindowText(caption);
}

// Serves as a key for comparison. The title "Song" with tracks "Piano" and "Bass" gives three
// lines, so a rename, an added track or a swap of two differently named tracks changes the text.
std::string CGraphicWindow::NamesOf(CVesDoc* doc)
{
    std::string names;
    if (doc == nullptr) {
        return names;
    }
    names = static_cast<const char*>(doc->GetBaseTitle());
    if (CScore* score = doc->GetScore()) {
        for (int t = 0; t < score->GetTrackCount(); ++t) {
            char name[64] = {};
            score->GetTrack(t)->GetName(name, sizeof name);
            names += '\n';
            names += name;
        }
    }
    return names;
}

void CGraphicWindow::Show()
{
    if (m_pFrame == nullptr || m_pFrame->m_hWnd == nullptr) {
        return;
    }
    if (CMDIFrameWnd* main = m_pFrame->GetMDIFrame()) {
        main->MDIActivate(m_pFrame);
    }
    m_pFrame->ShowWindow(SW_SHOW);
}

void CGraphicWindow::Hide()
{
    if (m_pFrame == nullptr || m_pFrame->m_hWnd == nullptr) {
        return;
    }
    // Restoring first takes off a maximized or minimized state; the next window is activated once
    // this one is hidden.
    m_pFrame->ShowWindow(SW_RESTORE);
    m_pFrame->ShowWindow(SW_HIDE);
    if (CMDIFrameWnd* main = m_pFrame->GetMDIFrame()) {
        main->MDINext();
    }
}

BOOL CGraphicWindow::IsVisible() const
{
    return m_pFrame != nullptr && m_pFrame->m_hWnd != nullptr && m_pFrame->IsWindowVisible();
}

void CGraphicWindow::Refresh(int hint)
{
    if (m_pFrame == nullptr || m_pFrame->m_hWnd == nullptr) {
        return;
    }
    // The bar count concerns only the ruler and the keyboard hint only the label column, so just
    // that pane is told, if it exists.
    switch (hint) {
    case kHintRepaint:
        InvalidateViews(nullptr);
        break;
    case kHintBarCount:
        if (CTimeRulerView* ruler = m_pFrame->GetTimeRuler()) {
            ruler->OnUpdate(nullptr, hint, nullptr);
        }
        break;
    case kHintKeyboard:
        if (CPianoRollLabelView* keys = m_pFrame->GetLabelView()) {
            keys->OnUpdate(nullptr, hint, nullptr);
        }
        break;
    default:
        break;
    }
}

void CGraphicWindow::OnIdle()
{
    if (m_pFrame == nullptr || m_pFrame->m_hWnd == nullptr) {
        return;
    }
    CPianoRollView* notes = m_pFrame->GetNoteView();
    CVesDoc* doc = notes != nullptr ? notes->GetOwnerDoc() : nullptr;
    if (doc == nullptr) {
        return;
    }
    std::string names = NamesOf(doc);
    // The names are rebuilt and compared at each idle call that finds a document, so no edit has
    // to announce a changed name here.
    if (names != m_lastNames) {
        m_lastNames = std::move(names);
        SetCaption(doc);
        if (CControllerView* lane = m_pFrame->GetControllerView()) {
            lane->FillTrackCombo();
        }
    }
    const int32_t track = doc->GetCursor().track;
    // The new value is stored before it is sent, so a pane whose update led back here would find
    // no change and the hint would not repeat.
    if (track != m_nLastTrack) {
        m_nLastTrack = track;
        SendToPanes(static_cast<int>(CPianoRollView::kHintTrackChanged), track);
    }
    const int32_t time = doc->GetCursorTime();
    if (time != m_nLastTime) {
        m_nLastTime = time;
        SendToPanes(static_cast<int>(CPianoRollView::kHintCursorTime), time);
    }
}

void CGraphicWindow::InvalidateViews(CWnd* except)
{
    if (m_pFrame != nullptr && m_pFrame->m_hWnd != nullptr) {
        m_pFrame->InvalidatePanes(except);
    }
}

// m_pFrame is not tested here: the caller must have made sure of the frame.
void CGraphicWindow::SendToPanes(int hint, intptr_t value)
{
    // The order of the document's view list: column by column, top to bottom.
    for (int col = 0; col < 2; ++col) {
        for (int row = 0; row < 3; ++row) {
            // A position that holds no view gives null and is passed over.
            if (auto* pane = dynamic_cast<CView*>(m_pFrame->GetPane(row, col))) {
                pane->OnUpdate(nullptr, hint, CPianoRollView::HintValue(value));
            }
        }
    }
}
