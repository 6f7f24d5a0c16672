// `brevano /p` prints and ends without waiting for anybody: warnings and refusals go to standard error, and no
// window is shown on the way. The program runs as its own process under `timeout`, on the scenario display, while
// a watch counts every window mapped on that display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/driver/WindowMapWatch.h"
#include "score/CVesDoc.h"
#include "tests/support/MidiFileBuilder.h"
#include "tests/support/ScoreBuilders.h"

namespace fs = std::filesystem;

namespace {

// A file that is missing or can't be opened gives an empty string, so a run that left no output
// fails on the text checks instead of stopping here.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct PrintRun {
    // Stays -1 unless the command ended by a normal exit, so it can't be mistaken for one of the
    // program's own statuses.
    int status { -1 };
    std::string out;
    std::string err;
    int windowsMapped { 0 };
};

class CommandLinePrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running side by side out of each other's files; the
        // removal below clears what an earlier process with the same id may have left.
        m_dir = fs::temp_directory_path() / ("brevano-print-" + std::to_string(getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "config");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // The fixture score names ports "Synth A" and "Synth B", which this machine's settings do not have.
    fs::path WriteScore(const std::string& name, size_t keepBytes = SIZE_MAX)
    {
        std::unique_ptr<CVesDoc> doc = fixture::MakeFixtureDocument();
        fixture::Bytes bytes = fixture::SaveToBytes(*doc);
        // The minimum only lets the score shrink: the default SIZE_MAX keeps every byte, while a
        // plain resize to a larger count would append zeros.
        bytes.resize(std::min(keepBytes, bytes.size()));
        const fs::path path = m_dir / name;
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before its path is returned to a caller that measures or prints it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // `file` goes into the shell command unquoted and is looked up from m_dir, so it must be a
    // plain name without spaces or shell characters.
    PrintRun Print(const std::string& file)
    {
        PrintRun run;
        // Started before the command and read after it has ended, so the count spans the program's
        // whole run.
        driver::WindowMapWatch watch;
        std::string error;
        EXPECT_TRUE(watch.Start(&error)) << error;
        const std::string command = "cd '" + m_dir.string() + "' && env XDG_CONFIG_HOME='" +
                                    (m_dir / "config").string() + "' TMPDIR='" + m_dir.string() +
                                    "' BREVANO_MIDI=virtual timeout 60 " + BREVANO_PROGRAM + " /p " + file + " > out.txt 2> err.txt";
        // Blocks until the shell ends. A program that hangs is stopped after 60 seconds and
        // `timeout` exits with 124, which no test here accepts.
        const int raw = std::system(command.c_str());
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = ReadAll(m_dir / "out.txt");
        run.err = ReadAll(m_dir / "err.txt");
        run.windowsMapped = watch.MappedSoFar();
        return run;
    }

    fs::path m_dir;
};

TEST_F(CommandLinePrint, AScoreNamingAbsentPortsPrintsWithTheWarningOnStandardError)
{
    WriteScore("ports.brv");
    const PrintRun run = Print("ports.brv");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(m_dir / "ports.pdf"));
    EXPECT_NE(run.err.find("do not exist in the current MIDI setup"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("ports.pdf"), std::string::npos) << run.out;
    EXPECT_EQ(run.windowsMapped, 0) << "a print start shows no window";
}

TEST_F(CommandLinePrint, ADamagedScoreIsRefusedWithItsReasonAndNoPdf)
{
    const fs::path whole = WriteScore("whole.brv");
    // Half the size in whole bytes, so 1001 would keep 500: the start of the score is intact and
    // the rest is gone.
    WriteScore("damaged.brv", fs::file_size(whole) / 2);
    const PrintRun run = Print("damaged.brv");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_FALSE(fs::exists(m_dir / "damaged.pdf"));
    EXPECT_NE(run.err.find("damaged.brv could not be opened for printing"), std::string::npos) << run.err;
    // The reader's own reason comes first, not only that it failed.
    EXPECT_GT(run.err.find("could not be opened for printing"), 0u) << run.err;
    EXPECT_EQ(run.windowsMapped, 0) << "a refused print shows no window";
}

TEST_F(CommandLinePrint, AMidiFileCutShortIsPrintedAsFarAsItGoesWithTheWarningAndStatusTwo)
{
    MidiTrackBytes tempo;
    // Four quarters to the bar (the 2 is a power of two, giving 4); at 480 ticks a quarter, 1920
    // ticks is one such bar, as long as the four notes below.
    tempo.Meta(0, 0x58, { 4, 2, 24, 8 }).End(1920);
    MidiTrackBytes track;
    for (int n = 0; n < 4; ++n)
        track.NoteOn(0, 0, 60 + n, 80).NoteOff(480, 0, 60 + n);
    // The notes are the second track in this list, hence "track 2" in the expected warning.
    const std::vector<uint8_t> whole = MidiImage(1, 480, { tempo, track.End() });
    // Broken off inside the last note.
    const std::vector<uint8_t> cut(whole.begin(), whole.end() - 8);
    std::ofstream(m_dir / "cut.mid", std::ios::binary)
        .write(reinterpret_cast<const char*>(cut.data()), static_cast<std::streamsize>(cut.size()));
    const PrintRun run = Print("cut.mid");
    // Status 2 sets a partial print apart from a full one (0) and a refusal (1), and unlike the
    // refusal it still leaves a PDF.
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_TRUE(fs::exists(m_dir / "cut.pdf"));
    EXPECT_NE(run.err.find("cut.mid is cut short: it ends inside its track 2, after " + std::to_string(cut.size()) +
                           " bytes"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.out.find("cut.pdf"), std::string::npos) << run.out;
    EXPECT_EQ(run.windowsMapped, 0) << "a print start shows no window";
}

} // namespace
