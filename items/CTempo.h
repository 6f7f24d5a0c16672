#pragma once
// The tempo mark of a measure (type 28): an optional text and metronome mark, and the playback tempo in quarter
// notes per minute that the player sends when it reaches the mark.

#include "draw/FontSpec.h"
#include "foundation/CommandIds.h"
#include "items/TempoRecord.h"
#include "platform/core/CRect.h"
#include "score/CBarItem.h"

class CTrkBar;

class CTempo : public CBarItem {
public:
    // The document command that sets a tempo mark.
    static constexpr UINT kSetTempoCommand = Cmd::kSetTempo;
    // Parts: the text and the metronome mark.
    static constexpr int16_t kTextPart = 0;
    static constexpr int16_t kMetronomePart = 1;
    // The music-font glyphs of the note values 0-8 and of the dot.
    static constexpr int kNoteGlyph0 = 64;
    static constexpr int kDotGlyph = 199;

    CTempo();

    BYTE GetMarkFlags() const { return LoadU8(Rec() + TempoRecord::kMarkFlags); }
    BYTE GetSecondFlags() const { return LoadU8(Rec() + TempoRecord::kSecondFlags); }
    int16_t GetPlaybackTempo() const { return LoadI16(Rec() + TempoRecord::kPlaybackTempo); }
    bool IsTextShown() const;
    // The metronome mark shows when its bit is set and while the mark is selected.
    bool IsMetronomeShown() const;
    // The glyph of a note value code; codes past the table read as the quarter.
    static int NoteGlyph(int code);

    /// Operations of the bases
    void DrawShape() override;
    void Edit() override;
    BOOL HitTestHandle(int32_t x, int32_t y) override;
    int GetPartRect(CRect* rect, int16_t part) override;
    void DragMove(CDragState* state) override;
    // The playback tempo to the MIDI engine, kept to 10..500 (a damaged record may hold 0).
    void SendMidi(int16_t port, int16_t channel) override;
    void ResolveFonts(CFontArray* table) override;
    // The metronome number shown.
    int16_t GetValue() override { return LoadI16(Rec() + TempoRecord::kNumber); }
    // Number clamped to 10..500, and the playback tempo that follows from it and the beat note.
    void SetValue(int16_t number) override;
    int16_t GetXOffset() override { return LoadI16(Rec() + TempoRecord::kXOffset); }
    int16_t GetYOffset() override { return LoadI16(Rec() + TempoRecord::kYOffset); }
    void SetXOffset(int16_t v) override { StoreI16(Rec() + TempoRecord::kXOffset, v); }
    void SetYOffset(int16_t v) override { StoreI16(Rec() + TempoRecord::kYOffset, v); }
    BOOL IsInTrack() override { return (LoadU8(Rec() + TempoRecord::kSecondFlags) & TempoRecord::kScoreWide) == 0; }
    // Keeps the pointer of the drop for Relocate, which looks the place up again for a score-wide mark.
    void EndDrag(CDragState* state) override;
    // A dragged metronome mark stays in its measure. A score-wide mark takes the measure, position and time under
    // its new x at its own staff's height; with Ctrl held over another track it leaves a copy bound to that track.
    // A mark past the measure's end goes to the start of the next measure of the same system.
    CBarItem* Relocate(const CScoreCursor& from, const CScoreCursor& to) override;

private:
    struct Layout {
        int32_t x { 0 }, y { 0 };   // the text's start and baseline
        int32_t mx { 0 }, my { 0 }; // where the metronome mark starts
        int32_t textWidth { 0 };
        int32_t textHeight { 0 };
        int32_t h { 0 }; // half the music font's space glyph
        bool valid { false };
    };
    Layout Measure();
    // The rectangle of a part (or the whole mark) laid out as `l` says.
    CRect Extent(const Layout& l, int16_t part);
    // How far the mark must go up to keep clear of the items of every shown staff of its system under it (0 when
    // nothing reaches it).
    int32_t LiftOverStaff(const CRect& mark);
    // Raises `lift` to what keeps the mark clear of the items of one track measure under it.
    static void LiftOverItems(CTrkBar& trkBar, const CRect& mark, int32_t clearance, int32_t* lift);
    void SelectNoteFont();
    // Moves the mark into another track measure of the same track; the moved mark, or null when it cannot go in.
    CBarItem* MoveTo(const CScoreCursor& at);
    // The drop of a score-wide mark; `place` becomes the measure and track it went to.
    CBarItem* RelocateScoreWide(const CScoreCursor& from, const CScoreCursor& to, CScoreCursor* place);
};

// Builds a tempo mark in place over a cleared buffer of at least the in-memory size: a quarter-note metronome mark
// of bpm (not clamped), score-wide, in the "Tempo" preference font.
CTempo* MakeTempoItem(void* buffer, int16_t bpm);

// The program-wide font of the metronome's number and equals sign: a copy of the "Tempo" preference font, taken
// again by ResetTempoNumberFont.
FontSpec& TempoNumberFont();
void ResetTempoNumberFont();
