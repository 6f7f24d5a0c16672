// `brevano /p song.mid` as a whole process: the file imported without the dialog, song.pdf written beside it and
// its path printed; a refused file gives its reason on standard error, a non-zero exit and no PDF. The first page
// of a corpus file's PDF is left in the build folder as a picture, and a corpus file's pages are the reference
// pictures the program's own print keeps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/items/RenderedPageTest.h"
#include "tests/support/MidiCorpus.h"
#include "tests/support/MidiFileBuilder.h"
#include "tests/support/ProgramFiles.h"

namespace fs = std::filesystem;

namespace {

class MidiPrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = BuildFolder() / ("midi-print-" + std::to_string(getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "config");
    }
    void TearDown() override { fs::remove_all(m_dir); }
    // Runs `brevano /p file` in the folder; the exit status, standard output and standard error. The time limit only
    // guards against a hang: under the sanitizers on a loaded machine a 16-track file takes minutes.
    int Print(const fs::path& file, std::string* out, std::string* err, const std::string& environment = "")
    {
        const std::string command =
            "cd " + Quoted(m_dir) +
            " && env -u BREVANO_MIDI -u BREVANO_PHASE_TIMES QT_QPA_PLATFORM=offscreen TMPDIR=" + Quoted(m_dir) +
            " XDG_CONFIG_HOME=" + Quoted(m_dir / "config") + " " + environment + " timeout 900 " + BREVANO_PROGRAM +
            " /p " + Quoted(file) + " > " + Quoted(m_dir / "out.txt") + " 2> " + Quoted(m_dir / "err.txt");
        const int status = std::system(command.c_str());
        *out = ReadAll(m_dir / "out.txt");
        *err = ReadAll(m_dir / "err.txt");
        return status;
    }
    fs::path m_dir;
};

TEST_F(MidiPrint, AMidiFileIsPrintedBesideItselfAndARefusedOneSaysWhy)
{
    MidiTrackBytes tempo;
    tempo.Meta(0, 0x03, "Little Tune").Meta(0, 0x58, { 4, 2, 24, 8 }).End(1920 * 2);
    MidiTrackBytes tune;
    for (int k : { 60, 62, 64, 65, 67, 69, 71, 72 }) {
        tune.NoteOn(0, 0, k, 80).NoteOff(480, 0, k);
    }
    const fs::path song = m_dir / "Song.MID";
    WriteBytes(song, MidiImage(1, 480, { tempo, tune.End() }));
    std::string out;
    std::string err;
    ASSERT_EQ(Print(song, &out, &err), 0) << out << err;
    const fs::path pdf = m_dir / "Song.pdf";
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(ReadAll(pdf).rfind("%PDF", 0), 0u);
    EXPECT_NE(out.find(pdf.string()), std::string::npos) << out;

    // SMPTE timing: not a readable file.
    std::vector<uint8_t> smpte = MidiImage(1, 0xE728, { tempo, tune });
    const fs::path bad = m_dir / "bad.mid";
    WriteBytes(bad, smpte);
    EXPECT_NE(Print(bad, &out, &err), 0);
    EXPECT_FALSE(fs::exists(m_dir / "bad.pdf"));
    EXPECT_NE(err.find("not a readable file"), std::string::npos) << err;
    EXPECT_EQ(out, "");
}

TEST_F(MidiPrint, ACorpusFileIsPrinted)
{
    const std::vector<fs::path> files = CorpusFiles();
    if (files.empty()) {
        GTEST_SKIP() << "the MIDI corpus is not installed (scripts/setup.sh installs it)";
    }
    // Two real files (a whole process per file is slow under the sanitizers): the first one and music009 (drums,
    // 16 tracks) where it is installed.
    std::vector<fs::path> chosen { files.front() };
    for (const fs::path& f : files) {
        if (f.filename() == "music009.mid" && f != files.front()) {
            chosen.push_back(f);
        }
    }
    for (const fs::path& source : chosen) {
        const fs::path copy = m_dir / source.filename();
        fs::copy_file(source, copy);
        std::string out;
        std::string err;
        ASSERT_EQ(Print(copy, &out, &err), 0) << source << out << err;
        fs::path pdf = copy;
        pdf.replace_extension(".pdf");
        ASSERT_TRUE(fs::exists(pdf)) << source;
        EXPECT_NE(out.find(pdf.string()), std::string::npos) << out;
        if (source.filename() == "music009.mid" && std::system("command -v pdftoppm >/dev/null 2>&1") == 0) {
            const fs::path picture = BuildFolder() / "midi-import-music009";
            const std::string command =
                "pdftoppm -png -r 60 -f 1 -l 1 -singlefile " + Quoted(pdf) + " " + Quoted(picture);
            EXPECT_EQ(std::system(command.c_str()), 0);
        }
    }
}

