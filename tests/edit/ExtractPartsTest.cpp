// File > Extract Parts answered by responders: the grid's opening rows, the parts the rows plan and their names,
// the part files' names, and whole runs whose files are read back. The score extracted from stays as it was.
#include <gtest/gtest.h>

#include "tests/platform/WinTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "edit/CExtracter.h"
#include "edit/CProgressDlg.h"
#include "foundation/ResString.h"
#include "items/CRawNote.h"
#include "items/TempoRecord.h"
#include "platform/commdlg/FileDialog.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/LittleEndian.h"
#include "platform/dlg/CDialog.h"
#include "platform/win/ScriptedInput.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemRecord.h"
#include "score/ItemTypes.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/ScoreBuilders.h"
#include "tests/support/ScoreInvariants.h"

using namespace wintest;
namespace fs = std::filesystem;

namespace {

// Builds a six-track score, extracts parts from it through scripted dialogs and checks the plans
// and the written files. MakeRows gives one row a track, PlanParts groups the marked rows into
// parts with track and voice maps, and ExtractPart handles one part at a time. Responders run
// inside ExtractParts, so they must be set before it is called; they report through the fixture's
// fields or the test's locals. The multi-rest limits belong to the whole program and outlive a
// document, so SetUp resets them.
constexpr int kBars = 8;
// This bit in a track's flags byte is set in a part of one track and clear in the two-track piano
// part.
constexpr BYTE kSinglePart = 0x80;
// The fixture's tracks: a piano pair joined by a brace, two violins of one name, a flute whose notes use voices
// 1 to 3, and a cello whose track holds a score-wide tempo mark.
enum : int { kPianoRight, kPianoLeft, kViolin1, kViolin2, kFlute, kCello, kTracks };

class PartExtraction : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        RegisterStringTable();
        GetPreferences().SetDefaults();
        ASSERT_TRUE(RegisterExtracterDialog());
        // From 0 the dialog opens with its own limits, 2 and 999. Without the reset, a test could
        // start with the 3 and 40 that another one leaves behind.
        PartRestMinimum() = 0;
        PartRestMaximum() = 0;
        // The process id keeps runs side by side out of each other's files. The folder's own name
        // contains "-part", so cutting the chosen name anywhere but in the file name would send
        // the parts to a wrong folder.
        m_folder = fs::temp_directory_path() / ("extract-" + std::to_string(::getpid())) / "my-parts";
        fs::remove_all(m_folder.parent_path());
        fs::create_directories(m_folder);
        // The answer is read when a question is asked, so a test can change m_answer between two
        // runs without setting a new responder.
        SetMessageBoxResponder([this](const MessageBoxRequest& r) {
            m_messages.push_back(r.text);
            return m_answer;
        });
        Build();
    }
    void TearDown() override
    {
        SetDialogResponder({});
        SetFileDialogResponder({});
        SetMessageBoxResponder({});
        // The cancel test ends with the mouse button still held down. Letting it go here keeps
        // that press out of the next test.
        ScriptedInput().Release().KeyUp(VK_MENU).Run();
        m_doc.reset();
        fs::remove_all(m_folder.parent_path());
        WinTest::TearDown();
    }

    // Tracks 2-5 from a plain structure, the piano pair inserted on top as the staves palette's cell does; each
    // track holds a note of pitch 60 + its index in measure 1; the flute one in each of voices 1 to 3.
    void Build()
    {
        m_doc = std::make_unique<CVesDoc>();
        m_doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 4);
        CScore& score = *m_doc->GetScore();
        ASSERT_TRUE(score.BuildStructure(kBars, kTracks - 2));
        // The second argument selects a palette cell and is no track count: 4 built tracks and the
        // inserted pair make the 6 asserted next.
        ASSERT_TRUE(score.InsertTracks(0, 6));
        ASSERT_EQ(score.GetTrackCount(), kTracks);
        m_doc->LayoutAllPages(FALSE);
        const char* names[kTracks] = { "Piano", "Piano LH", "Violin", "Violin", "Flute", "Cello" };
        for (int t = 0; t < kTracks; ++t) {
            score.GetTrack(t)->SetName(names[t]);
            if (t != kFlute) {
                fixture::AddTrackItems(score, t, 1, { Note(t, 0) });
            }
        }
        fixture::AddTrackItems(score, kFlute, 1, { Note(kFlute, 0), Note(kFlute, 1), Note(kFlute, 2) });
        fixture::Bytes tempo = fixture::Tempo(0, 96);
        // The score-wide flag is what carries this tempo into the parts that do not contain the
        // cello.
        StoreU8(tempo.data() + TempoRecord::kSecondFlags, TempoRecord::kScoreWide);
        fixture::AddTrackItems(score, kCello, 0, { tempo });
        score.UpdateSignatures(0, TRUE);
        // The document's path lies one folder above the one the parts go to, so the tests can tell
        // the Save As dialog's opening folder from the chosen one. No file is saved there; the
        // path is just set.
        m_doc->SetPathName((m_folder.parent_path() / "Song.brv").string().c_str(), FALSE);
        m_doc->SetTitle("Song.brv");
    }
    // The key identifies where a note came from: 60, plus the track, plus 12 for each voice. With
    // six tracks no two sums meet; the flute's third voice, for example, has 60 + 4 + 24 = 88.
    static fixture::Bytes Note(int track, BYTE voice)
    {
        return fixture::Note({ .time = 0,
                               .pos = 100,
                               .voice = voice,
                               .heads = { { .key = static_cast<BYTE>(60 + track + 12 * voice) } } });
    }
    CScore& Score() { return *m_doc->GetScore(); }

    // Rows as the dialog opens them, every one marked, with a split on the flute's row.
    std::vector<CExtracter::Row> AllMarked(int16_t fluteSplit = 0)
    {
        // The cursor's track makes no difference here, since the loop marks every row anyway.
        std::vector<CExtracter::Row> rows = CExtracter::MakeRows(Score(), 0);
        for (CExtracter::Row& row : rows) {
            row.flags |= CExtracter::kExtract;
            if (row.track == kFlute) {
                row.split = fluteSplit;
            }
        }
        return rows;
    }
    // Runs File > Extract Parts: the dialog takes `rows` and the limits and presses OK; the Save As dialog chooses
    // `chosen` in the folder.
    void Extract(std::vector<CExtracter::Row> rows, const std::string& chosen = "Song-part.brv", int16_t minimum = 2,
                 int16_t maximum = 999)
    {
        // The rows and limits are captured by copy, because the responder stays set after Extract
        // has returned and its arguments are gone.
        SetDialogResponder([rows, minimum, maximum](const DialogTurn& t) {
            auto* dialog = dynamic_cast<CExtracter*>(t.dialog);
            // Another dialog opened during the run is answered with Cancel.
            if (dialog == nullptr) {
                PressDialogButton(t.hwnd, IDCANCEL);
                return;
            }
            // The rows go straight into the dialog object, without passing through the grid's own
            // editing.
            dialog->Rows() = rows;
            SetDlgItemInt(t.hwnd, CExtracter::kMinimum, static_cast<UINT>(minimum), FALSE);
            SetDlgItemInt(t.hwnd, CExtracter::kMaximum, static_cast<UINT>(maximum), FALSE);
            PressDialogButton(t.hwnd, IDOK);
        });
        SetFileDialogResponder([this, chosen](const FileDialogRequest& r) {
            // The request is kept before it is answered, so a test can check the title, name and
            // folder that the run proposed.
            m_requests.push_back(r);
            return std::optional<std::string>((m_folder / chosen).string());
        });
        ExtractParts(m_doc.get());
    }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_folder)) {
            names.push_back(entry.path().filename().string());
        }
        // A directory is listed in no particular order, so the names are sorted to be comparable
        // with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Loads a written part into a fresh document, so that the checks see what the file holds and
    // not what the run had in memory.
    std::unique_ptr<CVesDoc> ReadPart(const std::string& name) const
    {
        std::ifstream in(m_folder / name, std::ios::binary);
        const fixture::Bytes bytes(std::istreambuf_iterator<char>(in), {});
        auto doc = std::make_unique<CVesDoc>();
        fixture::ReadFromBytes(*doc, bytes);
        return doc;
    }

    fs::path m_folder;
    std::unique_ptr<CVesDoc> m_doc;
    std::vector<std::string> m_messages;
    std::vector<FileDialogRequest> m_requests;
    int m_answer { IDYES };
};

