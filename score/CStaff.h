#pragma once
// One track's staff on one system: its lines, space and pen, its clef and key at the system start, what it shows
// there, its brackets and the vertical offsets of its voices. Kept in the system's own staff array.

#include "platform/core/CRect.h"
#include "score/CArrayItem.h"
#include "score/StaffRecord.h"

class CStaff : public CArrayItem {
public:
    // Sets the type and size only: the record's other bytes stay as they are.
    CStaff();

    // A new staff's values; gap = the preferences' staff distance + 480.
    void SetDefaults();

    int16_t GetTrack() const { return static_cast<int16_t>(GetLink()); }
    BYTE GetSpace() const { return LoadU8(Rec() + StaffRecord::kSpace); }
    void SetSpace(BYTE space) { StoreU8(Rec() + StaffRecord::kSpace, space); }
    BYTE GetKey() const { return LoadU8(Rec() + StaffRecord::kKey); }
    void SetKey(BYTE key) { StoreU8(Rec() + StaffRecord::kKey, key); }
    BYTE GetClef() const { return LoadU8(Rec() + StaffRecord::kClef); }
    void SetClef(BYTE clef) { StoreU8(Rec() + StaffRecord::kClef, clef); }
    int16_t GetPenWidth() const { return LoadI16(Rec() + StaffRecord::kPenWidth); }
    // Stores the pen width and the thickness class that follows from it.
    void SetPenWidth(int16_t width);
    BYTE GetThickness() const { return LoadU8(Rec() + StaffRecord::kThickness); }
    uint16_t GetLineMask() const { return LoadU16(Rec() + StaffRecord::kLineMask); }
    void SetLineMask(uint16_t mask) { StoreU16(Rec() + StaffRecord::kLineMask, mask); }
    BYTE GetStaffFlags() const { return LoadU8(Rec() + StaffRecord::kFlags); }
    void SetStaffFlags(BYTE flags) { StoreU8(Rec() + StaffRecord::kFlags, flags); }
    bool IsVisible() const { return (GetStaffFlags() & StaffRecord::kVisible) != 0; }
    void SetVisible(bool visible);
    BYTE GetShowFlags() const { return LoadU8(Rec() + StaffRecord::kShowFlags); }
    int16_t GetGap() const { return LoadI16(Rec() + StaffRecord::kGap); }
    void SetGap(int16_t gap) { StoreI16(Rec() + StaffRecord::kGap, gap); }
    int16_t GetReferenceY() const { return LoadI16(Rec() + StaffRecord::kReferenceY); }
    void SetReferenceY(int16_t y) { StoreI16(Rec() + StaffRecord::kReferenceY, y); }
    // The staff's rectangle (left, top line, right, bottom line); GetRect answers it too.
    void GetStaffRect(RECT& rect) const;
    void SetRect(const RECT& rect);
    int16_t GetVoiceOffset(int voice) const;
    void SetVoiceOffset(int voice, int16_t offset);

    /// Lines: bit 8 of the mask is the reference line, a higher bit a line higher on the page.
    // Highest and lowest line present, counted in lines from the reference line (up positive); 0 without lines.
    int GetTopLine() const;
    int GetBottomLine() const;

    /// Brackets
    BYTE GetBracketKind(int slot) const;
    BYTE GetBracketSpan(int slot) const;
    void SetBracket(int slot, BYTE kind, BYTE span, int16_t width, int16_t offset);
    // Width and x offset (twips; the offset is negative, left of the system) of a bracket slot.
    int16_t GetBracketWidth(int slot) const;
    int16_t GetBracketOffset(int slot) const;
    // When a slot holds a bracket kind 1-4, writes the last staff of its group (index + span) and answers true.
    bool FindBracketEnd(int16_t* lastStaff) const;

    /// Conversions: on a staff a unit is 1/120 of its space, and distances scale by its size and the zoom
    // Staff units to pixels (units x space / 120, rounded half up) and back (the units whose pixels are the value).
    int32_t UnitsToPixels(int32_t units) const override;
    int32_t PixelsToUnits(int32_t pixels) const override;
    // A distance scaled by the staff's size percent and the current document's zoom (100 % without one).
    int32_t ScaleToView(int32_t value) const override;
    int32_t ScaleFromView(int32_t value) const override;
    // The same at a given zoom.
    int32_t ScaleToView(int32_t value, int zoom) const;

    void GetRect(CRect* rect) override;

    /// Stored form: the record without the pass mark (flags bit 0). The mark is working state of whoever set it
    /// last (a hit test, a drag, the staff tool); a file that held it would change with every pointer move.
    void Read(CFile* file) override;
    void Write(CFile* file) override;

