#pragma once
// The chord palette ("Chord Input"): a tool window made once at start-up and then shown and hidden, from which
// the chord tool and step input take the chord symbol they insert. Its top strip chooses the root and bass
// letters with their accidentals, its grid the chord library's kind; any choice makes the chord tool current.

#include <array>

#include "app/CStdWnd.h"
#include "foundation/CommandIds.h"
#include "views/CChordHeader.h"
#include "views/CTonePane.h"

class CChordView;
class CVesDoc;

class CChordWnd : public CStdWnd {
    DECLARE_DYNAMIC(CChordWnd)
public:
    static constexpr UINT kShowCommand = Cmd::kChordsWindow;
    static constexpr UINT kTitleString = 6050;
    static constexpr UINT kRootString = 6051;
    static constexpr UINT kBassString = 6052;
    // Hints: the library changed (rebuild the grid and the size limits); the chosen chord changed (its box only).
    static constexpr int kHintRebuild = Cmd::kRefreshAll;
    static constexpr int kHintNameBox = 23006;
    static constexpr int kHeaderHeight = 60;

    CChordWnd();
    ~CChordWnd() override;

    // The frame in (30, 100)-(630, 370) of the main frame, the grid below the strip, the strip and its panes;
    // once at start-up. Its first showing moves it where it covers no score window (see ShowWnd).
    BOOL CreatePalette();
    void SetDocument(CVesDoc* doc);
    // 4332 fits the window to whole columns and lays the grid out again; 23006 repaints the chord-name box.
    void Refresh(int hint);
    // The chord library changed: the grid and the size limits follow it.
    void ReloadChords();
    // Writes the panes' and the grid's choice into the chord choice the chord tool and step input read.
    void StoreSelection();
    // A cell chosen in a pane by a click or a key: the chord tool becomes current and the choice is stored.
    void ChooseInPane(CTonePane& pane, int16_t cell);

    CChordView* GetView() const { return m_view; }
    CChordHeader& GetHeader() { return m_header; }
    CTonePane& GetPane(UINT id) { return m_panes[id - CTonePane::kRootStep]; }

    // The first showing places the window where it covers no score window, when the frame has such a place; from
    // then on it keeps the place it has (the person's move included).
    void ShowWnd() override;
    void HideWnd() override;
    void OnWndChar(UINT character, UINT flags) override;
    // No limits until the grid exists; then at least four columns and three rows, at most the maximized size.
    void InitPlacement() override;

protected:
    void OnSize(UINT type, int cx, int cy) override;

private:
    // Narrows or widens the window to whole 100-pixel columns of the grid.
    void FitToColumns();
    // The choice changed: the chord tool becomes current, the choice is stored and its box repainted.
    void AfterChoice();
    // Leaves the window where it is when it covers none of the shown score windows; else moves it, keeping its
    // size, to the first place inside the frame's client area that covers none: the area's corner or a score
    // window's right or bottom edge, topmost then leftmost. Where there is none it stays.
    void PlaceClearOfScores();

    // The strip and its panes live with the frame; the grid deletes itself with its window.
    CChordHeader m_header;
    std::array<CTonePane, 4> m_panes;
    CChordView* m_view { nullptr };
    bool m_placed { false };
};
