#pragma once
// The Expression Library dialog: the expression library as a table on the instrument table's mechanism (row
// handle, text editor, number fields, Tab and Enter, Insert and Delete, scrolling, Save and Save As). Its columns:
// the "Ex." flag, the text, the font, the size, the style and the playback action, which the Expression Playback
// dialog edits. The Clear button is not offered.

#include "InstrMgr/CInstDlg.h"

class CExpLibDlg : public CInstDlg {
public:
    static constexpr UINT kTemplateId = 219;
    static constexpr UINT kStyleMenu = 134;
    // The row handle stays the table's column 0 (kHandleColumn).
    enum ExpressionColumn : int {
        kExFlag = kHandleColumn + 1,
        kExText,
        kExFont,
        kExSize,
        kExStyle,
        kExPlayback,
        kExColumns
    };
    static constexpr int kExRowHeight = 16;
    static constexpr int kMinSize = 6;
    static constexpr int kMaxSize = 127;
    static constexpr int kPlaybackKinds = 4;

    // The font pop-up at a screen point with the current font marked: the chosen font number, -1 when dismissed.
    static int ChooseFont(int x, int y, int current);
    // Pop-up menu 134 with the style's items checked ("Normal" for 0): the new style bits ("Normal" 0, another
    // item toggles its bit), -1 when dismissed.
    static int ChooseStyle(int x, int y, int current);

    void SetupColumns() override;
    void OnCellClick(int row, int column) override;
    void DrawCell(int row, int column) override;
    void ApplyValue(int16_t value) override;
    void ApplyEdit() override;
    void InsertOrDelete(int row, BOOL insert) override;
    void DrawUserItem(int id) override;
    void ReopenTextEditor(int row) override;

private:
    void OpenTextCell(int row, bool atClick);
};
