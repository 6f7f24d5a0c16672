// The notation the import makes of every corpus file, pinned: each file imported as `brevano /p` takes it (the
// scan's rows, no dialog) and saved gives the same bytes as when the table was made. Work that only makes the
// import faster must leave every one of them as it is. Skipped where the corpus is not installed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "foundation/ResString.h"
#include "score/CPreferences.h"
#include "score/CVesDoc.h"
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
    { "5432gone_redfarn.mid", 0xba3943ddffc4e709ull },
    { "be_sharp_bw_redfarn.mid", 0x9d8d561c64f8bf8bull },
    { "boogi_marabi_redfarn.mid", 0xe7e414487d1fee6cull },
    { "busy_schedule.mid", 0x432b7581ee8e52e1ull },
    { "careless_perc_redfarn.mid", 0x99172f792dba24c2ull },
    { "chemistry_lab.mid", 0xdacadf5707f988b7ull },
    { "chuggachugga.mid", 0x900ef2b7e5aab1faull },
    { "city_blues_redfarn.mid", 0x1f601e212320e3e6ull },
    { "coconut_run2.mid", 0x7d77065b5dc1a41full },
    { "flying_scotsman.mid", 0xfee68387bd08a259ull },
    { "harp_harmony.mid", 0x642d2878c52db2fbull },
    { "keep_on_rolling.mid", 0xb1d604aa4b87bee0ull },
    { "linns_basket.mid", 0x01235c7f12213035ull },
    { "midnight_snow_run.mid", 0xbb3a80785cf5f48eull },
    { "mighty_giant_run.mid", 0xa75e9538c98eeb8aull },
    { "modern_motion.mid", 0xa068365481688b4full },
    { "moo_redfarn.mid", 0x855a8be751a26c5full },
    { "mosey_along_redfarn.mid", 0x1589e7650214a39eull },
    { "no_work_song_redfarn.mid", 0xb1e9dd12a745793aull },
    { "relax_song.mid", 0x49e9f5c85b5df877ull },
    { "run_for_your_life.mid", 0xafccca8d3b1b8df7ull },
    { "say_what_redfarn.mid", 0xe2f6e6ab778645ccull },
    { "slow_neasy_redfarn.mid", 0xb610fffdee6abb07ull },
    { "the_fast_route.mid", 0x5a5bab452aecccffull },
    { "the_hobo_redfarn.mid", 0x46463191c7bc0db1ull },
    { "train_filled_with_cash.mid", 0xf4a416f110807e00ull },
    { "ttsong_iii_imuh3.mid", 0xc392f3cf6a84dc16ull },
    { "ttsong_iv_imuh3.mid", 0xca3fea53cd6cad36ull },
    { "tttheme2.mid", 0xef0dbef53ddf7954ull },
    { "ultimate_run.mid", 0x4656a79a8cd53810ull },
    { "wood_whistles.mid", 0xcf7736e417596a09ull },
    { "music000.mid", 0x478f190a763d673dull },
    { "music001.mid", 0x8c87653b97690e04ull },
    { "music002.mid", 0x37a99f0d11f1638aull },
    { "music003.mid", 0x5149b7d5008240d4ull },
    { "music004.mid", 0x77acbf7045e17a24ull },
    { "music005.mid", 0xb466916034adf752ull },
    { "music006.mid", 0xcad500f6694baf54ull },
    { "music007.mid", 0x7bcd11ad21b836b8ull },
    { "music008.mid", 0xf88c2d0568d27339ull },
    { "music009.mid", 0xf65b611131439addull },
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
        CVesDoc doc;
        const fs::path saved = m_folder / (file.stem().string() + ".brv");
        if (!doc.ImportMidi(file.string().c_str()) || !doc.OnSaveDocument(saved.string().c_str())) {
            return {};
        }
        return ReadBytes(saved);
    }
    std::vector<fs::path> m_files;
    fs::path m_folder;
};

TEST_F(MidiCorpusScoreTest, EveryFileImportsAndSavesToThePinnedBytes)
{
    std::string table; // the lines of the digest table, for a file whose notation changes on purpose
    int compared = 0;
    for (const fs::path& file : m_files) {
        if (!TakesPart(file)) {
            continue;
        }
        const std::string name = file.filename().string();
        const std::vector<uint8_t> bytes = SavedScore(file);
        ASSERT_FALSE(bytes.empty()) << name;
        // The same import saved again is the same bytes: the digest pins the notation, nothing of the moment.
        if (compared == 0) {
            ASSERT_EQ(SavedScore(file), bytes) << name;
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
    if (HasFailure()) {
        std::printf("The saved scores' digests:\n%s", table.c_str());
    }
}

} // namespace
