#pragma once
// Base of every item placed in a measure, the end record of a packed item list included: the flags, voice,
// time and position every such item has, and the operations each kind answers, with their defaults.

#include "score/CScoreItem.h"

class CPoint;
class CTrkBar;
struct CClickLocation;
struct CDragState;
struct CScoreCursor;

class CBarItem : public CScoreItem {
public:
    // A bare bar item: the end record of a packed list (type 0xFF).
    CBarItem();

    /// Bar-item fields
    BYTE GetFlags() const { return LoadU8(Rec() + BarItemRecord::kFlags); }
    void SetFlags(BYTE flags) { StoreU8(Rec() + BarItemRecord::kFlags, flags); }
    BYTE GetKindByte() const { return LoadU8(Rec() + BarItemRecord::kKindByte); }
    void SetKindByte(BYTE value) { StoreU8(Rec() + BarItemRecord::kKindByte, value); }
    // The time as the item order compares it: a signed 16-bit value.
    int16_t GetSignedTime() const { return LoadI16(Rec() + BarItemRecord::kTime); }
    bool IsRemoved() const { return (GetFlags() & BarItemRecord::kRemoved) != 0; }
    bool IsHidden() const { return (GetFlags() & BarItemRecord::kHidden) != 0; }
    bool IsEndRecord() const { return GetType() == ItemRecord::kEndType; }
    // The record that follows in a packed list.
    CBarItem* GetNext() { return reinterpret_cast<CBarItem*>(reinterpret_cast<BYTE*>(this) + GetSize()); }

    /// Operations of CScoreItem answered from the bar-item fields
    uint16_t GetTime() override { return LoadU16(Rec() + BarItemRecord::kTime); }
    uint16_t GetPos() override { return LoadU16(Rec() + BarItemRecord::kPos); }
    void Select() override { SetFlags(GetFlags() | BarItemRecord::kSelected); }
    // Clears every selection mark the item carries, its parts' included.
    void Deselect() override { DeselectPart(-32767); }
    void SelectPart(int16_t part) override;
    void DeselectPart(int16_t part) override;
    BOOL IsBarItem() override { return TRUE; }
    // Notes, rests, beams and the measure's own structure items are never duplicated by a drag.
    BOOL IsCopyDraggable() override;

    /// Virtual operations of the bar item (slot order)
    // Sets voice, time and position, then the record size for the type code.
    virtual void InitAt(uint16_t voice, uint16_t time, uint16_t pos);
    // The kind's own drawing, called once the item's staff is current; a kind without a shape of its own draws a
    // crossed box at its position (unless placeholders are suppressed).
    virtual void DrawShape();
    virtual void DeleteSelected() { Delete(); }
    // The item counts as removed until the purge of its track measure drops it.
    virtual void Delete() { SetFlags(GetFlags() | BarItemRecord::kRemoved); }
    // Clears the shared handle-hit word, then tests the point against the item's area; a hit is of the whole item
    // (hit part kWholeItemPart, level 0).
    virtual BOOL HitTestHandle(int32_t x, int32_t y);
    // Whether the item's normalised area meets a marquee rectangle.
    virtual BOOL IntersectsRect(const RECT* rect);
    // The record size the item's present contents need; unless a kind says otherwise its present size.
    virtual int16_t CalcSize() { return GetSize(); }
    virtual uint16_t GetPartStart(int16_t part);
    // Where a part stops sounding, in ticks from the measure's start; an item that does not sound ends where it
    // starts.
    virtual int32_t GetPartEnd(int16_t part) { return GetPartStart(part); }
    // End position on the 0..1024 scale of the item's end measure; an item without an end ends where it stands.
    virtual uint16_t GetEndPos() { return GetPos(); }
    virtual int16_t GetPartLine(int16_t part);
    virtual int16_t GetLine() { return 0; }
    virtual BYTE GetVoice() { return static_cast<BYTE>(GetFlags() >> BarItemRecord::kVoiceShift); }
    virtual int16_t GetValue() { return 0; }
    // Fine offsets from the item's anchor, in staff units.
    virtual int16_t GetXOffset() { return 0; }
    virtual int16_t GetYOffset() { return 0; }
    // Measures after the item's own in which it ends (0: its own measure).
    virtual int16_t GetEndBar() { return 0; }
    virtual int16_t GetPartStaffOffset(int16_t part);
    virtual int16_t GetStartStaffOffset() { return 0; }
    virtual int16_t GetEndStaffOffset() { return 0; }
    virtual void SetTime(uint16_t time) { StoreU16(Rec() + BarItemRecord::kTime, time); }
    virtual void SetEndPos(uint16_t) {}
    virtual void SetPos(uint16_t pos) { StoreU16(Rec() + BarItemRecord::kPos, pos); }
    // Both at once, out of line: the optimiser cannot follow a record reached through its neighbour's size and
    // warned of writes past it where the two setters were inlined.
    void SetTimeAndPos(uint16_t time, uint16_t pos);
    virtual void SetPartLine(int16_t part, int16_t line);
    virtual void SetLine(int16_t) {}
    virtual void SetVoice(BYTE voice);
    virtual void SetValue(int16_t) {}
    virtual void SetStartStaffOffset(int16_t) {}
    virtual void SetEndStaffOffset(int16_t) {}
    virtual void SetXOffset(int16_t) {}
    virtual void SetYOffset(int16_t) {}
    virtual void SetEndXOffset(int16_t) {}
    virtual void SetEndYOffset(int16_t) {}
    virtual void SetEnd(int16_t endBar, uint16_t endPos);
    // Re-derives the layout fields of the record; kinds without layout fields have nothing to do.
    virtual void Layout() {}
    virtual BOOL HasStaffOffset() { return FALSE; }
    // True for items that belong to a track's staff rather than to the whole system.
    virtual BOOL IsInTrack() { return TRUE; }
    virtual BOOL IsSelected(int16_t part);
    // Turns the item to its other side (over or under); kinds without sides ignore it.
    virtual void Flip(int16_t) {}
    // Spelling changes of pitched items (notes and chord symbols); other kinds have nothing to change.
    // Enharmonic respelling of what is selected.
    virtual void Respell() {}
    // Transposition by an amount: mode 0 an interval index, 1 staff steps, 2 semitones.
    virtual void Transpose(int16_t, int16_t) {}
    // Moves the item from one key to another by a number of semitones.
    virtual void TransposeSemitones(int16_t, int16_t, int16_t, int16_t) {}
    // The item's two ends: by default the top-left and bottom-right corners of its area.
    virtual void GetEndPoints(CPoint* start, CPoint* end);

