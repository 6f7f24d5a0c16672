#pragma once
// The Import File dialog: the rows a MIDI file offers as staves, one a line, with their import tick, name, clef,
// voices, split point, quantize value and transcription. A click edits a cell; for the tick, clef, voices and
// transcription cells every row the pointer passes over while the button is held takes the new value, and with
// Alt held every row below takes it too. It works on a copy of the import state that OK hands back.

#include <cstdint>
#include <string>

#include "edit/CDlgGrid.h"
#include "edit/CStdDlg.h"
#include "midi/CMidiImport.h"

class CImportFileDlg : public CStdDlg {
public:
    static constexpr UINT kTemplate = 226;
    static constexpr int kFileName = 3;
    static constexpr int kMapChannels = 4;
    static constexpr int kList = 5;
    static constexpr int kScroll = 6;
    static constexpr int kRowHeight = 18;
    static constexpr int kColumnCount = 7;
    enum Column : int {
        kTrackColumn,
        kNameColumn,
        kClefColumn,
        kVoicesColumn,
        kSplitColumn,
        kQuantizeColumn,
        kTranscribeColumn
    };

    CImportFileDlg(const ImportState& state, std::string fileName);

    // Runs the dialog; TRUE for OK, with State() holding the rows chosen.
    BOOL Run();
    const ImportState& State() const { return m_state; }
    const CDlgGrid& Grid() const { return m_grid; }
    // The cell's centre in the dialog's client area.
    POINT CellCentre(int row, int column) const;

    void InitItems() override;
    void OnItemHit(int id) override;
    void DrawUserItem(int id) override;
    void DrawRow(int row, int column) override;
    void ApplyValue(int16_t value) override;

    // The text a cell shows (the quantize cell shows a picture and has none).
    std::string CellText(int row, int column) const;
    // The value a click gives the cell's row: the clef after the row's, the other ticks turned over.
    static int NextValue(const ImportRow& row, int column);
    static int CellValue(const ImportRow& row, int column);
    static void SetCellValue(ImportRow& row, int column, int value);

private:
    void ClickList();
    // Gives the value to the rows below `row` when Alt is held.
    void GiveRowsBelow(int row, int column, int value);
    void Refresh();

    ImportState m_state;
    std::string m_fileName;
    CDlgGrid m_grid;
    int m_editRow { -1 };
    bool m_editAlt { false };
};
