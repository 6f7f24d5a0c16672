#pragma once
// One measure of the score: its meter, barlines, horizontal geometry on its system, its length, and its own item
// array of measure-wide items (beat chart, bar numbers, jumpers, tempo marks). A measure's notes live in one track
// measure per track. Measures map a time to a position on their 0..1024 scale and a position to an x on the page.
// Kept in the score's measure array; the item array is written after the record as a chunk of its own.

#include <cstdint>
#include <vector>

#include "platform/core/CRect.h"
#include "score/BarRecord.h"
#include "score/CArrayItem.h"

class CBarItem;
class CBeatChart;
class CEngraverSettings;
class CItemArray;
class CKeySig;
class CLine;
class CScore;

// Horizontal room of a barline kind in staff units.
int16_t GetBarlineWidth(int kind);

class CBar : public CArrayItem {
public:
    // Sets the type and size only: the record's other bytes stay as they are.
    CBar();

    // A new measure's defaults: a 4/4 meter, tempo 96, a new item array with a beat chart of one slot per beat.
    // Answers TRUE; when the item array cannot be had the measure has none.
    BOOL Init();

    /// Fields
    BYTE GetFlagsA() const { return LoadU8(Rec() + BarRecord::kFlagsA); }
    BYTE GetFlagsB() const { return LoadU8(Rec() + BarRecord::kFlagsB); }
    void SetFlagsB(BYTE flags) { StoreU8(Rec() + BarRecord::kFlagsB, flags); }
    BYTE GetBarlines() const { return LoadU8(Rec() + BarRecord::kBarlines); }
    void SetBarlines(BYTE start, BYTE end) { StoreU8(Rec() + BarRecord::kBarlines, (start & 0x0F) | (end << 4)); }
    BYTE* Meter() { return Rec() + BarRecord::kMeter; }
    const BYTE* Meter() const { return Rec() + BarRecord::kMeter; }
    // Sets numerator and denominator and the lengths that follow from them.
    void SetMeter(BYTE numerator, BYTE denominator);
    uint16_t GetBarLength() const { return LoadU16(Meter() + MeterRecord::kBarLength); }
    uint16_t GetBeatLength() const { return LoadU16(Meter() + MeterRecord::kBeatLength); }
    BYTE GetBeatsPerBar() const { return LoadU8(Meter() + MeterRecord::kBeats); }
    uint16_t GetTempo() const { return LoadU16(Rec() + BarRecord::kTempo); }
    void SetTempo(uint16_t tempo) { StoreU16(Rec() + BarRecord::kTempo, tempo); }
    uint16_t GetPlayedLength() const { return LoadU16(Rec() + BarRecord::kPlayedLength); }
    void SetPlayedLength(uint16_t ticks) { StoreU16(Rec() + BarRecord::kPlayedLength, ticks); }
    int16_t GetKeyWidth() const { return LoadI16(Rec() + BarRecord::kKeyWidth); }
    void SetKeyWidth(int16_t width) { StoreI16(Rec() + BarRecord::kKeyWidth, width); }
    int16_t GetExtraEndSpace() const { return LoadI16(Rec() + BarRecord::kExtraEndSpace); }
    void SetExtraEndSpace(int16_t units) { StoreI16(Rec() + BarRecord::kExtraEndSpace, units); }
    int16_t GetLeadIn() const { return LoadI16(Rec() + BarRecord::kLeadIn); }
    int16_t GetTail() const { return LoadI16(Rec() + BarRecord::kTail); }
    int16_t GetKeyArea() const { return LoadI16(Rec() + BarRecord::kKeyArea); }
    int16_t GetMeterArea() const { return LoadI16(Rec() + BarRecord::kMeterArea); }
    int32_t GetLeft() const { return LoadI32(Rec() + BarRecord::kLeft); }
    void SetLeft(int32_t x) { StoreI32(Rec() + BarRecord::kLeft, x); }
    int16_t GetWidth() const { return LoadI16(Rec() + BarRecord::kWidth); }
    void SetWidth(int16_t width) { StoreI16(Rec() + BarRecord::kWidth, width); }
    int32_t GetRight() const { return GetLeft() + GetWidth(); }
    int16_t GetNoteAreaWidth() const { return LoadI16(Rec() + BarRecord::kNoteAreaWidth); }
    void SetNoteAreaWidth(int16_t width) { StoreI16(Rec() + BarRecord::kNoteAreaWidth, width); }
    int16_t GetBarNumberSource() const { return LoadI16(Rec() + BarRecord::kBarNumberSource); }
    BYTE GetChartStaff() const { return LoadU8(Rec() + BarRecord::kChartStaff); }
    // The measure's own adjustment of its bar number (staff units), which dragging the number changes.
    int16_t GetNumberXAdjust() const { return LoadI16(Rec() + BarRecord::kNumberXAdjust); }
    int16_t GetNumberYAdjust() const { return LoadI16(Rec() + BarRecord::kNumberYAdjust); }
    void SetNumberXAdjust(int16_t v) { StoreI16(Rec() + BarRecord::kNumberXAdjust, v); }
    void SetNumberYAdjust(int16_t v) { StoreI16(Rec() + BarRecord::kNumberYAdjust, v); }
    // The meter's display width x 60 (1/120 staff space).
    int16_t GetMeterWidth() const;
    // Whether the measure shows its meter: the score's first measure always, any other when its flags ask for it
    // (a change of meter). A system that starts with a measure continuing the meter shows none.
    bool ShowsMeter() const;

