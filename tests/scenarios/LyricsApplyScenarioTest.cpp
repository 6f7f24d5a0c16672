// A person types a verse into the Lyrics window under a tune of eighths and applies it: the measures make room for
// the words at once (no Justify asked for), and one Undo takes the words and their room away together. Words typed
// and not applied are the score's too: saved with it, and asked about when it closes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/scenarios/RunScenario.h"
#include "tests/support/MidiCorpus.h"
#include "tests/support/MidiFileBuilder.h"

namespace scenario {
namespace {

namespace fs = std::filesystem;

constexpr int kLyricVoice = 10;
constexpr int kLyricText = 15;

// Four measures of 4/4 in running eighths: without words each measure is as narrow as its eighths ask.
std::vector<uint8_t> Eighths()
{
    MidiTrackBytes tempo;
    tempo.Meta(0, 0x58, { 4, 2, 24, 8 }).End(1920 * 4);
    MidiTrackBytes tune;
    tune.Meta(0, 0x03, "Tune");
    for (int i = 0; i < 32; ++i) {
        tune.NoteOn(0, 0, 67 + i % 3, 80).NoteOff(240, 0, 67 + i % 3);
    }
    return MidiImage(1, 480, { tempo, tune.End() });
}

// The first staff's barlines once the page shows them, as a person sees the measures.
std::vector<int> Barlines(Person& person, const Control& page)
{
    const std::optional<StaffOnScreen> staff = person.WaitForFirstStaff(page);
    return staff ? staff->barlineColumns : std::vector<int> {};
}

TEST(LyricsApplyScenario, AVerseAppliedWidensItsMeasuresAtOnce_AndOneUndoNarrowsThemAgain)
{
    fs::path saved;
    std::string asked;
    const ScenarioRun run = RunScenario(
        {},
        [&](Person& person) {
            driver::ScenarioDriver& screen = person.Screen();
            const std::optional<Control> page = person.ImportMidiFile(fs::current_path() / "eighths.mid");
            ASSERT_TRUE(page) << "the imported score's page";
            const std::vector<int> bare = Barlines(person, *page);
            ASSERT_GE(bare.size(), 3u) << "the first staff's measures";
            const Picture plain = person.LookSettled(page->rect);

            ASSERT_TRUE(screen.Key("Ctrl+Shift+L"));
            const std::optional<TopWindow> lyrics = person.WaitForWindowTitled("Lyrics");
            ASSERT_TRUE(lyrics);
            ASSERT_TRUE(person.ClickChild(lyrics->id, "Insert Lyric"));
            std::optional<Control> text;
            ASSERT_TRUE(screen.WaitUntil(
                [&] { return (text = person.ChildWithId(lyrics->id, kLyricText)).has_value() && text->enabled; },
                kReaction, "the line's text field"));
            // The import wrote the tune in voice 2.
            const std::optional<Control> voice = person.ChildWithId(lyrics->id, kLyricVoice);
            ASSERT_TRUE(voice && person.TypeInto(lyrics->id, *voice, "2"));
            screen.Click(text->rect.CenterX(), text->rect.CenterY());
            ASSERT_TRUE(screen.Answers());
            // A person types once the caret shows in the field: on a loaded machine the click comes late.
            ASSERT_TRUE(screen.WaitUntil(
                [&] {
                    const std::optional<Control> now = person.ChildWithId(lyrics->id, kLyricText);
                    return now && now->focused;
                },
                kReaction, "the text field to take the keys"));
            const std::string verse = "Won-der-ful-ly ex-tra-or-di-nar-y mar-vel-lous-ly";
            ASSERT_TRUE(screen.Type(verse));
            // The keys are taken one by one: Apply waits until the field shows the whole verse.
            EXPECT_TRUE(screen.WaitUntil(
                [&] {
                    const std::optional<Control> now = person.ChildWithId(lyrics->id, kLyricText);
                    return now && now->text == verse;
                },
                kReaction, "the verse in the text field"))
                << "the field shows \"" << person.ChildWithId(lyrics->id, kLyricText)->text << "\"";
            ASSERT_TRUE(person.ClickChild(lyrics->id, "Apply Lyric"));
            ASSERT_TRUE(screen.Answers());
            // Closed, so that the page shows whole.
            ASSERT_TRUE(person.ClickChild(lyrics->id, "Close"));
            ASSERT_TRUE(person.WaitUntilGone(lyrics->id));

            // The first measure is wider than the eighths alone made it, with nothing else asked of the program.
            std::vector<int> sung;
            EXPECT_TRUE(screen.WaitUntil(
                [&] {
                    sung = Barlines(person, *page);
                    return sung.size() >= 2 && sung[1] - sung[0] > bare[1] - bare[0];
                },
                kReaction, "the first measure widened for its words"))
                << "first measure " << (sung.size() >= 2 ? sung[1] - sung[0] : 0) << " pixels, "
                << bare[1] - bare[0] << " without words";
            EXPECT_TRUE(person.SaveFrameShot("scenario-lyrics-applied.png"));

            // One Undo: the words and their room go together, the page as it was.
            ASSERT_TRUE(person.ChooseMenu({ "Edit", "Undo*" }));
            screen.MoveTo(page->rect.left + 2, page->rect.top + 2);
            EXPECT_TRUE(screen.WaitUntil([&] { return Barlines(person, *page) == bare; }, kReaction,
                                         "the measures as they were"));
            EXPECT_TRUE(screen.WaitUntil([&] { return person.LookSettled(page->rect) == plain; }, kReaction,
                                         "the page without the words"));

            // Words typed into the window and not applied: File > Save writes them, and closing after more are
            // typed asks to save those.
            ASSERT_TRUE(screen.Key("Ctrl+Shift+L"));
            const std::optional<TopWindow> again = person.WaitForWindowTitled("Lyrics");
            ASSERT_TRUE(again);
            const auto typeAtEnd = [&](const std::string& words, const std::string& whole) {
                const std::optional<Control> field = person.ChildWithId(again->id, kLyricText);
                ASSERT_TRUE(field);
                screen.Click(field->rect.CenterX(), field->rect.CenterY());
                ASSERT_TRUE(screen.WaitUntil(
                    [&] {
                        const std::optional<Control> now = person.ChildWithId(again->id, kLyricText);
                        return now && now->focused;
                    },
                    kReaction, "the text field to take the keys"));
                ASSERT_TRUE(screen.Key("Ctrl+End"));
                ASSERT_TRUE(screen.Type(words));
                ASSERT_TRUE(screen.WaitUntil(
                    [&] {
                        const std::optional<Control> now = person.ChildWithId(again->id, kLyricText);
                        return now && now->text == whole;
                    },
                    kReaction, "the typed words in the text field"));
            };
            typeAtEnd(" sing", verse + " sing");
            saved = person.SaveAs("Sung");
            ASSERT_FALSE(saved.empty()) << "the score was not saved";
            typeAtEnd(" along", verse + " sing along");
            // The score opened at the start stays.
            const size_t open = person.ScoreWindows().size();
            ASSERT_TRUE(person.ChooseMenu({ "File", "Close" }));
            const std::optional<TopWindow> box = person.WaitForWindowOfClass("QMessageBox");
            ASSERT_TRUE(box) << "closing asked nothing about the typed words";
            for (const Control& c : screen.Children(box->id))
                asked += c.text + "\n";
            ASSERT_TRUE(screen.WaitUntil([&] { return screen.ActiveWindow() == box->id; }, kReaction,
                                         "the question to take the keys"));
            ASSERT_TRUE(person.ClickChild(box->id, "No"));
            ASSERT_TRUE(screen.WaitUntil([&] { return person.ScoreWindows().size() + 1 == open; }, kReaction,
                                         "the score to close"));
        },
        [](const fs::path& folder) { WriteBytes(folder / "eighths.mid", Eighths()); });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(saved.empty());
    const std::vector<uint8_t> file = ReadBytes(saved);
    const std::string text(file.begin(), file.end());
    EXPECT_NE(text.find(" sing"), std::string::npos) << "the saved file lacks the words typed before the save";
    EXPECT_EQ(text.find(" along"), std::string::npos) << "words typed after the save are in the file";
    EXPECT_NE(asked.find("Save changes"), std::string::npos) << "closing asked: " << asked;
}

} // namespace
} // namespace scenario
