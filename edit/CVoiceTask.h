#pragma once
// Set to Voice with a selection: the selected heads and rests move into another voice of the same track. A rest
// changes voice in place with what is attached to it; the selected heads of a note leave it and, at the end of
// each voice's walk, join the note the target voice already has at that time or become a note of their own. A
// note whose time span the target voice does not leave free stays where it is.

#include <cstdint>
#include <vector>

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CRawNote;

class CVoiceTask : public CCruise {
public:
    static constexpr uint32_t kFirstCommand = Cmd::kVoice1;
    static constexpr uint32_t kLastCommand = Cmd::kVoice8;

    // The parameter is the target voice, 0-7.
    void Execute() override;
    void ProcessItem() override;
    void EndVoice() override;

private:
    // A note being built for the target voice out of the heads that left one source note.
    struct Copy {
        std::vector<BYTE> header; // object word and the fixed fields up to the first head
        std::vector<BYTE> heads;  // 16-byte head entries
        std::vector<BYTE> marks;  // the marks, kept only when the whole note moves
        BYTE type { 0 };
        int16_t time { 0 };
        int32_t length { 0 };
        bool grace { false };
        bool whole { false };
    };

    BYTE TargetVoice() const { return static_cast<BYTE>(m_parameter & 7); }
    // A rest, or a note all of whose heads move: its beams go, its slurs and spanners follow it into the voice.
    void MoveAttachments(CBarItem* item);
    // Gives the ties and glissandos at a head the target voice.
    void RevoiceHeadLinks(CRawNote* note, int16_t head);
    // Saves the measure of the current track that holds the record (it may lie before the current one).
    void BackupOwner(const CBarItem* record);
    // The target voice's rests that the note's span covers give way to it.
    void ClearRestsUnder(int32_t start, int32_t end);
    // Writes one copy into the track measure; the note it ends in.
    CRawNote* PlaceCopy(const Copy& copy);

    std::vector<Copy> m_copies;
    int16_t m_moved { 0 };
};
