// A page for people to look at, left in the build folder: notes after Sharps to Flats, Stem Down and Make Invisible
// on one head, drawn with hidden items shown, next to a grace note.
#include "document/CScoreWindowDoc.h"
#include "tests/app/AppTestSupport.h"

#include <filesystem>

#include "edit/CEnharmonicTask.h"
#include "edit/CFlipTask.h"
#include "edit/CGraceTask.h"
#include "edit/CVisibleTask.h"
#include "items/CRawNote.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ScorePages.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/ScoreBuilders.h"

namespace {

// Builds two small scores, runs edit commands on selected notes and saves the first page of each
// score as a PNG beside the test program. Each test adds its notes, selects them, runs the
// commands and only then lays the page out for drawing, so the picture shows the edited state. The
// checks cover the success of the commands and the size of the image; how the page looks is left
// to the eye.
class NoteScreens : public apptest::AppTest {};

TEST_F(NoteScreens, APageAfterSpellingStemsAndAHiddenHead)
{
    CScoreWindowDoc doc;
    doc.GetEngraving().Set(EngravingRecord::kBarsPerSystem, 4);
    CScore& score = *doc.GetScore();
    ASSERT_TRUE(score.BuildStructure(4, 1));
    doc.LayoutAllPages(TRUE);
    fixture::NoteSpec grace { .time = 0, .pos = 60, .value = 4, .grace = true, .stemUp = true };
    grace.heads = { fixture::HeadSpec { .line = 1, .key = 74 } };
    // Keys 61 and 68 are black keys, which can be written as a sharp or as a flat, so the
    // respelling command has something to change in this chord.
    fixture::NoteSpec chord { .time = 0, .pos = 200, .value = 3, .stemUp = true };
    chord.heads = { fixture::HeadSpec { .line = -6, .key = 61, .accidental = 1, .accShown = true },
                    fixture::HeadSpec { .line = -2, .key = 68, .accidental = 1, .accShown = true } };
    fixture::NoteSpec other { .time = 480, .pos = 500, .value = 3, .stemUp = true };
    other.heads = { fixture::HeadSpec { .line = 0, .key = 71 }, fixture::HeadSpec { .line = 4, .key = 77 } };
    fixture::AddTrackItems(score, 0, 0, { fixture::Note(grace), fixture::Note(chord), fixture::Note(other) });
    CTrkBar* trkBar = score.GetTrackBar(0, 0);
    // Skips the grace note at position 60 and takes the notes at 200 and 500. The part argument
    // reaches only the note at 500; the chord at 200 is selected whole on every call, also before
    // the hide command.
    auto select = [&](int16_t part) {
        for (CBarItem* rec : fixture::Records(*trkBar)) {
            if (rec->IsNote() && rec->GetPos() >= 200) {
                doc.GetSelection()->SelectItem(rec, rec->GetPos() == 500 ? part : CSelect::kWholeItem, trkBar);
            }
        }
    };
    select(CSelect::kWholeItem);
    ASSERT_TRUE(doc.DoCommand(CEnharmonicTask::kSharpsToFlatsCommand));
    select(CSelect::kWholeItem);
    ASSERT_TRUE(doc.DoCommand(CFlipTask::kStemDownCommand));
    // Starts the next selection from nothing, so that the last note is not still selected whole
    // when only its part 1 is meant.
    doc.GetSelection()->Reset();
    select(1);
    ASSERT_TRUE(doc.DoCommand(CVisibleTask::kHideCommand));
    doc.SetShowHidden(true);
    LayOutForZoom(doc, 100);
    // On Linux this link leads to the running executable, so the image lands beside the test
    // program whatever the working directory is.
    const std::filesystem::path file =
        std::filesystem::canonical("/proc/self/exe").parent_path() / "changed-notes-page.png";
    // An image left by an earlier run could otherwise satisfy the size check below. Removing a
    // file that does not exist is no error.
    std::filesystem::remove(file);
    ASSERT_TRUE(SavePageImage(doc, 0, file.string().c_str()));
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
}

TEST_F(NoteScreens, APageAfterMakingGraceNotes)
{
    CScoreWindowDoc doc;
    doc.GetEngraving().Set(EngravingRecord::kBarsPerSystem, 4);
    CScore& score = *doc.GetScore();
    ASSERT_TRUE(score.BuildStructure(4, 1));
    doc.LayoutAllPages(TRUE);
    // Per measure: four quarters; the second becomes a grace note before the third, and the upper head of the
    // last chord one before what is left of it. The second measure does the same with grace notes taking time.
    for (int bar : { 0, 1 }) {
        std::vector<fixture::Bytes> notes;
        const int8_t lines[] = { -2, 3, 1, 0 };
        const BYTE keys[] = { 64, 76, 72, 71 };
        for (int i = 0; i < 4; ++i) {
            // The four notes start at 0, 480, 960 and 1440 and stand at positions 60, 300, 540 and
            // 780. Only the first has a negative line and so gets its stem up.
            fixture::NoteSpec n { .time = static_cast<int16_t>(480 * i),
                                  .pos = static_cast<uint16_t>(60 + 240 * i),
                                  .value = 3,
                                  .stemUp = lines[i] < 0 };
            n.heads = { fixture::HeadSpec { .line = lines[i], .key = keys[i], .playLength = 240 } };
            if (i == 3) {
                n.heads.push_back(fixture::HeadSpec { .line = 4, .key = 77, .playLength = 120 });
            }
            notes.push_back(fixture::Note(n));
        }
        fixture::AddTrackItems(score, 0, bar, notes);
        // The notes lay their heads and stems out as entry would.
        score.GetTrackBar(0, bar)->SetContext();
        for (CBarItem* rec : fixture::Records(*score.GetTrackBar(0, bar))) {
            if (rec->IsNote()) {
                rec->Layout();
            }
        }
    }
    for (int bar : { 0, 1 }) {
        // The flag has to be set before the command runs: it is off for the first measure and on
        // for the second.
        GetPreferences().SetFlag(PrefField::kGraceTakesTime, bar == 1);
        CTrkBar* trkBar = score.GetTrackBar(0, bar);
        std::vector<CBarItem*> notes;
        for (CBarItem* rec : fixture::Records(*trkBar)) {
            if (rec->IsNote()) {
                notes.push_back(rec);
            }
        }
        doc.GetSelection()->SelectItem(notes.at(1), CSelect::kWholeItem, trkBar);
        doc.GetSelection()->SelectItem(notes.at(3), 1, trkBar);
        ASSERT_TRUE(doc.DoCommand(CGraceTask::kPaletteCommand));
    }
    // The preferences are shared and the loop leaves the grace flag on, so they go back to their
    // defaults before the page is laid out.
    GetPreferences().SetDefaults();
    LayOutForZoom(doc, 300);
    const std::filesystem::path file =
        std::filesystem::canonical("/proc/self/exe").parent_path() / "grace-notes-page.png";
    std::filesystem::remove(file);
    ASSERT_TRUE(SavePageImage(doc, 0, file.string().c_str()));
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
}

} // namespace