// The pitch of the first note of a part track's measure 1, -1 when there is none.
int FirstKey(CScore& score, int track)
{
    for (CBarItem* item : fixture::Records(*score.GetTrackBar(track, 1))) {
        if (item->GetType() == kNoteItem) {
            return static_cast<CRawNote*>(item)->GetHeadKey(0);
        }
    }
    return -1;
}

// Lists the voice of each note in measure 1 in record order, repeats included, so the expected
// lists check order and number as well as the voices.
std::vector<int> Voices(CScore& score, int track)
{
    std::vector<int> voices;
    for (CBarItem* item : fixture::Records(*score.GetTrackBar(track, 1))) {
        if (item->GetType() == kNoteItem) {
            voices.push_back(item->GetVoice());
        }
    }
    return voices;
}

// Looks in measure 0 alone, where Build puts the cello's tempo; a tempo that landed in a later
// measure counts as missing.
bool HoldsTempo(CScore& score, int track)
{
    for (CBarItem* item : fixture::Records(*score.GetTrackBar(track, 0))) {
        if (item->GetType() == kTempoItem) {
            return true;
        }
    }
    return false;
}

// One measure with a span above 0 is enough. Build puts notes in measure 1 alone, so measures 2 to
// 7 have none and leave a run of 6 to combine.
bool HasMultiRest(CScore& score)
{
    for (int b = 0; b < score.GetBarCount(); ++b) {
        if (score.GetBar(b)->GetMultiSpan() > 0) {
            return true;
        }
    }
    return false;
}

