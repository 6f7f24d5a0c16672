// The eraser's commands on what the last hit found: a head, a whole note, a mark, pedal changes, a bracket in every
// system, a page text; each one undo step that gives the file back byte for byte, and nothing without a hit.
#include "document/CScoreWindowDoc.h"
#include "tests/platform/WinTestSupport.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "edit/CDeleteTask.h"
#include "edit/CEraseTask.h"
#include "foundation/ResString.h"
#include "items/CPageText.h"
#include "items/CPedal.h"
#include "items/CRawNote.h"
#include "items/ItemShared.h"
#include "items/SpannerRecord.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/LittleEndian.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CScoreTask.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"
#include "score/ScoreHeader.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/ScoreBuilders.h"

using namespace wintest;
using fixture::Bytes;

namespace {

class EraseTasks : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        RegisterStringTable();
        GetPreferences().SetDefaults();
        SetMessageBoxResponder([](const MessageBoxRequest&) { return IDOK; });
        GetHitState() = HitState {};
    }
    void TearDown() override
    {
        SetMessageBoxResponder({});
        GetHitState() = HitState {};
        m_doc.reset();
        WinTest::TearDown();
    }
    // Six measures, three to a system, on two tracks. Track 0, measure 1: a chord of three heads with two marks at
    // 0, a one-head note at 480, a pedal with two changes at 960. A page text; a bracket over both staves.
    void Build()
    {
        m_doc = std::make_unique<CScoreWindowDoc>();
        m_doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 3);
        ASSERT_TRUE(Score().BuildStructure(6, 2));
        m_doc->LayoutAllPages(TRUE);
        fixture::NoteSpec chord { .time = 0, .pos = 100, .value = 2 };
        chord.heads = { fixture::HeadSpec { .line = 0, .key = 60 }, fixture::HeadSpec { .line = 2, .key = 64 },
                        fixture::HeadSpec { .line = 4, .key = 67 } };
        chord.marks = { fixture::MarkSpec {}, fixture::MarkSpec {} };
        Bytes pedal = fixture::Item({ .type = kPedalItem,
                                      .time = 960,
                                      .pos = 600,
                                      .storedSize = BendRecord::kStoredSize + 2 * BendRecord::kPointSize });
        StoreI16(pedal.data() + BendRecord::kPointCount, 2);
        fixture::AddTrackItems(Score(), 0, 1,
                               { fixture::Note(chord), fixture::Note({ .time = 480, .pos = 350 }), pedal });
        fixture::AddPageText(Score(), fixture::PageText(0, "Title", 0));
        for (int l = 0; l < Score().GetLineCount(); ++l) {
            Score().GetLine(l)->GetStaff(0)->SetBracket(0, 1, 1, 0, 0);
        }
        m_doc->GetCursor().track = 0;
        m_doc->GetCursor().bar = 1;
    }

public:
    CScore& Score() { return *m_doc->GetScore(); }
    CBarItem* Find(BYTE type, int time)
    {
        for (CBarItem* rec : fixture::Records(*Score().GetTrackBar(0, 1))) {
            if (rec->GetType() == type && rec->GetSignedTime() == time) {
                return rec;
            }
        }
        return nullptr;
    }
    Bytes Save() { return fixture::SaveToBytes(*m_doc); }

    std::unique_ptr<CVesDoc> m_doc;
};

