// The score that item tests stand their items on: twelve measures on two systems of six, two tracks, laid out at
// 100% with its drawing going to a recording artist.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "draw/CurrentContext.h"
#include "draw/DrawSettings.h"
#include "foundation/ResString.h"
#include "items/ItemShared.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemRecord.h"
#include "score/ScorePages.h"
#include "tests/draw/ArtistTestSupport.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/RecordingArtist.h"
#include "tests/support/ScoreBuilders.h"

class ItemPageTest : public ::testing::Test {
protected:
    static constexpr int kBars = 12;
    static constexpr int kSystemBars = 6;

    // Placeholders in empty measures stay out of the drawing unless a test asks for them.
    explicit ItemPageTest(bool suppressPlaceholders = true) : m_suppressPlaceholders(suppressPlaceholders) {}

    void SetUp() override
    {
        StartDrawingTest();
        RegisterStringTable();
        GetPreferences().SetDefaults();
        Prepare();
        CBarItem::s_suppressPlaceholders = m_suppressPlaceholders;
        m_doc = CVesDoc::Make();
        m_doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, kSystemBars);
        ASSERT_TRUE(Score().BuildStructure(kBars, 2));
        LayOut(100);
        ASSERT_EQ(Score().GetLineCount(), 2);
    }
    void TearDown() override
    {
        CBarItem::s_suppressPlaceholders = false;
        GetPreferences().SetDefaults();
        Current() = CurrentContext {};
        GetDrawFlags() = DrawFlags {};
        GetDrawMetrics() = DrawMetrics {};
        GetItemDrawState() = ItemDrawState {};
    }
    // Settings a fixture needs in force before the score is built.
    virtual void Prepare() {}

    CScore& Score() { return *m_doc->GetScore(); }
    CBar* Bar(int i) { return Score().GetBar(i); }
    CTrkBar* TrkBar(int track, int bar) { return Score().GetTrackBar(track, bar); }
    CStaff* Staff(int track, int bar) { return Bar(bar)->GetLine()->GetStaff(track); }
    // Takes every item out of a track measure.
    void Empty(int track, int bar)
    {
        for (CBarItem* rec : TrkBar(track, bar)->LiveItems()) {
            rec->SetFlags(rec->GetFlags() | BarItemRecord::kRemoved);
        }
        TrkBar(track, bar)->PurgeDeleted();
    }
    void LayOut(int zoom)
    {
        CArtist* artist = Current().artist;
        Current() = CurrentContext {};
        Current().artist = artist;
        Current().doc = m_doc.get();
        Current().score = &Score();
        for (int p = 0; p < Score().GetPageCount(); ++p) {
            Score().GetPage(p)->CalcStaffGaps(false);
        }
        LayOutForZoom(*m_doc, zoom);
    }
    // Puts one item alone into a track measure and answers it, with its measure current.
    template <class T> T* Put(int track, int bar, const fixture::Bytes& stored)
    {
        Empty(track, bar);
        fixture::AddTrackItems(Score(), track, bar, { stored });
        LayOut(100);
        TrkBar(track, bar)->SetContext();
        for (CBarItem* rec : TrkBar(track, bar)->LiveItems()) {
            if (rec->GetType() == stored[ItemRecord::kType]) {
                rec->PrepareDraw();
                return static_cast<T*>(rec);
            }
        }
        return nullptr;
    }
    // Draws the item's own shape through the recorder, which holds only that.
    void Draw(CBarItem* item)
    {
        item->PrepareDraw();
        m_recorder.Clear();
        item->DrawShape();
    }
    std::vector<std::vector<int>> Args(const char* op) const
    {
        std::vector<std::vector<int>> out;
        for (const auto& call : m_recorder.CallsOf(op)) {
            out.push_back(call.args);
        }
        return out;
    }
    std::vector<std::string> Texts(const char* op) const
    {
        std::vector<std::string> out;
        for (const auto& call : m_recorder.CallsOf(op)) {
            out.push_back(call.text);
        }
        return out;
    }

    std::unique_ptr<CVesDoc> m_doc;
    TestImage m_image { 64, 64 };
    RecordingArtist m_recorder;
    ArtistScope m_scope { m_recorder, m_image.DC() };

private:
    bool m_suppressPlaceholders;
};
