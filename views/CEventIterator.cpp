/*
 * Two storage layouts are walked as one stream: a track's records, stepped with NextRecord up to
 * an end record, and a measure's own item array, stepped by index. The sign of m_nTrack picks the
 * layout wherever the two differ. Begin sets the position, Peek moves it to the next live item and
 * crosses measures through NextMeasure, and Next and SeekTime are built on Peek. A null m_pBar
 * marks a walk that is exhausted or never started.
 */
#include "views/CEventIterator.h"

#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CItemArray.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"

void CEventIterator::Begin(CScore* score, int track, uint16_t measure)
{
    m_pScore = score;
    m_nTrack = track;
    m_nIndex = 0;
    m_pItem = nullptr;
    m_pTrkBar = nullptr;
    m_pBar = nullptr;
    m_nMeasure = measure;
    m_nMeasureStart = 0;
    // A null score or an index out of range leaves m_pBar null, so Next just returns null.
    if (score == nullptr || measure >= score->GetBarCount() ||
        (track >= 0 && (track >= score->GetTrackCount() || score->GetTrkBarArray(track) == nullptr))) {
        return;
    }
    m_pBar = score->GetBar(measure);
    m_nMeasureStart = score->GetBarStartTime(measure);
    if (track < 0) {
        CItemArray* items = m_pBar->GetItems();
        m_pItem = items != nullptr && items->GetCount() > 0 ? static_cast<CBarItem*>(items->GetAt(0)) : nullptr;
    } else {
        m_pTrkBar = score->GetTrackBar(track, measure);
        m_pItem = m_pTrkBar != nullptr ? m_pTrkBar->GetItemBuffer() : nullptr;
    }
}

bool CEventIterator::NextMeasure()
{
    if (m_pScore == nullptr || m_pBar == nullptr || m_pBar->IsLastBar() || m_nMeasure + 1 >= m_pScore->GetBarCount()) {
        return false;
    }
    // The length must come from the measure being left, so it is added before m_pBar moves on: a
    // start of 960 and a length of 480 put the next measure at 1440.
    m_nMeasureStart += m_pBar->GetPlayLength();
    ++m_nMeasure;
    m_pBar = m_pScore->GetBar(m_nMeasure);
    m_nIndex = 0;
    if (m_nTrack < 0) {
        CItemArray* items = m_pBar->GetItems();
        m_pItem = items != nullptr && items->GetCount() > 0 ? static_cast<CBarItem*>(items->GetAt(0)) : nullptr;
    } else {
        m_pTrkBar = m_pScore->GetTrackBar(m_nTrack, m_nMeasure);
        m_pItem = m_pTrkBar != nullptr ? m_pTrkBar->GetItemBuffer() : nullptr;
    }
    return true;
}

CBarItem* CEventIterator::Peek()
{
    if (m_pBar == nullptr) {
        return nullptr;
    }
    for (;;) {
        bool atEnd = false;
        if (m_nTrack < 0) {
            CItemArray* items = m_pBar->GetItems();
            atEnd = items == nullptr || m_nIndex >= items->GetCount();
            if (!atEnd) {
                m_pItem = static_cast<CBarItem*>(items->GetAt(m_nIndex));
            }
        } else {
            // A buffer that ends without its end record ends the measure all the same.
            atEnd = m_pItem == nullptr || m_pItem->IsEndRecord();
        }
        // An empty measure, or one without a track measure, ends at once. So m_pTrkBar is never
        // null where NextRecord is called.
        if (atEnd) {
            if (!NextMeasure()) {
                m_pBar = nullptr;
                m_pItem = nullptr;
                return nullptr;
            }
            continue;
        }
        if (!m_pItem->IsRemoved()) {
            return m_pItem;
        }
        if (m_nTrack < 0) {
            ++m_nIndex;
        } else {
            m_pItem = m_pTrkBar->NextRecord(m_pItem);
        }
    }
}

CBarItem* CEventIterator::Next()
{
    CBarItem* item = Peek();
    if (item == nullptr) {
        return nullptr;
    }
    if (m_nTrack < 0) {
        ++m_nIndex;
    } else {
        // Only the place within the measure moves here, so GetMeasureStart and GetTrackBar still
        // belong to the item being returned.
        m_pItem = m_pTrkBar->NextRecord(item);
    }
    return item;
}

void CEventIterator::SeekTime(int32_t time)
{
    Begin(m_pScore, m_nTrack, 0);
    while (CBarItem* item = Peek()) {
        bool reached = false;
        if (item->IsNoteOrRaw()) {
            for (int16_t h = 0; h < item->GetPartCount() && !reached; ++h) {
                // Read as a signed 16-bit value, a head's start may lie before its measure.
                reached = m_nMeasureStart + static_cast<int16_t>(item->GetPartStart(h)) >= time;
            }
        } else {
            reached = m_nMeasureStart + item->GetTime() >= time;
        }
        if (reached) {
            // Peek has not consumed this item, so the following Next returns it.
            return;
        }
        Next();
    }
}
