// The distribution of a lyric line onto the notes of a voice by the lyric task (hyphens, extenders, skips, tied
// notes, applying again) with its undo, and the lyric items drawn under their notes, extender lines running on over
// a system break.
#include "tests/draw/ArtistTestSupport.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "edit/CLyricTask.h"
#include "foundation/ResString.h"
#include "items/CLyric.h"
#include "items/CLyricLine.h"
#include "items/LyricRecord.h"
#include "items/LyricTokens.h"
#include "items/NoteRecord.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CLyricArray.h"
#include "score/CPage.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemList.h"
#include "score/ScorePages.h"
#include "tests/platform/WinTestSupport.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/RecordingArtist.h"
#include "tests/support/ScoreBuilders.h"

namespace {

using fixture::Bytes;
using fixture::VerseLine;

// Twelve measures on two systems of six, two tracks; notes of voice 0 in track 0.
class Lyrics : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartDrawingTest();
        RegisterStringTable();
        GetPreferences().SetDefaults();
        CBarItem::s_suppressPlaceholders = true;
        m_doc = CVesDoc::Make();
        m_doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 6);
        ASSERT_TRUE(Score().BuildStructure(12, 2));
        LayOut();
    }
    void TearDown() override
    {
        CBarItem::s_suppressPlaceholders = false;
        GetPreferences().SetDefaults();
        Current() = CurrentContext {};
        GetDrawFlags() = DrawFlags {};
    }
    CScore& Score() { return *m_doc->GetScore(); }
    CTrkBar* TrkBar(int bar) { return Score().GetTrackBar(0, bar); }
    void LayOut()
    {
        CArtist* artist = Current().artist;
        Current() = CurrentContext {};
        Current().artist = artist;
        Current().doc = m_doc.get();
        Current().score = &Score();
        LayOutForZoom(*m_doc, 100);
    }
    // Quarter notes at the given positions of a measure; tied ones end a tie.
    void Notes(int bar, const std::vector<uint16_t>& positions, const std::vector<bool>& tied = {})
    {
        std::vector<Bytes> notes;
        for (size_t i = 0; i < positions.size(); ++i) {
            fixture::NoteSpec spec;
            spec.time = static_cast<int16_t>(480 * i);
            spec.pos = positions[i];
            if (i < tied.size() && tied[i]) {
                spec.heads[0].tieBits = HeadRecord::kTieEnds;
            }
            notes.push_back(fixture::Note(spec));
        }
        fixture::AddTrackItems(Score(), 0, bar, notes);
    }
    int AddLine(const LyricLineSpec& spec)
    {
        const std::vector<BYTE> stored = BuildLyricLine(spec);
        std::vector<uint64_t> memory((stored.size() + ItemRecord::kObjectWord + 7) / 8, 0);
        UnpackItems(stored.data(), reinterpret_cast<BYTE*>(memory.data()), 1);
        EXPECT_NE(Score().GetLyricArray()->Add(memory.data()), nullptr);
        Score().GetLyricArray()->ReconstructElements();
        return Score().GetLyricArray()->GetCount() - 1;
    }
    std::unique_ptr<CLyricTask> Apply(int line)
    {
        auto task = std::make_unique<CLyricTask>();
        EXPECT_TRUE(task->Begin(m_doc.get(), 0, line));
        EXPECT_TRUE(task->PlaceLyrics(line));
        return task;
    }
    // Applying respaces the measures for the words, so a syllable is told by the note it stands on: the note's
    // index in its measure (the first note of the measure's voice 0 is 0), at the note's time and position.
    struct Placed {
        int bar;
        int note;
        int syllable;
        BYTE flags;
        bool operator==(const Placed&) const = default;
    };
    std::vector<Placed> Placements(int first, int last)
    {
        std::vector<Placed> out;
        for (int b = first; b <= last; ++b) {
            std::vector<CBarItem*> notes;
            for (CBarItem* item : TrkBar(b)->LiveItems()) {
                if (item->IsNote()) {
                    notes.push_back(item);
                }
            }
            for (CBarItem* item : TrkBar(b)->LiveItems()) {
                if (item->IsLyric() && !item->IsRemoved()) {
                    auto* lyric = static_cast<CLyric*>(item);
                    const auto note = std::find_if(notes.begin(), notes.end(), [&](CBarItem* n) {
                        return n->GetTime() == lyric->GetTime() && n->GetPos() == lyric->GetPos();
                    });
                    out.push_back({ b, note != notes.end() ? static_cast<int>(note - notes.begin()) : -1,
                                    lyric->GetSyllableIndex(), lyric->GetLyricFlags() });
                }
            }
        }
        return out;
    }
    // Every record of the measures and of the lyric array, byte for byte.
    std::vector<BYTE> Snapshot(int first, int last)
    {
        std::vector<BYTE> out;
        for (int b = first; b <= last; ++b) {
            for (CBarItem* item = TrkBar(b)->GetItemBuffer(); item != nullptr && !item->IsEndRecord();
                 item = item->GetNext()) {
                out.insert(out.end(), item->Rec(), item->Rec() + item->GetSize() - ItemRecord::kObjectWord);
            }
        }
        for (int i = 0; i < Score().GetLyricArray()->GetCount(); ++i) {
            CLyricLine* line = Score().GetLyricLine(i);
            out.insert(out.end(), line->Rec(), line->Rec() + line->GetSize() - ItemRecord::kObjectWord);
        }
        return out;
    }

    std::unique_ptr<CVesDoc> m_doc;
    TestImage m_image { 64, 64 };
    RecordingArtist m_recorder;
    ArtistScope m_scope { m_recorder, m_image.DC() };
};

