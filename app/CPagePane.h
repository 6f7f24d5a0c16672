#pragma once
// The child window that shows one page of the score inside the score view: it paints its page, redraws changed
// areas through an off-screen bitmap, and draws the blinking insertion caret, the time marker and the note-entry
// marker in inverting mode, so that drawing one again takes it away without repainting the page.

#include <cstdint>
#include <memory>

#include "app/CPageDispatch.h"
#include "app/CPageHitTest.h"
#include "edit/CPane.h"
#include "platform/core/CRect.h"
#include "score/CScoreCursor.h"

class CMouseTask;
class CScore;
class CText;
class CTrkBar;
class CVesDoc;
class CVesView;

class CPagePane : public CPane {
public:
    // Caret blink period: the usual system caret blink time, as this platform has no setting for it.
    static constexpr uint32_t kCaretBlinkMs = 530;
    // The program's out-of-memory message, shown when a click or drag runs out of memory.
    static constexpr UINT kOutOfMemoryMessage = 28069;

    CPagePane() = default;
    ~CPagePane() override;

    // Attaches the document, creates the pane in the view over rect and enables it.
    BOOL Create(CVesView* view, CVesDoc* doc, const RECT& rect, int page);
    void AttachDocument(CVesDoc* doc);
    int GetPageNumber() const { return m_pageNumber; }
    void SetPageNumber(int page) { m_pageNumber = static_cast<int16_t>(page); }
    int GetIndex() const { return m_index; }
    void SetIndex(int index) { m_index = static_cast<int16_t>(index); }
    // Single-page mode: the pane's page is the cursor page; else the pane is visible and meets its view.
    BOOL IsShowing() const;

    /// Drawing
    void DrawPane(const RECT& update) override;
    void RedrawAll();
    // Draws the rectangle off screen and copies it in; the rectangle as clipped to the pane.
    RECT DrawPageRect(const RECT& rect);
    // Draws one measure again where it stands on this pane's page: its items from a time on over what the pane
    // shows, or (buffered) the whole measure afresh through an off-screen buffer. The caret and the entry marker go
    // first, so they are not drawn over. Nothing for a measure on another page.
    void RedrawBar(CTrkBar* trkBar, int time, BOOL buffered);

    /// Transient marks
    void ToggleCaret();
    void HideCursor();
    void SetCaretEnabled(BOOL flag);
    const RECT& GetCaretRect() const { return m_caretRect; }
    void ToggleTimeMarker();
    void SetTimeMarker(BOOL flag);
    const RECT& GetTimeMarkerRect() const { return m_timeMarkerRect; }
    // The note-entry marker's place, set by the mouse-over of the Notes tool; bar -1 shows none.
    void SetEntryMarker(POINT mouse, int staff, int bar, int step);
    void DrawEntryMarker(BOOL keep);
    int GetEntryMarkerBar() const { return m_markerBar; }
    // Caret blinking from the document's idle work.
    void OnIdleTick();

    /// Mouse (app/CPageMouse.cpp)
    void OnMouseOver(int x, int y, UINT flags) override;
    void OnClick(int x, int y, UINT flags) override;
    void OnRightClick(int x, int y, UINT flags) override;
    // What the last mouse-over found under the point, the record it located and whether it selects instead.
    const PageHit& GetHoverHit() const { return m_hover.hit; }
    // The item under the mouse (null when none) with where it lies.
    const PageHitResult& GetHover() const { return m_hover; }
    const CScoreCursor& GetHoverRecord() const { return m_hoverRecord; }
    // Forgets what the last mouse-over found: a press before the next mouse-over looks at what lies under it
    // itself, as the pointer may not move between the two (a tool picked by its key, a press where the last one was).
    void ClearHover()
    {
        m_hover = PageHitResult {};
        m_selectInstead = 0;
        m_hoverLooked = false;
    }
    bool GetSelectInstead() const { return m_selectInstead != 0; }
    CVesDoc* GetDocument() const { return m_doc; }
    // Opens the in-place editor at the point for a text (null: a new text of the text tool's kind at the
    // insertion cursor), unless one is open already.
    void BeginTextEdit(CText* text, POINT point);
    // A text's own edit: opened in place on the pane of the current document's cursor page, where the mouse is.
    static void EditTextInPlace(CText* text);
    // Finishes an open text task: the text goes into the score and the task into the undo list as one step;
    // then the keyboard goes back to the view.
    void EndTextEdit();
    bool HasTextTask() const { return m_textTask != nullptr; }
    // Keeps the task a text-tool click made until the edit ends.
    void KeepTextTask(std::unique_ptr<CMouseTask> task) { m_textTask = std::move(task); }

protected:
    // The open editor's request to grow with its text.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    // The cursor bar's caret on this page: its rectangle, or false when the caret belongs elsewhere.
    bool CaretRectOnThisPage(RECT& rect) const;

    int16_t m_index { 0 };
    int16_t m_selectInstead { 0 };
    int16_t m_hoverKind { 0 };
    int16_t m_anchorStaff { 0 };
    int16_t m_anchorBar { 0 };
    int16_t m_anchorTime { 0 };
    int16_t m_anchorPosition { 0 };
    RECT m_caretRect {};
    RECT m_timeMarkerRect {};
    POINT m_markerPoint {};
    int16_t m_markerStaff { 0 };
    int16_t m_markerBar { -1 };
    int16_t m_markerStep { 0 };
    int16_t m_pageNumber { 0 };
    CVesDoc* m_doc { nullptr };
    CScore* m_score { nullptr };
    PageHitResult m_hover {};
    // Where the last mouse-over looked: a press elsewhere (its move not handled yet), or after what it found was
    // forgotten, looks there first.
    POINT m_hoverPoint {};
    bool m_hoverLooked { false };
    // The tool of the last press on the pane: a double click is two presses with one tool.
    uint16_t m_lastPressTool { 0 };
    // Set once the pane has drawn its page: a Ctrl-click then marks the measure part under the mouse.
    bool m_pageDrawn { false };
    CScoreCursor m_hoverRecord {};
    // The in-place text task from a click with the text tool until the edit ends.
    std::unique_ptr<CMouseTask> m_textTask;

    friend class CPageMouse;
};