    /// Layout fields (the relayout and the multi-measure rests)
    int16_t GetNaturalWidth() const { return LoadI16(Rec() + BarRecord::kNaturalWidth); }
    void SetNaturalWidth(int16_t twips) { StoreI16(Rec() + BarRecord::kNaturalWidth, twips); }
    int16_t GetMultiSpan() const { return LoadI16(Rec() + BarRecord::kMultiSpan); }
    void SetMultiSpan(int16_t span) { StoreI16(Rec() + BarRecord::kMultiSpan, span); }
    bool IsHidden() const { return (GetFlagsB() & BarRecord::kHidden) != 0; }
    void SetHidden(bool hidden);
    bool IsFixedWidth() const { return (GetFlagsB() & BarRecord::kFixedWidth) != 0; }
    // The last measure of the score (the array's last-record flag).
    bool IsLastBar() const { return IsLastRecord(); }
    // Key width for the key changes at this measure's start (1/120 staff space): from the barline to the widest
    // signature's end; 0 when none is drawn.
    int16_t CalcKeyWidth() const;
    // A key change at the start of a system's first measure whose key the system's start already shows on the
    // track's staff (the first system's staves take a change in the score's first measure): it is not drawn again.
    bool IsShownBySystemStart(CKeySig& sig, int track) const;
    // Room (1/120 staff space) this measure's end keeps for the courtesy key changes it draws for the next measure.
    int16_t GetCourtesyKeyWidth() const;
    // Width in 1/120 staff space of the key signature this measure shows at its end for a key change at the start
    // of the next one: 60 for each accidental of the widest new key.
    int16_t GetEndKeyWidth() const;

    /// Lengths
    // The played length for a partial measure, else the meter's bar length.
    uint16_t GetPlayLength() const;
    // For a partial measure shorter than its meter: bar length - played length; else 0.
    uint16_t GetPickupGap() const;
    // The played length from the notes and rests of every track (the bar length without any); stored and answered.
    uint16_t CalcActualLength();

