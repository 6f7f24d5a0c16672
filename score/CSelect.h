#pragma once
// The document's selection. What is selected lives in the items' own marks (the selected bits of the bar-item flag
// byte and of note heads); the selection keeps the range of the score those items lie in, their counts by kind and
// the track last selected. Its records are the areas to repaint, one rectangle per page, collected as items are
// selected and deselected and handed to the document for repainting.

#include <cstdint>
#include <memory>

#include "platform/core/CRect.h"
#include "score/CRedrawList.h"

class CBarItem;
class CScore;
class CTrkBar;
class CVesDoc;

class CSelect : public CRedrawList {
public:
    // The part index that names a whole item (every head of a note).
    static constexpr int16_t kWholeItem = -32767;
    // Rectangles recorded for an item are widened by this many pixels on every side.
    static constexpr int kRedrawMargin = 6;
    // A page text's rectangle is widened by this many.
    static constexpr int kPageTextMargin = 5;
    // Clearing more measures than this shows the busy cursor.
    static constexpr int kBusyBars = 8;

    // The selected part of the score: twelve signed 16-bit values, the first end then the last end. Empty: every
    // first value 32767 and every last value -1.
    struct Range {
        int16_t firstPage { 32767 };
        int16_t firstTrack { 32767 };
        int16_t firstLine { 32767 };
        int16_t firstBar { 32767 };
        int16_t firstTime { 32767 };
        int16_t firstPos { 32767 };
        int16_t lastPage { -1 };
        int16_t lastTrack { -1 };
        int16_t lastLine { -1 };
        int16_t lastBar { -1 };
        int16_t lastTime { -1 };
        int16_t lastPos { -1 };
    };

    // The selection of a document's score (null: a selection that only keeps its fields).
    explicit CSelect(CVesDoc* doc = nullptr);

    /// Fields
    CVesDoc* GetDocument() const { return m_doc; }
    const Range& GetRange() const { return m_range; }
    int32_t GetItemCount() const { return m_counts.items; }
    int32_t GetNoteRestCount() const { return m_counts.noteRests; }
    int32_t GetRawNoteCount() const { return m_counts.rawNotes; }
    int32_t GetGraceCount() const { return m_counts.graces; }
    int32_t GetChordCount() const { return m_counts.chords; }
    int16_t GetLastTrack() const { return m_lastTrack; }
    bool IsEmpty() const { return m_counts.items == 0; }

    /// Emptying
    // Zeroes the counts, drops the redraw records and empties the range. The items keep their marks.
    void Reset();
    // Deselects every selected item of the range's tracks and measures (and the selected page texts of its pages),
    // records each for repainting, hands the records to the document, then resets.
    void Clear();

    /// Selecting
    // Makes the track measure current, adds the item (or one part: a note's head) and records its area for
    // repainting on its page.
    void SelectItem(CBarItem* item, int16_t part, CTrkBar* trkBar);
    // Adds the item (or one part) and widens the range, leaving the context and the redraw records alone. An item
    // counts once however many of its parts are selected.
    void AddItem(CBarItem* item, int16_t part, CTrkBar* trkBar);
    // Deselects that part (or the whole item) and records its area for repainting; an item counts no more once no
    // part of it is selected.
    void DeselectItem(CBarItem* item, int16_t part, CTrkBar* trkBar);
    // Counts the selected items of the range again, by kind.
    void Recount();
    // Selects the items of the current voices on tracks firstTrack..lastTrack from (firstBar, firstPos) to
    // (lastBar, lastPos), both ends included; positions compare within their measures.
    void ExtendRange(int firstTrack, int lastTrack, int firstBar, int firstPos, int lastBar, int lastPos);
    // Selects every item of the current voices in every measure of tracks firstTrack..lastTrack and records every
    // page for repainting; without extend the old selection is cleared first.
    void SelectTracks(int firstTrack, int lastTrack, BOOL extend);
    // Clears the selection, then selects the MIDI data items and note heads of those tracks whose time from the
    // score's start lies in start..end (both included), and repaints.
    void SelectTimeSpan(int firstTrack, int lastTrack, int32_t start, int32_t end);

    /// Repainting (the records are the selection's redraw list: AddPageRect, GetRedrawRect, GetRedrawCount)
    // Hands the redraw records to the document, which repaints them in the panes showing their pages, and empties
    // them. Without a document they are only emptied.
    void FlushRedraw() { Flush(m_doc); }
    // Records every selected page text's rectangle, widened by 5, on the cursor's page.
    void AddPageTextRects();

    /// Copies for undo
    // A copy with its own records and every field; null when memory runs out.
    std::unique_ptr<CSelect> CloneSelect() const;
    // Exchanges everything, records included, with another selection.
    void Exchange(CSelect& other);

    size_t GetObjectSize() const override { return sizeof(CSelect); }

protected:
    std::unique_ptr<CStdArray> NewEmpty() const override;
    void CopyFieldsTo(CStdArray& dst) const override;

private:
    // Widens the range for a place and counts the track as the last selected.
    void Widen(int page, int track, int line, int bar, int16_t time, int16_t pos);
    // Adds the item's kind to the counts, or takes it away (sign -1).
    void Count(CBarItem* item, int sign);
    // Records the item's area in the current context on the current page (a page text's on the cursor's page).
    void RecordItemRect(CBarItem* item);
    CScore* GetScore() const;

    CVesDoc* m_doc { nullptr };
    Range m_range;
    // The five counts of selected items, reset, swapped and copied together.
    struct Counts {
        int32_t items { 0 };
        int32_t noteRests { 0 };
        int32_t rawNotes { 0 };
        int32_t graces { 0 };
        int32_t chords { 0 };
    };
    Counts m_counts;
    int16_t m_lastTrack { -1 };
};
