#pragma once
// Where a person finds the track list's cells: the grid is the track list window's first pane, its columns start
// at fixed x offsets and its rows are 16 pixels high.

#include <optional>
#include <vector>

#include "tests/scenarios/Person.h"

namespace scenario {

inline constexpr int kTrackListPaneId = 0xE900;
// The middles of the grid's cells as the columns start (the volume and pan columns are alike, 30 pixels wide).
inline constexpr int kNumberX = 8;
inline constexpr int kExpandX = 23;
inline constexpr int kNameX = 60;
inline constexpr int kMuteX = 138;
inline constexpr int kSoloX = 154;
inline constexpr int kVolumeX = 177;
inline constexpr int kPanX = 207;
inline constexpr int kDeviceX = 319; // 130 pixels wide
inline constexpr int kPatchX = 564;  // 120 pixels wide
// Where the device and patch cells' pop-ups open: the cell's left edge plus a quarter of its width.
inline constexpr int kDevicePopupX = kDeviceX - 65 + 130 / 4;
inline constexpr int kPatchPopupX = kPatchX - 60 + 120 / 4;
inline constexpr int kVoicesX = 646;
inline constexpr int kTrackListRowHeight = 16;

// The grid of the track list window (its first pane), once shown.
inline std::optional<Control> TrackGrid(Person& person)
{
    std::optional<Control> grid;
    person.Screen().WaitUntil(
        [&] {
            const std::optional<TopWindow> frame = person.Frame();
            if (!frame)
                return false;
            const std::vector<Control> children = person.Screen().Children(frame->id);
            for (size_t i = 0; i < children.size(); ++i) {
                if (children[i].text.rfind("Track List : ", 0) != 0)
                    continue;
                for (size_t j = i + 1; j < children.size() && children[j].depth > children[i].depth; ++j)
                    if (children[j].id == kTrackListPaneId)
                        grid = children[j];
            }
            return grid.has_value();
        },
        kReaction, "the track list's grid");
    return grid;
}

} // namespace scenario
