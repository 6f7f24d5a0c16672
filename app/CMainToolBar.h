#pragma once
// The main tool bar: one button per mouse tool (pressing one makes its tool current, holding it opens the tool's
// palette as a pop-up) and the quantize button. It creates every palette, the transport bar and the text-style
// bar, and answers the tool keys.

#include <cstdint>
#include <memory>
#include <vector>

#include "app/CPaneBtn.h"
#include "platform/app/CToolBar.h"

class CFrameWnd;
class CMainToolBar;
class CStyleBar;
class CToolBox;
class CTransport;
class CVesDoc;
struct ToolBoxSet;

// The program's dockable tool bar.
class CVesToolBar : public CToolBar {
public:
    // Visible child, top alignment, bottom border.
    static constexpr DWORD kStyle = 0x50002800;
    // Creates the bar in the frame from a tool-bar resource with tool tips, fly-by prompts and a fixed size,
    // borders of 3 and docking on every side; FALSE when the window or the resource cannot be made.
    BOOL Create(CFrameWnd* frame, UINT resourceId, const char* title);
};

// A main-bar button: its tool and the palette it opens (or none).
class CToolBtn : public CPaneBtn {
public:
    CToolBtn() = default;
    void Bind(CMainToolBar* bar, uint16_t toolId, CToolBox* palette);

    void OnClick(int x, int y) override;
    // Releasing: its palette unchecks all its buttons, then the face is raised.
    void ReleaseButton() override;
    // Pressing: its palette makes its tool current in the tool record, then the face is lowered.
    void PressButton() override;
    void SelectPaletteButton(int index);

    uint16_t GetToolId() const { return m_toolId; }
    CToolBox* GetPalette() const { return m_palette; }
    int GetImageIndex() const { return m_imageIndex; }

protected:
    CMainToolBar* m_bar { nullptr };
    uint16_t m_toolId { 0 };
    CToolBox* m_palette { nullptr };
};

// The notes button: the note value with its dots, tuplet number and grace slash.
class CNoteBtn : public CToolBtn {
public:
    void DrawFace() override;
};

// The quantize button: the quantize value's note with a "Q"; a click opens the quantize pop-up.
class CQuantBtn : public CToolBtn {
public:
    void DrawFace() override;
    void OnClick(int x, int y) override;
};

class CMainToolBar : public CVesToolBar {
public:
    static constexpr UINT kResource = 128;
    static constexpr uint16_t kNoTool = 65535;

    CMainToolBar();
    ~CMainToolBar() override;

    // Creates the bar in the frame with its buttons, then the palettes of the set, the transport bar and the
    // text-style bar; the program's own set and bars unless others are given.
    BOOL Create(CFrameWnd* frame, ToolBoxSet* palettes = nullptr, CTransport* transport = nullptr,
                CStyleBar* styleBar = nullptr);
    void SetCurrentTool(uint16_t tool);
    CToolBtn* GetToolButton(uint16_t tool);
    void SetToolButtonImage(uint16_t tool, int index);
    // The tool keys C and E; other keys go to the notes palette. TRUE when handled.
    BOOL OnKey(UINT character);
    // The active score; without one the tool buttons are disabled (a tool acts on a score's pages).
    void SetDocument(CVesDoc* document);
    CVesDoc* GetDocument() const { return m_document; }
    void Refresh(UINT hint);

    // The palette that owns a palette command (1000-2499), or null.
    CToolBox* FindPalette(UINT command) const;
    // Hands a palette command to its palette and a transport command to the transport bar; FALSE for others.
    BOOL RouteCommand(UINT command);
    // The document command a palette press stands for while the active score has a selection (the value cells
    // give the selected notes their value, a rest cell turns them into rests, the tuplet cell makes them triplets,
    // the grace cell makes them grace notes, the sharp, flat and natural cells give them that accidental, the groups
    // palette's tuplet makes them a tuplet); 0 when the press only picks the palette's tool.
    static UINT SelectionCommand(UINT command);
    // Hands a palette press to the document when it has a selection the press changes; FALSE when the press only
    // picks the palette's tool (no document, nothing selected, or a cell that does not edit notes).
    static BOOL EditSelection(CVesDoc* document, UINT command);
    // A palette press made on a pop-up grid: edits the active score's selection or, failing that, picks the cell.
    void ChooseFromPopUp(CToolBox* palette, UINT command);
    // Sends an application command to the main window (or, without one, to the bar's frame).
    void SendAppCommand(UINT command);

    ToolBoxSet* GetPalettes() const { return m_palettes; }
    CTransport* GetTransport() const { return m_transport; }
    CStyleBar* GetStyleBar() const { return m_styleBar; }
    uint16_t GetPreviousTool() const { return m_previousTool; }
    CFrameWnd* GetFrame() const { return m_frame; }

private:
    void LayoutButtons();
    void CreatePalettes();

    uint16_t m_previousTool { kNoTool };
    CVesDoc* m_document { nullptr };
    CFrameWnd* m_frame { nullptr };
    ToolBoxSet* m_palettes { nullptr };
    CTransport* m_transport { nullptr };
    CStyleBar* m_styleBar { nullptr };
    // Tools 900, 901, 902, 905, 906, 908, 907, 912, 911, 904, 915, 913, 914, 916, 918, 909, 920, 919.
    CToolBtn m_buttons[18];
    CNoteBtn m_notes;
    CQuantBtn m_quantize;
};

// The program's main tool bar, palettes, transport bar and text-style bar.
CMainToolBar& TheMainToolBar();
