#pragma once
// The track list's grid: one row per track, and one per voice of a track whose voices are shown apart, with a
// column for each playback or staff setting. A click, drag, pop-up or typed number changes the setting straight
// in the track record (not undoably; the document is only marked modified); dragging a track's number moves the
// track as one undoable step.

#include <array>
#include <cstdint>
#include <vector>

#include "app/CStdView.h"
#include "foundation/CommandIds.h"

class CScore;
class CTrack;
class CTVLabels;
class CTVNumeric;
class CVesDoc;

class CTrackView : public CStdView {
    DECLARE_DYNAMIC(CTrackView)
public:
    // What a column shows.
    enum Kind : uint16_t {
        kNumber,
        kExpand,
        kName,
        kMute,
        kSolo,
        kVolume,
        kPan,
        kKeyPlus,
        kDevice,
        kChannel,
        kBank,
        kPatch,
        kVoices,
        kStem,
        kColumnCount
    };
    static constexpr int kRowHeight = 16;
    static constexpr int kMaxRows = 512;
    static constexpr int kNoTrack = 32767;
    static constexpr int kLabelsHeight = 18;
    static constexpr int kHeaderStrings = 6000;
    static constexpr int kVoiceString = 6014;
    static constexpr int kImages = 116;
    // Hints that redraw a track's rows: 4321 its M and S cells, the others its port, channel, bank and patch.
    static constexpr int kHintMuteSolo = Cmd::kTrackSettingsChanged;
    static constexpr int kHintRebuild = Cmd::kRefreshAll;
    static constexpr UINT kTrackSettingsChanged = Cmd::kTrackSettingsChanged;
    static constexpr UINT kCopyThruSettings = Cmd::kCopyThruSettings;
    static constexpr UINT kSetupTrack = Cmd::kSetupTrack;

    struct Column {
        uint16_t kind;
        int16_t width;
        int32_t header; // string kHeaderStrings + header, -1 none
    };
    struct Row {
        int8_t voice;
        uint8_t track;
        uint8_t hasVoiceRows;
        uint8_t trackRow;
    };

    /// The column table, one for the whole run: the user's order and widths stay until exit.
    static std::array<Column, kColumnCount>& Columns();
    // The table as it starts (for a fresh start in tests).
    static void ResetColumns();
    static int ColumnsWidth();
    // The position of the column under x, -1 past the last.
    static int ColumnAt(int x);
    static int ColumnLeft(int position);
    // The position of the column showing that kind.
    static int FindColumn(int kind);
    // Moves the entry at `from` to `to`, those between shifting by one.
    static void MoveColumn(int from, int to);

    CTrackView();
    ~CTrackView() override;

    // The view below the header strip in the frame, then the strip.
    BOOL CreateView(CWnd* frame);
    void SetDocument(CVesDoc* doc);
    CVesDoc* GetDocument() const { return m_doc; }
    void RebuildRows();
    // Redraws every row of the track: hint 4321 its M and S cells, any other its Device, Chn, Bank and Patch cells.
    void RedrawTrack(int track, int hint);
    // A key from the frame, or from the open editor: Space ends the editor and goes on to the document's keys, up
    // and down move the editor to the row above or below, wrapping; other keys go to the editor, else to the
    // document (or the tool keys while no score is shown).
    void OnViewChar(UINT key, UINT flags);
    // Stores an editor's value into the track (the editor's column decides which setting).
    void ApplyEditorValue(int track, int voice, int value);
    // The editor that is open in the grid, or null.
    CTVNumeric* GetEditor() const { return m_editor; }
    void OnEditorGone(CTVNumeric* editor);

    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    const Row& GetRow(int row) const { return m_rows[static_cast<size_t>(row)]; }
    // The row's track, kNoTrack for a row of 512 or more or past the last.
    int TrackOfRow(int row) const;
    // The voice a row's values belong to: -1 on a track that is not expanded (all voices), the row's voice on a
    // voice row; -2 on the track row of an expanded track, which shows no voice values.
    int VoiceOfRow(int row) const;
    // The cell's rectangle in content coordinates (shrunk by a pixel on every side).
    RECT GetCellRect(int row, int position) const;
    // The text a cell shows and whether it is drawn italic (what is absent or has no name).
    bool GetCellText(int row, int kind, char* text, size_t size) const;
    CTVLabels* GetLabels() const { return m_labels; }

    void DrawArea(const RECT& update) override;
    void OnClick(int x, int y, UINT flags) override;
    void ScrollBy(int dx, int dy) override;

private:
    CTrack* TrackAt(int track) const;
    bool IsExpandedTrack(int track) const;
    void DrawCell(int row, int position, const RECT& cell);
    // Repaints one cell (content coordinates) now.
    void RedrawCell(int row, int kind);
    // The row under a content y, clamped to the rows.
    int RowAt(int y) const;
    // The pointer as a content point.
    POINT ContentPoint(POINT screen) const;
    POINT PopupPoint(int row, int position) const;
    // Clicks by kind.
    void DragTrack(int row);
    void SetupTrack(int track);
    void ToggleFlag(int row, BYTE flag);
    void ClickValue(int row, int position, int kind);
    void OpenEditor(int row, int position, int kind);
    void ChooseFromPopup(int row, int position, int kind);
    void AfterPortClick(int track);
    // Copies the clicked voice's value of the column on, without sending (Alt held).
    void AltRun(int track, int voice, int kind);
    // Gives every other voice on the same port and channel the voice's bank, program, volume and pan.
    void ApplySharedChannel(int track, int voice);
    void RefreshPlayer(int track);
    void Modified();
    // Clicks a cell as the mouse does (the drawing context set up): the arrows' way to the next editor.
    void ClickCell(int x, int y);

    CVesDoc* m_doc { nullptr };
    CScore* m_score { nullptr };
    bool m_hasTracks { false };
    std::vector<Row> m_rows;
    int m_clickRow { -1 };
    int m_clickColumn { -1 };
    int m_clickTrack { -1 };
    int m_clickVoice { -1 };
    int m_editorKind { -1 };
    CTVNumeric* m_editor { nullptr };
    CTVLabels* m_labels { nullptr };
};