    /// Staff positions: steps of half a space from the reference line, up positive (score/CStaffGeometry.cpp)
    // y of a position. An odd number of half pixels is rounded up the page; the current artist's rounding hint
    // says so (1), else it is 0.
    int32_t StaffPosToY(int pos) const;
    // y of a position moved by a fine offset in staff units (1/120 space, down positive, as y grows).
    int32_t StaffPosOffsetToY(int pos, int offset) const;
    // The position nearest to y; the rest, in staff units (down positive), goes to offset when asked.
    int16_t YToStaffPosOffset(int32_t y, int16_t* offset) const;
    int32_t QuarterSpacesToPixels(int32_t quarters) const;
    int32_t HalfSpacesToPixels(int32_t halves) const;
    // Sets the current artist's pen to a width (twentieths of a point at a 6-pixel space) scaled by the space;
    // answers the width set.
    int32_t SetScaledPenWidth(int32_t width) const;
    // Whether notes and rests off the staff get ledger lines (show flags bit 4).
    bool ShowsLedgerLines() const { return (GetShowFlags() & StaffRecord::kShowLedgerLines) != 0; }
    // The ledger lines a head at x on a position beyond the outer lines needs, as wide as the current head.
    void DrawLedgerLines(int32_t x, int pos) const;
    // The position where fixed-line notes (slashes, one-line staves) sit: the middle of the staff's lines.
    int16_t GetFixedLine() const;
    // Pixels around a stem that still hit it: a quarter of the space, at least one.
    int32_t GetStemHitMargin() const;

    /// Drawing (score/CPageDraw.cpp)
    // Draws the staff's lines across its rectangle.
    void Draw() override;
    // Whether the staff shows key signatures: percussion and tablature staves show none.
    bool ShowsKeySignatures() const;
    // Draws a key change in the music font: naturals before the barline count from x0 (the measure's left edge),
    // every other symbol from x; symbols one space apart on the clef's sharp and flat positions.
    void DrawKeySignature(int32_t x0, int32_t x, int key, int previous, int clef, int cancellation, int placement,
                          bool beforeBarline) const;
    // Draws the time signature of a meter record from x: the common or cut sign on the staff's middle, or the
    // numerator over the denominator in the music font's digits, the narrower figure centred on the wider, each
    // a space from the middle.
    void DrawTimeSignature(int32_t x, const BYTE* meter) const;
    // Music-font characters of the time signature: the digits 0-9 from 48, then the two signs.
    static constexpr int kTimeDigitGlyph = 48;
    static constexpr int kCommonTimeGlyph = 58;
    static constexpr int kCutTimeGlyph = 59;
    // Draws a box round a rectangle with a frame record (12 bytes laid out as a text's frame: margins x and y in
    // staff units at 6 and 8, line width in twentieths of a point at 10, a stored 2 drawn as 10).
    void DrawFrame(const RECT& rect, const BYTE* style) const;

    /// Scale and geometry (the system layout)
    using CScoreItem::SetScale;
    // Space and pen width at a zoom from the staff's size percent: the space is at least 1 pixel.
    void ScaleToZoom(int zoom);
    // Stores a new size percent, then scales the staff to the zoom.
    void SetScale(int16_t percent, int zoom);
    // Places the staff: its reference line at referenceY, across left..left + width; top and bottom from the lines.
    void SetGeometry(int32_t left, int32_t referenceY, int32_t width);
    // The next vertical offset (1/120 staff space) from `offset` in a direction (+1 or -1) whose pixel differs.
    int16_t NextPixelOffset(int16_t offset, int direction) const;

    int16_t GetHeadWidth() const { return LoadI16(Rec() + StaffRecord::kWord1); }
    /// Vertical offsets and the chord-symbol line
    // y of a vertical offset in 1/120 of the space from the reference line (positive downward), and back.
    int32_t OffsetToY(int offset) const { return GetReferenceY() + UnitsToPixels(offset); }
    int32_t YToOffset(int32_t y) const { return PixelsToUnits(y - GetReferenceY()); }
    // The chord-symbol line: an offset in 1/120 of the space from the reference line (the staff's first
    // indicator), and its y.
    int16_t GetChordLine() const { return LoadI16(Rec() + StaffRecord::kIndicatorOffset); }
    int32_t GetChordLineY() const { return OffsetToY(GetChordLine()); }

    /// Line indicators: the handles left of the staff for the chord-symbol line (0), the slash-note line (1) and
    /// the lyric lines (2 to 9, the eight voice offsets), shown while a position display of the document is on.
    static constexpr int kChordIndicator = 0;
    static constexpr int kSlashIndicator = 1;
    static constexpr int kFirstLyricIndicator = 2;
    static constexpr int kLastLyricIndicator = 9;
    // The slash-note line: a staff step.
    int16_t GetSlashLine() const { return LoadI16(Rec() + StaffRecord::kIndicatorPos); }
    // y of an indicator's line; the reference line for an index outside 0..9.
    int32_t GetIndicatorY(int index) const;
    // The indicator's handle, 8 to 3 pixels left of the staff and centred on its line; empty outside 0..9.
    void GetIndicatorRect(int index, RECT& rect) const;
    // The indicators the document's position displays (the cursor state bits) show, first to last: the chord
    // line, the slash line, or the lyric lines of the verses in use (at least one). False when none is on.
    static bool ShownIndicators(uint8_t displays, int verses, int* first, int* last);
    // Draws the handles of indicators first..last.
    void DrawIndicators(int first, int last) const;

private:
    BYTE* Bracket(int slot) { return Rec() + StaffRecord::kBrackets + StaffRecord::kBracketSize * slot; }
    const BYTE* Bracket(int slot) const { return Rec() + StaffRecord::kBrackets + StaffRecord::kBracketSize * slot; }
};
