#pragma once
// What an item needs from the editing floor when the person works on it: the drag task of its kind and the trill
// dialog. The editing floor sets these at start-up; unset, an item has no drag task and its trill stays as it is.

#include <cstdint>
#include <functional>
#include <memory>

class CMouseTask;

// The drag tasks an item or measure can ask for.
enum class DragTaskKind { kItem, kBeatChart, kPedal, kAccidental, kMark, kNote, kStem, kEnding, kBeam };

struct ItemEditing {
    std::function<std::unique_ptr<CMouseTask>(DragTaskKind kind)> makeDragTask;
    // Runs the trill dialog on the three settings; true when the person confirmed (only then are they changed).
    std::function<bool(int16_t& interval, int16_t& rate, int16_t& auxiliaryFirst)> askTrill;
};

void SetItemEditing(ItemEditing editing);

// A new drag task of the kind; null when none is set.
std::unique_ptr<CMouseTask> MakeDragTask(DragTaskKind kind);
// False when none is set or the dialog was cancelled.
bool AskTrill(int16_t& interval, int16_t& rate, int16_t& auxiliaryFirst);
