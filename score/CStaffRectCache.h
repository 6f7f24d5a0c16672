#pragma once
// The rectangles a staff's items take on a system, kept while the pages are filled again. Filling a page places
// its systems, parts their staves, tries narrower rooms, places them again for good and justifies them: each step
// measures every staff of its systems anew, though a staff whose items stand on it alone only moves with it. Such a
// staff, measured once, is answered from here, moved to where its staff stands now.
//
// An entry answers only when everything the measuring reads besides the staff's height on the page is as it was:
// the system's record (its height on the page left out), the staff's record (its height and its gap from the staff
// above left out), the records of the system's measures, the zoom and the page's scale. A verse line lowered or a
// measure laid out anew is measured again. The items themselves must not change while a cache is in force: its
// owner edits none.

#include <cstdint>
#include <vector>

#include "platform/core/CRect.h"
#include "platform/core/WinTypes.h"

class CLine;

class CStaffRectCache {
public:
    // The cache for this thread's layout until it is destroyed (caches nest: the innermost one answers).
    CStaffRectCache();
    ~CStaffRectCache();
    CStaffRectCache(const CStaffRectCache&) = delete;
    CStaffRectCache& operator=(const CStaffRectCache&) = delete;

    // The cache in force on this thread, or null.
    static CStaffRectCache* Active();

    // Replaces `out` by the rectangles kept for staff `staff` of `line` when they were measured under what the
    // staff reads now, at the staff's place now; false (and `out` unchanged) when none are kept.
    bool Find(const CLine& line, int staff, std::vector<RECT>* out);
    // Keeps the rectangles measured for staff `staff` of `line` as it stands now, whose items read that staff alone.
    void Keep(const CLine& line, int staff, const std::vector<RECT>& rects);

private:
    struct Entry {
        std::vector<uint8_t> key;
        std::vector<RECT> rects; // from the staff's top line
    };
    // What the measuring of the staff reads, its height on the page left out, into m_key; the staff's top.
    int32_t MakeKey(const CLine& line, int staff);

    std::vector<std::vector<Entry>> m_lines;
    std::vector<uint8_t> m_key;
    CStaffRectCache* m_outer;
};