TEST_F(Lyrics, DistributionsOnFourNotes)
{
    struct Case {
        std::string text;
        std::vector<Placed> placed;
    };
    constexpr BYTE H = LyricRecord::kHyphen;
    constexpr BYTE E = LyricRecord::kExtender;
    const Case cases[] = {
        { "Hel-lo world", { { 1, 0, 0, 0 }, { 1, 0, 1, H }, { 1, 1, 2, 0 }, { 1, 2, 3, 0 } } },
        { "love_ _ you", { { 1, 0, 0, E }, { 1, 1, 1, E }, { 1, 2, 2, 0 }, { 1, 3, 3, 0 } } },
        { "a  b", { { 1, 0, 0, 0 }, { 1, 2, 2, 0 } } },
        // More syllables than notes: the rest stay unplaced; the walk ran on to the score's end, so the last note's
        // next note lies in a later measure.
        { "one two three four five",
          { { 1, 0, 0, 0 }, { 1, 1, 1, 0 }, { 1, 2, 2, 0 }, { 1, 3, 3, LyricRecord::kNextLater } } },
    };
    Notes(1, { 100, 350, 600, 850 });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LyricLineSpec spec = VerseLine(c.text);
        spec.firstBar = 1;
        const int line = AddLine(spec);
        auto task = Apply(line);
        EXPECT_EQ(Placements(1, 1), c.placed);
        task->Undo();
        EXPECT_TRUE(Placements(1, 1).empty());
    }
}

// Tied notes take no syllable with the option on, unless an extender runs over them.
TEST_F(Lyrics, TiedNotesWithAndWithoutTheSkipOption)
{
    Notes(1, { 100, 350, 600, 850 }, { false, true, false, false });
    LyricLineSpec spec = VerseLine("a b c");
    spec.firstBar = 1;
    const int line = AddLine(spec);
    for (bool skip : { false, true }) {
        SCOPED_TRACE(skip);
        GetPreferences().SetSkipTiedInLyrics(skip);
        auto task = Apply(line);
        std::vector<int> notes;
        for (const Placed& p : Placements(1, 1)) {
            notes.push_back(p.note);
        }
        EXPECT_EQ(notes, skip ? (std::vector<int> { 0, 2, 3 }) : (std::vector<int> { 0, 1, 2 }));
        task->Undo();
    }
    LyricLineSpec held = VerseLine("a_ b c");
    held.firstBar = 1;
    GetPreferences().SetSkipTiedInLyrics(true);
    auto task = Apply(AddLine(held));
    std::vector<int> notes;
    for (const Placed& p : Placements(1, 1)) {
        notes.push_back(p.note);
    }
    EXPECT_EQ(notes, (std::vector<int> { 0, 1, 2, 3 }));
}

