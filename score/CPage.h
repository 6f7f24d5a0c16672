#pragma once
// One page of the score: the run of systems it holds, its rectangle and printable area on the desktop, and the
// vertical distances between its staves, systems and bracket groups. Kept in the score's page array.

#include <vector>

#include "platform/core/CRect.h"
#include "score/CArrayItem.h"
#include "score/PageRecord.h"

class CLine;
class CScore;

class CPage : public CArrayItem {
public:
    // Sets the type and size only: the record's other bytes stay as they are.
    CPage();

    // A new page of the score: first system 0, rectangles from the document's page geometry, distances and the
    // two page settings from the document's settings. Without a score the rectangles stay empty.
    void Init(CScore* score);

    int16_t GetFirstLine() const { return LoadI16(Rec() + PageRecord::kFirstLine); }
    void SetFirstLine(int16_t line) { StoreI16(Rec() + PageRecord::kFirstLine, line); }
    int16_t GetLineCount() const { return LoadI16(Rec() + PageRecord::kLineCount); }
    void SetLineCount(int16_t count) { StoreI16(Rec() + PageRecord::kLineCount, count); }
    // The page rectangle (the area rectangle is asked for separately); GetRect answers it too.
    void GetPageRect(RECT& rect) const;
    void SetRect(const RECT& rect);
    void GetAreaRect(RECT& rect) const;
    void SetAreaRect(const RECT& rect);
    int16_t GetGroupDistance() const { return LoadI16(Rec() + PageRecord::kGroupDistance); }
    int16_t GetSystemDistance() const { return LoadI16(Rec() + PageRecord::kSystemDistance); }
    int16_t GetStaffDistance() const { return LoadI16(Rec() + PageRecord::kStaffDistance); }

    // The owning score (null until the score links its pages).
    CScore* GetScore() const;
    void SetScore(const CScore* score);

    /// Context
    // Makes this page, its score and the score's document current (the current system stays as it was).
    void SetContext();
    // Publishes the page rectangle and the page's index as the current page's.
    void SetCurrentRect();

    /// Conversions between twips on the page and pixels at the document's zoom (the item conversions, at the
    /// zoom of the page's own document)
    // x in pixels to twips from the area's left; y in pixels to twips from the area's top; twips to y in pixels.
    int32_t XToUnits(int32_t x) const;
    int32_t YToUnits(int32_t y) const;
    int32_t UnitsToY(int32_t twips) const;
    // Moves a twips value by step until its pixel value differs from the start's; a zero step gives the value.
    int32_t StepUnits(int32_t twips, int32_t step) const;

    /// Layout (score/CPageLayout.cpp)
    // The page's first page setting: the measures a system takes before a new one is started.
    int16_t GetBarsPerSystem() const { return LoadI16(Rec() + PageRecord::kPageSetting1); }
    void SetBarsPerSystem(int16_t bars) { StoreI16(Rec() + PageRecord::kPageSetting1, bars); }
    void SetDistances(int16_t staff, int16_t system, int16_t group);
    // The page's staff gaps are to be recomputed at the end of a re-wrap.
    bool NeedsGaps() const { return (LoadU8(Rec() + ArrayItemRecord::kFlags) & PageRecord::kNeedsGaps) != 0; }
    void SetNeedsGaps(bool on);
    // The last system's top + its height, in twips or pixels; 0 for a page without systems.
    int32_t GetContentHeight(bool pixels) const;
    // Places the page's systems one below the other by the default gaps (keepGaps: by the gaps they have).
    void CalcStaffGaps(bool keepGaps);
    // Spreads spare room (or takes missing room) between the staves of a well filled (or overfull) page.
    void Justify();
    // Moves systems down, out of `spare` twips of room below the last one, until the room between two systems is
    // half as wide again as the widest room between the staves of either; answers the twips taken.
    int32_t SeparateSystems(int32_t spare);
    // Lays out the measures of every system of the page again, then places the systems.
    void Relayout();
    // Makes room where what lies above a staff meets what the staves above it occupy. Systems are parted from the
    // top down and a system never moves one above it, so with `stopBelow` given the work ends after the first
    // system (past the page's first) whose bottom lies below that many pixels: the systems up to it stand as a
    // whole pass leaves them, the later ones are left unparted (a page being filled takes none of them).
    void SpaceForCollisions(int32_t stopBelow = INT32_MAX);

    /// Content
    // Bottom of the last visible staff of the last system + 480 twips, in pixels; 0 for a page without systems.
    int32_t GetContentBottom() const;
    // The page's last system; null when the page has none or its run lies outside the score.
    CLine* GetLastLine() const;
    int CountVisibleStaves() const;

    /// Drawing (score/CPageDraw.cpp)
    // Draws the systems of the page that meet the current page rectangle, then the page's texts, through the
    // current artist at the document's zoom.
    void Draw() override;
    // The document's title, header or footer block whose text lies under a point of this page as the current
    // artist draws it: its index, or -1.
    int FindTitleBlockAt(int32_t x, int32_t y) const;
    // The document's title, header and footer blocks that stand on the page (also a title drag's outline).
    void DrawTitles() const;
    // Where the first system may begin below the title, instructions and composer blocks that stand at the top of
    // the page (a block's gap below the lowest), in pixels; the printable area's top when the page has none.
    int32_t GetTopBlocksBottom() const;
    // The boxes of the page texts shown on this page, in pixels, as they are drawn.
    std::vector<RECT> GetPageTextRects();

    /// Operations of the item base
    void GetRect(CRect* rect) override;
    // The score link is written as nothing and made afresh when read.
    void Read(CFile* file) override;
    void Write(CFile* file) override;

protected:
    // The page's document's zoom (100 for a page of no document).
    int ViewZoom() const override;
};
