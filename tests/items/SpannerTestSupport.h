#pragma once
// A laid-out document for the spanner tests: 4 measures of 2 tracks, 2 measures to a system, a recording artist
// current, and helpers that put records into track measures and read them back with their context set.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "draw/CurrentContext.h"
#include "items/CTieType.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/RecordingArtist.h"
#include "tests/support/ScoreBuilders.h"

class SpannerScore : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_doc = CVesDoc::Make();
        m_doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 2);
        ASSERT_TRUE(Score().BuildStructure(4, 2));
        m_doc->LayoutAllPages(FALSE);
        Current() = CurrentContext {};
        m_artist.Clear();
    }
    void TearDown() override { Current() = CurrentContext {}; }

    CScore& Score() { return *m_doc->GetScore(); }
    void Add(int track, int bar, const std::vector<fixture::Bytes>& records)
    {
        fixture::AddTrackItems(Score(), track, bar, records);
    }
    // Live record i of a track measure, the context set to it and the artist current.
    template <class T = CBarItem> T* At(int track, int bar, int i)
    {
        CTrkBar* trkBar = Score().GetTrackBar(track, bar);
        trkBar->SetContext();
        Current().artist = &m_artist;
        return static_cast<T*>(fixture::Records(*trkBar).at(static_cast<size_t>(i)));
    }
    // The first live record of a type in a track measure, the context set.
    template <class T = CBarItem> T* First(int track, int bar, BYTE type)
    {
        CTrkBar* trkBar = Score().GetTrackBar(track, bar);
        trkBar->SetContext();
        Current().artist = &m_artist;
        for (CBarItem* rec : fixture::Records(*trkBar)) {
            if (rec->GetType() == type) {
                return static_cast<T*>(rec);
            }
        }
        return nullptr;
    }
    std::vector<POINT> Points(CTieType* item)
    {
        std::vector<POINT> points(static_cast<size_t>(item->PointCapacity()));
        points.resize(static_cast<size_t>(item->GetPoints(points.data())));
        return points;
    }

    std::unique_ptr<CVesDoc> m_doc;
    RecordingArtist m_artist;
};
