#pragma once
// The notated note or chord (type 144): one record with one or more heads sharing a time, a note value,
// a stem and a voice. Layout, drawing and editing of notes grow on this class.

#include <utility>
#include <vector>

#include "items/CRawNote.h"

class CItemLinks;
class CTrkBar;

class CRect;

// While set, note layout keeps every accidental distance: the beam engine sets it while it lays out again the
// notes it has just built.
inline bool g_keepAccidentalOffsets = false;

class CNote : public CRawNote {
public:
    // A note with one head and no marks.
    CNote();

    // Re-derives the layout fields of every head: the order of the heads, which heads move to the other side of
    // the stem, where dots sit, and the accidental columns. Pitches, lines, times and values stay as they are.
    void Layout() override;
    // Staff position where a slur, tie or mark attaches above or below the note.
    int16_t CalcAttachLine(bool above);
    // Marks the heads where the ties of the current track measure start and turns each tie over or under.
    void SetTieDirections();
    // Whether the tie of each listed head goes over, deciding the last listed first. voiceStem is the voice's
    // stem setting (0 automatic, 1 up, 2 down).
    std::vector<bool> DecideTieSides(const std::vector<int>& heads, int voiceStem);

    /// Marks
    // The general defaults, then the note's: the side the stem and the voice (or Alt and Ctrl) ask for, trill
    // ends, arpeggio and tremolo offsets, and stacking beyond the marks already on the mark's side.
    bool InitMark(BYTE* mark, int code, int subChoice) override;
    // The attach line moved beyond the marks off the staff on that side (for mode 0 and grace notes).
    int16_t GetAttachLine(bool above, int16_t mode) override;

    /// Editing with everything attached following (items/CNoteEdit.cpp); the note's track measure is current
    // Ties and glissandos at its heads, and the voice's lyrics and dynamics at its place, move with it in time.
    void MoveToPos(uint16_t pos) override;
    // A head moved by delta lines takes the ends of its ties and glissandos along; head 0 also the beam's end at
    // the note and the ends of spanners there.
    void ShiftLine(int16_t i, int16_t delta, bool spanners = true) override;
    // Ties and glissandos at the head go (a tie ending here also ends the trill); a tremolo beam goes; the last
    // head takes the note's spanners and emptied tuplets with it.
    void RemoveHead(int16_t i) override;
    // Dots cycle, then every head plays the new notated length, reckoned in the note's own measure.
    void CycleDots() override;
    // A major or minor trill mark also sets the note's trill.
    CRawHead* AddMark(const BYTE* mark) override;
    // The selected heads take the size; the note's own size only when every head is selected.
    void SetScale(int16_t percent) override;
    // The Set Trill dialog, when the last hit was the note's major or minor trill mark; OK sets the trill.
    void Edit() override;
    void InvalidateLinks() override;
    void GetBarRange(int16_t* first, int16_t* last, CTrkBar* trkBar) override;
    // Collects the linked items, of one head or of all (kAllHeads); the hit state is kept. With `endingHere` the
    // spanners ending at the note are those this measure holds: a caller that leaves the others alone spares the
    // search back through every earlier measure of the track.
    static constexpr int16_t kAllHeads = -32767;
    void GetLinks(CItemLinks& links, int16_t head, bool endingHere = false);
    // Rate (0 none, 1 1/8 ... 4 1/64), interval (0 diatonic, 1 half step, 2 whole step) and whether the trill
    // starts on the auxiliary, for this note and the notes it is tied on to.
    void SetTrill(int16_t interval, int16_t rate, bool auxiliaryFirst);
    int16_t GetTrillRate() const { return static_cast<int16_t>(LoadU8(Rec() + NoteRecord::kNoteLink) >> 4); }
    int16_t GetTrillInterval(int head) const;

    /// Drawing and hit testing (items/CNoteDraw.cpp)
    void DrawShape() override;
    // Part -2 is the stem, 0..n-1 a head, -32767 the whole note with its marks, dots, flag and stem.
    int GetPartRect(CRect* rect, int16_t part) override;
    void GetRect(CRect* rect) override { GetPartRect(rect, -32767); }
    // Spaces the note takes right of its heads: one for each dot and one for the flag of an unbeamed up stem.
    int GetTrailingSpaces() const;
    // Heads and accidentals, then marks, then the stem of an unbeamed note or a half or quarter.
    BOOL HitTest(int32_t x, int32_t y) override;
    void DrawHead(int32_t x, int head);
    int GetHeadGlyph(int head);
    void DrawDots(int head);
    void DrawStem();
    void GetStemPoints(int32_t* x, int32_t* startY, int32_t* endY);
    int32_t GetStemStartY();
    void DrawFlag(int32_t x);
    void DrawFretNumber(int32_t x, int32_t y, int head);
    void DrawParentheses();
    void GetStemRect(CRect* rect);
    // A tablature note: its heads are fret numbers.
    bool IsTablature() const { return (GetNoteFlags() & NoteRecord::kFretHeads) != 0; }

private:
    // Head and stem widths of the note's size, and the note x; answers the note x.
    int32_t PrepareMetrics();
    // The staff before the current one (the current one when it is the first): fret numbers centre on its space.
    static int32_t PreviousSpace();
    void SortHeads();
    // Accidental distances of the displayed accidentals, heads given top-down.
    void PlaceAccidentals(const int* visible, int visibleCount, const int* accidentals, int accidentalCount);
    /// The accidental placement's steps
    struct AccidentalState;
    // The heads' order, sides, dots and accidental columns (what Layout re-derives besides the ties).
    void ArrangeHeads();
    // A tied head as it stood before the layout: where, and the offsets its tie had from there.
    struct TiedHead {
        int16_t staffOffset;
        int line;
        std::pair<int16_t, int16_t> offsets;
    };
    // Moves the ties of the note's heads to where the heads stand now, those still at the offsets they had.
    void FollowTiesToHeads(const std::vector<TiedHead>& before);
    // One accidental: its distance from the heads beside it.
    void PlaceLoneAccidental(const AccidentalState& s);
    // Each accidental into the first column where it meets no other, in the order they are taken.
    void StackAccidentalColumns(AccidentalState& s);
    // A lower accidental moves back under a natural a sixth or fifth above; of many, the lowest ones trade places.
    void TuckAccidentalsUnder(AccidentalState& s);
    void MakeRoomForParentheses(AccidentalState& s);
};
