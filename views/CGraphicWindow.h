#pragma once
// The one object through which the program reaches the "Graphic" window: it makes the frame at start-up, shows and
// hides it, hands it the active score, repaints it for the document's hints and, at idle time, tells its panes when
// the score's insertion cursor moved to another time (Cmd::kViewCursorTime) or another track (Cmd::kViewCursorTrack),
// each only on a change.
// The panes hear the hints from here, not from the document's view list.

#include <cstdint>
#include <string>
#include <utility>

#include "foundation/CommandIds.h"
#include "platform/core/WinTypes.h"

class CFrameWnd;
class CPianoRollViewFrame;
class CVesDoc;
class CWnd;

class CGraphicWindow {
public:
    static constexpr UINT kShowCommand = Cmd::kGraphicWindow;
    static constexpr UINT kCaptionString = 6020;
    static constexpr int kHintRepaint = Cmd::kRefreshAll;
    static constexpr int kHintBarCount = Cmd::kBarCountChanged;
    static constexpr int kHintKeyboard = Cmd::kViewKeyboard;

    CGraphicWindow() = default;
    ~CGraphicWindow();
    CGraphicWindow(const CGraphicWindow&) = delete;
    CGraphicWindow& operator=(const CGraphicWindow&) = delete;

    // Makes the frame, hidden, inside the main frame's client area; FALSE when it cannot be made.
    BOOL Create(CFrameWnd* mainFrame);
    void Destroy();
    CPianoRollViewFrame* GetFrame() const { return m_pFrame; }

    // The caption is "Graphic : " and the score's title (without its modified mark), the string alone for none.
    void SetDocument(CVesDoc* doc);
    // Makes the frame the active score-area window and shows it.
    void Show();
    // Restores, hides it and activates the next window of the main frame.
    void Hide();
    BOOL IsVisible() const;
    // A hint the document passes to this kind of tool window: 4332 repaints every pane, 4319 follows the score's
    // length in the ruler's scroll range, Cmd::kViewKeyboard repaints the keyboard; others are ignored.
    void Refresh(int hint);
    // Sends Cmd::kViewCursorTrack when the cursor's track changed, then Cmd::kViewCursorTime when its time changed.
    // A new title (Save As) or a track inserted, deleted, moved or renamed gives the caption and the track box the
    // score's names again.
    void OnIdle();
    void InvalidateViews(CWnd* except);
    // The frame's window is going (with the main frame at exit): the controller lets go of it.
    void OnFrameDestroyed();

private:
    // Hands a hint with its value to every pane of the window.
    void SendToPanes(int hint, intptr_t value);
    // The score's title and its tracks' names, one text: what the caption and the track box show.
    static std::string NamesOf(CVesDoc* doc);
    void SetCaption(CVesDoc* doc);

    int32_t m_nLastTime { 0 };
    int32_t m_nLastTrack { 0 };
    std::string m_lastNames;
    CPianoRollViewFrame* m_pFrame { nullptr };
};
