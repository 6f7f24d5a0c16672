#pragma once
// Device descriptions as the driver calls hand them out: at most 31 characters and unique within a list, so a saved
// port list finds its devices again by name.

#include <string>
#include <vector>

// The names cut to 31 characters; a name met before gets " 2", " 3", ... (cut further to make room), in list order,
// so the same devices in the same order give the same descriptions on every run.
std::vector<std::string> MakeDeviceDescriptions(const std::vector<std::string>& names);
// Fills a description buffer (MIDI_DESCRIPTION_SIZE bytes) with the description, cut and zero-filled.
void CopyDeviceDescription(const std::string& description, char* text);
