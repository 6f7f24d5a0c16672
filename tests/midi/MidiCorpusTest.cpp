// The reader against real files: every corpus file, and a format 0 copy of each, gives the notes that the
// `midicsv` converter lists. Skipped where the corpus or the converter is not installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "foundation/ErrorCode.h"
#include "midi/CMidiFile.h"
#include "midi/CMidiImport.h"
#include "tests/support/MidiCorpus.h"

namespace {

// Reads each corpus file with the MIDI reader and compares its notes with those the converter
// reports for the same bytes. ReaderNotes flattens an image into a sorted list, MidiCsvNotes
// supplies the expected one, and both must match entry for entry. Every file goes through this
// twice, as it is and as a format 0 copy written to the fixture's temporary folder, because the
// converter reads from a path.
std::vector<CorpusNote> ReaderNotes(const std::vector<uint8_t>& image, bool mapChannels)
{
    CMidiFile file;
    file.SetImage(image.data(), image.size());
    std::vector<CorpusNote> notes;
    for (int t = 0; t < file.GetTrackCount(); ++t) {
        // Without mapping the loop runs once, with channel -1; with mapping it runs for channels 0
        // to 15.
        for (int channel = mapChannels ? 0 : -1; channel < (mapChannels ? 16 : 0); ++channel) {
            MidiTrackContent content;
            file.ReadTrack(t, channel, &content);
            for (const MidiNote& n : content.notes) {
                notes.push_back(CorpusNote { t, n.channel, n.key, n.start, n.length, n.velocity, n.releaseVelocity });
            }
        }
    }
    // Notes arrive grouped by track and channel, while the comparison with the expected list is
    // positional, so a fixed order is needed.
    std::sort(notes.begin(), notes.end());
    return notes;
}

class MidiCorpusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_files = CorpusFiles();
        if (m_files.empty() || !HaveMidiCsv()) {
            GTEST_SKIP() << "the MIDI corpus or midicsv is not installed (scripts/setup.sh installs them)";
        }
        // The process id keeps test processes running at the same time out of each other's folder.
        m_folder = std::filesystem::temp_directory_path() / ("brevano-midi-corpus-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override
    {
        // TearDown also runs after a skip, when m_folder is still empty; the error_code overload
        // reports failures without throwing.
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }
    std::vector<std::filesystem::path> m_files;
    std::filesystem::path m_folder;
};

TEST_F(MidiCorpusTest, EveryFileAndItsFormatZeroCopyReadsTheNotesTheConverterLists)
{
    size_t total = 0;
    for (const std::filesystem::path& path : m_files) {
        const std::vector<uint8_t> image = ReadBytes(path);
        CMidiFile file;
        file.SetImage(image.data(), image.size());
        ImportState state;
        ASSERT_EQ(CMidiImport::Scan(file, &state), kErrNone) << path;
        EXPECT_FALSE(state.rows.empty()) << path;

        std::vector<CorpusNote> expected;
        ASSERT_TRUE(MidiCsvNotes(path, &expected)) << path;
        const std::vector<CorpusNote> read = ReaderNotes(image, false);
        ASSERT_EQ(read.size(), expected.size()) << path;
        EXPECT_TRUE(read == expected) << path;
        total += read.size();

        const std::filesystem::path copy = m_folder / ("zero-" + path.filename().string());
        const std::vector<uint8_t> zero = FormatZeroCopy(image);
        WriteBytes(copy, zero);
        std::vector<CorpusNote> expectedZero;
        ASSERT_TRUE(MidiCsvNotes(copy, &expectedZero)) << copy;
        const std::vector<CorpusNote> readZero = ReaderNotes(zero, true);
        ASSERT_EQ(readZero.size(), expectedZero.size()) << copy;
        EXPECT_TRUE(readZero == expectedZero) << copy;
        // Gathering the tracks into one must neither lose nor add notes.
        EXPECT_EQ(readZero.size(), read.size()) << copy;
        CMidiFile zeroFile;
        zeroFile.SetImage(zero.data(), zero.size());
        ImportState zeroState;
        ASSERT_EQ(CMidiImport::Scan(zeroFile, &zeroState), kErrNone) << copy;
        EXPECT_TRUE(zeroState.mapChannels) << copy;
    }
    // Fails if the whole corpus yields no notes, since comparing empty lists would pass.
    EXPECT_GT(total, 0u);
}

} // namespace
