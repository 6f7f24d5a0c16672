#pragma once
// The Instrument Library dialog: the instrument library as a table, one row per instrument. A click in a cell
// opens what edits it there: the in-place text editor for the names, pop-up lists for the program, clef, port and
// patch, number fields for Key+, range, voices and transposition. The row handle selects a row (Insert and Delete
// act on it) or drags it to another place. The expression library dialog reuses the whole table mechanism and
// replaces the columns, the cells and the insert rule.

#include <cstdint>

#include "InstrMgr/CLibDlg.h"
#include "edit/CDlgGrid.h"

class CInstDlg : public CLibDlg {
public:
    static constexpr UINT kTemplateId = 216;
    static constexpr int kTable = 6;
    static constexpr int kScroll = 7;
    static constexpr int kTitle = 8;
    static constexpr int kInsert = 10;
    static constexpr int kDelete = 11;
    static constexpr int kClear = 12;

    // The columns of the instrument table.
    enum Column : int {
        kHandleColumn = 0,
        kNameColumn,
        kProgramColumn,
        kClefColumn,
        kPercussionColumn,
        kMapColumn,
        kOutputColumn,
        kKeyPlusColumn,
        kLowColumn,
        kHighColumn,
        kVoicesColumn,
        kTransposedClefColumn,
        kStepsColumn,
        kColumns
    };
    static constexpr int kRowHeight = 28;
    static constexpr int kFirstColumnTitle = 6305; // columns 1-12
    static constexpr int kFirstGroupTitle = 3810;  // Instrument, Drum, Output, Range, Transpose
    // The names as the record holds them, without the terminator.
    static constexpr int kNameLength = 31;
    static constexpr int kShortNameLength = 15;
    static constexpr int kMaxSemitones = 36;
    static constexpr int kMaxVoices = 8;
    static constexpr int kPercussionClef = 11;
    static constexpr int kOtherPercussionClef = 12;
    static constexpr int kTablatureClef = 13;

    CInstDlg();
    // The templates of the instrument and expression dialogs, registered from the program's resources the first
    // time; false when they are missing.
    static bool RegisterTemplates();

    /// What the table shows now (for the tests and the pictures)
    int GetSelectedRow() const { return m_selected; }
    int GetCurrentRow() const { return m_row; }
    int GetCurrentColumn() const { return m_column; }
    bool IsEditingText() const { return m_editBox != nullptr; }
    bool IsEditingName() const { return m_namePart != 0; }
    int GetTopRow() const { return m_grid.m_list.topRow; }
    int GetVisibleRows() const { return m_grid.m_list.visibleRows; }
    // The rectangle of a cell in the dialog's client area (the row counted from the first shown one).
    RECT GetCellRect(int row, int column) const;

    /// CStdDlg slots
    void InitItems() override;
    void OnItemHit(int id) override;
    void DrawUserItem(int id) override;
    void DrawRow(int row, int column) override;
    BOOL OnKey(UINT key, UINT keyData) override;
    void OnTimerTick() override;
    void ApplyValue(int16_t value) override;
    // Ends whatever edits a cell: the number field's value and the text editor's text go in.
    void EndNumericEdit() override;
    int GetScrollPage(int id) override;
    void SetScrollPos(int id, int16_t pos) override;

    /// The table's own slots
    virtual void OnCellClick(int row, int column);
    virtual void DrawCell(int row, int column);
    virtual void SetupColumns();
    // The open text editor's text into the current row.
    virtual void ApplyEdit();
    virtual void InsertOrDelete(int row, BOOL insert);
    // Opens the text editor on the same text cell of another row (Tab walks the rows with it).
    virtual void ReopenTextEditor(int row);

    // What a chosen clef does to the current row: a percussion clef makes the staff a percussion staff shown in
    // the same clef transposed, the tablature clef a tablature staff.
    void ChooseClef(int column, int clef);
    // The current row's port and channel; with alsoFollowing, every later row that had the row's old port and
    // channel takes them too.
    void ChooseOutput(int port, int channel, bool alsoFollowing);

protected:
    CLibrary* Library() const { return GetEditedLibrary(); }
    BYTE* Entry(int row) const;
    int RowCount() const;
    void MarkChanged();
    void RedrawTable();
    // Opens the text editor over a cell's rectangle with the text, the caret at its end.
    void OpenTextEditor(const RECT& rect, const char* text);
    void CloseTextEditor();
    // Opens a number field over the current cell, follows the mouse while the button is held and leaves it open
    // for typing; its value goes to ApplyValue.
    void OpenNumber(class CDlgNumeric* field, int16_t value, int16_t min, int16_t max);
    // A row's handle pressed: released on the same row it selects the row, elsewhere the row moves there.
    void ClickHandle(int row, bool dragging);
    void SelectRow(int row);
    // A click in a cell of the table: false outside its rows and columns; else the cell becomes the current one
    // and a click outside the handle column ends the row selection.
    bool TakeCellClick(int row, int column);
    // Row count, scroll range and top row after rows came or went.
    void AfterRowsChanged();
    // Where the last press in the table was, in client and in screen coordinates.
    POINT ClickPoint() const { return m_clickPoint; }
    POINT ClickScreenPoint() const;
    bool InUpperHalf(int row) const;
    void EnableRowButtons();
    // A dot 7 pixels across centred on the point, filled black or drawn as a ring.
    static void DrawDot(int x, int y, bool filled);

    CDlgGrid m_grid;
    int16_t m_row { 0 };
    int16_t m_column { 0 };
    int16_t m_selected { -1 };
    int16_t m_typedPatch { 0 };
    BYTE m_namePart { 1 };

private:
    void OpenNameEditor(int row, bool name);
    void ToggleDrums(BYTE* entry);
    void ChooseOutputPatch(BYTE* entry, bool upper);
    void DrawGroupTitles();
    POINT m_clickPoint {};
};