bool SinglePart(CScore& score, int track)
{
    return (LoadU8(score.GetTrack(track)->Rec() + ArrayItemRecord::kFlags) & kSinglePart) != 0;
}

TEST_F(PartExtraction, TheGridOpensWithTheBracedPairAsOnePartAndOnlyTheCursorsTrackMarked)
{
    m_doc->GetCursor().track = kViolin2;
    const std::vector<CExtracter::Row> rows = CExtracter::MakeRows(Score(), kViolin2);
    ASSERT_EQ(rows.size(), static_cast<size_t>(kTracks));
    for (int r = 0; r < kTracks; ++r) {
        const CExtracter::Row& row = rows[static_cast<size_t>(r)];
        EXPECT_EQ(row.track, r);
        EXPECT_EQ((row.flags & CExtracter::kExtract) != 0, r == kViolin2) << r;
        // Only the brace's first staff runs on into the next row's part.
        EXPECT_EQ((row.flags & CExtracter::kPartEnd) != 0, r != kPianoRight) << r;
        EXPECT_EQ(row.split, 0);
    }
    EXPECT_EQ(rows[kFlute].name, "Flute");
    // An unnamed track shows "Track" and its number.
    Score().GetTrack(kCello)->SetName("");
    // Track numbers shown to the user count from 1, so index 5 reads as 6.
    EXPECT_EQ(CExtracter::MakeRows(Score(), 0)[kCello].name, "Track 6");
}

TEST_F(PartExtraction, PartsAreNamedAfterTheirFirstTrackWithNumbersForSharedNamesAndVoicesForSplits)
{
    struct Case {
        int16_t split;
        std::vector<std::string> names;
    };
    // Split 0 keeps the flute whole, 1 makes a part of each voice, 2 pairs the voices, and 3 and 4
    // group three or four. The flute uses three voices, so split 1 stops at "Flute 3", while split
    // 2's second pair is still named "3&4". The two violins share a name and come out as #2 and
    // #3, after the piano.
    const Case cases[] = {
        { 0, { "Piano", "Violin#2", "Violin#3", "Flute", "Cello" } },
        { 1, { "Piano", "Violin#2", "Violin#3", "Flute 1", "Flute 2", "Flute 3", "Cello" } },
        { 2, { "Piano", "Violin#2", "Violin#3", "Flute 1&2", "Flute 3&4", "Cello" } },
        { 3, { "Piano", "Violin#2", "Violin#3", "Flute 1,2&3", "Cello" } },
        { 4, { "Piano", "Violin#2", "Violin#3", "Flute 1,2,3&4", "Cello" } },
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        for (const PartPlan& part : CExtracter::PlanParts(Score(), AllMarked(c.split))) {
            names.push_back(part.name);
        }
        EXPECT_EQ(names, c.names) << "split " << c.split;
    }
    // The braced pair is one part of two tracks, numbered in row order; the other tracks map to none.
    const std::vector<PartPlan> parts = CExtracter::PlanParts(Score(), AllMarked(2));
    EXPECT_EQ(parts[0].trackMap[kPianoRight], 0);
    EXPECT_EQ(parts[0].trackMap[kPianoLeft], 1);
    EXPECT_EQ(parts[0].trackMap[kViolin1], -1);
    // Split 2's second group takes voices 3 and 4 as its first two and leaves the others out.
    EXPECT_EQ(parts[4].voiceMap[2], 0);
    // The map counts voices from 0, so the voices named 3 and 4 are entries 2 and 3. Part 4 is
    // "Flute 3&4", after the piano, two violins and "Flute 1&2".
    EXPECT_EQ(parts[4].voiceMap[3], 1);
    EXPECT_EQ(parts[4].voiceMap[0], -1);
    EXPECT_EQ(parts[4].voiceMap[4], -1);
}

