#pragma once
// The plain item base: the record header every item has (size, type code, size percent), the kind
// predicates, copying, converting a record to another kind, and the version-tolerant read and write of one record.

#include <cstdint>
#include <memory>

#include "score/CBaseItem.h"
#include "score/CMouseTask.h"
#include "score/ItemTypes.h"

class CFile;
class CFontArray;
struct CDragState;
class CRect;
struct RECT;

class CScoreItem : public CBaseItem {
public:
    CScoreItem() = default;

    // Header fields. The size is the memory size (object word included).
    BYTE GetType() const { return LoadU8(Rec() + ItemRecord::kType); }
    void SetType(BYTE type) { StoreU8(Rec() + ItemRecord::kType, type); }
    int16_t GetSize() const { return LoadI16(Rec() + ItemRecord::kSize); }
    void SetSize(int16_t size) { StoreI16(Rec() + ItemRecord::kSize, size); }
    // Size percent; a stored 0 reads as 100.
    int16_t GetScale() const;

    // Sets the type code, then the size the table gives for the record.
    void Init(uint16_t type);
    // Zeroes the record after the object word, keeping its size and type.
    void Clear();
    // Rebuilds this record as the class of another type code; answers the same address.
    CScoreItem* ConvertType(int16_t type);
    // Writes the kind name of the record (at most 31 characters and the terminator).
    void GetItemName(char* dst) const;
    // The subtype byte that jumpers, graphics and hairpins keep after the bar-item header.
    BYTE GetSubtype() const { return LoadU8(Rec() + BarItemRecord::kSubtype); }

    /// Kind predicates (by the type byte)
    bool IsBeatChart() const { return GetType() == kBeatChartItem; }
    bool IsBarNumber() const { return GetType() == kBarNumberItem; }
    bool IsJumper() const { return GetType() == kJumperItem; }
    bool IsEnding() const;
    bool IsPageText() const { return GetType() == kPageTextItem; }
    bool IsBeam() const { return GetType() == kBeamItem; }
    bool IsChord() const { return GetType() == kChordItem; }
    bool IsClef() const { return GetType() == kClefItem; }
    bool IsCresc() const { return GetType() == kCrescItem; }
    bool IsDynamic() const { return GetType() == kDynamicItem; }
    bool IsGlissando() const { return GetType() == kGlissandoItem; }
    bool IsSymbol() const { return GetType() == kSymbolItem; }
    bool IsKeySig() const { return GetType() == kKeySigItem; }
    bool IsLyric() const { return GetType() == kLyricItem; }
    bool IsOttava() const { return GetType() == kOttavaItem; }
    bool IsPict() const { return GetType() == kPictItem; }
    bool IsSlur() const { return GetType() == kSlurItem; }
    bool IsTempo() const { return GetType() == kTempoItem; }
    bool IsText() const { return GetType() == kTextItem || GetType() == kPageTextItem; }
    bool IsTie() const { return GetType() == kTieItem; }
    bool IsTuplet() const { return GetType() == kTupletItem; }
    bool IsGraphic() const { return GetType() == kGraphicItem; }
    bool IsBend() const { return GetType() == kBendItem; }
    bool IsBarre() const { return GetType() == kBarreItem; }
    bool IsPedal() const { return GetType() == kPedalItem; }
    bool IsGroup() const { return GetType() == kGroupItem; }
    bool IsExpression() const { return GetType() == kExpressionItem; }
    bool IsMultiRest() const { return GetType() == kMultiRestItem; }
    bool IsRawNote() const { return GetType() == kRawNoteItem; }
    bool IsRest() const { return GetType() == kRestItem; }
    bool IsNote() const { return GetType() == kNoteItem; }
    bool IsNoteOrRaw() const { return IsNote() || IsRawNote(); }
    bool IsNoteOrRest() const { return IsNote() || IsRest(); }
    bool IsNoteRestOrRaw() const { return IsNote() || IsRest() || IsRawNote(); }
    bool IsData() const { return GetType() > 169; }
    bool IsController() const { return GetType() == kControllerItem; }
    bool IsChannelPressure() const { return GetType() == kChannelPressureItem; }
    bool IsPitchBend() const { return GetType() == kPitchBendItem; }
    bool IsNoteLinked() const;

