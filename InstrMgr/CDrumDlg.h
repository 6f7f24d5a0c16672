#pragma once
// The Drum Map dialog: the drum map library's 128 keys as a grid, the highest key at the top. A click on a key's
// pitch switches it in or out of use (at most 16 in use), on its name opens an editor over the cell (Tab and
// Shift+Tab walk it down and up the keys, wrapping round), on its head, staff position or voice runs that chooser.
// The library is edited in place; the base puts it back on Cancel. The grid's top row is kept while the program
// runs, from one opening to the next.

#include <cstdint>

#include "InstrMgr/CLibDlg.h"
#include "edit/CDlgGrid.h"

class CDrumLib;

class CDrumDlg : public CLibDlg {
public:
    static constexpr UINT kTemplateId = 218;
    static constexpr int kGrid = 5;
    static constexpr int kScroll = 6;
    static constexpr int kTitle = 7;
    static constexpr int kColumns = 5;
    static constexpr int kRows = 128;
    static constexpr int kRowHeight = 20;
    static constexpr int kFirstTopRow = 85;
    static constexpr UINT kFirstTitle = 3800;
    enum Column { kPitchColumn = 0, kNameColumn, kHeadColumn, kPositionColumn, kVoiceColumn };

    CDrumDlg();
    static bool RegisterTemplate();
    // The grid's top row as the last dialog left it (85 before the first).
    static int16_t& RememberedTopRow();
    // Row r shows key 127 - r.
    static int KeyOfRow(int row) { return kRows - 1 - row; }
    static int RowOfKey(int key) { return kRows - 1 - key; }

    int GetTopRow() const { return m_grid.m_list.topRow; }
    int GetVisibleRows() const { return m_grid.m_list.visibleRows; }
    // The key whose name is being edited, -1 while no editor is open.
    int GetEditedKey() const { return m_editBox != nullptr ? m_key : -1; }
    RECT GetCellRect(int row, int column) const;

    void InitItems() override;
    void OnItemHit(int id) override;
    void DrawUserItem(int id) override;
    void DrawRow(int row, int column) override;
    // Return and Enter close the name editor, Tab and Shift+Tab move it; other keys are typed into it.
    BOOL OnKey(UINT key, UINT keyData) override;
    // Any other item hit, and the end of the dialog, store the edited name and close the editor.
    void EndNumericEdit() override;
    int GetScrollPage(int id) override;
    void SetScrollPos(int id, int16_t pos) override;

private:
    CDrumLib* Library() const;
    void ClickGrid();
    void OpenEditor(int key, int caretX);
    // Stores the editor's text as the key's name; closes the editor when asked.
    void StoreName(bool close);
    void MoveEditor(int key);
    void ShowRow(int row);
    void RedrawCell(int row, int column);
    void Changed(int row, int column);

    CDlgGrid m_grid;
    int16_t m_key { -1 };
};