TEST_F(PartExtraction, UnmarkedRowsAndMovedRowsChangeWhatThePartsHold)
{
    std::vector<CExtracter::Row> rows = AllMarked();
    for (CExtracter::Row& row : rows) {
        row.flags &= static_cast<BYTE>(~CExtracter::kExtract);
    }
    EXPECT_TRUE(CExtracter::PlanParts(Score(), rows).empty()) << "no row marked: no part";
    // The cello moved up under the flute, whose part-end line is cleared: one part of flute and cello.
    rows = AllMarked();
    // By track index the rows go from 0 1 2 3 4 5 to 0 1 2 3 5 4 with this swap, and to 0 1 2 5 3
    // 4 with the next.
    std::swap(rows[kFlute], rows[kCello]);
    std::swap(rows[kViolin2], rows[kFlute]);
    // Row 3 now holds the cello. Without its part-end flag it runs on into row 4, the second
    // violin, which still has one. That leaves four parts: the piano pair, the first violin, cello
    // with second violin, and the flute.
    rows[kFlute - 1].flags &= static_cast<BYTE>(~CExtracter::kPartEnd);
    const std::vector<PartPlan> parts = CExtracter::PlanParts(Score(), rows);
    ASSERT_EQ(parts.size(), 4u);
    // A part is named after its first row and numbers its tracks in row order, so the cello, track
    // 5, becomes 0 and the second violin, track 3, becomes 1.
    EXPECT_EQ(parts[2].name, "Cello");
    EXPECT_EQ(parts[2].trackMap[kCello], 0);
    EXPECT_EQ(parts[2].trackMap[kViolin2], 1);
}

TEST_F(PartExtraction, TheChosenNameIsCutInTheFileNameOnlyAndPartNamesAreMadeFitForFiles)
{
    struct Split {
        const char* chosen;
        const char* folder;
        const char* title;
    };
    // The cut falls at the first "-part" in the file name: "Song-parts-part" gives "Song" and not
    // "Song-parts". A "-part" in a folder's name stays, and a bare name without extension is taken
    // as it is.
    for (const Split& c : { Split { "/home/u/my-parts/Song-part.brv", "/home/u/my-parts", "Song" },
                            Split { "/home/u/a-part/Song.brv", "/home/u/a-part", "Song" },
                            Split { "/x/Song-parts-part.BRV", "/x", "Song" }, Split { "Song", "", "Song" } }) {
        std::string folder;
        std::string title;
        CExtracter::SplitChosenPath(c.chosen, folder, title);
        EXPECT_EQ(folder, c.folder) << c.chosen;
        EXPECT_EQ(title, c.title) << c.chosen;
    }
    struct Name {
        std::string title;
        const char* part;
        std::string file;
    };
    const std::string title28(28, 'T');
    const std::string title40(40, 'T');
    // Slash, backslash, colon and star become underscores, so a part name cannot add a folder to
    // the path, while dots and # stay. Behind a title of 28 letters "Violin" is cut to "Vi", 28 +
    // 1 + 2 = 31 characters. A title of 40 is not shortened and still gets two letters of the
    // part's name.
    for (const Name& c :
         { Name { "Song", "Violin#2", "/f/Song-Violin#2.brv" },
           Name { "Song", "Oboe/Cor:A*", "/f/Song-Oboe_Cor_A_.brv" }, Name { "Song", "..\\up", "/f/Song-.._up.brv" },
           Name { title28, "Violin", "/f/" + title28 + "-Vi.brv" },
           Name { title40, "Violin", "/f/" + title40 + "-Vi.brv" } }) {
        EXPECT_EQ(CExtracter::PartFilePath("/f", c.title, c.part), c.file) << c.part;
    }
}

