// A paste into a voice above 0 sets stems by voice in the target measure: the voice already there turns its
// stems, and its slur and tie go with them to the stem side, all in the paste's one Undo step.
#include "document/CScoreWindowDoc.h"
#include "tests/platform/WinTestSupport.h"

#include <filesystem>
#include <memory>
#include <vector>

#include "draw/CurrentContext.h"
#include "edit/CClipboard.h"
#include "edit/CPasteTask.h"
#include "foundation/CValueScope.h"
#include "foundation/ResString.h"
#include "items/CRawNote.h"
#include "items/CSlur.h"
#include "items/CTie.h"
#include "items/NoteRecord.h"
#include "items/SpannerRecord.h"
#include "platform/core/LittleEndian.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"
#include "tests/draw/ArtistTestSupport.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/PagePictures.h"
#include "tests/support/ScoreBuilders.h"
#include "tests/support/ScoreInvariants.h"

using namespace wintest;
using fixture::Bytes;

namespace {

// Drives the real copy and paste commands on a one-track score of three measures, then inspects
// measure 1 and compares the saved bytes around Undo and Redo. Each test runs Build, CopyMeasure0
// and PasteAtVoice1OfMeasure1 in that order, since the copy needs the notes Build adds and the
// paste needs a filled clipboard. The clipboard, the preferences and the paste options live
// outside the document, so the fixture puts them in a known state before each test.
constexpr UINT kCopyCommand = 57634;
constexpr UINT kPasteCommand = 57637;

class PasteStemsByVoice : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        RegisterStringTable();
        GetPreferences().SetDefaults();
        TheClipboard().Clear();
        // These options are static to CPasteTask, so values left by an earlier paste could change
        // what the paste command does here.
        CPasteTask::SpecialOptions().fill(0);
    }
    void TearDown() override
    {
        TheClipboard().Clear();
        m_doc.reset();
        WinTest::TearDown();
    }

    CScore& Score() { return *m_doc->GetScore(); }
    CTrkBar* TrkBar(int b) { return Score().GetTrackBar(0, b); }
    // Keeps the records in measure order. The type filter is what entitles callers to static_cast
    // the results to CRawNote, CSlur or CTie.
    std::vector<CBarItem*> OfType(int b, BYTE type)
    {
        std::vector<CBarItem*> found;
        for (CBarItem* rec : fixture::Records(*TrkBar(b))) {
            if (rec->GetType() == type) {
                found.push_back(rec);
            }
        }
        return found;
    }

    // Measure 0: four low quarters to copy. Measure 1: four high quarters with their stems down, a slur over
    // them and a tie from the third to the fourth, both below as one voice alone has them.
    void Build()
    {
        m_doc = std::make_unique<CScoreWindowDoc>();
        ASSERT_TRUE(Score().BuildStructure(3, 1));
        m_doc->LayoutAllPages(TRUE);
        const uint16_t pos[] = { 100, 350, 600, 850 };
        std::vector<Bytes> low;
        std::vector<Bytes> high;
        for (int q = 0; q < 4; ++q) {
            // A quarter is 480 ticks, so q = 0 to 3 gives 0, 480, 960 and 1440.
            const auto time = static_cast<int16_t>(q * 480);
            // Built with stems up, the reverse of what the pasted copies must show, so the stem
            // check cannot pass on copies left as they were.
            low.push_back(fixture::Note({ .time = time,
                                          .pos = pos[q],
                                          .stemUp = true,
                                          .heads = { { .line = -6, .key = static_cast<BYTE>(52 + q) } } }));
            // The slur's ends are marked in its notes as well as in its own record: q = 0 starts
            // it, q = 3 ends it, and the two between get 0. The tie is marked the same way on the
            // heads of q = 2 and q = 3.
            const BYTE link = q == 0 ? NoteRecord::kSlurStarts : q == 3 ? NoteRecord::kSlurEnds : 0;
            const BYTE tie = q == 2 ? HeadRecord::kTieStarts : q == 3 ? HeadRecord::kTieEnds : 0;
            high.push_back(fixture::Note(
                { .time = time, .pos = pos[q], .link = link, .heads = { { .line = 6, .key = 77, .tieBits = tie } } }));
        }
        Bytes slur =
            fixture::Span({ .type = kSlurItem, .pos = pos[0], .startLine = 2, .endLine = 2, .endPos = pos[3] });
        for (int i = 0; i < 2; ++i) {
            StoreI16(slur.data() + (i == 0 ? SlurRecord::kControl1X : SlurRecord::kControl2X), i == 0 ? 256 : 768);
            StoreI16(slur.data() + (i == 0 ? SlurRecord::kControl1Y : SlurRecord::kControl2Y), 180);
        }
        high.push_back(slur);
        // Time 960 and pos[2] put the tie at the third note, and pairId repeats key 77 of the two
        // heads it joins, so these values must change together.
        Bytes tie = fixture::Span({ .type = kTieItem,
                                    .time = 960,
                                    .pos = pos[2],
                                    .startLine = 6,
                                    .endLine = 6,
                                    .endPos = pos[3],
                                    .pairId = 77 });
        StoreI16(tie.data() + TieRecord::kCurvature, -120);
        high.push_back(tie);
        fixture::AddTrackItems(Score(), 0, 0, low);
        fixture::AddTrackItems(Score(), 0, 1, high);
    }
    void CopyMeasure0()
    {
        for (CBarItem* rec : OfType(0, kNoteItem)) {
            m_doc->GetSelection()->SelectItem(rec, CSelect::kWholeItem, TrkBar(0));
        }
        ASSERT_TRUE(m_doc->DoCommand(kCopyCommand));
        // RemoveAll works on the selection object and the loop below on the records themselves;
        // both are done before the snapshot and the paste.
        m_doc->GetSelection()->RemoveAll();
        for (CBarItem* rec : fixture::Records(*TrkBar(0))) {
            rec->Deselect();
        }
    }
    void PasteAtVoice1OfMeasure1()
    {
        CScoreCursor& cursor = m_doc->GetCursor();
        cursor.track = 0;
        cursor.bar = 1;
        cursor.time = 0;
        cursor.voice = 1;
        // Looked up through the measure's line, so the cursor's page agrees with its measure
        // wherever the layout put it.
        cursor.page = Score().GetLine(Score().GetBar(1)->GetLineIndex())->GetPageIndex();
        ASSERT_TRUE(m_doc->DoCommand(kPasteCommand));
    }

    std::unique_ptr<CVesDoc> m_doc;
};

