#pragma once
// The "Graphic" window: one MDI child frame for the whole program, made hidden at start-up and shown, hidden and
// given the active score by the graphic-window controller. It holds a tool bar (the five editing tools, Snap to
// Grid and four combo boxes over its widened separator) and a static splitter of six panes: the corner and the time
// ruler on top, the keyboard and the note view in the middle, the controller lane below. The frame owns the panes'
// layout, the zoom buttons beside the shared scroll bars, the pitch-row zoom and its own accelerators; closing it
// only hides it.

#include "app/CChkBit.h"
#include "app/CSplitterWndEx.h"
#include "foundation/CommandIds.h"
#include "platform/app/CMDIFrameWnd.h"
#include "platform/app/CToolBar.h"
#include "platform/dlg/CComboBox.h"

class CDocument;
class CControllerLabelView;
class CControllerView;
class CEmptyPaneView;
class CGraphicWindow;
class CPianoRollLabelView;
class CPianoRollView;
class CTimeRulerView;

class CPianoRollViewFrame : public CMDIChildWnd, public CSplitterWndEx::IRecalcLayoutHook {
    DECLARE_DYNAMIC(CPianoRollViewFrame)
public:
    static constexpr UINT kResourceId = 195;
    static constexpr UINT kToolBarId = 59392;
    static constexpr UINT kHelpId = Cmd::kGraphicWindow;
    // Tool-bar commands.
    static constexpr UINT kSelectTool = Cmd::kRollSelect;
    static constexpr UINT kDrawTool = Cmd::kRollDraw;
    static constexpr UINT kLineTool = Cmd::kRollDrawLine;
    static constexpr UINT kEraseTool = Cmd::kRollErase;
    static constexpr UINT kScrubTool = Cmd::kRollScrub;
    static constexpr UINT kSnapToGrid = Cmd::kRollSnapToGrid;
    static constexpr UINT kSnapOn = 107;
    // Zoom buttons: rows taller and shorter, time wider and narrower.
    static constexpr UINT kRowZoomIn = 101;
    static constexpr UINT kRowZoomOut = 102;
    static constexpr UINT kZoomIn = 103;
    static constexpr UINT kZoomOut = 104;
    static constexpr UINT kZoomInPicture = 205;
    static constexpr UINT kZoomOutPicture = 206;
    // Combo boxes of the tool bar.
    static constexpr UINT kEventTypeCombo = 6021;
    static constexpr UINT kControllerCombo = 6022;
    static constexpr UINT kTrackCombo = 6023;
    static constexpr UINT kGridCombo = 6024;
    static constexpr int kScrollBarSize = 18;
    static constexpr int kFirstRowDivisor = 2;
    static constexpr int kLastRowDivisor = 12;

    CPianoRollViewFrame();

    /// Panes (null when the pane is missing or of another class)
    CWnd* GetPane(int row, int col) const;
    CEmptyPaneView* GetCornerPane() const;
    CTimeRulerView* GetTimeRuler() const;
    CPianoRollView* GetNoteView() const;
    CPianoRollLabelView* GetLabelView() const;
    CControllerView* GetControllerView() const;
    CControllerLabelView* GetControllerLabelView() const;
    CSplitterWndEx& GetSplitter() { return m_splitter; }
    CToolBar& GetToolBar() { return m_toolBar; }
    CComboBox& GetCombo(UINT id);
    CChkBit& GetZoomButton(UINT id);
    // Widens the window, where it is narrower, until its tool bar's last box shows whole.
    void FitToolBar();

    // The controller the frame asks to hide it on Close (not owned; null: the frame hides itself).
    void SetController(CGraphicWindow* controller) { m_pController = controller; }
    // Every pane gets the document (null: none); the note view shows its cursor's track; everything is redrawn.
    void SetDocument(CDocument* doc);
    void SetCornerText(const char* text);
    // Repaints the note view and the controller lane except the given pane.
    void InvalidatePanes(CWnd* except);

    /// Pitch rows: (2 x line height) / divisor pixels high
    int GetRowDivisor() const { return m_nRowDivisor; }
    // Applies a divisor keeping the pitch at the note view's vertical centre in place (the top row at most 127).
    void SetRowScale(int divisor);
    void OnRowZoomIn();
    void OnRowZoomOut();

    BOOL OnCmdMsg(UINT id, int code, void* extra, CCmdHandlerInfo* handlerInfo) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    /// The splitter's layout hook
    void OnRecalcLayout(CSplitterWndEx* splitter) override;
    int GetHScrollHeight() override { return kScrollBarSize; }
    int GetVScrollWidth() override { return kScrollBarSize; }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
    void OnSetFocus(CWnd* old) override;
    void OnClose() override;
    void OnDestroy() override;
    void OnWindowPosChanging(WINDOWPOS* pos) override;

private:
    // One row in pixels at a divisor.
    static int RowHeight(int divisor);
    // Gives both the note view and the keyboard the note view's top pitch and row divisor.
    void ApplyRows(int topPitch);
    void CreateCombos();

    // The tool bar passes its combo boxes' notifications on to the frame.
    class CComboToolBar : public CToolBar {
    protected:
        BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    };

    CComboToolBar m_toolBar;
    CSplitterWndEx m_splitter;
    CChkBit m_zoomIn;
    CChkBit m_zoomOut;
    CChkBit m_rowZoomIn;
    CChkBit m_rowZoomOut;
    HACCEL m_hAccel { nullptr };
    int m_nRowDivisor { kFirstRowDivisor };
    CComboBox m_typeCombo;
    CComboBox m_controllerCombo;
    CComboBox m_gridCombo;
    CComboBox m_trackCombo;
    CGraphicWindow* m_pController { nullptr };
};
