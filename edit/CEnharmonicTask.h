#pragma once
// Enharmonic, Sharps to Flats and Flats to Sharps: the selected heads (with the notes tied to them) are spelt the
// other way; the two narrower commands touch only heads spelt with a sharp, or with a flat.

#include "score/CCruise.h"

class CEnharmonicTask : public CCruise {
public:
    static constexpr uint32_t kEnharmonicCommand = 35401;
    static constexpr uint32_t kSharpsToFlatsCommand = 35402;
    static constexpr uint32_t kFlatsToSharpsCommand = 35403;

    void CruiseSelection() override;
    void ProcessItem() override;
    void EndVoice() override;

private:
    bool m_respelled { false };
};
