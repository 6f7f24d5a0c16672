#pragma once
// The Setup Track dialog: one track at a time, its names and their display, staff size and the signs it shows,
// instrument, General MIDI equivalent, range (shown at concert pitch), transposition, Key+, clefs and, on a
// percussion staff, the 16-entry percussion map. It edits the score's live track records; the task that opens it
// keeps a copy and puts it back on Cancel. Alt on a check or the size applies the value to every track.

#include <cstdint>

#include "edit/CDlgGrid.h"
#include "edit/CStdDlg.h"

class CTrack;
class CVesDoc;
struct InstrumentChoice;

class CTrackDlg : public CStdDlg {
public:
    static constexpr UINT kTemplate = 249;
    static constexpr int kName = 3;
    static constexpr int kShortName = 4;
    static constexpr int kShowName = 5;
    static constexpr int kShowShortName = 6;
    static constexpr int kFont = 7;
    static constexpr int kClefCheck = 8;
    static constexpr int kKeyCheck = 11;
    static constexpr int kTimeCheck = 12;
    static constexpr int kFlatBeams = 14;
    static constexpr int kHideStaffClefs = 15;
    static constexpr int kSize = 16;
    static constexpr int kLinePreview = 17;
    static constexpr int kInstrument = 18;
    static constexpr int kGMProgram = 19;
    static constexpr int kLowNote = 20;
    static constexpr int kHighNote = 21;
    static constexpr int kTransposition = 22;
    static constexpr int kKeyPlus = 23;
    static constexpr int kStartClef = 24;
    static constexpr int kTransposedClef = 25;
    static constexpr int kGrid = 30;
    static constexpr int kGridScroll = 31;
    static constexpr int kPrev = 32;
    static constexpr int kNext = 33;
    static constexpr int kFirstTitle = 36;
    // "Instrument Name": the instrument box while no library entry has the track's name.
    static constexpr UINT kInstrumentNameString = 3300;
    static constexpr int kMapRows = 16;
    static constexpr int kMapColumns = 5;
    static constexpr int kPercussionClef = 12;
    static constexpr int kOtherPercussionClef = 11;
    static constexpr int kTablatureClef = 13;
    static constexpr int kMaxInterval = 36;

    explicit CTrackDlg(CVesDoc* doc);

    // The record's mark for a track the dialog showed as a percussion or tablature staff.
    static bool IsEdited(const CTrack& track);
    static void SetEdited(CTrack& track, bool on);

    void InitItems() override;
    void OnItemHit(int id) override;
    void DrawUserItem(int id) override;
    void DrawRow(int row, int value) override;
    void OnTimerTick() override;
    int GetScrollPage(int id) override;
    void SetScrollPos(int id, int16_t pos) override;

    /// What a chooser's answer does (the clicks open the choosers, then come here)
    // A starting clef: 13 makes a tablature staff, 11 and 12 a percussion staff; those three set the transposed
    // clef too.
    void ChooseStartingClef(int clef);
    void ChooseTransposedClef(int clef);
    // A library instrument's settings; keepNames (Shift) keeps a track's names when it has one.
    void ChooseInstrument(const InstrumentChoice& entry, bool keepNames);
    void ChooseGMProgram(int program);
    // The selected percussion-map row's pitch, head, staff position or voice (0-7).
    void SetMapPitch(int pitch);
    void SetMapHead(int head);
    void SetMapPosition(int staffPos);
    void SetMapVoice(int voice);

    int GetTrackIndex() const { return m_index; }
    int GetSelectedRow() const { return m_row; }
    // The text item 18 shows for the current track.
    void GetInstrumentText(char* buffer, size_t size) const;

private:
    CTrack* Track() const;
    int TrackCount() const;
    // Shows the controls for the track's staff kind and fills them from the record.
    void SetControls(bool redraw);
    // Grows the dialog (buttons moved down) while the percussion grid shows, back again when it goes.
    void FitGrid(bool percussion);
    void ReadNames();
    void MoveTo(int index);
    void OnCheck(int id);
    void OnSize();
    void OnNumber(int id);
    void OnGridClick();
    void OnFont();
    // The screen point below an item, where its pop-up opens.
    POINT BelowItem(int id) const;
    void RedrawItem(int id);
    void DrawLinePreview();
    void DrawClefBox(int id, int clef);
    void DrawGrid();
    void SetMapEntry(int staffPos, int head, int pitch, int voice);

    CVesDoc* m_doc;
    int16_t m_index { 0 };
    int16_t m_row { 0 };
    bool m_filling { false };
    int m_growth { 0 };
    bool m_grown { false };
    CDlgGrid m_grid;
};

// Registers dialog 249 once; false when its template cannot be read.
bool RegisterTrackDialog();