TEST_F(PartExtraction, EveryPartIsWrittenBesideTheChosenNameAndReadsBackAsItsPart)
{
    // Comparing the saved bytes before and after covers everything a file would hold; the empty
    // history shows that the run left no undo step either.
    const fixture::Bytes before = fixture::SaveToBytes(*m_doc);
    Extract(AllMarked(2));
    ASSERT_EQ(m_requests.size(), 1u);
    // The proposed name has the same "-part" ending that SplitChosenPath takes off again.
    EXPECT_EQ(m_requests[0].fileName, "Song-part");
    EXPECT_EQ(m_requests[0].title, "Create Names Using:");
    EXPECT_EQ(m_requests[0].initialDir, m_folder.parent_path().string());
    EXPECT_EQ(Files(), (std::vector<std::string> { "Song-Cello.brv", "Song-Flute 1&2.brv", "Song-Flute 3&4.brv",
                                                   "Song-Piano.brv", "Song-Violin#2.brv", "Song-Violin#3.brv" }));
    // The score is only read.
    EXPECT_EQ(fixture::SaveToBytes(*m_doc), before);
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);
    EXPECT_TRUE(m_messages.empty()) << (m_messages.empty() ? "" : m_messages[0]);

    std::unique_ptr<CVesDoc> piano = ReadPart("Song-Piano.brv");
    CScore& pianoScore = *piano->GetScore();
    ASSERT_EQ(pianoScore.GetTrackCount(), 2);
    EXPECT_EQ(FirstKey(pianoScore, 0), 60);
    EXPECT_EQ(FirstKey(pianoScore, 1), 61);
    EXPECT_FALSE(SinglePart(pianoScore, 0));
    EXPECT_EQ(pianoScore.GetLine(0)->GetStaff(0)->GetBracketKind(0), 1) << "the pair keeps its brace";
    EXPECT_EQ(pianoScore.GetLine(0)->GetStaff(0)->GetBracketSpan(0), 1);
    EXPECT_TRUE(HasMultiRest(pianoScore));
    EXPECT_TRUE(pianoScore.IsShownTransposed()) << "a part shows what its player reads";
    EXPECT_EQ(fixture::CheckScoreInvariants(pianoScore), "");

    std::unique_ptr<CVesDoc> violin = ReadPart("Song-Violin#3.brv");
    CScore& violinScore = *violin->GetScore();
    ASSERT_EQ(violinScore.GetTrackCount(), 1);
    // Both violin files come from tracks of one name, so the key decides: 63 is track 3, the
    // second violin.
    EXPECT_EQ(FirstKey(violinScore, 0), 60 + kViolin2);
    EXPECT_TRUE(SinglePart(violinScore, 0));
    EXPECT_EQ(fixture::CheckScoreInvariants(violinScore), "");

    // The second voice group holds the flute's third voice as its first.
    std::unique_ptr<CVesDoc> flute = ReadPart("Song-Flute 3&4.brv");
    // The note moves from voice 2 to voice 0 and keeps its pitch. The pair's other voice has no
    // note in the score, so the list has one entry.
    EXPECT_EQ(Voices(*flute->GetScore(), 0), (std::vector<int> { 0 }));
    EXPECT_EQ(FirstKey(*flute->GetScore(), 0), 60 + kFlute + 24);
    std::unique_ptr<CVesDoc> flutes = ReadPart("Song-Flute 1&2.brv");
    EXPECT_EQ(Voices(*flutes->GetScore(), 0), (std::vector<int> { 0, 1 }));

    // The cello's score-wide tempo stays in its own part and goes into the first track of the others.
    EXPECT_TRUE(HoldsTempo(*ReadPart("Song-Cello.brv")->GetScore(), 0));
    EXPECT_TRUE(HoldsTempo(pianoScore, 0));
    EXPECT_FALSE(HoldsTempo(pianoScore, 1));
    EXPECT_TRUE(HoldsTempo(violinScore, 0));
}

