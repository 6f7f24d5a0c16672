/*
 * Keeps measured item rectangles per system and staff, relative to the staff's top line, and hands
 * them back moved to where the staff stands now. Keep stores the rectangles with a byte key of the
 * state they were measured under; Find builds the key again and answers only when the two are
 * identical. Both go through MakeKey, which also returns the top line used for the shift. Entries
 * are indexed by the system's link and the staff index, one for each pair.
 */
#include "score/CStaffRectCache.h"

#include <algorithm>

#include "platform/core/LittleEndian.h"
#include "score/BarRecord.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CStaff.h"
#include "score/CVesDoc.h"
#include "score/LineRecord.h"
#include "score/StaffRecord.h"

namespace {
thread_local CStaffRectCache* g_activeRectCache = nullptr;
} // namespace

CStaffRectCache::CStaffRectCache() : m_outer(g_activeRectCache)
{
    g_activeRectCache = this;
}

CStaffRectCache::~CStaffRectCache()
{
    g_activeRectCache = m_outer;
}

CStaffRectCache* CStaffRectCache::Active()
{
    return g_activeRectCache;
}

int32_t CStaffRectCache::MakeKey(const CLine& line, int staff)
{
    m_key.clear();
    auto append = [this](const BYTE* from, size_t count) { m_key.insert(m_key.end(), from, from + count); };
    auto append32 = [&append](int32_t value) {
        BYTE bytes[4];
        StoreI32(bytes, value);
        append(bytes, sizeof bytes);
    };
    const CScore* score = line.GetScore();
    const CPage* page = line.GetPage();
    const CVesDoc* doc = score != nullptr ? score->GetDocument() : nullptr;
    append32(doc != nullptr ? doc->GetZoom() : 0);
    // The page's scale enters the key as a long length converted by it, so that a small change of
    // scale still shows in whole pixels.
    append32(page != nullptr ? page->UnitsToPixels(14400) : -1);
    append32(staff);
    // The system's record from its first measure on (its page index is read by no measuring), its top and its
    // rectangle's height left out.
    const size_t lineStart = m_key.size();
    append(line.Rec() + LineRecord::kFirstBar, LineRecord::kScoreRef - LineRecord::kFirstBar);
    // The pointer is set back by the offset of the first copied byte, so record offsets address
    // the copy directly. It is taken after the append, which may move the buffer, and is good only
    // for fields inside the copied range.
    BYTE* lineBytes = m_key.data() + lineStart - LineRecord::kFirstBar;
    StoreI16(lineBytes + LineRecord::kTop, 0);
    StoreI32(lineBytes + LineRecord::kRect + 4, 0);
    StoreI32(lineBytes + LineRecord::kRect + 12, 0);
    // The staff's record, its gap and its height taken from its top line.
    const CStaffArray* staves = line.GetStaffArray();
    const CStaff* own = staves != nullptr && staff < staves->GetCount() ? staves->GetStaff(staff) : nullptr;
    // An empty key means the staff cannot be cached: Find then misses and Keep stores an empty
    // entry.
    if (own == nullptr) {
        m_key.clear();
        return 0;
    }
    RECT lines;
    own->GetStaffRect(lines);
    const int32_t top = lines.top;
    const size_t staffStart = m_key.size();
    append(own->Rec() + StaffRecord::kWord1, StaffRecord::kStoredSize - StaffRecord::kWord1);
    BYTE* staffBytes = m_key.data() + staffStart - StaffRecord::kWord1;
    // Heights become distances from the top line, so moving the staff leaves the key alone: lines
    // from 300 to 324 with the reference at 312 give 12 and 24, and the same at 500 to 524. A
    // changed line spacing still alters them.
    StoreI16(staffBytes + StaffRecord::kGap, 0);
    StoreI16(staffBytes + StaffRecord::kReferenceY,
             static_cast<int16_t>(LoadI16(staffBytes + StaffRecord::kReferenceY) - top));
    StoreI32(staffBytes + StaffRecord::kRect + 4, 0);
    StoreI32(staffBytes + StaffRecord::kRect + 12, lines.bottom - top);
    const int first = std::max<int>(line.GetFirstBar(), 0);
    // The range is cut to the measures the score has: first 10 with a count of 4 in a score of 12
    // takes measures 10 and 11.
    const int end = std::min<int>(first + std::max<int>(line.GetBarCount(), 0), score->GetBarCount());
    for (int b = first; b < end; ++b) {
        append(score->GetBar(b)->Rec(), BarRecord::kItems);
    }
    return top;
}

bool CStaffRectCache::Find(const CLine& line, int staff, std::vector<RECT>* out)
{
    const auto index = static_cast<size_t>(line.GetLink());
    if (staff < 0 || index >= m_lines.size() || static_cast<size_t>(staff) >= m_lines[index].size()) {
        return false;
    }
    const Entry& entry = m_lines[index][static_cast<size_t>(staff)];
    if (entry.key.empty()) {
        return false;
    }
    // The key is built only once an entry exists, as it copies the record of every measure on the
    // system. It lands in m_key, a buffer reused between calls.
    const int32_t top = MakeKey(line, staff);
    if (m_key.empty() || entry.key != m_key) {
        return false;
    }
    out->clear();
    out->reserve(entry.rects.size());
    for (const RECT& r : entry.rects) {
        out->push_back(RECT { r.left, r.top + top, r.right, r.bottom + top });
    }
    return true;
}

void CStaffRectCache::Keep(const CLine& line, int staff, const std::vector<RECT>& rects)
{
    if (staff < 0) {
        return;
    }
    const auto index = static_cast<size_t>(line.GetLink());
    if (index >= m_lines.size()) {
        m_lines.resize(index + 1);
    }
    std::vector<Entry>& staves = m_lines[index];
    if (static_cast<size_t>(staff) >= staves.size()) {
        staves.resize(static_cast<size_t>(staff) + 1);
    }
    Entry& entry = staves[static_cast<size_t>(staff)];
    const int32_t top = MakeKey(line, staff);
    entry.key = m_key;
    if (m_key.empty()) {
        entry.rects.clear();
        return;
    }
    entry.rects.clear();
    for (const RECT& r : rects) {
        // A rectangle at 290 under a top line at 300 is kept as -10; with the staff at 350, Find
        // returns 340.
        entry.rects.push_back(RECT { r.left, r.top - top, r.right, r.bottom - top });
    }
}
