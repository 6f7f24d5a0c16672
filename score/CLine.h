#pragma once
// One system of the score: its page, its run of measures, its placement and start widths, and the staff array it
// owns (one staff per track). Kept in the score's system array; the staves are written after the record as a
// chunk of their own.

#include "platform/core/CRect.h"
#include "score/CArrayItem.h"
#include "score/LineRecord.h"

#include <cstdint>
#include <string>
#include <vector>

class CPage;
class CScore;
class CStaff;
class CStaffArray;
struct CScoreCursor;

class CLine : public CArrayItem {
public:
    // Sets the type and size only: the record's other bytes stay as they are.
    CLine();

    // A new system on the given page: the record cleared, a new empty staff array, top 1440, start width 6, pen
    // width 24. FALSE when the staff array cannot be had (the system then has none).
    BOOL Init(int16_t pageIndex, const CScore* score);

    /// Fields
    int16_t GetPageIndex() const { return LoadI16(Rec() + LineRecord::kPage); }
    void SetPageIndex(int16_t page) { StoreI16(Rec() + LineRecord::kPage, page); }
    int16_t GetFirstBar() const { return LoadI16(Rec() + LineRecord::kFirstBar); }
    void SetFirstBar(int16_t bar) { StoreI16(Rec() + LineRecord::kFirstBar, bar); }
    int16_t GetBarCount() const { return LoadI16(Rec() + LineRecord::kBarCount); }
    void SetBarCount(int16_t count) { StoreI16(Rec() + LineRecord::kBarCount, count); }
    int16_t GetStaffCount() const { return LoadI16(Rec() + LineRecord::kStaffCount); }
    int16_t GetTop() const { return LoadI16(Rec() + LineRecord::kTop); }
    void SetTop(int16_t twips) { StoreI16(Rec() + LineRecord::kTop, twips); }
    int16_t GetStartWidth() const { return LoadI16(Rec() + LineRecord::kStartWidth); }
    void SetStartWidth(int16_t width) { StoreI16(Rec() + LineRecord::kStartWidth, width); }
    int16_t GetBarStart() const { return LoadI16(Rec() + LineRecord::kBarStart); }
    void SetBarStart(int16_t x) { StoreI16(Rec() + LineRecord::kBarStart, x); }
    // Left edge + start width.
    int32_t GetBarStartX() const;
    // The system's size value: the largest staff space in pixels.
    int16_t GetSpace() const { return LoadI16(Rec() + LineRecord::kSpace); }
    void SetSpace(int16_t space) { StoreI16(Rec() + LineRecord::kSpace, space); }
    int16_t GetPenWidth() const { return LoadI16(Rec() + LineRecord::kPenWidth); }
    BYTE GetLineFlags() const { return LoadU8(Rec() + LineRecord::kFlags); }
    void SetLineFlags(BYTE flags) { StoreU8(Rec() + LineRecord::kFlags, flags); }
    // The system's rectangle (left, top of the first visible staff, right, bottom of the last); GetRect answers it
    // too.
    void GetLineRect(RECT& rect) const;
    void SetRect(const RECT& rect);

    /// Staves
    CStaffArray* GetStaffArray() const;
    // Staff i: kFirstVisible and kLastVisible name the first and last visible staff; a negative index is taken as
    // 0 and one past the end as the last staff. Null when the system has no staff array or no staves.
    CStaff* GetStaff(int index) const;
    // Index of the first or last visible staff; 0 when none is visible.
    int GetFirstVisibleStaff() const;
    int GetLastVisibleStaff() const;
    int CountVisibleStaves() const;
    // Sets the drawn mark on the staff of that track (every staff for -1) and clears it on the others.
    void SetActiveStaff(int track);
    // Appends a staff for a track with the staff defaults; null when memory runs out.
    CStaff* AddStaff();
    // Keeps the staff count field equal to the staff array's count.
    void SyncStaffCount();

    /// Links
    CScore* GetScore() const;
    void SetScore(const CScore* score);
    CPage* GetPage() const;
    // Makes this system, its page, the page's score and the score's document current.
    void SetContext();

