#pragma once
// The item-list debug window ("Debug Bar"): one row per item of the track measure at the active document's
// insertion cursor (kind, time as measure:tick, voice, position and a value of the kind), with a line per note
// head below its note. Made hidden at start-up, shown by its command, hidden again by its close box.

#include <cstdint>

#include "foundation/CommandIds.h"
#include "platform/app/CFrameWnd.h"
#include "platform/app/CScrollView.h"

class CArtist;
class CTrkBar;
class CVesDoc;

class CDebugView : public CScrollView {
public:
    static constexpr int kRowHeight = 14;
    static constexpr int kHeadLineHeight = 12;
    static constexpr int kFirstBaseline = 11;

    // The document listed (or none); sizes the scroll area by the items' parts.
    void SetDocument(CVesDoc* doc);
    CVesDoc* GetListedDocument() const { return m_doc; }

    void OnDraw(CDC* dc) override;
    // Draws the rows of the listed document's current track measure through the artist.
    void DrawRows(CArtist* artist) const;

private:
    CVesDoc* m_doc { nullptr };
};

// Draws the rows of a track measure's records (a memory buffer of byteCount bytes) through the artist. Items of a
// voice the filter hides leave no gap. The walk ends at the end record, at a record of size 0 and at one that
// would reach past the buffer; a note's head lines stay inside its record.
struct DebugVoiceFilter {
    bool allVoices { true };
    int voice { 0 };
};
void DrawItemRows(CArtist* artist, const BYTE* buffer, uint32_t byteCount, uint16_t barLength,
                  const DebugVoiceFilter& filter);
// The time column's text: measure (time / bar length + 1) and tick (time mod bar length), each as its last three
// digits; a measure of length 0 counts everything in measure 1.
void FormatDebugTime(uint16_t time, uint16_t barLength, char text[8]);

class CDebugWnd : public CFrameWnd {
public:
    static constexpr const char* kTitle = "Debug Bar";
    static constexpr UINT kShowCommand = Cmd::kDebugWindow;

    // Makes the window, not yet visible, owned by the main frame.
    BOOL Create(CWnd* owner);
    void SetDocument(CVesDoc* doc);
    CDebugView* GetView() const { return m_view; }

    int OnCreate(LPCREATESTRUCT cs) override;
    void OnPaint() override;
    // The close box hides the window; it lives as long as the main frame.
    void OnClose() override;

protected:
    // Destroyed with the main frame or at exit: the shell's pointer goes with it.
    void PostNcDestroy() override;

private:
    CDebugView* m_view { nullptr };
};

/// The shell's entry points
// Start-up: makes the one debug window, hidden.
BOOL CreateDebugWindow(CWnd* mainFrame);
// Command 4400: shows the window with the document.
void ShowDebugWindow(CVesDoc* activeDoc);
// The active document changed (null when none).
void SetDebugDocument(CVesDoc* activeDoc);
// Exit: destroys the window.
void DestroyDebugWindow();
CDebugWnd* GetDebugWnd();
