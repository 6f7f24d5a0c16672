/*
 * Converts between MIDI pitches, staff positions, letters with accidentals, and note names shown
 * or typed. Pitches enter notation through the key record, indexed by semitones above the tonic.
 * Positions become pitches through StepsAboveTonic and KeyPitchAt, which count scale steps from
 * the tonic. Transposing and respelling compare a pitch with the natural letter at the target
 * position and let GetWrittenAccidental choose the sign. Name formatting and parsing share the
 * same string numbers, styles and octave preference, so a change to one side has to be matched in
 * the other.
 */
#include "items/PitchSpelling.h"

#include <cstdlib>

#include "foundation/ResString.h"
#include "platform/core/Ansi.h"
#include "score/CPreferences.h"

namespace {

constexpr UINT kLetterNameString = 3000;
constexpr UINT kSolfegeNameString = 3007;

// Division and remainder rounding toward minus infinity, so positions and pitches below the tables' reference
// octave land on the right degree.
int PitchSpellingFloorDiv(int a, int b)
{
    // C++ division truncates toward zero, so -1 / 7 is 0 with remainder -1; the differing signs
    // subtract one and give -1.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}
int PitchSpellingFloorMod(int a, int b)
{
    // The result lies in 0 to b - 1 for a positive b, which makes it usable as a table index: -1
    // modulo 7 is 6.
    return a - PitchSpellingFloorDiv(a, b) * b;
}

// Moves by whole octaves, so the pitch class survives: 130 becomes 118 and -3 becomes 9.
int FoldIntoMidiRange(int pitch)
{
    while (pitch < 0)
        pitch += 12;
    while (pitch > 127)
        pitch -= 12;
    return pitch;
}

// Steps above the key's tonic in its reference octave (8 octaves up, so the count stays positive for every
// staff position a record can hold).
int StepsAboveTonic(int position, int clef, int key)
{
    return position - GetClefMiddleCStep(clef) - GetKeyTonicLetter(key) + 56;
}

// Pitch of a position with the key's own accidental, not folded into the MIDI range.
int KeyPitchAt(int position, int clef, int key, int* degreeAccidental)
{
    const KeyTableEntry& k = GetKeyRecord(key);
    const int s = StepsAboveTonic(position, clef, key);
    const int degree = PitchSpellingFloorMod(s, 7);
    if (degreeAccidental)
        *degreeAccidental = k.degreeAccidental[degree];
    // The 8 removes the octaves StepsAboveTonic added. The semitones are counted from the tonic,
    // so the key's accidentals are already included: F on the top line of a treble staff in G
    // major has s = 62, degree 6, and gives 67 + 11 = 78, F sharp.
    return k.tonic + 12 * (PitchSpellingFloorDiv(s, 7) - 8) + kLetterSemitones[degree];
}

// Alteration in semitones of the key's own accidental at a position.
int KeyAlterationAt(int position, int clef, int key)
{
    int degreeAccidental = 0;
    KeyPitchAt(position, clef, key, &degreeAccidental);
    return GetAccidentalAlteration(degreeAccidental);
}

// Sounding pitch of a written note, not folded.
int WrittenPitchUnfolded(int position, int accidental, int clef, int key)
{
    return KeyPitchAt(position, clef, key, nullptr) + GetAccidentalShift(position, accidental, clef, key);
}

std::string LoadName(UINT id)
{
    return LoadCachedString(id);
}

const char* AccidentalText(int accidental)
{
    switch (accidental) {
    case kAccSharp:
        return "#";
    case kAccFlat:
        return "b";
    case kAccDoubleSharp:
        return "x";
    case kAccDoubleFlat:
        return "bb";
    default:
        return "";
    }
}

// Reads a whole signed decimal number; false when the text holds anything else.
bool ReadWholeNumber(const std::string& text, int& value)
{
    if (text.empty())
        return false;
    size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    // A lone sign is no number, and at most six digits keep both the value and the later octave
    // arithmetic within an int.
    if (i == text.size() || text.size() - i > 6)
        return false;
    int v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        v = v * 10 + (text[i] - '0');
    }
    value = text[0] == '-' ? -v : v;
    return true;
}

void UpperCase(std::string& text)
{
    for (char& c : text)
        c = AnsiToUpper(c);
}

// The intervals of the transposition choices: letter steps and semitones.
const Interval kIntervals[kIntervalCount] = {
    { 0, 0 }, { 0, 1 }, { 1, 0 }, { 1, 1 }, { 1, 2 }, { 1, 3 }, { 2, 3 },  { 2, 4 },  { 3, 4 },  { 3, 5 },
    { 3, 6 }, { 4, 6 }, { 4, 7 }, { 4, 8 }, { 5, 8 }, { 5, 9 }, { 6, 10 }, { 6, 11 }, { 7, 11 }, { 7, 12 },
};

} // namespace

