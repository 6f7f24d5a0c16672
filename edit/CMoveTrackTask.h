#pragma once
// Move to Prev Track and Move to Next Track: the selected notes, or the selected heads of chords, move into the
// neighbouring track in the same measures and at the same times. A note that moves whole leaves its track; heads
// taken from a chord become a note of their own. The voices left behind are filled with rests, the ties of the
// moved heads are made again in the target track and the voices that lost or gained beamed notes are beamed again.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "edit/CNoteToRawTask.h"
#include "foundation/CommandIds.h"

class CRawNote;

class CMoveTrackTask : public CNoteToRawTask {
public:
    static constexpr uint32_t kPrevCommand = Cmd::kMoveToPrevTrack;
    static constexpr uint32_t kNextCommand = Cmd::kMoveToNextTrack;

    // The parameter is the direction: -1 the track above, +1 the track below.
    void CruiseSelection() override;
    void CruiseTrackBar() override;
    void ProcessItem() override;

private:
    // Per track and voice of the current measure: what the voice needs once the measure's walk is done.
    static constexpr BYTE kFillRests = 0x01;
    static constexpr BYTE kBeamAgain = 0x20;

    // A note put into the target track, found again by its place for the ties, with the tie marks its heads came
    // with (respacing the target voice drops marks whose tie is not there yet).
    struct TiedHead {
        int16_t line { 0 };
        BYTE key { 0 };
        BYTE ties { 0 };
    };
    struct Placed {
        int16_t track { 0 };
        int16_t bar { 0 };
        BYTE voice { 0 };
        int16_t time { 0 };
        std::vector<TiedHead> heads;
    };

    // Saves the target track's measures from the current one to the last the note reaches, plus one.
    void BackupTarget(int target, int lastReached);
    // Puts the note built from the moved heads into the target track; the note placed there.
    CRawNote* InsertMoved(std::vector<BYTE>& record, int target, BYTE voice, int32_t length);
    // Clears the tie marks of heads whose tie went with a moved head.
    void DropLooseTieMarks();
    void RebuildTies();

    int16_t m_direction { 0 };
    std::array<std::array<BYTE, 8>, kTrackSlots> m_voiceFlags {};
    std::array<std::array<BYTE, 8>, kTrackSlots> m_voiceMap {};
    std::vector<Placed> m_placed;
    // The tie marks of the selected heads, by the place of their note.
    struct TieMark {
        int16_t track { 0 };
        int16_t bar { 0 };
        BYTE voice { 0 };
        int16_t time { 0 };
        TiedHead head;
    };
    std::vector<TieMark> m_tieMarks;
    int16_t m_lastBarReached { 0 };
};
