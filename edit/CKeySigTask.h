#pragma once
// The Set Key command: its dialog's choices, the key scroll bar's order of keys, the key names the dialog shows,
// the key a transposing track receives and the direction notes move in, and the task that asks for the choices and
// places the key change at the start of the cursor's measure, on its staff or on every staff.

#include <string>

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

// The dialog's settings, kept while the program runs.
struct KeySigChoices {
    int key { 0 };
    bool allStaves { false };
    bool transpose { false };
    bool up { true };
    int cancellation { 0 };
    bool beforeBarline { false };
    bool warning { false };
};

class CKeySigTask : public CCruise {
public:
    static constexpr unsigned kCommand = Cmd::kSetKey;

    CKeySigTask() = default;

    // Runs the dialog, opening on the key shown where the cursor is; FALSE when it is cancelled.
    BOOL DoDialog() override;
    // Places the chosen key at the start of the cursor's measure, in its track or every track, re-spelling or
    // moving the notes that follow; FALSE (nothing changed) when the cursor is outside the score or the undo
    // copies cannot be made.
    BOOL Apply();
    // Apply as a command: when it changes nothing the document reports that memory ran out.
    void Execute() override;
    // The key the dialog opens with: the shown key of the first key change in the cursor's track measure, else
    // the key in force at the cursor.
    int FindStartKey() const;
    static constexpr int kScrollMax = 14;

    // The program-wide choices of the dialog.
    static KeySigChoices& Choices();

    // Key of a scroll-bar position: 0 is C sharp, 1-6 the sharp keys down to G, 7 C, 8-14 one to seven flats.
    static int KeyForScrollPos(int pos);
    static int ScrollPosForKey(int key);
    // "<major tonic> Major/<minor tonic> Minor" in a naming style.
    static std::string FormatKeyNames(int key, int style);
    // The key to store on a track that transposes by some semitones, so that the chosen key sounds.
    static int KeyForTrack(int chosenKey, int transposition);
    // Direction the notes move in: 0 to re-spell, +1 up, -1 down.
    static int GetDirection(const KeySigChoices& choices);
};
