#pragma once
// The MIDI data editor of one measure of one track: a graph of one kind of performance data (velocities, wheel,
// channel pressure, one controller, tempo) that the user draws over freehand, as a straight line or with the
// eraser. Every stroke changes the score at once; the task that runs the editor keeps copies from before, so OK
// leaves one undo step and Cancel takes every stroke back.
//
// The graph shows 120 ticks before and after the measure. A stroke records, per pixel column of the graph, the
// height drawn there; the columns then become events (only where the height changes) or new velocities.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "edit/CCmdBtn.h"
#include "edit/CStdDlg.h"

class CBar;
class CTrack;
class CTrkBar;
class CVesDoc;

class CEditDataDlg : public CStdDlg {
public:
    static constexpr UINT kTemplate = 295;
    static constexpr int kDrawButton = 3;
    static constexpr int kLineButton = 4;
    static constexpr int kEraseButton = 5;
    static constexpr int kKindCombo = 6;
    static constexpr int kControllerCombo = 7;
    static constexpr int kBeatRuler = 8;
    static constexpr int kValueScale = 9;
    static constexpr int kGraph = 10;
    static constexpr int kVScroll = 11;
    static constexpr int kHScroll = 12;
    static constexpr int kZoomOutX = 13;
    static constexpr int kZoomInX = 14;
    static constexpr int kZoomOutY = 15;
    static constexpr int kZoomInY = 16;
    static constexpr int kTrackName = 20;
    static constexpr int kBarNumber = 21;
    static constexpr int kTimeReadout = 39;
    static constexpr int kValueReadout = 40;
    static constexpr UINT kToolPicture = 195;
    static constexpr UINT kZoomInPicture = 205;
    static constexpr UINT kZoomOutPicture = 206;
    // Pointer shapes over the graph, per tool.
    static constexpr int kDrawCursor = 202;
    static constexpr int kLineCursor = 501;
    static constexpr int kEraseCursor = 200;
    // The data kinds, in the order of the kind combo.
    enum DataKind { kVelocity, kWheel, kChannelPressure, kControl, kTempo };
    enum Tool { kDrawTool, kLineTool, kEraseTool };

    // The editor's choices, kept for the program's run: the data kind, the controller and the tool.
    struct Choices {
        int32_t kind { kVelocity };
        int32_t controller { 0 };
        int32_t tool { kDrawTool };
    };
    static Choices& ProgramChoices();

    explicit CEditDataDlg(CVesDoc* doc);

    // Registers the template when needed and runs the editor; true on OK.
    bool Run();
    // The editor changed the score: OK becomes available.
    void MarkChanged();

    void InitItems() override;
    void OnItemHit(int id) override;
    void DrawUserItem(int id) override;
    int GetScrollPage(int id) override;
    int GetScrollLine(int id) override { return id == kHScroll || id == kVScroll ? 8 : 1; }
    void SetScrollPos(int id, int16_t pos) override;

    int32_t GetZoomX() const { return m_zoomX; }
    int32_t GetFitZoom() const { return m_fitZoom; }
    int32_t GetZoomY() const { return m_zoomY; }
    int32_t GetRange() const { return m_range; }
    int32_t GetBarLength() const { return m_barLength; }
    const RECT& GetGraphRect() const { return m_graph; }
    bool IsChanged() const { return m_changed; }

    /// Coordinates of the graph (dialog client pixels; times in ticks from the measure's start)
    int32_t XOfTime(int32_t time) const;
    int32_t TimeOfX(int32_t x) const;
    int32_t YOfValue(int32_t value) const;
    int32_t ValueOfY(int32_t y) const;
    // The readout texts for a point of the graph: "measure:beat:tick" and the value as the scale shows it.
    void FormatReadout(POINT point, char* time, int timeSize, char* value, int valueSize) const;

protected:
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;

private:
    static constexpr int32_t kUndrawn = -1;

    int32_t TicksToPixels(int32_t ticks) const;
    int32_t ValueToPixels(int32_t value) const;
    int32_t BaselineValue(bool erasing) const;
    void ResetVertical();
    void UpdateHorizontalRange();
    void UpdateVerticalRange(bool centre);
    void UpdateControls();
    void ShowTool(int tool, bool pressed);
    void Redraw(int id);
    // Moves what an item shows inside its frame by dx, dy pixels and draws only the strip that the move uncovered.
    void ScrollItem(int id, int dx, int dy);
    void ShowReadout(POINT point);
    // Follows the pressed mouse over the graph, then turns the stroke's columns into score changes.
    void Stroke();
    void ApplyColumns(int tool, int left, int right);
    void DrawRuler(const RECT& r);
    void DrawScale(const RECT& r);
    void DrawGraph(const RECT& r);

    CVesDoc* m_doc;
    bool m_changed { false };
    int32_t m_zoomX { 100 };
    int32_t m_fitZoom { 100 };
    int32_t m_zoomY { 150 };
    int32_t m_range { 128 };
    int32_t m_barLength { 0 };
    int32_t m_beatLength { 0 };
    int32_t m_beats { 0 };
    int32_t m_scrolledWidth { 0 };
    int32_t m_scrollX { 0 };
    int32_t m_scrollY { 0 };
    int m_barIndex { 0 };
    // The height drawn in each pixel column of the graph during a stroke (kUndrawn where nothing was drawn).
    std::vector<int32_t> m_columns;
    RECT m_graph {};
    // While set, drawing an item is held to this part of it (the strip a scroll uncovered).
    std::optional<RECT> m_drawPart;
    CBar* m_bar { nullptr };
    CTrkBar* m_trkBar { nullptr };
    CTrack* m_track { nullptr };
    std::array<CDlgBtn, 7> m_buttons {};
};
