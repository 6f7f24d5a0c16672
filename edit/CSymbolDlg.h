#pragma once
// The Font Symbol dialog: a font (name, size, style) and one of its characters 32-255, chosen from a grid that
// shows them all. A click selects a character; a double click also closes the dialog with OK once the button is
// released. Used to place font symbols and as the program's character chooser.

#include "draw/FontSpec.h"
#include "edit/CStdDlg.h"
#include "platform/dlg/CStatic.h"

class CArtist;
class CSymbolDlg;

// The font symbol last chosen in the dialog (face, size, style and character): what the symbol tool places next.
struct FontSymbolChoice {
    FontSpec font;
    int character { 'A' };
};
// The program's one choice; it starts as the default text font at 24 points.
FontSymbolChoice& CurrentFontSymbol();

// The grid: an owner-drawn static that hands its painting and clicks to the dialog.
class CSymbolGrid : public CStatic {
public:
    explicit CSymbolGrid(CSymbolDlg& dialog) : m_dialog(dialog) {}

    void DrawItem(LPDRAWITEMSTRUCT drawItem) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;

private:
    CSymbolDlg& m_dialog;
    bool m_okOnRelease { false };
};

class CSymbolDlg : public CStdDlg {
public:
    static constexpr UINT kTemplateId = 213;
    static constexpr int kFontName = 3;
    static constexpr int kSize = 4;
    static constexpr int kStyleLabel = 5;
    static constexpr int kStyle = 6;
    static constexpr int kGrid = 7;
    static constexpr int kScroll = 8;
    static constexpr int kSizeLabel = 9;
    static constexpr int kFirstCode = 32;
    static constexpr int kCodeCount = 224;
    static constexpr int kMinCell = 48;
    static constexpr int kMaxCell = 128;

    CSymbolDlg(FontSpec& font, int& character, bool fontOnly, CWnd* parent = nullptr);

    static bool RegisterTemplate();
    // Runs the dialog on a font and character, which change only on OK; with fontOnly the size and style stay as
    // they are and only the font name is offered. Answers whether OK was pressed.
    static bool Run(FontSpec& font, int& character, bool fontOnly);

    /// The grid's arithmetic
    // The cell size for the widest character: 8 pixels more, kept to 48..128.
    static int CellSize(int widest)
    {
        return widest + 8 < kMinCell ? kMinCell : widest + 8 > kMaxCell ? kMaxCell : widest + 8;
    }
    // Whole cells across the grid, never fewer than one.
    static int Columns(int gridWidth, int cell) { return cell > 0 && gridWidth / cell > 1 ? gridWidth / cell : 1; }
    static int Rows(int columns) { return (kCodeCount + columns - 1) / columns; }
    // The first row shown so that the selected row is centred, kept to the rows there are.
    static int FirstRowFor(int selectedRow, int visibleRows, int rows);

    int GetColumns() const { return m_columns; }
    int GetRows() const { return Rows(m_columns); }
    int GetCell() const { return m_cell; }
    int GetFirstRow() const { return m_firstRow; }
    int GetVisibleRows() const { return m_visibleRows; }
    int GetSelected() const { return m_character; }
    const FontSpec& GetWorkingFont() const { return m_working; }

    /// From the grid
    void DrawGrid(CDC& dc, const RECT& rect);
    // Selects the character under a point of the grid; false when the point holds none.
    bool ClickGrid(CPoint point);
    // Ends the dialog as OK does.
    void PressOk();

    void InitItems() override;
    // A change of font, size or style builds the grid again; OK writes the font and character back.
    void OnItemHit(int id) override;
    int GetScrollPage(int id) override;
    int16_t GetScrollMax(int id) override;
    void SetScrollPos(int id, int16_t pos) override;

private:
    // Measures the widest character of the working font and lays the grid out afresh.
    void BuildGrid();
    void ReadFontControls();
    void RedrawGrid();
    void DrawCell(CArtist& artist, const RECT& grid, int code);

    FontSpec& m_font;
    int& m_characterOut;
    bool m_fontOnly;
    FontSpec m_working;
    int m_character { kFirstCode };
    int m_cell { kMinCell };
    int m_columns { 1 };
    int m_visibleRows { 1 };
    int m_firstRow { 0 };
    RECT m_gridArea {};
    int m_barWidth { 0 };
    CSymbolGrid m_grid { *this };
};
