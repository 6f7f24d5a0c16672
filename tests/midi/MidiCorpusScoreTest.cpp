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
    { "5432gone_redfarn.mid", 0x35fea9ce5bd712e5ull },
    { "be_sharp_bw_redfarn.mid", 0xfb1e167ccbbb4844ull },
    { "boogi_marabi_redfarn.mid", 0x104402c2829219e7ull },
    { "busy_schedule.mid", 0xeb96361e680d64efull },
    { "careless_perc_redfarn.mid", 0x67149066ece70f55ull },
    { "chemistry_lab.mid", 0x9864009c859f0a6aull },
    { "chuggachugga.mid", 0x0e853babe45d3c44ull },
    { "city_blues_redfarn.mid", 0x47e8a436ebeeacf6ull },
    { "coconut_run2.mid", 0x03ecae4ab7c81654ull },
    { "flying_scotsman.mid", 0xae9ef60a074c283cull },
    { "harp_harmony.mid", 0xfe547e09023335f1ull },
    { "keep_on_rolling.mid", 0x9869a9a610298d47ull },
    { "linns_basket.mid", 0x5c5da1c562a921f7ull },
    { "midnight_snow_run.mid", 0x3fc321fac42fa09cull },
    { "mighty_giant_run.mid", 0x44a4889dc182df16ull },
    { "modern_motion.mid", 0x6c2189d82b175794ull },
    { "moo_redfarn.mid", 0x537ce8a74b0524edull },
    { "mosey_along_redfarn.mid", 0x8b28d5025947543dull },
    { "no_work_song_redfarn.mid", 0x85ce0f75fd590bbbull },
    { "relax_song.mid", 0x49e9f5c85b5df877ull },
    { "run_for_your_life.mid", 0x4ca84d5411d1c079ull },
    { "say_what_redfarn.mid", 0x3143d318b8d9bd19ull },
    { "slow_neasy_redfarn.mid", 0x9ff47ceb73739472ull },
    { "the_fast_route.mid", 0x3ecdaf960dbacb96ull },
    { "the_hobo_redfarn.mid", 0xb594e1ef36288f58ull },
    { "train_filled_with_cash.mid", 0xd36bc00a276a721bull },
    { "ttsong_iii_imuh3.mid", 0xf437a8eb367b82c4ull },
    { "ttsong_iv_imuh3.mid", 0xe95a5405b6ca9360ull },
    { "tttheme2.mid", 0x4069011a1bd862deull },
    { "ultimate_run.mid", 0xe3b934d82d218f3dull },
    { "wood_whistles.mid", 0x8cfb27ae22253e39ull },
    { "music000.mid", 0x478f190a763d673dull },
    { "music001.mid", 0x8c87653b97690e04ull },
    { "music002.mid", 0x37a99f0d11f1638aull },
    { "music003.mid", 0x5149b7d5008240d4ull },
    { "music004.mid", 0xffc83e71ff6048a2ull },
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
