#pragma once
// A score of four measures on two staves, laid out at 100 %, whose notes, rests and multi-measure rests draw
// through a recording artist: each test adds the items it needs, draws or measures them and reads the calls.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "draw/CurrentContext.h"
#include "draw/DrawSettings.h"
#include "foundation/ModifierKeys.h"
#include "items/ItemShared.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/RecordingArtist.h"
#include "tests/support/ScoreBuilders.h"

class NoteItemsOnStaff : public ::testing::Test {
protected:
    void SetUp() override
    {
        Current() = CurrentContext {};
        GetDrawFlags() = DrawFlags {};
        GetItemDrawState() = ItemDrawState {};
        GetHitState() = HitState {};
        GetModifierKeys() = ModifierKeys {};
        m_doc = CVesDoc::Make();
        m_doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 2);
        ASSERT_TRUE(Score().BuildStructure(Bars(), 2));
        m_doc->LayoutAllPages(FALSE);
        for (int l = 0; l < Score().GetLineCount(); ++l) {
            for (int s = 0; s < 2; ++s) {
                CStaff* staff = Score().GetLine(l)->GetStaff(s);
                staff->SetStaffFlags(staff->GetStaffFlags() | StaffRecord::kDrawn);
            }
        }
        // Distinct widths for the heads whose widths decide placement.
        m_artist.SetCharWidth(64, 12);
        m_artist.SetCharWidth(65, 10);
        Current() = CurrentContext {};
    }
    void TearDown() override
    {
        Current() = CurrentContext {};
        GetItemDrawState() = ItemDrawState {};
        GetModifierKeys() = ModifierKeys {};
    }
    virtual int Bars() const { return 4; }

    CScore& Score() { return *m_doc->GetScore(); }
    // Adds a record to a track measure and answers the live item there at its position, with the measure's
    // context set and the recording artist current.
    CBarItem* Add(const fixture::Bytes& record, int track = 0, int bar = 0)
    {
        fixture::AddTrackItems(Score(), track, bar, { record });
        return Item(track, bar, LoadU16(record.data() + BarItemRecord::kPos), record[ItemRecord::kType]);
    }
    CBarItem* Item(int track, int bar, uint16_t pos, BYTE type)
    {
        CTrkBar* trkBar = Score().GetTrackBar(track, bar);
        trkBar->SetContext();
        Current().artist = &m_artist;
        for (CBarItem* item : fixture::Records(*trkBar)) {
            if (item->GetPos() == pos && item->GetType() == type) {
                return item;
            }
        }
        return nullptr;
    }
    // Draws an item as its measure does, the calls of earlier drawings cleared.
    void Draw(CBarItem* item)
    {
        m_artist.Clear();
        item->PrepareDraw();
        item->DrawItem();
    }
    CStaff* Staff(int track = 0, int line = 0) { return Score().GetLine(line)->GetStaff(track); }
    int32_t X(uint16_t pos, int bar = 0) { return Score().GetBar(bar)->PosToX(pos); }
    int32_t Y(int line, int track = 0) { return Staff(track)->StaffPosToY(line); }
    // The calls of one operation whose third argument (the glyph of symbol calls) is code.
    std::vector<RecordingArtist::Call> Symbols(int code, const char* op = "DrawSymbol")
    {
        std::vector<RecordingArtist::Call> found;
        for (const auto& call : m_artist.CallsOf(op)) {
            if (call.args.size() > 2 && call.args[2] == code) {
                found.push_back(call);
            }
        }
        return found;
    }

    std::unique_ptr<CVesDoc> m_doc;
    RecordingArtist m_artist;
};
