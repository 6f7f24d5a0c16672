// The notation the import makes of every corpus file, pinned: each file imported as `brevano /p` takes it (the
// scan's rows, no dialog) and saved gives the same bytes as when the table was made. Work that only makes the
// import faster must leave every one of them as it is. Skipped where the corpus is not installed.
//
// The import measures text with the fonts, as the printing run has them: each test starts the window system and
// the fonts itself and clears what other tests of the program may have left set, so that its bytes do not depend
// on what ran before it in the same process.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "document/CScoreWindowDoc.h"
#include "foundation/ResString.h"
#include "score/CPreferences.h"
#include "score/CVesDoc.h"
#include "score/StaffNameWidth.h"
#include "tests/draw/ArtistTestSupport.h"
#include "tests/support/MidiCorpus.h"

namespace {

namespace fs = std::filesystem;

// FNV-1a, 64 bits: a change of any byte shows.
uint64_t Digest(const std::vector<uint8_t>& bytes)
{
    uint64_t hash = 14695981039346656037ull;
    for (const uint8_t b : bytes) {
        hash = (hash ^ b) * 1099511628211ull;
    }
    return hash;
}

// The saved scores' digests, by file name.
const std::map<std::string, uint64_t> kSavedDigests = {
    { "5432gone_redfarn.mid", 0x56255700ad7f6f45ull },
    { "be_sharp_bw_redfarn.mid", 0xb2048cab2395d315ull },
    { "boogi_marabi_redfarn.mid", 0xfc00d8ddce5411c9ull },
    { "busy_schedule.mid", 0xbc240207c0acbe1cull },
    { "careless_perc_redfarn.mid", 0xf146d0cd0340b68dull },
    { "chemistry_lab.mid", 0x7d7182149873ee4bull },
    { "chuggachugga.mid", 0x400cd1838eaf11eaull },
    { "city_blues_redfarn.mid", 0xf26b3666d55cd6d6ull },
    { "coconut_run2.mid", 0x789b1434ce134a69ull },
    { "flying_scotsman.mid", 0xb5984cef4912bc7cull },
    { "harp_harmony.mid", 0x78b05e2dfbf2a33aull },
    { "keep_on_rolling.mid", 0x42b4eb7a16b8d987ull },
    { "linns_basket.mid", 0x84f600042f24384full },
    { "midnight_snow_run.mid", 0x35aa5f03374d4f47ull },
    { "mighty_giant_run.mid", 0x47911f3aef37a93aull },
    { "modern_motion.mid", 0x50db3e0a715b9e5eull },
    { "moo_redfarn.mid", 0x7f82d67af8a22ec9ull },
    { "mosey_along_redfarn.mid", 0xe2897c8dec6f3027ull },
    { "no_work_song_redfarn.mid", 0xba9f75f7074a48a0ull },
    { "relax_song.mid", 0x0352e35a02531075ull },
    { "run_for_your_life.mid", 0x6dbf621942dcaf3full },
    { "say_what_redfarn.mid", 0x8c1f3cf1e5175c5cull },
    { "slow_neasy_redfarn.mid", 0xa770a4b255f870d4ull },
    { "the_fast_route.mid", 0xbd21cbec2867c300ull },
    { "the_hobo_redfarn.mid", 0x8ba632fb98af6115ull },
    { "train_filled_with_cash.mid", 0x25cf1d78382f9b5aull },
    { "ttsong_iii_imuh3.mid", 0x342118d5447356e7ull },
    { "ttsong_iv_imuh3.mid", 0x6076619c3c3977c0ull },
    { "tttheme2.mid", 0x39dd9ed04225986aull },
    { "ultimate_run.mid", 0x12645d2aa0a4617bull },
    { "wood_whistles.mid", 0x6ab1451ecbb98c03ull },
    { "music000.mid", 0x9631580f04a4be6bull },
    { "music001.mid", 0xba580b75f57c264eull },
    { "music002.mid", 0xbf60993ed165ae93ull },
    { "music003.mid", 0x2515d85d1458d12bull },
    { "music004.mid", 0xcd141640fcd1263cull },
    { "music005.mid", 0x4810cb2fdd381d52ull },
    { "music006.mid", 0x9674555427ddf0e5ull },
    { "music007.mid", 0xae1ea93529db6b82ull },
    { "music008.mid", 0x6df290865b4fe7f9ull },
    { "music009.mid", 0xc86469461f268054ull },
};

#if defined(__SANITIZE_ADDRESS__)
#define BREVANO_CORPUS_SCORE_SUBSET 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BREVANO_CORPUS_SCORE_SUBSET 1
#endif
#endif

// Under the sanitizers the long files cost minutes: every short file and the shortest long one stand for the rest
// there.
bool TakesPart(const fs::path& file)
{
#ifdef BREVANO_CORPUS_SCORE_SUBSET
    const std::string name = file.filename().string();
    return name.rfind("music", 0) != 0 || name == "music004.mid";
#else
    (void)file;
    return true;
#endif
}

#undef BREVANO_CORPUS_SCORE_SUBSET

class MidiCorpusScoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_files = CorpusFiles();
        if (m_files.empty()) {
            GTEST_SKIP() << "the MIDI corpus is not installed (scripts/setup.sh installs it)";
        }
        StartDrawingTest();
        SetStaffNameMeasure({});
        RegisterStringTable();
        GetPreferences().SetDefaults();
        CVesDoc::SetCommandLineImport(true);
        m_folder = fs::temp_directory_path() / ("brevano-corpus-score-" + std::to_string(getpid()));
        fs::create_directories(m_folder);
    }
    void TearDown() override
    {
        CVesDoc::SetCommandLineImport(false);
        std::error_code error;
        fs::remove_all(m_folder, error);
    }
    // The file imported as the command-line print takes it and saved; empty when either fails.
    std::vector<uint8_t> SavedScore(const fs::path& file)
    {
        CScoreWindowDoc doc;
        const fs::path saved = m_folder / (file.stem().string() + ".brv");
        if (!doc.ImportMidi(file.string().c_str()) || !doc.OnSaveDocument(saved.string().c_str())) {
            return {};
        }
        return ReadBytes(saved);
    }
    std::vector<fs::path> m_files;
    fs::path m_folder;
};

