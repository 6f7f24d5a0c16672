#pragma once
// The shell parts the program has today, in the order they are made: the MIDI side (devices, port lists, thru,
// the activity monitor), the libraries (allotment, chord, drum map, expression, instrument, font map), the lyrics
// window, the plain note-size palette, the Step Input window, the piano-roll (Graphic) window, the track list and the
// chord palette.
// The other tool windows join this list as they are built.

#include "app/CShellPart.h"

constexpr const char* kMidiPartName = "MIDI";
constexpr const char* kAllotmentPartName = "Allotment Library";
constexpr const char* kChordPartName = "Chord Library";
constexpr const char* kDrumMapPartName = "Drum Map Library";
constexpr const char* kFontMapPartName = "Font Map Library";
constexpr const char* kLyricsPartName = "Lyrics Window";
constexpr const char* kStepInputPartName = "Step Input";
constexpr const char* kInsertPalettePartName = "Insert";
constexpr const char* kGraphicWindowPartName = "Graphic Window";
constexpr const char* kTracksPartName = "Tracks Window";
constexpr const char* kChordsPartName = "Chords Window";

void AddProgramParts(CShellParts& parts);
