#pragma once
// The Set Tempo dialog on a tempo mark record: the beat note and number that set the playback tempo, and what the
// mark shows (its metronome figure as a number or as note = note, in parentheses or not, and its text) in which
// fonts. OK remembers the text and metronome choices for the next new mark.

#include "edit/CStdDlg.h"

class CTempo;

class CTempoDlg : public CStdDlg {
public:
    static constexpr UINT kTemplate = 246;
    static constexpr int kBeatStrip = 3;
    static constexpr int kNumber = 4;
    static constexpr int kMetronome = 5;
    static constexpr int kParentheses = 6;
    static constexpr int kAsNumber = 7;
    static constexpr int kAsNotes = 8;
    static constexpr int kSecondStrip = 9;
    static constexpr int kShowText = 10;
    static constexpr int kText = 11;
    static constexpr int kTextFont = 12;
    static constexpr int kMetronomeFont = 13;
    static constexpr int kNumberEcho = 20;
    static constexpr int kCellSize = 22;
    static constexpr int kCells = 7;
    static constexpr int kDotCell = 6;
    static constexpr int kStripImages = 112;
    static constexpr int kMaxText = 30;

    // Works on the record; only OK writes the choices into it.
    explicit CTempoDlg(CTempo* tempo);

    void InitItems() override;
    void OnItemHit(int id) override;
    void DrawUserItem(int id) override;

    // The state of a note strip: its note cell and its dot.
    struct Strip {
        int cell { 2 };
        bool dotted { false };
    };
    const Strip& GetBeat() const { return m_beat; }
    const Strip& GetSecond() const { return m_second; }

private:
    void ClickStrip(int id);
    void EnableMetronome();
    void InvertCell(int id, int cell);

    CTempo* m_tempo;
    Strip m_beat;
    Strip m_second;
    bool m_metronome { false };
    bool m_text { false };
    bool m_parentheses { false };
    bool m_asNotes { false };
};
