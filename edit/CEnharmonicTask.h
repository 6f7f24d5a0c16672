#pragma once
// Enharmonic, Sharps to Flats and Flats to Sharps: the selected heads (with the notes tied to them) are spelt the
// other way; the two narrower commands touch only heads spelt with a sharp, or with a flat.

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CEnharmonicTask : public CCruise {
public:
    static constexpr uint32_t kEnharmonicCommand = Cmd::kEnharmonic;
    static constexpr uint32_t kSharpsToFlatsCommand = Cmd::kSharpsToFlats;
    static constexpr uint32_t kFlatsToSharpsCommand = Cmd::kFlatsToSharps;

    void CruiseSelection() override;
    void ProcessItem() override;
    void EndVoice() override;

private:
    bool m_respelled { false };
};