int GetKeyAccidental(int pitch, int key)
{
    const KeyTableEntry& k = GetKeyRecord(key);
    return k.writtenAccidental[PitchSpellingFloorMod(pitch - k.tonic, 12)];
}

int GetStepInKey(int pitch, int key, int* carry)
{
    const KeyTableEntry& k = GetKeyRecord(key);
    // Adding 7 keeps the carry at 1 or more. For C in G major the pitch lies 5 semitones above the
    // tonic, degree 3, so 4 + 3 + 7 = 14 gives letter 0 and carry 2.
    const int s = k.tonicLetter + k.degreeOfSemitone[PitchSpellingFloorMod(pitch - k.tonic, 12)] + 7;
    if (carry)
        *carry = s / 7;
    return s % 7;
}

int GetDegreeAccidental(int letter, int key)
{
    const KeyTableEntry& k = GetKeyRecord(key);
    return k.degreeAccidental[PitchSpellingFloorMod(letter - k.tonicLetter, 7)];
}

SpelledNote SpellPitchInKey(int pitch, int key)
{
    SpelledNote note;
    note.step = GetStepInKey(pitch, key);
    note.accidental = GetKeyAccidental(pitch, key);
    if (note.accidental == kAccNone)
        note.accidental = GetDegreeAccidental(note.step, key);
    return note;
}

int PitchToStaffPosition(int pitch, int clef, int key)
{
    const KeyTableEntry& k = GetKeyRecord(key);
    const int octave = PitchSpellingFloorDiv(pitch - k.tonic, 12);
    const int semitone = PitchSpellingFloorMod(pitch - k.tonic, 12);
    // Inverse of KeyPitchAt for notes of the key: 78 in G major is 11 semitones above 67, octave
    // 0, degree 6, hence 4 + 6 = 10 steps above middle C.
    return GetClefMiddleCStep(clef) + 7 * octave + k.tonicLetter + k.degreeOfSemitone[semitone];
}

int StaffPositionToPitch(int position, int clef, int key, int* degreeAccidental)
{
    return FoldIntoMidiRange(KeyPitchAt(position, clef, key, degreeAccidental));
}

int GetStaffDegree(int position, int clef, int key, int* octave)
{
    const int s = StepsAboveTonic(position, clef, key);
    // This octave still includes the 8 added by StepsAboveTonic, so the tonic of the reference
    // octave answers 8, not 0.
    if (octave)
        *octave = PitchSpellingFloorDiv(s, 7);
    return PitchSpellingFloorMod(s, 7);
}

int GetNaturalPitchAt(int position, int clef)
{
    const int steps = position - GetClefMiddleCStep(clef);
    // One step below middle C is octave -1, letter 6: 60 - 12 + 11 = 59.
    return 60 + 12 * PitchSpellingFloorDiv(steps, 7) + kLetterSemitones[PitchSpellingFloorMod(steps, 7)];
}

