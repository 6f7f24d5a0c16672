#pragma once
// Grace notes from the selection: the selected heads of each selected note become a grace note of their own,
// written in the value of their play length and placed just before what is left of the note. A note that loses
// all its heads is gone; with the grace-notes-take-time option the notes after it move up in the written rhythm
// but keep sounding where they did.

#include <cstdint>
#include <memory>

#include "foundation/CGlobalBuffer.h"
#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CGraceTask : public CCruise {
public:
    static constexpr uint32_t kPaletteCommand = Cmd::kGraceNote;
    static constexpr uint32_t kNotateAsCommand = Cmd::kNotateGraceNotes;
    // The size byte of each moved head.
    static constexpr BYTE kGraceHeadPercent = 60;

    void ProcessItem() override;
    void EndVoice() override;

private:
    // Moves the notes and rests of the voice after the time d ticks earlier; their heads sound d ticks later
    // than their new times, so the sound stays.
    void HoldLaterTimes(uint16_t after, int32_t d);
    // Puts each grace note just made in front of the note that follows it in the voice.
    void PlaceNewGraceNotes();
    // The records made for the voice being walked, inserted at its end.
    std::unique_ptr<CGlobalBuffer> m_pending;
    bool m_graceChanged { false };
};
