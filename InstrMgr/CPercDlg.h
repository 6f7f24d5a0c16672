#pragma once
// The instrument library's Drum Map dialog: the 16 drum notes of one instrument record, a row each. The handle
// drags a row to another place (the notes between shift by one), the pitch and name open the drum menu for the
// instrument's port and channel, and head, staff position and voice their choosers. It works on a copy of the
// record, which goes back only on OK.

#include <cstdint>

#include "InstrMgr/CInstLib.h"
#include "edit/CDlgGrid.h"
#include "edit/CStdDlg.h"

class CPercDlg : public CStdDlg {
public:
    static constexpr UINT kTemplateId = 270;
    static constexpr int kName = 3;
    static constexpr int kGrid = 4;
    static constexpr int kScroll = 5;
    static constexpr int kColumns = 6;
    static constexpr int kRows = InstRecord::kDrumCount;
    static constexpr int kRowHeight = 20;
    enum Column { kHandleColumn = 0, kPitchColumn, kNameColumn, kHeadColumn, kPositionColumn, kVoiceColumn };

    explicit CPercDlg(const BYTE* record);
    static bool RegisterTemplate();

    const BYTE* GetRecord() const { return m_record; }
    RECT GetCellRect(int row, int column) const;
    // Moves drum note `from` to place `to`; the notes between shift by one place toward `from`.
    void MoveNote(int from, int to);

    void InitItems() override;
    void OnItemHit(int id) override;
    void DrawUserItem(int id) override;
    void DrawRow(int row, int column) override;
    int GetScrollPage(int id) override;
    void SetScrollPos(int id, int16_t pos) override;

private:
    BYTE* Note(int row) { return m_record + InstRecord::kDrums + InstRecord::kDrumSize * row; }
    const BYTE* Note(int row) const { return m_record + InstRecord::kDrums + InstRecord::kDrumSize * row; }
    void ClickGrid();

    BYTE m_record[InstRecord::kSize] {};
    CDlgGrid m_grid;
    int16_t m_row { 0 };
    int16_t m_column { 0 };
};

// Runs the Drum Map dialog on a copy of a 358-byte instrument record and copies it back on OK; TRUE on OK.
BOOL EditPercussion(BYTE* record);