// The key's alteration is taken away first because KeyPitchAt has already applied it. On F in G
// major a natural gives 0 - 1 = -1 and a sharp gives 1 - 1 = 0. Codes outside the known range
// count as no accidental.
int GetAccidentalShift(int position, int accidental, int clef, int key)
{
    if (accidental == kAccNone || accidental > kAccDoubleFlat || accidental < 0)
        return 0;
    // The written accidental alters the natural letter, whatever the key gives that letter.
    return GetAccidentalAlteration(accidental) - KeyAlterationAt(position, clef, key);
}

int WrittenNoteToPitch(int position, int accidental, int clef, int key)
{
    return FoldIntoMidiRange(WrittenPitchUnfolded(position, accidental, clef, key));
}

int GetWrittenAccidental(int position, int alteration, int clef, int key)
{
    // Tested before the range, so a note that the key already gives gets no sign. An alteration of
    // 0 reaches the last line only where the key alters the letter, and there it needs a natural.
    if (alteration == KeyAlterationAt(position, clef, key))
        return kAccNone;
    if (alteration < -2 || alteration > 2)
        return -1;
    return GetAccidentalForAlteration(alteration);
}

int TransposeKey(int key, int n)
{
    // A whole number of octaves keeps the key: C flat's tonic is kept as 59 and would otherwise turn into B.
    if (!IsValidKey(key) || PitchSpellingFloorMod(n, 12) == 0)
        return key;
    // Brings the target into 60-71, the octave in which the tonics are compared.
    const int target = PitchSpellingFloorMod(GetKeyTonic(key) + n, 12) + 60;
    const int first = IsSharpKey(key) ? kFirstSharpKey : 0;
    const int last = IsSharpKey(key) ? kKeyCount - 1 : kFirstSharpKey - 1;
    for (int k = first; k <= last; ++k)
        if (GetKeyTonic(k) == target)
            return k;
    // The key's own family has no such tonic, so all keys are searched for the fewest accidentals;
    // the strict comparison keeps the earlier key on a tie. G major up 5 semitones gives 72,
    // folded to 60, and ends here at C.
    int found = -1;
    for (int k = 0; k < kKeyCount; ++k) {
        if (GetKeyTonic(k) != target)
            continue;
        if (found < 0 || GetKeyAccidentalCount(k) < GetKeyAccidentalCount(found))
            found = k;
    }
    return found >= 0 ? found : key;
}

int RespellInKey(int& position, int& accidental, int clef, int oldKey, int newKey, int direction)
{
    // Left unfolded so that the pitch and the staff position stay in the same octave for the
    // arithmetic below.
    const int pitch = WrittenPitchUnfolded(position, accidental, clef, oldKey);
    if (direction == 0) {
        position = PitchToStaffPosition(pitch, clef, newKey);
        accidental = GetKeyAccidental(pitch, newKey);
        return 0;
    }
    // Steps and semitones must change together, or the letter and the pitch would part by an
    // octave. From C to G they are 4 and 7; moving downward turns them into -3 and -5. Equal
    // tonics move nothing by octaves in either direction.
    int steps = GetKeyTonicLetter(newKey) - GetKeyTonicLetter(oldKey);
    int semitones = GetKeyTonic(newKey) - GetKeyTonic(oldKey);
    if (semitones > 0 && direction < 0) {
        steps -= 7;
        semitones -= 12;
    } else if (semitones < 0 && direction > 0) {
        steps += 7;
        semitones += 12;
    }
    const int newPitch = pitch + semitones;
    const int newPosition = position + steps;
    // Keeps the letter the interval leads to, where a double accidental or less can write it;
    // otherwise the new key's own spelling of the pitch is used.
    const int code = GetWrittenAccidental(newPosition, newPitch - GetNaturalPitchAt(newPosition, clef), clef, newKey);
    if (code >= 0) {
        position = newPosition;
        accidental = code;
    } else {
        position = PitchToStaffPosition(newPitch, clef, newKey);
        accidental = GetKeyAccidental(newPitch, newKey);
    }
    return semitones;
}

bool GetIntervalByIndex(int index, Interval& interval)
{
    if (index < 0 || index >= kIntervalCount)
        return false;
    interval = kIntervals[index];
    return true;
}