// A print started from the command line starts in its own way (no window, no widgets, the font configuration read
// by the program before the window system starts), yet its pages are the pictures the program's own print draws: those of a corpus
// file kept as reference pages (tests/reference/pages, 100 dpi). A font matched or measured otherwise moves text
// and glyphs by far more than the antialiased edges the reference test allows.
TEST_F(MidiPrint, APrintStartsPagesAreTheKeptReferencePictures)
{
    const fs::path kept = fs::path(__FILE__).parent_path().parent_path().parent_path() / "reference" / "pages";
    fs::path source;
    for (const fs::path& f : CorpusFiles()) {
        if (f.filename() == "train_filled_with_cash.mid") {
            source = f;
        }
    }
    if (source.empty() || std::system("command -v pdftoppm >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "the MIDI corpus or pdftoppm is not installed (scripts/setup.sh installs them)";
    }
    const fs::path copy = m_dir / source.filename();
    fs::copy_file(source, copy);
    std::string out;
    std::string err;
    ASSERT_EQ(Print(copy, &out, &err), 0) << out << err;
    const fs::path pdf = m_dir / "train_filled_with_cash.pdf";
    ASSERT_TRUE(fs::exists(kept / "train-filled-with-cash-1.png")) << kept;
    for (int p = 1; fs::exists(kept / ("train-filled-with-cash-" + std::to_string(p) + ".png")); ++p) {
        const std::string name = "train-filled-with-cash-" + std::to_string(p);
        const fs::path page = BuildFolder() / ("print-start-" + name + ".png");
        const fs::path diff = BuildFolder() / ("print-start-" + name + "-diff.png");
        fs::remove(page);
        fs::remove(diff);
        const std::string command = "pdftoppm -r 100 -png -singlefile -f " + std::to_string(p) + " -l " +
                                    std::to_string(p) + " " + Quoted(pdf) + " " +
                                    Quoted(BuildFolder() / ("print-start-" + name));
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const int differing = ComparePictures(page, kept / (name + ".png"), diff);
        EXPECT_GE(differing, 0) << page << " and its kept picture differ in size";
        EXPECT_LE(differing, 60) << "see " << page << " and " << diff;
    }
}

// A print start makes no window, so it never reaches for the display: named in the environment but not there, it
// neither stops the print nor shows up on standard error.
TEST_F(MidiPrint, APrintStartNeedsNoDisplay)
{
    MidiTrackBytes tune;
    tune.NoteOn(0, 0, 60, 80).NoteOff(480, 0, 60);
    const fs::path song = m_dir / "alone.mid";
    WriteBytes(song, MidiImage(0, 480, { tune.End() }));
    const std::string command = "cd " + Quoted(m_dir) +
                                " && env -u BREVANO_MIDI -u BREVANO_PHASE_TIMES -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY"
                                " DISPLAY=:2999 TMPDIR=" + Quoted(m_dir) +
                                " XDG_CONFIG_HOME=" + Quoted(m_dir / "config") + " timeout 900 " + BREVANO_PROGRAM +
                                " /p " + Quoted(song) + " > " + Quoted(m_dir / "out.txt") + " 2> " +
                                Quoted(m_dir / "err.txt");
    const int status = std::system(command.c_str());
    const std::string out = ReadAll(m_dir / "out.txt");
    const std::string err = ReadAll(m_dir / "err.txt");
    EXPECT_EQ(status, 0) << out << err;
    EXPECT_TRUE(fs::exists(m_dir / "alone.pdf"));
    EXPECT_EQ(out, "Printed " + song.string() + " to " + (m_dir / "alone.pdf").string() + "\n");
    EXPECT_EQ(err.find("Brevano"), std::string::npos) << err;
    EXPECT_EQ(err.find("display"), std::string::npos) << err;
}

} // namespace

// Asked for, the run books its time phase by phase, each phase once, in the order the run first enters them.
TEST_F(MidiPrint, APhaseFileTellsWhereTheRunsTimeWent)
{
    MidiTrackBytes tempo;
    tempo.Meta(0, 0x58, { 4, 2, 24, 8 }).End(1920);
    MidiTrackBytes tune;
    tune.NoteOn(0, 0, 60, 80).NoteOff(480, 0, 60);
    const fs::path song = m_dir / "one.mid";
    WriteBytes(song, MidiImage(1, 480, { tempo, tune.End() }));
    const fs::path phases = m_dir / "phases.txt";
    std::string out;
    std::string err;
    ASSERT_EQ(Print(song, &out, &err), 0) << out << err;
    EXPECT_FALSE(fs::exists(phases)) << "nothing is measured unless asked";
    ASSERT_EQ(Print(song, &out, &err, "BREVANO_PHASE_TIMES=" + Quoted(phases)), 0) << out << err;
    std::istringstream lines(ReadAll(phases));
    std::vector<std::string> names;
    std::string line;
    while (std::getline(lines, line)) {
        // The name, its wall milliseconds and its processor milliseconds.
        std::istringstream fields(line);
        std::string name;
        double wall = -1;
        double cpu = -1;
        ASSERT_TRUE(std::getline(fields, name, '\t') && fields >> wall >> cpu) << line;
        EXPECT_GE(wall, 0.0) << name;
        EXPECT_GE(cpu, 0.0) << name;
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string> { "start-up", "open", "import", "transcription", "layout", "drawing",
                                                 "pdf", "exit" }));
}
