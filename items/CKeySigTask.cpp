/*
 * Maps keys to scroll-bar positions and back, and works out key names, transposed keys and the
 * direction of movement, all without touching a score.
 */
#include "items/CKeySigTask.h"

#include <algorithm>

#include "foundation/ResString.h"
#include "items/PitchSpelling.h"

namespace {
constexpr UINT kMajorString = 3014;
constexpr UINT kMinorString = 3015;
} // namespace

KeySigChoices& CKeySigTask::Choices()
{
    static KeySigChoices choices;
    return choices;
}

int CKeySigTask::KeyForScrollPos(int pos)
{
    pos = std::clamp(pos, 0, kScrollMax);
    if (pos == 0)
        return 14;
    // Sharp keys run backwards: position 3 is key 11 and position 6 is key 8. From 7 on keys count
    // up from 0, so position 10 is key 3.
    if (pos <= 6)
        return 14 - pos;
    return pos - 7;
}

int CKeySigTask::ScrollPosForKey(int key)
{
    // An invalid key is shown as C, the middle of the bar.
    if (!IsValidKey(key))
        return 7;
    if (key == 14)
        return 0;
    if (IsSharpKey(key))
        return 14 - key;
    return key + 7;
}

std::string CKeySigTask::FormatKeyNames(int key, int style)
{
    std::string major;
    std::string minor;
    const int tonic = GetKeyTonic(key);
    FormatPitchName(tonic, key, style, major);
    // The relative minor lies three semitones below the major, as A does below C.
    FormatPitchName(tonic - 3, key, style, minor);
    return major + " " + LoadCachedString(kMajorString) + "/" + minor + " " + LoadCachedString(kMinorString);
}

int CKeySigTask::KeyForTrack(int chosenKey, int transposition)
{
    // A track sounding two semitones lower has -2 and stores a key two semitones higher.
    return transposition == 0 ? chosenKey : TransposeKey(chosenKey, -transposition);
}

int CKeySigTask::GetDirection(const KeySigChoices& choices)
{
    if (!choices.transpose)
        return 0;
    return choices.up ? 1 : -1;
}
