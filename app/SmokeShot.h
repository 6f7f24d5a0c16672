#pragma once
// The program's own check for people and scripts: when BREVANO_SMOKE_SHOT names a PNG file, the first idle pass
// with a score window shown saves a picture of the main frame there and, beside it with ".txt" added, a list of
// the frame's visible windows with their texts (and the menu bar's titles); the program then ends.

#include <string>

#include "platform/core/WinTypes.h"

constexpr const char* kSmokeShotVariable = "BREVANO_SMOKE_SHOT";

// The picture file asked for, empty when none.
std::string SmokeShotPath();
// The visible windows under frame, one line each: depth, class, id and text; the menu bar's titles first.
std::string DescribeVisibleWindows(HWND frame);
// Saves the picture and the list; false when either could not be written.
bool SaveSmokeShot(HWND frame, const std::string& pngPath);
