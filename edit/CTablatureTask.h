#pragma once
// Notes > Notes to Tablature: the selected notes of a track are written again on the next track, a tablature
// staff, each head on a string with a fret. The strings are tried from the highest, each head of a chord on a
// lower string than the one before; a fret must lie at or above the capo and the hand position and below 25. The
// hand position follows the notes measure by measure (floating) or stays where the dialog fixed it. Slurs, ties
// and glissandos of the notes can go along. The track's tunings and capo are part of the one Undo step.

#include <array>
#include <cstdint>
#include <vector>

#include "edit/CTabDlg.h"
#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CRawNote;

class CTablatureTask : public CCruise {
public:
    static constexpr UINT kCommand = Cmd::kNotesToTablature;
    // "There is a note in measure " and "that is not in the string range specified!".
    static constexpr UINT kOutOfRangeText = 3700;
    static constexpr UINT kOutOfRangeText2 = 3701;
    // Frets from here on are not played.
    static constexpr int kFretLimit = 25;

    // The tablature track is the one after the cursor's track (after the selection's last track when the
    // cursor's track has no tablature track after it); FALSE without one, or when the dialog is cancelled. The run
    // begins with the finger span and the links option last confirmed in the dialog and keeps its own copy.
    BOOL DoDialog() override;
    void Execute() override;
    void CruiseTrackBar() override;
    void ProcessItem() override;

    /// The settings the run uses, as prepared for the dialog and as it left them
    TablatureSettings& Settings() { return m_settings; }
    int GetTablatureTrack() const { return m_tabTrack; }
    // The hand position for the selected notes of a track from a measure to the selection's last: the lowest
    // string is tuned down to the lowest note when that lies below it.
    void ComputeHandPosition(int track, int fromBar);

private:
    // A copied slur, tie or glissando and the track measure it goes into.
    struct CopiedLink {
        std::vector<BYTE> record;
        int16_t track { 0 };
        int16_t bar { 0 };
    };

    // The string for each head (by head index), or the first head that fits no string.
    bool FitStrings(CRawNote* note, std::vector<int>& strings, int* failedHead) const;
    // Copies the slur starting at the note and the ties and glissandos starting at its heads into the lists;
    // a mark whose item is not found is cleared on the copy.
    void CollectLinks(CRawNote* source, CRawNote* copy, int tabTrack);
    // Inserts a copied item into its own track measure with the given offsets, deselected.
    CBarItem* InsertLink(const CopiedLink& link, bool setOffsets, int16_t x, int16_t y);
    void DeleteAtSameTime(CTrkBar* tab, CBarItem* note);
    // Sets the tuning the hand position lowered on the track too, while the walk runs.
    void LowerTrackTuning(int string);

    TablatureSettings m_settings;
    std::array<int, TablatureSettings::kMaxStrings> m_lines {};
    int m_tabTrack { -1 };
    bool m_running { false };
    int m_written { 0 }; // notes written on the tablature track by this run
    std::vector<CopiedLink> m_slurs;
    std::vector<CopiedLink> m_glissandos;
    std::vector<CopiedLink> m_ties;
};