// Applying again replaces the line's items; Undo gives back the lyric array and the measures byte for byte, and
// doing it again redoes.
TEST_F(Lyrics, ReapplyReplacesAndUndoRestoresBytes)
{
    Notes(1, { 100, 350, 600, 850 });
    LyricLineSpec spec = VerseLine("one two");
    spec.firstBar = 1;
    const int line = AddLine(spec);
    auto first = Apply(line);
    EXPECT_EQ(Placements(1, 1).size(), 2u);
    const std::vector<BYTE> before = Snapshot(0, 3);
    auto second = Apply(line);
    EXPECT_EQ(Placements(1, 1).size(), 2u);
    const std::vector<BYTE> after = Snapshot(0, 3);
    EXPECT_NE(before, after);
    second->Undo();
    EXPECT_EQ(Snapshot(0, 3), before);
    second->Undo();
    EXPECT_EQ(Snapshot(0, 3), after);
    // No notes at all from the line's measure on: nothing changes and the task succeeds.
    LyricLineSpec empty = VerseLine("la");
    empty.firstBar = 7;
    const std::vector<BYTE> now = Snapshot(0, 11);
    auto none = Apply(AddLine(empty));
    EXPECT_EQ(Snapshot(0, 11).size(), now.size() + BuildLyricLine(empty).size());
}

// Applied words take their room at once, the room a justify gives them, and one Undo takes the words and the room
// away together.
TEST_F(Lyrics, AppliedWordsWidenTheirMeasuresAtOnceAndOneUndoNarrowsThem)
{
    Notes(1, { 100, 350, 600, 850 });
    Notes(2, { 100, 350, 600, 850 });
    for (int b : { 1, 2 }) {
        ASSERT_TRUE(Score().GetBar(b)->RebuildBeatChart(0, 1));
    }
    // The widths the measures ask for, as the layout reads them from the charts.
    auto widths = [&] {
        EXPECT_TRUE(Score().RecalcLayout());
        return std::vector<int> { Score().GetBar(1)->GetNaturalWidth(), Score().GetBar(2)->GetNaturalWidth(),
                                  Score().GetBar(3)->GetNaturalWidth() };
    };
    const std::vector<int> bare = widths();
    const std::vector<BYTE> before = Snapshot(0, 3);
    // The last word's hyphen stands on the barline: the next measure keeps room for it too.
    LyricLineSpec spec = VerseLine("Won-der-ful-ly ex-tra-or-di-nar-i-ly");
    spec.firstBar = 1;
    auto task = Apply(AddLine(spec));
    const std::vector<int> sung = widths();
    EXPECT_GT(sung[0], bare[0]);
    EXPECT_GT(sung[1], bare[1]);
    const std::vector<BYTE> applied = Snapshot(0, 3);
    // What Measures > Justify would make of the measures now changes nothing.
    for (int b : { 1, 2, 3 }) {
        ASSERT_TRUE(Score().GetBar(b)->RebuildBeatChart(0, 1));
    }
    EXPECT_EQ(Snapshot(0, 3), applied);
    EXPECT_EQ(widths(), sung);
    task->Undo();
    EXPECT_EQ(Snapshot(0, 3).size(), before.size() + BuildLyricLine(spec).size());
    EXPECT_EQ(widths(), bare);
    EXPECT_TRUE(Placements(1, 3).empty());
    task->Undo();
    EXPECT_EQ(widths(), sung);
    EXPECT_EQ(Snapshot(0, 3), applied);
}

// A syllable is centred under its note; its width is measured once and kept in the line; an item whose syllable is
// gone is marked removed.
TEST_F(Lyrics, DrawingCentresMeasuresOnceAndDropsLostItems)
{
    Notes(1, { 100, 350, 600, 850 });
    LyricLineSpec spec = VerseLine("Hel-lo world");
    spec.firstBar = 1;
    const int line = AddLine(spec);
    auto task = Apply(line);
    // Applying laid the systems out again: the page is drawn from the new layout.
    LayOut();
    CLyric* hel = nullptr;
    for (CBarItem* item : TrkBar(1)->LiveItems()) {
        if (item->IsLyric()) {
            hel = static_cast<CLyric*>(item);
            break;
        }
    }
    ASSERT_NE(hel, nullptr);
    TrkBar(1)->SetContext();
    m_recorder.Clear();
    hel->PrepareDraw();
    hel->DrawShape();
    const auto calls = m_recorder.CallsOf("DrawTextLeft");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "Hel");
    // Measured once and kept: by the room the measure made for the word when it was applied.
    const BYTE* entry = Score().GetLyricLine(line)->GetSyllable(0);
    EXPECT_GT(LoadI16(entry + SyllableRecord::kWidth), 0);
    const int width = hel->ScaleToView(LoadI16(entry + SyllableRecord::kWidth));
    const int half = Current().staff->GetSpace() >> 1;
    ASSERT_EQ(Placements(1, 1).front().note, 0);
    EXPECT_NEAR(calls[0].args[0], Current().bar->PosToX(hel->GetPos()) + half - width / 2, 1);
    CRect box;
    hel->GetRect(&box);
    EXPECT_NEAR(box.left, calls[0].args[0], 1);
    // The syllable index points past the line: removed.
    hel->SetLyric(static_cast<int16_t>(line), 40, 0);
    hel->DrawShape();
    EXPECT_TRUE(hel->IsRemoved());
}

