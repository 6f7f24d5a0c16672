#pragma once
// The tuplet commands: the selected notes and rests of each voice become a tuplet of the current number (3 for
// Triplet, 5 and 7 for Quintuplet and Septuplet), re-timed and re-beamed. With Alt held the command only switches
// the tuplet number of the selected notes' beams on or off.

#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CBarItem;

// The settings the tuplet commands, the tuplet dialog and the tuplet tool share while the program runs.
struct CTupletSettings {
    BYTE changePlayback { 1 }; // the members play the tuplet's durations
    BYTE showSecond { 0 };     // the tuplet dialog's "Show 2nd number"
    BYTE placement { 1 };      // 0: a tuplet in a measure shared with other voices is turned over
    BYTE unitCode { 0 };       // note-value code of the tuplet's unit
    uint16_t reserved { 120 };
    uint16_t bracketStyle { 2 }; // the tuplet dialog's style, 0..4
    uint16_t number { 3 };       // notes in the group
    uint16_t ratio { 2 };        // in the time of
};
CTupletSettings& TupletSettings();

class CAddTupletTask : public CCruise {
public:
    static constexpr uint32_t kTupletCommand = Cmd::kTuplet;
    static constexpr uint32_t kTripletCommand = Cmd::kTriplet;
    static constexpr uint32_t kQuintupletCommand = Cmd::kQuintuplet;
    static constexpr uint32_t kSeptupletCommand = Cmd::kSeptuplet;
    static constexpr uint32_t kPaletteCommand = Cmd::kGroupsTuplet;
    static constexpr int kMaxItems = 128;

    BOOL DoDialog() override;
    void ProcessItem() override;
    void EndVoice() override;

    // The note-value code of a tuplet's unit from the total ticks of its members and their count: the code of
    // the mean, one longer when the total does not divide; never below 0.
    static int UnitCode(int32_t total, int count);

private:
    bool IsCovered(BYTE voice, uint16_t pos) const;

    int16_t m_count { 0 };
    CBarItem* m_lastBeam { nullptr };
    CBarItem* m_items[kMaxItems] {};
    // The notes and rests of beams that were taken apart, by voice and position, to be beamed again.
    std::vector<std::pair<BYTE, uint16_t>> m_rebeam;
};
