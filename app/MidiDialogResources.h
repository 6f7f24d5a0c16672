#pragma once
// The templates of the MIDI option dialogs (resources/midi-dialogs.txt), registered the first time one opens.

// TRUE when the templates are registered (now or before).
bool RegisterMidiDialogTemplates();

// Template ids.
constexpr unsigned kMetronomeDialog = 263;
constexpr unsigned kMidiPortsDialog = 278;
constexpr unsigned kNoMidiOutputsDialog = 279;
constexpr unsigned kNoMidiInputsDialog = 280;
constexpr unsigned kRecordOptionsDialog = 284;
constexpr unsigned kImportFileDialog = 226;
constexpr int kHelpButton = 57670;