// The variable that makes a run of this program only import one file and save it: "<file>\n<saved file>".
constexpr const char* kFreshImportVariable = "BREVANO_TEST_FRESH_IMPORT";

// The file imported and saved by this test program started again for that alone, where no other test has run
// before; empty when that fails.
std::vector<uint8_t> SavedInAFreshProcess(const fs::path& file, const fs::path& saved)
{
    const std::string request = file.string() + "\n" + saved.string();
    const pid_t child = fork();
    if (child < 0) {
        return {};
    }
    if (child == 0) {
        setenv(kFreshImportVariable, request.c_str(), 1);
        if (!std::freopen("/dev/null", "w", stdout)) {
            _exit(126);
        }
        execl("/proc/self/exe", "midi_tests", "--gtest_filter=MidiCorpusOrder.*", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return {};
    }
    return ReadBytes(saved);
}

class MidiCorpusOrder : public MidiCorpusScoreTest {};

// Runs among the program's other tests (it is not one of the long ones that run alone): whatever an earlier test
// left set in the process, the import must save what a process of its own saves.
TEST_F(MidiCorpusOrder, AFileSavesTheSameBytesAfterOtherTestsAsInAProcessOfItsOwn)
{
    if (const char* request = std::getenv(kFreshImportVariable)) {
        const std::string text = request;
        const size_t cut = text.find('\n');
        ASSERT_NE(cut, std::string::npos);
        CScoreWindowDoc doc;
        ASSERT_TRUE(doc.ImportMidi(text.substr(0, cut).c_str()));
        ASSERT_TRUE(doc.OnSaveDocument(text.substr(cut + 1).c_str()));
        return;
    }
    const fs::path& file = m_files.front();
    const std::vector<uint8_t> here = SavedScore(file);
    ASSERT_FALSE(here.empty());
    const std::vector<uint8_t> fresh = SavedInAFreshProcess(file, m_folder / "fresh.brv");
    ASSERT_FALSE(fresh.empty()) << "the fresh process could not import " << file;
    EXPECT_TRUE(here == fresh) << file.filename() << " saves other bytes after the tests before it than alone";
}

TEST_F(MidiCorpusScoreTest, EveryFileImportsAndSavesToThePinnedBytes)
{
    std::string table; // the lines of the digest table, for a file whose notation changes on purpose
    int compared = 0;
    fs::path firstFile;
    std::vector<uint8_t> first;
    for (const fs::path& file : m_files) {
        if (!TakesPart(file)) {
            continue;
        }
        const std::string name = file.filename().string();
        const std::vector<uint8_t> bytes = SavedScore(file);
        ASSERT_FALSE(bytes.empty()) << name;
        if (compared == 0) {
            firstFile = file;
            first = bytes;
        }
        char line[96];
        std::snprintf(line, sizeof line, "    { \"%s\", 0x%016llxull },\n", name.c_str(),
                      static_cast<unsigned long long>(Digest(bytes)));
        table += line;
        const auto pinned = kSavedDigests.find(name);
        ASSERT_NE(pinned, kSavedDigests.end()) << name << " has no digest";
        EXPECT_EQ(Digest(bytes), pinned->second) << name;
        ++compared;
    }
    EXPECT_GT(compared, 0);
    // The first file imported again after all the others is the same bytes: the digest pins the notation, nothing
    // of the moment, and no import leaves the next one anything.
    if (!first.empty()) {
        EXPECT_TRUE(SavedScore(firstFile) == first) << firstFile.filename() << " imported again differs";
    }
    if (HasFailure()) {
        std::printf("The saved scores' digests:\n%s", table.c_str());
    }
}

} // namespace