    /// Layout (score/CLineLayout.cpp)
    int16_t GetLeftIndent() const { return LoadI16(Rec() + LineRecord::kLeftIndent); }
    void SetLeftIndent(int16_t twips) { StoreI16(Rec() + LineRecord::kLeftIndent, twips); }
    int16_t GetRightOffset() const { return LoadI16(Rec() + LineRecord::kRightOffset); }
    int16_t GetEndGap() const { return LoadI16(Rec() + LineRecord::kEndGap); }
    int16_t GetHeaderWidth() const { return LoadI16(Rec() + LineRecord::kHeaderWidth); }
    int16_t GetTimeWidth() const { return LoadI16(Rec() + LineRecord::kTimeWidth); }
    int16_t GetBracketIndent() const { return LoadI16(Rec() + LineRecord::kBracketIndent); }
    void SetPenWidth(int16_t width) { StoreI16(Rec() + LineRecord::kPenWidth, width); }
    // Places the staves from the system's top down by their gaps, and takes the system's rectangle, space and pen
    // width from its visible staves.
    void CalcStaffPositions();
    // Twips from the first staff's top line to the next system: the visible staves' gaps and the system distance.
    int32_t CalcHeight();
    // Where the parts of the system's start stand, in 1/120 of the system's space from its left edge: the clef,
    // the key signature, the time signature (the end of clef and key: the header), and the time signature's room.
    struct StartUnits {
        int32_t clef { 0 };
        int32_t key { 0 };
        int32_t header { 0 };
        int32_t time { 0 };
    };
    StartUnits CalcStartUnits() const;
    // The clef and key a staff shows at the system's start.
    struct StaffStart {
        int16_t clef { 0 };
        int16_t key { 0 };
    };
    // The start units the system takes when measure `firstBar` opens it and its staves show the given clefs and keys
    // (one per staff; null: those its staves hold now), as the relayout asks before the measures are placed.
    StartUnits CalcStartUnits(int firstBar, const std::vector<StaffStart>* starts) const;
    // Widths of the clef, key and time signature at the system's start and the x where its first measure begins.
    void CalcStartWidths();
    // Spreads the system's measures across its width by their natural widths and lays each one out.
    void LayoutBars();
    void JustifyBars() { LayoutBars(); }
    // With all, the measure count; without, the measures that are not hidden.
    int CountVisibleBars(bool all) const;
    // Fills the cursor's system, measure, position and time for the visible measure under x (score/CLineHit.cpp);
    // the measure's index, or -1 (cursor unchanged) when the system shows none.
    int FindBarAt(int32_t x, int32_t y, CScoreCursor* cursor) const;
    // A bracket of a kind over staves first..last (0x7F joins their barlines instead), then the indent again.
    void AddBracket(int kind, int first, int last);
    // Widens the left indent for the brackets and staff names, then lays the measures out again.
    void RecalcIndent();
    // Widens the left indent for the brackets and staff names (it never shrinks) without laying the measures out.
    void GrowIndent();
    // The indent the brackets and staff names the system shows ask for, in twips.
    int32_t CalcNamesIndent() const;
    // The name staff `staff` shows left of this system: its track's long name on the score's first system, the
    // abbreviation on the others, each as the track asks; empty for a hidden staff or a track that shows none.
    std::string GetShownStaffName(int staff) const;
    // How far the system's brackets and braces reach left of its staves, in twips.
    int32_t GetBracketExtent() const;
    // The room kept between a staff name and the brackets, in twips.
    static constexpr int32_t kStaffNameGap = 60;
    // The rectangles that lie above staff `staff` of this system (the staff's own items reaching above its top
    // line) and those that the staves above it and their items occupy; `below` collects what sticks out below the
    // system's last visible staff.
    void CollectRects(int staff, std::vector<RECT>* own, std::vector<RECT>* above) const;
    void CollectRectsBelow(std::vector<RECT>* below) const;
    // How far the rectangles of a lower staff must move down so that none comes within `clearance` pixels below a
    // rectangle of `upper` that it shares columns with. Those that meet count (as they always did), and so do
    // those below the upper staff's lines (`floor`, their bottom) that stand wholly above an upper item, so that
    // items passing each other between the staves are parted too.
    static int32_t LargestOverlap(const std::vector<RECT>& lower, const std::vector<RECT>& upper, int32_t clearance,
                                  int32_t floor);
    // The bottom of the lines of the last visible staff before `staff` (the system's last visible staff for -1),
    // or INT32_MAX when there is none.
    int32_t StaffBottomAbove(int staff) const;
    // Moves this system and the following systems of its page down when what lies above it meets what sticks out
    // below the previous system (or the page's top texts).
    void SpaceBelowPrevious();
    // Lowers the verse lines of each staff that carries words, only as far as needed, so that every syllable stands
    // below the notes, stems, beams and marks under the staff and each verse below the one before it.
    void PlaceVerses();

    /// Drawing (score/CPageDraw.cpp)
    // Draws the system: the drawing metrics of its size, its visible staves, their brackets and its measures.
    void Draw() override;
    // The brackets of the system's staves, left of the system.
    void DrawBrackets();
    // What a visible staff shows at the system's start: its clef, its key signature and the time signature of
    // the system's first measure, as its show flags ask, in the room the start widths reserve.
    void DrawStaffStart(CStaff& staff);
    // The drawing metrics of the system's size (barline width, staff-line thickness, note metrics), with the
    // music font at the system's pen width selected; set before anything of the system draws.
    void SetDrawMetrics();

    /// Operations of the item base
    void GetRect(CRect* rect) override;
    // Records the system's band for repainting: from the previous system's bottom (8 spaces above its top for the
    // first system of its page) to the next system's top (8 spaces below its bottom for the last), across its width.
    void Invalidate() override;
    void Destroy() override;
    // Copies the record but keeps the target's own staff array, into which the staves are copied.
    BOOL CopyTo(void* dest) override;
    int32_t GetTotalSize() override;
    void Read(CFile* file) override;
    void Write(CFile* file) override;

    // Gives this record a copy of `source`'s staff array in place of the one it shares with it; FALSE when memory
    // runs out (the record then has none).
    BOOL TakeOwnCopyOfStaves(const CLine* source);
    // Forgets the staff array without deleting it.
    void ForgetStaves() { StoreU32(Rec() + LineRecord::kStaves, 0); }

private:
    uint32_t GetStavesId() const { return LoadU32(Rec() + LineRecord::kStaves); }
};
