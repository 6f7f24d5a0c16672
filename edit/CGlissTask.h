#pragma once
// Joins the first and the last selected note (in the order the selection is walked) with a new glissando, straight
// or wavy. The commands "&Glissando" and "G&lissando Wavy" of the Notes menu's Group submenu make it.

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CRawNote;

class CGlissTask : public CCruise {
public:
    static constexpr uint32_t kStraightCommand = Cmd::kGlissando;
    static constexpr uint32_t kWavyCommand = Cmd::kGlissandoWavy;

    explicit CGlissTask(bool wavy) : m_wavy(wavy) {}

    void Execute() override;
    // Remembers the first note, then the latest note of the first note's track.
    void ProcessItem() override;

private:
    bool m_wavy { false };
    CRawNote* m_first { nullptr };
    CTrkBar* m_firstTrkBar { nullptr };
    CRawNote* m_second { nullptr };
    CTrkBar* m_secondTrkBar { nullptr };
};