TEST_F(EraseTasks, EachErasesWhatWasHitAndUndoGivesTheFileBack)
{
    struct Case {
        const char* name;
        UINT command;
        std::function<void(EraseTasks&)> hit;
        std::function<void(EraseTasks&)> check;
    };
    const auto hitItem = [](BYTE type, int time, int16_t part, int16_t tool = 0) {
        return [=](EraseTasks& f) {
            GetHitState().item = f.Find(type, time);
            GetHitState().part = part;
            GetHitState().tool = tool;
        };
    };
    const auto heads = [](EraseTasks& f) {
        std::vector<int> keys;
        auto* chord = static_cast<CRawNote*>(f.Find(kNoteItem, 0));
        for (int h = 0; chord != nullptr && h < chord->GetHeadCount(); ++h) {
            keys.push_back(chord->GetHeadKey(h));
        }
        // The note lays its heads out in its own order.
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    const std::vector<Case> cases = {
        { "one head of a three-note chord", CEraseTask::kCommand, hitItem(kNoteItem, 0, 1),
          [&](EraseTasks& f) {
              EXPECT_EQ(heads(f), (std::vector<int> { 60, 67 }));
              EXPECT_EQ(static_cast<CRawHead*>(f.Find(kNoteItem, 0))->GetMarkCount(), 2);
          } },
        { "the only head of a note", CEraseTask::kCommand, hitItem(kNoteItem, 480, 0),
          [](EraseTasks& f) { EXPECT_EQ(f.Find(kNoteItem, 480), nullptr); } },
        { "a mark", CEraseTask::kCommand, hitItem(kNoteItem, 0, 1, PaletteTool::kOrnaments),
          [&](EraseTasks& f) {
              EXPECT_EQ(static_cast<CRawHead*>(f.Find(kNoteItem, 0))->GetMarkCount(), 1);
              EXPECT_EQ(heads(f), (std::vector<int> { 60, 64, 67 }));
          } },
        { "one pedal change", CEraseTask::kCommand, hitItem(kPedalItem, 960, 1),
          [](EraseTasks& f) { EXPECT_EQ(static_cast<CPedal*>(f.Find(kPedalItem, 960))->GetPointCount(), 1); } },
        { "the pedal, part 0", CEraseTask::kCommand, hitItem(kPedalItem, 960, 0),
          [](EraseTasks& f) { EXPECT_EQ(f.Find(kPedalItem, 960), nullptr); } },
        { "the pedal, a part above its changes", CEraseTask::kCommand, hitItem(kPedalItem, 960, 3),
          [](EraseTasks& f) { EXPECT_EQ(f.Find(kPedalItem, 960), nullptr); } },
        { "a page text", CErasePageTextTask::kCommand,
          [](EraseTasks& f) { GetHitState().item = f.Score().GetPageText(0); },
          [](EraseTasks& f) { EXPECT_EQ(f.Score().GetPageTextCount(), 0); } },
        { "a bracket in every system", CEraseBracketTask::kCommand, [](EraseTasks&) { GetHitState().part = 0; },
          [](EraseTasks& f) {
              ASSERT_GE(f.Score().GetLineCount(), 2);
              for (int l = 0; l < f.Score().GetLineCount(); ++l) {
                  EXPECT_EQ(f.Score().GetLine(l)->GetStaff(0)->GetBracketKind(0), 0) << l;
              }
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        const Bytes before = Save();
        c.hit(*this);
        ASSERT_TRUE(m_doc->DoCommand(c.command));
        c.check(*this);
        ASSERT_EQ(m_doc->GetHistory().GetCount(), 1);
        char name[kResStringSize] = {};
        EXPECT_TRUE(LoadTipString(m_doc->GetUndoTask()->GetCommandID(), name));
        EXPECT_STREQ(name, c.command == CEraseTask::kCommand          ? "Erase Item"
                           : c.command == CEraseBracketTask::kCommand ? "Delete Bracket"
                                                                      : "Delete Page Text");
        const Bytes after = Save();
        EXPECT_NE(after, before);
        m_doc->UndoTask();
        EXPECT_EQ(Save(), before);
        m_doc->RedoTask();
        EXPECT_EQ(Save(), after);
        GetHitState() = HitState {};
    }
}

TEST_F(EraseTasks, ANoteDeletedFromItsVoiceMovesOnlyTheNotesWhoseTimesChanged)
{
    // Four quarters in measure 1 of track 0, the first placed a little right of its time by hand, and a whole note
    // of a second voice placed by hand as well. Deleting one moves the later notes of the voice to where the
    // times it leaves them stand, as a new layout of the page would show them; the notes whose times stay keep
    // their places, the hand-placed ones included; deleting the last re-times nothing and moves nothing.
    struct Case {
        const char* name;
        bool erase; // the eraser's Erase Item, else Clear over the selected note
        int deleted;
        std::vector<int> times;
    };
    const Case cases[] = {
        { "Clear, second note", false, 1, { 0, 480, 960 } },
        { "Erase Item, second note", true, 1, { 0, 480, 960 } },
        { "Clear, last note", false, 3, { 0, 480, 960 } },
        { "Erase Item, first note", true, 0, { 0, 480, 960 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc = std::make_unique<CScoreWindowDoc>();
        m_doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 3);
        ASSERT_TRUE(Score().BuildStructure(3, 1));
        m_doc->LayoutAllPages(TRUE);
        CBar* bar = Score().GetBar(1);
        const uint16_t handPlaced = static_cast<uint16_t>(bar->TimeToPos(0) + 7);
        const uint16_t otherVoice = static_cast<uint16_t>(bar->TimeToPos(0) + 5);
        std::vector<Bytes> notes;
        for (int16_t t = 0; t < 1920; t += 480) {
            notes.push_back(fixture::Note(
                { .time = t, .pos = t == 0 ? handPlaced : static_cast<uint16_t>(bar->TimeToPos(t)), .value = 3 }));
        }
        notes.push_back(fixture::Note({ .time = 0, .pos = otherVoice, .voice = 1, .value = 1 }));
        fixture::AddTrackItems(Score(), 0, 1, notes);
        m_doc->GetCursor().track = 0;
        m_doc->GetCursor().bar = 1;
        CTrkBar* trkBar = Score().GetTrackBar(0, 1);
        std::vector<CBarItem*> firstVoice;
        for (CBarItem* rec : fixture::Records(*trkBar)) {
            if (rec->GetVoice() == 0) {
                firstVoice.push_back(rec);
            }
        }
        CBarItem* target = firstVoice.at(static_cast<size_t>(c.deleted));
        if (c.erase) {
            GetHitState().item = target;
            GetHitState().part = 0;
            ASSERT_TRUE(m_doc->DoCommand(CEraseTask::kCommand));
        } else {
            m_doc->GetSelection()->SelectItem(target, CSelect::kWholeItem, trkBar);
            ASSERT_TRUE(m_doc->DoCommand(CDeleteTask::kClear));
        }
        GetHitState() = HitState {};
        std::vector<int> times;
        for (CBarItem* rec : fixture::Records(*trkBar)) {
            if (rec->GetVoice() != 0) {
                EXPECT_EQ(rec->GetPos(), otherVoice) << "the other voice's note";
                continue;
            }
            times.push_back(rec->GetSignedTime());
            // The hand-placed first note stays unless it was the one deleted; the notes after the deleted one
            // stand where their new times are, and the others where they stood, which is there too.
            const bool handPlacedKept = c.deleted != 0 && rec->GetSignedTime() == 0;
            const int want = handPlacedKept ? handPlaced : bar->TimeToPos(static_cast<int16_t>(rec->GetSignedTime()));
            EXPECT_EQ(rec->GetPos(), want) << "the note at " << rec->GetSignedTime();
        }
        EXPECT_EQ(times, c.times);
    }
}

TEST_F(EraseTasks, WithoutAHitItemOrWithAStaleOneNothingHappens)
{
    Build();
    const Bytes before = Save();
    for (UINT command : { CEraseTask::kCommand, CErasePageTextTask::kCommand }) {
        GetHitState().item = nullptr;
        ASSERT_TRUE(m_doc->DoCommand(command));
        // An item of another measure than the cursor's is not the one the eraser was over.
        GetHitState().item = Find(kNoteItem, 480);
        m_doc->GetCursor().bar = 2;
        ASSERT_TRUE(m_doc->DoCommand(command));
        m_doc->GetCursor().bar = 1;
    }
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);
    EXPECT_EQ(Save(), before);
}

} // namespace
