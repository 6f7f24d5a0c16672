#pragma once
// Palettes: small floating tool bars from which the user picks what a click in a page will insert. Each serves
// one tool of the main tool bar; picking a button makes that tool current with the button as its palette cell.
// A palette can also pop up as a grid under its main-bar button and be torn off from there to float.

#include <cstdint>
#include <memory>

#include "edit/CPopup.h"
#include "platform/app/CToolBar.h"

class CFrameWnd;
class CMainToolBar;
class CToolBtn;
class CToolBox;

class CToolBox : public CToolBar {
public:
    // Tool-bar style of a palette: child, top alignment, top and bottom borders, fly-by prompts, tool tips,
    // dynamic size.
    static constexpr DWORD kStyle = 0x40002A34;

    CToolBox(UINT firstId, uint16_t toolId, int16_t columns);

    /// Slots
    // Creates the palette window floating (hidden) with its top-left at the rectangle's, laid out at its width.
    virtual BOOL CreateBox(CFrameWnd* parent, const RECT& floating, UINT firstId, uint16_t toolId, int16_t columns);
    virtual void CheckButton(int index, BOOL state);
    virtual void SelectCommand(UINT id);
    virtual void SelectButton(int index);
    virtual void UncheckAll();
    virtual void ActivateTool();
    virtual void OnBoxClick(int x, int y, UINT flags);
    virtual void OnBoxRightClick(int x, int y, UINT flags);

    /// Buttons by index (ignored, or FALSE, outside 0 .. count - 1)
    void EnableButton(int index, BOOL state);
    void PressButton(int index, BOOL state);
    BOOL IsButtonEnabled(int index) const;
    BOOL IsButtonChecked(int index) const;
    void SetButtonImage(int index, int image);

    // Runs the palette as a pop-up grid at a screen point: a chosen cell selects its command; a tear-off floats
    // the palette where it was let go.
    virtual void PopUp(POINT screen);

    // The main tool bar whose buttons and current tool the palette serves (set when the main tool bar creates it).
    void SetMainBar(CMainToolBar* bar) { m_mainBar = bar; }
    CMainToolBar* GetMainBar() const { return m_mainBar; }
    CToolBtn* GetMainButton() const { return m_mainButton; }
    UINT GetFirstId() const { return m_firstId; }
    uint16_t GetToolId() const { return m_toolId; }
    int GetButtonCount() const { return m_buttonCount; }
    int GetColumns() const { return m_columns; }
    int GetSelected() const { return m_selected; }
    void SetSelected(int index) { m_selected = static_cast<int16_t>(index); }
    int GetScrollOffset() const { return m_scrollOffset; }
    BOOL OwnsCommand(UINT id) const { return id >= m_firstId && id < m_firstId + 100; }

protected:
    // The pop-up grid of this palette (the expression palette has its own).
    virtual std::unique_ptr<class CToolPopup> MakePopup();
    // The cell the pop-up shows highlighted.
    virtual int PopupPreselection() const { return m_selected; }

    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // The tip of a button's command; false for no tip.
    virtual bool GetTipText(UINT id, char* buffer, size_t size);
    // The tool bar's own press (count 1) or double click (count 2).
    void DefaultClick(int x, int y, UINT flags);
    void RepaintNow();

    CMainToolBar* m_mainBar { nullptr };
    CToolBtn* m_mainButton { nullptr };
    UINT m_firstId { 0 };
    int16_t m_columns { 1 };
    int16_t m_rows { 1 };
    int16_t m_buttonCount { 0 };
    uint16_t m_toolId { 0 };
    int16_t m_selected { 0 };
    int16_t m_scrollOffset { 0 };
};

// Shows or hides a control bar in its frame at once (not at the frame's next layout); nothing for a bar without a
// window or frame.
void ShowToolBar(CControlBar* bar);
void HideToolBar(CControlBar* bar);

// The pop-up form of a palette: the palette's picture strip in a grid; a cell is enabled as its button.
class CToolPopup : public CPopup {
public:
    explicit CToolPopup(CToolBox* owner) : m_owner(owner) {}
    BOOL IsCellEnabled(int cell) override;

protected:
    CToolBox* m_owner { nullptr };
};

// A palette whose clicks are always single presses.
class CJazzTools : public CToolBox {
public:
    using CToolBox::CToolBox;
    void OnBoxClick(int x, int y, UINT flags) override;
};
