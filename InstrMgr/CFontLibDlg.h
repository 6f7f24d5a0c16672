#pragma once
// The music-font map dialog: edits a working copy of a map code by code (32-255): whether the symbol is drawn
// with a character of another font, which one, and moved by how much. A strip shows each code with its
// redirection, a preview the selected code large; the offsets are typed or dragged in the preview. Load, Save and
// Save As exchange whole maps with map library files through the program's map library (the library dialog base).

#include "InstrMgr/CLibDlg.h"
#include "draw/FontSpec.h"
#include "platform/dlg/CStatic.h"

class CArtist;
class CFontLibDlg;
class CFontLib;
class CFontMap;

// The strip of code cells and the preview: owner-drawn statics that hand their painting and mouse to the dialog.
class CFontMapPane : public CStatic {
public:
    CFontMapPane(CFontLibDlg& dialog, bool strip) : m_dialog(dialog), m_strip(strip) {}

    void DrawItem(LPDRAWITEMSTRUCT drawItem) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;

private:
    CFontLibDlg& m_dialog;
    bool m_strip;
    bool m_dragging { false };
    CPoint m_last;
};

class CFontLibDlg : public CLibDlg {
public:
    static constexpr UINT kTemplateId = 212;
    /// Control ids
    static constexpr int kStrip = 7;
    static constexpr int kScroll = 8;
    static constexpr int kPreview = 12;
    static constexpr int kXOffset = 10;
    static constexpr int kYOffset = 11;
    static constexpr int kDefaultFont = 9;
    static constexpr int kDefaultFontLabel = 99;
    static constexpr int kClearAll = 6;
    static constexpr int kLoad = 5;
    static constexpr int kSave = 4;
    static constexpr int kSaveAs = 3;
    static constexpr int kHelp = 57670;
    /// The strip
    static constexpr int kCellWidth = 54;
    static constexpr int kFirstCode = 32;
    static constexpr int kCodeCount = 224;
    static constexpr int kMaxOffset = 288;

    // Edits `map` in place: the caller hands a working copy and keeps or drops it by the answer.
    explicit CFontLibDlg(CFontMap& map, CWnd* parent = nullptr);

    // Runs the dialog on a working copy of a map (a new map's defaults when none is given); OK copies the copy back
    // into the map and answers true, Cancel leaves the map as it was. With the program's map library installed the
    // dialog runs as its library dialog (Load, Save and Save As work on it); without one those buttons are disabled.
    static bool EditMap(CFontMap* map);
    // Runs the dialog as library's dialog, record its file (the library dialog base's EditLibrary); true on OK.
    bool EditWithLibrary(CFontLib& library, CFileRecord& record);

    // The dialog's template, registered from the program's resources the first time; false when it is missing.
    static bool RegisterTemplate();

    // What the strip shows and which code is selected (index 0-223, -1 none); both last while the program runs.
    static int GetFirstIndex() { return s_firstIndex; }
    static int GetSelectedIndex() { return s_selected; }
    // Resets both (a new program run).
    static void ResetPlace();
    // Number of cells that fit in the strip.
    int GetCellCount() const { return m_cells; }

    /// From the panes
    void DrawStrip(CDC& dc, const RECT& rect);
    void DrawPreview(CDC& dc, const RECT& rect);
    void ClickStrip(CPoint point);
    void DoubleClickStrip(CPoint point);
    // One pointer move in the preview while its button is held: the offsets step one unit each way moved.
    void DragPreview(int dx, int dy);

    void InitItems() override;
    // Typed offsets, the buttons, and OK (which keeps the offsets of the selected code).
    void OnItemHit(int id) override;
    // Backspace and Delete take the redirection off the selected code, except while an offset is typed.
    BOOL OnKey(UINT key, UINT keyData) override;
    int GetScrollPage(int id) override;
    int16_t GetScrollMax(int id) override;
    // The strip's position is its first shown code.
    void SetScrollPos(int id, int16_t pos) override;

protected:
    // The ends of the bar (left and right) are positions too.
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;

    // The program's character chooser (the Font Symbol dialog) on a cell: font and character in, the user's
    // choice out; false when cancelled.
    virtual bool ChooseCharacter(FontSpec& font, int& character);

private:
    void Select(int index);
    void RemoveRedirection();
    void ShowOffsets();
    void StoreOffset(int id);
    void Redraw(int id);
    // Text drawing through an artist over a control's context.
    void DrawCell(CArtist& artist, const RECT& cell, int index);

    CFontMap& m_map;
    CFontLib* m_library { nullptr };
    CFontMapPane m_strip { *this, true };
    CFontMapPane m_preview { *this, false };
    int m_cells { 1 };

    static int s_firstIndex;
    static int s_selected;
};