    /// Items
    // A press on a part of the measure: its barline, number or repeat (0, 2, 3) a plain drag, a beat of its beat
    // chart (1) the beat's drag; no task for other parts (an ending's handle waits for the ending item).
    std::unique_ptr<CMouseTask> NewDragTask(int16_t part) override;
    CItemArray* GetItems() const;
    // The item array, made (empty) first for a measure whose record holds none; null when memory runs out.
    CItemArray* GetOrMakeItems();
    // Element 0 of the item array; the cached ending, beat chart and bar number. Null when absent.
    CBarItem* GetFirstItem() const;
    CBarItem* GetEnding() const;
    CBeatChart* GetBeatChart() const;
    // The bar-number item shown for the measure: its own, or (unless ownOnly) that of its bar-number source
    // measure. A source outside the score is reported to the trace routine and cleared. Null when none.
    CBarItem* GetBarNumber(bool ownOnly = false);
    // Inserts a copy of an item record (memory form) before the first live item with a later time and re-links;
    // answers the copy, null when memory runs out or there is no array. AddItem does the same.
    CBarItem* InsertItem(const void* record);
    CBarItem* AddItem(const void* record) { return InsertItem(record); }
    // With deleteArray the item array is deleted; the array and the cached items are forgotten in every case.
    void FreeItems(bool deleteArray);
    // Rebuilds the cached items (the last of each kind wins) and takes the tempo of a tempo mark at time 0.
    void RelinkItems();
    // Replaces every beat chart by a new one of `beats` equal slots (1-255) at the front of the item array, its slot
    // allotment from the document's allotment table, and re-links. FALSE when memory runs out or the measure has no
    // item array (the old chart is then kept).
    BOOL MakeBeatChart(int beats);
    // A beat chart record of `slots` slots (its count set) in zeroed storage the caller keeps.
    CBeatChart* NewChartRecord(std::vector<uint64_t>& storage, int slots);
    // Puts a copy of the chart record in front of the items, drops the older charts and re-links; FALSE, the old
    // chart kept, when memory runs out.
    BOOL InstallBeatChart(CItemArray& items, CBeatChart* chart);

    /// Edits (score/CBarEdits.cpp)
    // A new beat chart from the start times of the notes and rests of the tracks first..last, a slot at every beat
    // as well, each slot allotted the room of the time to the next slot by the document's allotment table; the
    // total is at least 1440 units (2880 without notes or rests) unless the measure has a fixed width. Every
    // track's items are positioned again; a measure without an item array is given one. FALSE, the old chart
    // kept, when memory runs out.
    BOOL RebuildBeatChart(int firstTrack, int lastTrack);
    // Removes the measure's visible jumpers of a kind (8 repeat sign, 9 and 10 endings); for the repeat sign also
    // the repeat end barline it set. TRUE when one was removed.
    BOOL RemoveJumperOfKind(BYTE kind);
    // Puts a repeat sign on the measure with a repeat end barline; FALSE when the sign cannot be added.
    BOOL AddRepeat();

    /// Geometry
    // Lead-in, tail, key and meter areas and the note-area width from the engraving settings of the score's
    // document and the system's size value; answers the note-area width. The meter a measure shows takes room in
    // its lead-in unless the measure starts its system, whose start draws it; `startsSystem` says where the measure
    // stands when that is not its present system (the relayout places it anew).
    int16_t CalcMargins();
    int16_t CalcMargins(bool startsSystem);
    int16_t CalcMargins(int16_t sizeValue, const CEngraverSettings& settings);
    int16_t CalcMargins(int16_t sizeValue, const CEngraverSettings& settings, bool startsSystem);
    // The measure is the first of its system.
    bool StartsSystem() const;
    // The measure's left and right x over its system's height; GetRect answers it too.
    void GetBarRect(RECT& rect) const;
    int32_t GetCenterX() const;
    int32_t GetNotesStartX() const;

    /// Time, position and x (positions: 0..1024 across the note area)
    int16_t TimeToPos(int16_t time) const;
    int16_t TimeToPosLinear(int16_t time) const;
    int32_t PosToX(int32_t pos) const;
    // The earliest time whose position is at least pos (the measure's length past its last position).
    int16_t PosToTime(int32_t pos) const;
    int32_t XToPos(int32_t x) const;
    int32_t WidthToPos(int32_t width) const;
    // PosToX plus an offset in staff units converted by the current staff.
    int32_t PosToXScaled(int32_t pos, int32_t units) const;
    // The offset in staff units that, added to pos, lands nearest x; converted by the current staff when an item
    // is given, else by the system's page.
    int32_t XToOffset(int32_t x, int32_t pos, const CBarItem* item) const;
    // The x of a position counted from measure `index` over the following measures (1024 per measure), as if the
    // following systems continued the row; plus an offset in staff units.
    int32_t SpanPosToX(int index, int32_t pos, int32_t units) const;
    // The nearest position from pos in direction (+1 or -1) whose x differs from pos's; pos for direction 0.
    int16_t StepPosToNextX(int16_t pos, int direction) const;
    // The end time of the last live, non-grace note or rest of a voice of a track that starts before `time`.
    int32_t GetVoiceEndBefore(int track, int voice, int32_t time) const;

