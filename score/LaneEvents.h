#pragma once
// The performance values the controller lane and the MIDI data editor show and draw: note velocities, pitch
// wheel, channel pressure, one controller, tempo. Kinds are numbered as the kind boxes list them. Drawn values are
// held to what each kind can store, so a stroke below the scale never wraps into a byte.

#include <cstdint>

#include "platform/core/WinTypes.h"

class CBar;
class CBarItem;
class CTrkBar;

namespace LaneEvents {

enum Kind : int { kVelocity = 0, kWheel = 1, kChannelPressure = 2, kControl = 3, kTempo = 4 };
constexpr int kKindCount = 5;
constexpr int32_t kWheelCentre = 8192;

// The largest value of a kind: 16383 for the wheel (centre 8192), 500 for tempo, 127 otherwise.
int32_t ValueRange(int kind);
// A drawn value made storable: velocities, pressure and controllers 0..127, the wheel 0..16383, tempo 10..500.
int32_t ClampValue(int kind, int32_t value);

// Whether an item is shown by a kind: a note or raw note (velocity), a pitch-wheel, channel-pressure or tempo item,
// or a controller item of the given controller number.
bool IsLaneEvent(CBarItem* item, int kind, int controller);
// The value of a head (velocity) or of a matching item (the wheel counted from 0, centre 8192); false and 0 when
// the item is not of the kind.
bool GetLaneValue(CBarItem* item, int head, int kind, int controller, int32_t* value);
// Sets one head's velocity, held to 0..127.
void SetHeadVelocity(CBarItem* note, int head, int32_t velocity);
bool IsHeadSelected(CBarItem* note, int head);

// Marks removed every live event of the kind with from <= time <= to (ticks from the measure start): data items of
// the track measure, tempo marks of the measure's own items; velocities are never erased. Answers how many.
int EraseRange(CTrkBar* trkBar, CBar* bar, int kind, int controller, int32_t from, int32_t to);
// A new event of a data kind in the track measure, or a tempo mark in the measure's own items, at time with the
// value (wheel counted from 0) held in range; null when it cannot be stored. Tempo marks are made hidden when
// asked (the lane's marks are not shown in the score).
CBarItem* AddEvent(CTrkBar* trkBar, CBar* bar, int kind, int controller, int32_t time, int32_t value,
                   bool hiddenTempo = false);

} // namespace LaneEvents