TEST_F(PartExtraction, OneStaffOfTheBracedPairLosesItsBraceAndPartsWithoutMultiRestsKeepTheirMeasures)
{
    // This marks the left hand alone. The part then has one track, and the brace has no second
    // staff to span.
    std::vector<CExtracter::Row> rows = CExtracter::MakeRows(Score(), kPianoLeft);
    SetDialogResponder([rows](const DialogTurn& t) {
        auto* dialog = dynamic_cast<CExtracter*>(t.dialog);
        ASSERT_NE(dialog, nullptr);
        dialog->Rows() = rows;
        // The box opens ticked, as the runs that never press it do get multi-rests, so one press
        // turns them off and all 8 measures stay.
        PressDialogButton(t.hwnd, CExtracter::kMultiRests);
        PressDialogButton(t.hwnd, IDOK);
    });
    SetFileDialogResponder(
        [this](const FileDialogRequest&) { return std::optional<std::string>((m_folder / "Song-part.brv").string()); });
    ExtractParts(m_doc.get());
    ASSERT_EQ(Files(), (std::vector<std::string> { "Song-Piano LH.brv" }));
    std::unique_ptr<CVesDoc> left = ReadPart("Song-Piano LH.brv");
    CScore& score = *left->GetScore();
    ASSERT_EQ(score.GetTrackCount(), 1);
    EXPECT_EQ(FirstKey(score, 0), 61);
    // Staves hold their brackets system by system, so a brace left behind in a later system would
    // be missed by looking at the first one.
    for (int l = 0; l < score.GetLineCount(); ++l) {
        EXPECT_EQ(score.GetLine(l)->GetStaff(0)->GetBracketKind(0), 0) << "system " << l;
    }
    EXPECT_FALSE(HasMultiRest(score));
    EXPECT_EQ(score.GetBarCount(), kBars);
}

TEST_F(PartExtraction, AnExistingFileIsReplacedOnlyWhenTheUserSaysYes)
{
    const fs::path existing = m_folder / "Song-Cello.brv";
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the run starts.
    std::ofstream(existing) << "kept";
    std::vector<CExtracter::Row> rows = AllMarked();
    m_answer = IDNO;
    Extract(rows);
    // Just the cello's file is there already, so there is one question for five parts.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], (existing).string() + " exists.  Overwrite?");
    std::ifstream in(existing);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
    // The count includes the kept file. A No skips that one part and the run goes on with the
    // rest.
    EXPECT_EQ(Files().size(), 5u) << "the other four parts are written";
    m_answer = IDYES;
    m_messages.clear();
    Extract(rows);
    EXPECT_EQ(m_messages.size(), 5u) << "every file is there now";
    // The old text "kept" is no score, so reading one track back shows that the file was replaced.
    EXPECT_EQ(ReadPart("Song-Cello.brv")->GetScore()->GetTrackCount(), 1);
}

