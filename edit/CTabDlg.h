#pragma once
// "Tablature Settings": the tuning of each string of the tablature track (rows of absent strings hidden, the
// dialog shrunk to the rows left), the hand position (floating from measure to measure, or fixed), the finger
// span, the capo and whether glissandos, slurs and ties go along with the notes.

#include <array>
#include <cstdint>

#include "edit/CStdDlg.h"

// What the dialog shows and, on OK, what it stores.
struct TablatureSettings {
    static constexpr int kMaxStrings = 8;
    int16_t stringCount { 0 };
    std::array<BYTE, kMaxStrings> tuning {};
    int16_t capo { 0 };
    // 0-based fret; shown 1-based.
    int16_t position { 0 };
    int16_t largestPosition { 0 };
    int16_t floating { 1 };
    int16_t fingerSpan { 4 };
    int16_t carryLinks { 0 };
};

class CTabDlg : public CStdDlg {
public:
    static constexpr UINT kTemplate = 258;
    static constexpr int kFirstTuning = 3;
    static constexpr int kFloating = 11;
    static constexpr int kFixed = 12;
    static constexpr int kPosition = 13;
    static constexpr int kFingerSpan = 14;
    static constexpr int kCapo = 15;
    static constexpr int kTuningGroup = 21;
    static constexpr int kFirstLabel = 22;
    static constexpr int kCarryLinks = 33;
    static constexpr int kMinSpan = 3;
    static constexpr int kMaxSpan = 31;
    static constexpr int kMaxCapo = 15;

    explicit CTabDlg(TablatureSettings& settings);

    // The finger span and the links option last confirmed with OK while the program runs (the defaults before the
    // first): a Notes to Tablature begins with them. The other fields are the track's and are not kept.
    static TablatureSettings& LastConfirmed();
    // Runs the dialog on `settings`; OK leaves the choices there and keeps the finger span and the links option for
    // the next run. FALSE on Cancel, the kept choices as they were.
    static bool Choose(TablatureSettings& settings);

    void InitItems() override;
    void OnItemHit(int id) override;

private:
    // Hides the rows of the strings the track lacks and takes their room out of the group and the dialog.
    void HideAbsentStrings();
    void ChoosePositionMode(bool floating);

    TablatureSettings& m_settings;
};

// Registers dialog 258 once; false when its template cannot be read.
bool RegisterTabDialog();