WrittenNote TransposeWrittenNote(const WrittenNote& note, int clef, int key, int intervalIndex)
{
    Interval interval;
    // The sign of the index only sets the direction. An index beyond the table returns the note
    // unchanged.
    if (!GetIntervalByIndex(std::abs(intervalIndex), interval))
        return note;
    const int sign = intervalIndex < 0 ? -1 : 1;
    WrittenNote moved;
    // Steps fix the letter and semitones the pitch; the accidental makes up the difference. Middle
    // C up by index 8 (3 steps, 4 semitones) lands on F with pitch 64, one below the natural 65,
    // so in C major it is written F flat.
    moved.line = note.line + sign * interval.steps;
    moved.pitch = note.pitch + sign * interval.semitones;
    moved.accidental = GetWrittenAccidental(moved.line, moved.pitch - GetNaturalPitchAt(moved.line, clef), clef, key);
    if (moved.accidental < 0) {
        // Beyond a double accidental on the target letter: spell the pitch as the key does.
        moved.line = PitchToStaffPosition(moved.pitch, clef, key);
        moved.accidental = GetKeyAccidental(moved.pitch, key);
    }
    return moved;
}

bool RespellWrittenNote(const WrittenNote& note, int clef, int key, WrittenNote& respelled)
{
    const int keyAlteration = KeyAlterationAt(note.line, clef, key);
    // A note without a sign sounds with the key's alteration, so that value stands in for it.
    const int alteration = note.accidental == kAccNone ? keyAlteration : GetAccidentalAlteration(note.accidental);
    // The neighbour is chosen by the note's alteration against its scale degree, as in C major.
    const int relative = alteration - keyAlteration;
    int direction = 0;
    // Examples in C major: C sharp (relative 1) goes up to D flat, C itself (relative 0) goes down
    // to B sharp, and E goes up to F flat. D, G and A without alteration have no neighbour
    // spelling.
    switch (GetStaffDegree(note.line, clef, key)) {
    case 0:
    case 3: // a semitone above the degree below
        direction = relative == 1 || relative == 2 ? 1 : relative == -1 || relative == 0 ? -1 : 0;
        break;
    case 1:
    case 4:
    case 5: // a whole tone from both neighbours
        direction = relative > 0 ? 1 : relative < 0 ? -1 : 0;
        break;
    default: // 2 and 6: a semitone below the degree above
        direction = relative == 1 || relative == 0 ? 1 : relative == -1 || relative == -2 ? -1 : 0;
        break;
    }
    if (direction == 0 || relative < -2 || relative > 2)
        return false;
    const int newLine = note.line + direction;
    // The alteration that keeps the sounding pitch on the new line: C sharp moved to D is 60 + 1 -
    // 62 = -1, a flat. The pitch field is therefore copied unchanged, and the output is written
    // only on success.
    const int newAlteration = GetNaturalPitchAt(note.line, clef) + alteration - GetNaturalPitchAt(newLine, clef);
    const int code = GetWrittenAccidental(newLine, newAlteration, clef, key);
    if (code < 0)
        return false;
    respelled = note;
    respelled.line = newLine;
    respelled.accidental = code;
    return true;
}

void FormatSpelledName(int step, int accidental, int style, std::string& name, std::string* accidentalText)
{
    name.clear();
    // A step outside the seven letters clears both outputs, so no text from an earlier call
    // remains.
    if (step < 0 || step >= kLetterCount) {
        if (accidentalText)
            accidentalText->clear();
        return;
    }
    if (style == CPreferences::kSolfegeNames)
        name = LoadName(kSolfegeNameString + step);
    else
        name = LoadName(kLetterNameString + step);
    // The flat is dropped because the loaded name already means B flat here; other accidentals
    // follow the H, as in "H#".
    if (style == CPreferences::kGermanNames && step == 6) {
        // German names: B flat is "B", B itself is "H".
        if (accidental == kAccFlat)
            accidental = kAccNone;
        else
            name.assign(1, 'H');
    }
    const char* acc = AccidentalText(accidental);
    if (accidentalText)
        *accidentalText = acc;
    else
        name += acc;
}

