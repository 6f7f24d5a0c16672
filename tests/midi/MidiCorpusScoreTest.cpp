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
    { "5432gone_redfarn.mid", 0x58dd97633454c8bdull },
    { "be_sharp_bw_redfarn.mid", 0x5e4ab13ebf156ef8ull },
    { "boogi_marabi_redfarn.mid", 0x1bc7cc0a0ae9a47dull },
    { "busy_schedule.mid", 0x37fa22612c2c092aull },
    { "careless_perc_redfarn.mid", 0xaff8ec6dd1ca8582ull },
    { "chemistry_lab.mid", 0x48eb04b30c6a26d3ull },
    { "chuggachugga.mid", 0x438fc1aef5bb7e33ull },
    { "city_blues_redfarn.mid", 0x701445980fafdd8bull },
    { "coconut_run2.mid", 0x52c3513646bedc8bull },
    { "flying_scotsman.mid", 0x7a2df0de014da149ull },
    { "harp_harmony.mid", 0x22bccf2443a77726ull },
    { "keep_on_rolling.mid", 0x259f11bc1ac349a4ull },
    { "linns_basket.mid", 0xa68b82c76f018b22ull },
    { "midnight_snow_run.mid", 0xe7181ebdb894c9a9ull },
    { "mighty_giant_run.mid", 0x2e2f2d609a2b229full },
    { "modern_motion.mid", 0xea725dca3497780full },
    { "moo_redfarn.mid", 0xcf306ab5ab9ec252ull },
    { "mosey_along_redfarn.mid", 0xc7d353d2450e621aull },
    { "no_work_song_redfarn.mid", 0x9fe9b57117891a7cull },
    { "relax_song.mid", 0x49e9f5c85b5df877ull },
    { "run_for_your_life.mid", 0x8ed1dbc133dea37full },
    { "say_what_redfarn.mid", 0x9b0ad5306aca3ab2ull },
    { "slow_neasy_redfarn.mid", 0xf3b5deea956e4f0dull },
    { "the_fast_route.mid", 0xda16f523b74eca65ull },
    { "the_hobo_redfarn.mid", 0xa68c4887237874f9ull },
    { "train_filled_with_cash.mid", 0x02efa1c8a94cb0cbull },
    { "ttsong_iii_imuh3.mid", 0x7a9a4800b845cdc2ull },
    { "ttsong_iv_imuh3.mid", 0xca3fea53cd6cad36ull },
    { "tttheme2.mid", 0x12ce98096bcd8777ull },
    { "ultimate_run.mid", 0xd3c35485e16e38d7ull },
    { "wood_whistles.mid", 0xe4eee00b62ea314eull },
    { "music000.mid", 0x478f190a763d673dull },
    { "music001.mid", 0x8c87653b97690e04ull },
    { "music002.mid", 0x37a99f0d11f1638aull },
    { "music003.mid", 0x5149b7d5008240d4ull },
    { "music004.mid", 0x884e588d1295210full },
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
