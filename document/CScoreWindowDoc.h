#pragma once
// The editor's document: the model's document (score/CVesDoc.h) with what the floors above the model give it, its
// score window, view and page panes, its commands and tasks, the keys of its view, play and the MIDI import. The
// program makes every document as one of these, through CVesDoc::Make and the runtime class that ConnectFloors
// connects, so the floors below see only the model's class.

#include "score/CVesDoc.h"

class CScoreWindowDoc : public CVesDoc {
public:
    // A document as the model makes it; keys played are taken only once its score is built or read.
    CScoreWindowDoc();
    // The Lyrics window and the tape deck let go of the document first.
    ~CScoreWindowDoc() override;

    /// The file (document/CScoreWindowDoc.cpp)
    // A MIDI file is imported; a document file is read as the model reads it, and the score then takes keys played.
    BOOL OnOpenDocument(const char* path) override;
    // The words typed in the Lyrics window so far go into the file.
    BOOL OnSaveDocument(const char* path) override;
    // A text being typed is ended first, so that the question about saving and the file see it.
    BOOL SaveModified() override;
    // A new score takes keys played once it is built.
    BOOL OnNewDocument() override;
    bool GetFramePlacement(BOOL& maximized, RECT& rect) const override;

    /// The score window, its view and page panes (document/CScoreWindowDoc.cpp)
    BOOL UpdatePagePanes() override;
    void InvalidateView() override;
    CPagePane* GetPagePane(int page) const override;
    CWnd* GetPagePaneWindow(int page) const override;
    CWnd* GetCurrentPaneWindow() const override;
    void SetViewRulerMarks(BOOL show) override;
    BOOL AutoScrollViewTo(POINT screen) override;
    void SetCurrentPane() override;
    void GoToPage(int page) override;
    BOOL ScrollToBar(int bar, BOOL invalidate) override;
    using CVesDoc::SetZoom;
    void SetZoom(int16_t percent, BOOL relayoutView) override;
    void UpdatePageRects(BOOL relayout, BOOL invalidate) override;
    void UpdateScrollSizes() override;
    void HideCursor() override;
    void SetCurrentVoice(int voice) override;
    void OnIdle() override;
    void SelectInView(CView* view) override;
    void MakeActiveScore() override;

    /// Commands, tasks and keys (document/CVesDocCommands.cpp, CVesDocPlay.cpp)
    BOOL DoCommand(UINT id) override;
    BOOL MoveTrack(int from, int to) override;
    void AddTiesForPaste(const CSelect::Range& range) override;
    void RefreshLayoutForPrinting() override;
    BOOL HandleKey(UINT code, UINT flags) override;

protected:
    // Every menu and accelerator id of a score window lands in DoCommand (document/CVesDocMenus.cpp).
    const CCommandMap* GetCommandMap() const override;
};
