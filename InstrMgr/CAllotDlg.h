#pragma once
// The Allotment Table dialog: entry 0 of the allotment library as a grid of 7 duration classes (whole to
// sixty-fourth, the note pictures as column heads) by 3 rows (plain, dotted, triplet), each value in spaces with
// two decimals. A click opens a number editor over a cell; the arrow keys move it from cell to cell.

#include <string>

#include "InstrMgr/CLibDlg.h"
#include "edit/CDlgGrid.h"

class CAllotDlg : public CLibDlg {
public:
    static constexpr UINT kTemplateId = 201;
    static constexpr int kGrid = 5;
    static constexpr int kTitle = 6;
    static constexpr int kFirstRowLabel = 10;
    static constexpr int kCaption = 13;
    static constexpr int kRows = 3;
    static constexpr int kColumns = 7;
    static constexpr int kRowHeight = 18;
    static constexpr int kColumnWidth = 40;
    static constexpr UINT kHeaderStrip = 1000;
    // The editor's range, in hundredths of a space.
    static constexpr int kMinHundredths = 25;
    static constexpr int kMaxHundredths = 1600;

    CAllotDlg();
    // The template, registered from the program's resources the first time; false when it is missing.
    static bool RegisterTemplate();

    // A stored value (1/20 space) in hundredths of a space, and back: the smallest value that shows at least the
    // hundredths given.
    static int ToHundredths(int value) { return value * 100 / 20; }
    static int FromHundredths(int hundredths);
    // "1.05" for 21.
    static std::string FormatSpaces(int value);

    // The cell in edit: row 0 plain, 1 dotted, 2 triplet; column = duration class - 1, -1 while none is.
    int GetEditRow() const { return m_row; }
    int GetEditColumn() const { return m_column; }
    // The cell's rectangle in the dialog's client area.
    RECT GetCellRect(int row, int column) const;

    void InitItems() override;
    void OnItemHit(int id) override;
    void DrawUserItem(int id) override;
    void DrawRow(int row, int column) override;
    BOOL OnKey(UINT key, UINT keyData) override;
    void ApplyValue(int16_t value) override;
    // Also draws a cell whose value went in since (the ending editor draws its own text over it last).
    void OnTimerTick() override;

private:
    BYTE* Table() const;
    int CellValue(int row, int column) const;
    void ClickGrid();
    void OpenEditor();
    void PlaceLabels();
    void RedrawApplied();

    int16_t m_row { 0 };
    int16_t m_column { -1 };
    int16_t m_appliedRow { -1 };
    int16_t m_appliedColumn { -1 };
    CDlgGrid m_grid;
};