    /// Links
    CScore* GetScore() const;
    void SetScore(const CScore* score);
    int16_t GetLineIndex() const;
    void SetLineIndex(int16_t line);
    CLine* GetLine() const;
    // Makes this measure, its system, page, score and document current.
    void SetContext();

    /// Drawing (score/CBarDraw.cpp)
    // Draws the measure's barlines and its items; a hidden measure draws nothing.
    void Draw() override;
    // A barline of a style at x through each group of joined visible staves of the measure's system; align as the
    // artist's barline takes it (2: the barline ends at x).
    void DrawBarline(int32_t x, int style, int align = 0);
    // The dots of a repeat barline at x on the visible staves from first to last (the staves it joins).
    void DrawRepeatDots(int32_t x, int style, int firstStaff, int lastStaff);
    // The measure's own items and the items of every track measure of it from a time on.
    void DrawItems(int time);
    // The time signature of a measure that shows its meter, on every visible staff that shows time, in its meter
    // area; the first measure of a system leaves it to the system's start.
    void DrawMeter();
    // The part of an earlier measure's ending that lies over this measure.
    void DrawCoveringEnding();
    // While a page draws, its measures ask in turn for the nearest earlier measure with an ending. A lookup held
    // for the drawing carries each answer on to the next measure asked, so a page's measures look back past the
    // measures before the page once, not each of them (the score does not change while a page draws). The
    // lookup is the thread's current one for its score until it ends.
    class EndingLookup {
    public:
        explicit EndingLookup(const CScore* score);
        ~EndingLookup();
        EndingLookup(const EndingLookup&) = delete;
        EndingLookup& operator=(const EndingLookup&) = delete;

        // The lookup the drawing holds for `score`; null when none does.
        static EndingLookup* For(const CScore* score);
        // The nearest measure before `index` that holds an ending; -1 when none does.
        int NearestBefore(int index);

    private:
        const CScore* m_score;
        EndingLookup* m_previous;
        // The last measure asked for and its answer; measures from m_asked on are not yet looked at.
        int m_asked { -1 };
        int m_found { -1 };
    };
    // y of the beat-chart line: two spaces below the chart staff's bottom line; 0, with the show flag cleared, when
    // that staff is hidden.
    int32_t GetBeatChartY();
    bool IsLastInLine() const;
    // Whether a point lies on the number the measure's bar-number item draws for it.
    BOOL HitTestBarNumber(int32_t x, int32_t y);
    // The measure drawn afresh through an off-screen buffer over its rectangle and the room its items take above
    // and below its system: the staff lines across it, its barlines and all its items, put on the context in one
    // step. Drawn directly (its items from `time` on) when no buffer can be had.
    void DrawBuffered(int time);

    /// Operations of the item base
    void Destroy() override { FreeItems(true); }
    void GetRect(CRect* rect) override;
    // Copies the record, gives the target its own copy of the item array and re-links it.
    BOOL CopyTo(void* dest) override;
    int32_t GetTotalSize() override;
    void Read(CFile* file) override;
    void Write(CFile* file) override;
    void ResolveFonts(CFontArray* table) override;

    // Gives this record a copy of `source`'s item array in place of the one it shares with it; FALSE when memory
    // runs out (the record then has none).
    BOOL TakeOwnCopyOfItems(const CBar* source);
    // Forgets the item array and the cached items without deleting anything.
    void ForgetItems();
    // Exchanges item arrays with another measure record (undo); both re-link.
    void ExchangeItems(CBar* other);

private:
    CBarItem* CachedItem(int field) const;
    // The length that positions span: the larger of the played length and the bar length.
    int32_t GetSpanLength() const;
};
