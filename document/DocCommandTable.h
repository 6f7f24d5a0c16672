#pragma once
// The rows of the document's command handler that create a task: which class runs the command, under which
// command id (the one Undo names), with which argument and which extra settings.

#include <cstdint>

#include "platform/core/WinTypes.h"

namespace DocCommandFlags {
constexpr unsigned kNeedsSelection = 1;     // does nothing while the selection is empty
constexpr unsigned kKeepSelection = 2;      // the processed items stay selected
constexpr unsigned kPaletteValueOption = 4; // the argument is the current palette tool's value
constexpr unsigned kRedrawAll = 8;          // the whole score is repainted afterwards
constexpr unsigned kTaskDialog = 16;        // the task asks for its choices and goes onto the history itself
} // namespace DocCommandFlags

struct DocCommandRow {
    UINT id;
    const char* taskClass;
    int32_t argument;
    UINT commandId; // the id the task is begun with
    unsigned flags;
};

// The row of a command id; null for an id no task row takes.
const DocCommandRow* FindDocCommandRow(UINT id);
