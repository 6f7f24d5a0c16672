#pragma once
// Where a person finds the track list's cells: the grid is the track list window's first pane, its columns start
// at fixed x offsets and its rows are 16 pixels high.

namespace scenario {

inline constexpr int kTrackListPaneId = 0xE900;
// The middles of the grid's cells as the columns start.
inline constexpr int kNumberX = 8;
inline constexpr int kExpandX = 23;
inline constexpr int kNameX = 60;
inline constexpr int kMuteX = 138;
inline constexpr int kSoloX = 154;
inline constexpr int kVolumeX = 177;
inline constexpr int kVoicesX = 646;
inline constexpr int kTrackListRowHeight = 16;

} // namespace scenario