TEST_F(PartExtraction, TheDialogStaysOpenWhileTheLimitsOverlapOrTheSaveAsStepIsCancelled)
{
    // These start as the opposite of what is expected, so a responder that never ran fails the
    // test.
    struct Seen {
        bool okWithEqualLimits { true };
        bool okAgain { false };
        int saveRequests { 0 };
        bool stillOpen { false };
    } seen;
    SetFileDialogResponder([&seen](const FileDialogRequest&) {
        // The empty optional returned below stands for a cancelled Save As dialog.
        ++seen.saveRequests;
        return std::optional<std::string>();
    });
    SetDialogResponder([&seen](const DialogTurn& t) {
        // The responder is called again because the dialog is still open after its first turn.
        // Cancel then closes it and lets ExtractParts return.
        if (t.turn > 0) {
            PressDialogButton(t.hwnd, IDCANCEL);
            return;
        }
        SetDlgItemInt(t.hwnd, CExtracter::kMinimum, 8, FALSE);
        // The maximum has to be above the minimum: 8 and 8 disable OK, 8 and 9 enable it.
        SetDlgItemInt(t.hwnd, CExtracter::kMaximum, 8, FALSE);
        PressDialogButton(t.hwnd, CExtracter::kMultiRests);
        seen.okWithEqualLimits = IsWindowEnabled(GetDlgItem(t.hwnd, IDOK)) != FALSE;
        SetDlgItemInt(t.hwnd, CExtracter::kMaximum, 9, FALSE);
        // This second press undoes the first, so the box is back as it opened when OK is pressed.
        PressDialogButton(t.hwnd, CExtracter::kMultiRests);
        seen.okAgain = IsWindowEnabled(GetDlgItem(t.hwnd, IDOK)) != FALSE;
        PressDialogButton(t.hwnd, IDOK);
        // This is checked inside the responder, since the window is gone once ExtractParts has
        // returned.
        seen.stillOpen = IsWindow(t.hwnd) && IsWindowVisible(t.hwnd);
    });
    ExtractParts(m_doc.get());
    EXPECT_FALSE(seen.okWithEqualLimits);
    EXPECT_TRUE(seen.okAgain);
    EXPECT_EQ(seen.saveRequests, 1);
    EXPECT_TRUE(seen.stillOpen);
    EXPECT_TRUE(Files().empty());
    // The limits last for the program only after an extraction.
    EXPECT_EQ(PartRestMinimum(), 2);
    EXPECT_EQ(PartRestMaximum(), 999);
}

TEST_F(PartExtraction, ASuccessfulRunWithMultiRestsKeepsItsLimitsForTheNextDialog)
{
    // The limits 3 and 40 differ from the 2 and 999 of a first opening, so the values read
    // afterwards must come from this run.
    Extract(AllMarked(), "Song-part.brv", 3, 40);
    EXPECT_EQ(PartRestMinimum(), 3);
    EXPECT_EQ(PartRestMaximum(), 40);
    int16_t shownMinimum = 0;
    SetDialogResponder([&shownMinimum](const DialogTurn& t) {
        // The field is read before Cancel is pressed, and shows what the reopened dialog took over
        // from the run.
        shownMinimum = static_cast<int16_t>(GetDlgItemInt(t.hwnd, CExtracter::kMinimum, nullptr, FALSE));
        PressDialogButton(t.hwnd, IDCANCEL);
    });
    ExtractParts(m_doc.get());
    EXPECT_EQ(shownMinimum, 3);
}

// Holds Cancel down on the progress window as the third part starts.
class CancellingExtracter : public CExtracter {
public:
    using CExtracter::CExtracter;
    // Counts the parts as they start and presses Cancel before the base class begins the third, so
    // the cancel meets a part that is under way with two files already written.
    BOOL ExtractPart(const PartPlan& part) override
    {
        if (++m_parts == 3 && GetProgress() != nullptr) {
            // A move and a press are queued, and the two RunStep calls play them. No release
            // follows, so the button is still held while the base class works on the part.
            ScriptedInput().MoveTo(::GetDlgItem(GetProgress()->m_hWnd, CProgressDlg::kCancel), 5, 5).Press();
            ScriptedInput().RunStep();
            ScriptedInput().RunStep();
        }
        return CExtracter::ExtractPart(part);
    }
    int m_parts { 0 };
};

TEST_F(PartExtraction, CancelDuringTheThirdPartLeavesTheFirstTwoFiles)
{
    CancellingExtracter extracter(m_doc.get());
    extracter.Rows() = AllMarked();
    // The extracter runs here without its dialog, so the title and folder that come from the Save
    // As step have to be filled in by hand.
    m_doc->PartFileTitle() = "Song";
    m_doc->PartFileFolder() = m_folder.string();
    EXPECT_FALSE(extracter.RunExtraction());
    EXPECT_EQ(extracter.m_parts, 3);
    // Three parts were started but two files exist: the third, the second violin, leaves nothing
    // behind.
    EXPECT_EQ(Files(), (std::vector<std::string> { "Song-Piano.brv", "Song-Violin#2.brv" }));
    EXPECT_TRUE(m_messages.empty()) << "a cancel is no failure to report";
    EXPECT_EQ(g_progressDlg, nullptr) << "the progress window is closed";
}

} // namespace