    /// Placing, selecting, dragging and dropping (score/CBarItemOps.cpp)
    // Sets voice, time and position from where the user clicked, then the record size for the type code.
    virtual void InitAtLocation(const CClickLocation* location);
    // The measures the item covers: its track measure's measure and that plus its end bar.
    virtual void GetBarRange(int16_t* first, int16_t* last, CTrkBar* trkBar);
    // The item's staff (the track's staff for items in a track, else the system's first visible staff) is
    // selected, and the item is shown or hidden items are shown.
    virtual BOOL IsSelectable();
    // A selectable or selected item whose handle or area holds the point, on any system it spans; an item that runs
    // past the score's last measure is cut back to end there.
    BOOL HitTest(int32_t x, int32_t y) override;
    // Moves the item to the next position whose x differs (dx) and to the next vertical offset whose y differs (dy).
    virtual void MoveBy(int16_t dx, int16_t dy);
    // A press on the item drags it with the plain drag task; kinds with parts of their own make their own task.
    std::unique_ptr<CMouseTask> NewDragTask(int16_t part) override;
    virtual void BeginDrag(CDragState* state);
    // The shared bar-item drag step: the position moves by the drag's position change (kept on 0..1024) and the
    // vertical offset by its vertical change.
    void DragMove(CDragState* state) override;
    // Drops the item: nothing but the dragging mark when it did not move, else it is relocated to the document's
    // cursor (where the drag put the drop point) and the cursor comes back.
    virtual void EndDrag(CDragState* state);
    // Whether a drag may move the item to another time; kinds fixed in time answer FALSE.
    virtual BOOL CanMoveInTime() { return TRUE; }
    // Whether a kind fixed in time may still be dragged to another place while that switch is on.
    virtual BOOL CanDragElsewhere() { return FALSE; }
    // Moves the item from one place to another (measure, track, voice, time, position); the item at its new place,
    // or null when it cannot be moved.
    virtual CBarItem* Relocate(const CScoreCursor& from, const CScoreCursor& to);
    // Inserts a copy at a place; the copy, or null when it cannot be inserted.
    virtual CBarItem* PlaceCopy(const CScoreCursor& at);
    // Lets the document save every measure and track measure the item covers for undo.
    virtual void InvalidateBars();
    // Moves the item to a position of its measure; kinds with attached items bring them along.
    virtual void MoveToPos(uint16_t pos) { SetPos(pos); }
    // Whether a note or rest carries this item's end (start) mark, and setting it: the spanner bits of its link
    // byte unless a kind links through other bits. Items of other kinds carry no marks.
    virtual BOOL HasEndMark(CBarItem* note, int16_t head);
    virtual void SetEndMark(CBarItem* note, BOOL on, int16_t head);
    virtual BOOL HasStartMark(CBarItem* note, int16_t head);
    virtual void SetStartMark(CBarItem* note, BOOL on, int16_t head);
    // Whether a drop keeps the item on its own track's staff when Ctrl is not held.
    virtual BOOL KeepsTrack() { return FALSE; }

    /// Drawing (the drawing layer draws; without it nothing is drawn)
    // Makes the item's staff current and gives the drawing surface its size.
    virtual void PrepareDraw();
    // Draws the item in the current measure, clipped to the system when it spans systems.
    void Draw() override;
    // Draws the item on every system it spans.
    virtual void DrawItem();
    // The point size the item's font takes from a font spec, its size percent and the view.
    int16_t SelectFont(const BYTE* fontSpec);
    // The drag feedback: the item prepared and drawn on every system it spans.
    virtual void DrawDragImage();

    /// Repainting and conversions
    // Records the item's area for repainting; an item that spans systems records its part on each of them.
    void Invalidate() override;
    // Conversions on the current staff (a value scaled by its size and the view; units of 1/120 of its space);
    // with no staff current, those of the view.
    int32_t ScaleToView(int32_t value) const override;
    int32_t ScaleFromView(int32_t value) const override;
    int32_t UnitsToPixels(int32_t units) const override;
    int32_t PixelsToUnits(int32_t pixels) const override;
    // Calls visit(with the context set to each system from the item's measure to its end measure) until a visit
    // answers true; answers whether one did. The context comes back afterwards.
    template <class Visit> bool ForEachSpannedSystem(Visit visit);

    // While set, items without a shape of their own draw no placeholder; while set, items fixed in time may be
    // dragged elsewhere when their kind agrees.
    static bool s_suppressPlaceholders;
    static bool s_dragElsewhere;

private:
    bool VisitSpannedSystems(bool (*visit)(CBarItem*, void*), void* arg);
};

template <class Visit> bool CBarItem::ForEachSpannedSystem(Visit visit)
{
    return VisitSpannedSystems([](CBarItem* item, void* arg) { return (*static_cast<Visit*>(arg))(item); }, &visit);
}
