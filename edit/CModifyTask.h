#pragma once
// Modify Notes: sets, scales, adds to or limits the play duration, key velocity or release velocity of the
// selected heads, or makes each head last up to the next note of its voice (legato).

#include <cstdint>

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CRawNote;
class CTrkBar;

class CModifyTask : public CCruise {
public:
    static constexpr uint32_t kCommand = Cmd::kModify;

    enum Operation : int16_t { kSet = 0, kScale = 1, kAdd = 2, kMaxLimit = 3, kMinLimit = 4, kLegato = 5 };
    enum Property : int16_t { kDuration = 0, kKeyVelocity = 1, kReleaseVelocity = 2 };

    BOOL DoDialog() override;
    void ProcessItem() override;

    // The choice the dialog hands over; the amount is in ticks for the duration's Set, Add and limits.
    void SetChoice(int16_t operation, int16_t property, int32_t amount);
    int16_t GetOperation() const { return m_operation; }
    int16_t GetProperty() const { return m_property; }
    int32_t GetAmount() const { return m_amount; }

    // The value function of an operation, in 64 bits so that no amount overflows it; the caller limits it.
    static int64_t Apply(int16_t operation, int32_t amount, int64_t value);
    // Ticks from a head's start to the start of the next note or rest of the voice, in this track measure or the
    // next one; -1 when there is none.
    static int32_t NextNoteDistance(CTrkBar* trkBar, CRawNote* note, int head);

private:
    int16_t m_operation { kSet };
    int16_t m_property { kDuration };
    // Quarters x 480 + units reach 47 999: 32 bits.
    int32_t m_amount { 0 };
};