    /// Virtual operations (slot order)
    // Draws the item in the current context. Kinds draw through the drawing layer; a plain item has nothing to
    // draw.
    virtual void Draw() {}
    // Copies the whole record (its memory size) over dest.
    virtual BOOL CopyTo(void* dest);
    // Whether a point hits the item; an item with no area is never hit.
    virtual BOOL HitTest(int32_t, int32_t) { return FALSE; }
    // The item's area in view pixels in the current context: unless a kind says otherwise, the area of all its
    // parts (GetPartRect).
    virtual void GetRect(CRect* rect);
    // Records the item's area, normalised and widened by 6 units for the view, for repainting on the current page
    // (CVesDoc::AddPageRect). An item with no area, or with no document or page current, records nothing.
    virtual void Invalidate();
    // Memory size; classes that own further data add it.
    virtual int32_t GetTotalSize() { return GetSize(); }
    // Number of parts (heads of a chord); 1 for every other item.
    virtual int16_t GetPartCount() { return 1; }
    // Size percent; 100 is stored as 0.
    virtual void SetScale(int16_t percent);
    virtual void Select() {}
    virtual void Deselect() {}
    virtual void SelectPart(int16_t) {}
    virtual void DeselectPart(int16_t) {}
    // Time in ticks and position on the 0..1024 scale; 0 for items that are not placed in a measure.
    virtual uint16_t GetTime() { return 0; }
    virtual uint16_t GetPos() { return 0; }
    // One record in a file, version-tolerant: a longer record's unknown tail is skipped, a shorter one leaves
    // the newer fields as they were. A damaged size is refused with error 101.
    virtual void Read(CFile* file);
    // The record's stored form; selection flags are written as they stand.
    virtual void Write(CFile* file);
    // Rewrites the font numbers the record holds through the given font table.
    virtual void ResolveFonts(CFontArray* table);
    virtual BOOL IsBarItem() { return FALSE; }
    // Whether a Ctrl-drag may leave a duplicate of the item behind; a click on it may select it.
    virtual BOOL IsCopyDraggable() { return FALSE; }
    virtual BOOL IsClickSelectable() { return TRUE; }
    // Opens the item's editor (kinds send their edit command to the document); a plain item has none.
    virtual void Edit() {}
    // The mouse task that drags a part of the item; none until a kind or the drag tasks give one.
    virtual std::unique_ptr<CMouseTask> NewDragTask(int16_t part);
    // One step of a drag (movement in the drag state); a plain item does not move.
    virtual void DragMove(CDragState*) {}
    // The area of one part, or of all parts for kWholeItemPart; answers the part's level. A plain item has no
    // parts: the area is empty and the answer 0.
    virtual int GetPartRect(CRect* rect, int16_t part);
    // Sends what the item plays at its time to a port and channel; an item that plays nothing sends nothing.
    virtual void SendMidi(int16_t, int16_t) {}
    // Marks the areas of the items linked to this one for repainting; an item without links has none.
    virtual void InvalidateLinks() {}

    /// Conversions for the view (score/ViewScale.h gives the rounding): at the zoom of the view the item is shown
    /// in; where there is no view, values pass unchanged.
    virtual int32_t ScaleToView(int32_t value) const;
    virtual int32_t ScaleFromView(int32_t value) const;
    // Twips to view pixels (ScaleToView(v) / 20) and back: the twips value, stepped from ScaleFromView(v x 20),
    // whose pixels are v.
    virtual int32_t UnitsToPixels(int32_t units) const;
    virtual int32_t PixelsToUnits(int32_t pixels) const;

    // What an item's repaint area is widened by on every side, in units for the view.
    static constexpr int kRepaintMargin = 6;

protected:
    // The zoom percentage of the view the item is shown in: the current document's; 0 when there is none.
    virtual int ViewZoom() const;
    // The units value, stepped by one from a first estimate, whose pixels (UnitsToPixels) are `pixels`.
    int32_t StepToPixels(int32_t units, int32_t pixels) const;
    // Hands an area in view pixels to the current document for repainting on the current page.
    static void RecordRepaint(const RECT& rect);
};