// A line with the connector mark joins two words with "^", which is not drawn, and draws its extender lines higher
// than the words' baseline; a line without it draws "^" as typed and its extenders on the baseline.
TEST_F(Lyrics, AConnectorMarkHidesTheJoinersAndRaisesTheExtenders)
{
    Notes(1, { 100, 350, 600, 850 });
    for (BYTE mark : { BYTE { 0 }, BYTE { 1 } }) {
        SCOPED_TRACE(static_cast<int>(mark));
        LyricLineSpec spec = VerseLine("to^and fro_ go");
        spec.firstBar = 1;
        const int line = AddLine(spec);
        StoreU8(Score().GetLyricLine(line)->Rec() + LyricLineRecord::kConnector, mark);
        auto task = Apply(line);
        LayOut();
        std::vector<CLyric*> lyrics;
        for (CBarItem* item : TrkBar(1)->LiveItems()) {
            if (item->IsLyric() && static_cast<CLyric*>(item)->GetLineIndex() == line) {
                lyrics.push_back(static_cast<CLyric*>(item));
            }
        }
        ASSERT_GE(lyrics.size(), 2u);
        TrkBar(1)->SetContext();
        m_recorder.Clear();
        for (CLyric* lyric : lyrics) {
            lyric->PrepareDraw();
            lyric->DrawShape();
        }
        const auto texts = m_recorder.CallsOf("DrawTextLeft");
        ASSERT_GE(texts.size(), 2u);
        EXPECT_EQ(texts[0].text, mark != 0 ? "toand" : "to^and");
        EXPECT_EQ(texts[1].text, "fro");
        const auto lines = m_recorder.CallsOf("DrawThickLine");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].args[1], lines[0].args[3]);
        if (mark != 0) {
            EXPECT_LT(lines[0].args[1], texts[1].args[1]) << "raised above the baseline";
        } else {
            EXPECT_EQ(lines[0].args[1], texts[1].args[1]) << "on the baseline";
        }
    }
}

// An extender from the last measure of a system runs to its right edge and on at the next system's start up to
// its first note; under a bold-only font it is thicker.
TEST_F(Lyrics, ExtenderRunsOnOverTheSystemBreak)
{
    // The first system holds measures 1 to 5: the sixth does not fit beside its clef and time signature.
    Notes(4, { 700 });
    Notes(5, { 300 });
    for (BYTE style : { BYTE { 0 }, BYTE { 1 } }) {
        SCOPED_TRACE(style);
        LyricLineSpec spec = VerseLine("hold_ on");
        spec.runs[0].font[4] = style;
        spec.firstBar = 4;
        auto task = Apply(AddLine(spec));
        CLyric* hold = nullptr;
        for (CBarItem* item : TrkBar(4)->LiveItems()) {
            if (item->IsLyric()) {
                hold = static_cast<CLyric*>(item);
            }
        }
        ASSERT_NE(hold, nullptr);
        EXPECT_EQ(hold->GetLyricFlags(), LyricRecord::kExtender | LyricRecord::kNextLater);
        TrkBar(4)->SetContext();
        m_recorder.Clear();
        hold->PrepareDraw();
        hold->DrawShape();
        const auto lines = m_recorder.CallsOf("DrawThickLine");
        ASSERT_EQ(Score().GetLine(0)->GetFirstBar() + Score().GetLine(0)->GetBarCount(), 5);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].args[2], Score().GetBar(4)->GetRight());
        CBar* next = Score().GetBar(5);
        EXPECT_EQ(lines[1].args[0], next->GetNotesStartX());
        CBarItem* on = nullptr;
        for (CBarItem* item : TrkBar(5)->LiveItems()) {
            on = on == nullptr && item->IsNote() ? item : on;
        }
        ASSERT_NE(on, nullptr);
        EXPECT_EQ(lines[1].args[2], next->PosToX(on->GetPos()) + next->GetLine()->GetStaff(0)->GetSpace());
        EXPECT_GT(lines[1].args[1], lines[0].args[1]);
        EXPECT_EQ(lines[0].args[4], hold->ScaleToView(style == 1 ? 15 : 10));
        task->Undo();
    }
}

} // namespace