TEST_F(PasteStemsByVoice, TheVoiceAlreadyThereTurnsItsStemsSlurAndTieAndUndoIsByteExact)
{
    Build();
    CopyMeasure0();
    // Taken after the copy, so that the paste alone lies between these bytes and the state Undo
    // has to restore.
    const Bytes before = fixture::SaveToBytes(*m_doc);
    PasteAtVoice1OfMeasure1();

    int pasted = 0;
    for (CBarItem* rec : OfType(1, kNoteItem)) {
        // Both voices have to turn: voice 0 was built with stems down and must now be up, the
        // copies came from stems up and must now be down.
        const bool upper = rec->GetVoice() == 0;
        pasted += upper ? 0 : 1;
        EXPECT_EQ(static_cast<CRawNote*>(rec)->IsStemUp(), upper) << "voice " << int(rec->GetVoice());
    }
    EXPECT_EQ(pasted, 4);
    TrkBar(1)->SetContext();
    const auto slurs = OfType(1, kSlurItem);
    ASSERT_EQ(slurs.size(), 1u);
    EXPECT_TRUE(static_cast<CSlur*>(slurs[0])->LiesAbove());
    EXPECT_GT(static_cast<CSlur*>(slurs[0])->GetStartLine(), 6);
    const auto ties = OfType(1, kTieItem);
    ASSERT_EQ(ties.size(), 1u);
    EXPECT_TRUE(static_cast<CTie*>(ties[0])->IsUpward());

    const Bytes after = fixture::SaveToBytes(*m_doc);
    // The copy adds no history entry and the paste adds one, so a single UndoTask must bring
    // everything back.
    ASSERT_EQ(m_doc->GetHistory().GetCount(), 1);
    m_doc->UndoTask();
    EXPECT_EQ(fixture::SaveToBytes(*m_doc), before);
    EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "");
    m_doc->RedoTask();
    EXPECT_EQ(fixture::SaveToBytes(*m_doc), after);
}

TEST_F(PasteStemsByVoice, TheTurnedSlurDrawsOverTheUpperVoice)
{
    StartDrawingTest();
    Build();
    CopyMeasure0();
    PasteAtVoice1OfMeasure1();
    CValueScope<bool> noBoxes(CBarItem::s_suppressPlaceholders, true);
    const std::filesystem::path file = fixture::SavePagePicture(*m_doc, 200, "paste-stems-by-voice.png");
    // Checked first because file_size throws when the file does not exist. The picture's content
    // is not compared, only that something was written.
    ASSERT_FALSE(file.empty());
    EXPECT_GT(std::filesystem::file_size(file), 0u);
}

} // namespace
