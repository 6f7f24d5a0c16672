#pragma once
// The main frame's menus (128 without a score, 293 with one) and its accelerator table (144), kept as text in
// resources/ and registered with the platform on first use. The score menu takes in the edit commands' own Edit
// pop-up and the Notes menu's Delete pop-up.

#include <string>
#include <vector>

#include "platform/win/Accelerator.h"

constexpr UINT kFrameMenu = 128;
constexpr UINT kScoreMenu = 293;
constexpr UINT kFrameAccelerators = 144;
constexpr UINT kFrameIcon = 128;

// Registers both menus and the accelerator table; false (with the fault in error) when a text is damaged.
bool EnsureShellResources(std::string* error = nullptr);

// The text of one menu of shell-menus.txt with its placeholders filled in; empty when the file has no such menu.
std::string ShellMenuText(UINT id);

// Reads an accelerator table's lines ("Ctrl+Shift+D 4400"); false, naming the line in error, for a line it cannot
// read.
bool ParseAcceleratorText(const std::string& text, UINT id, std::vector<ACCEL>& table, std::string* error);
