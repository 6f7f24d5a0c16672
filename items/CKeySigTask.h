#pragma once
// The Set Key command's choices and the arithmetic of its dialog and task: the key scroll bar's order of keys,
// the key names the dialog shows, the key a transposing track receives and the direction notes move in. The
// dialog and the task's run over the score join these with the dialog framework and the editing tasks.

#include <string>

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

class CKeySigTask {
public:
    static constexpr unsigned kCommand = 34004;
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