void FormatPitchName(int pitch, int key, int style, std::string& name)
{
    const SpelledNote note = SpellPitchInKey(pitch, key);
    FormatSpelledName(note.step, note.accidental, style, name);
}

void FormatPitchWithOctave(int pitch, int key, int style, std::string& name)
{
    FormatPitchName(pitch, key, style, name);
    // Rounding down keeps the number right below pitch 0. Pitch 60 gives 5 - 2 = 3 before the
    // preference is added; ParsePitchName reverses this sum.
    name += std::to_string(PitchSpellingFloorDiv(pitch, 12) - 2 + GetPreferences().GetOctaveOffset());
}

void FormatRootName(int pitch, std::string& name, std::string& accidentalText)
{
    const SpelledNote note = SpellPitchInKey(pitch, 0);
    const int style = GetPreferences().IsGermanNames() ? CPreferences::kGermanNames : CPreferences::kLetterNames;
    FormatSpelledName(note.step, note.accidental, style, name, &accidentalText);
}

int ParsePitchName(const char* text, int style)
{
    if (!text)
        return -1;
    const bool keepCase = GetPreferences().GetKeepNameCase();
    std::string t(text);
    const size_t first = t.find_first_not_of(' ');
    if (first == std::string::npos)
        return -1;
    t = t.substr(first, t.find_last_not_of(' ') - first + 1);
    // Text and names are raised to upper case together, since the prefix comparison below is
    // exact.
    if (!keepCase)
        UpperCase(t);

    int step = -1;
    size_t length = 0;
    for (int s = 0; s < kLetterCount && step < 0; ++s) {
        std::string name =
            LoadName((style == CPreferences::kSolfegeNames ? kSolfegeNameString : kLetterNameString) + s);
        if (!keepCase)
            UpperCase(name);
        if (!name.empty() && t.compare(0, name.size(), name) == 0) {
            step = s;
            length = name.size();
        }
    }
    const bool german = style == CPreferences::kGermanNames;
    bool germanBFlat = false;
    // H is tried only after the loaded names fail, and it always means the natural letter B.
    if (german && step < 0 && (t[0] == 'H' || (keepCase && t[0] == 'h'))) {
        step = 6;
        length = 1;
    } else if (german && step == 6) {
        // A German "B" is B flat: alone, or before an octave number. "BB" and "B#" keep the letter B.
        const char next = length < t.size() ? t[length] : '\0';
        germanBFlat = next != 'B' && next != '#';
    }
    // No name matched, so the text can only be a plain MIDI number.
    if (step < 0) {
        int value = 0;
        return ReadWholeNumber(t, value) && value >= 0 && value <= 127 ? value : -1;
    }

    // Not wrapped yet, because an octave number may follow: "B#3" is 12 + 12 * 5 = 72 with no
    // octave offset, the C above. Without an octave, "Cb" is -1 and wraps to 11.
    int pitchClass = kLetterSemitones[step] - (germanBFlat ? 1 : 0);
    std::string rest = t.substr(length);
    // Takes a single accidental; a second one stays in the rest and fails as an octave number.
    if (!rest.empty() && rest[0] == '#') {
        ++pitchClass;
        rest.erase(0, 1);
    } else if (!rest.empty() && (rest[0] == 'B' || (keepCase && rest[0] == 'b'))) {
        --pitchClass;
        rest.erase(0, 1);
    }
    if (rest.empty())
        return PitchSpellingFloorMod(pitchClass, 12);
    int octave = 0;
    if (!ReadWholeNumber(rest, octave))
        return -1;
    const int pitch = pitchClass + 12 * (octave + 2 - GetPreferences().GetOctaveOffset());
    return pitch >= 0 && pitch <= 127 ? pitch : -1;
}
