// The inputs kept beside the fuzz targets, read by the program as a user would meet them: the document corpus opens,
// saves, opens and saves again to the same bytes; the inputs rebuilt from faults that fuzzing found are refused
// with 101 and leave the open document or array as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/ErrorCode.h"
#include "foundation/ResString.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/CException.h"
#include "platform/file/CFile.h"
#include "platform/mem/GlobalMemory.h"
#include "score/CItemArray.h"
#include "score/CPageTextArray.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"
#include "score/ObjectIds.h"
#include "tests/fuzz/RecordArrayKinds.h"
#include "tests/support/MessageLog.h"
#include "tests/support/ScoreBuilders.h"

namespace {

namespace fs = std::filesystem;
using fixture::Bytes;

const fs::path kFuzzDir = BREVANO_FUZZ_DIR;

// A file that cannot be opened gives empty bytes and no error, so the tests that name their files
// check the size before reading on.
Bytes FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

class FuzzInputs : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterStringTable();
        SetMessageBoxResponder(RecordMessages(m_messages));
    }
    // The responder was made from m_messages, so it is taken out while that member still exists.
    void TearDown() override { SetMessageBoxResponder({}); }

    fixture::PortListScope m_ports { fixture::FixturePorts() };
    std::vector<std::string> m_messages;
};

TEST_F(FuzzInputs, EveryDocumentOfTheCorpusAndTheFixturesOpensSavesAndOpensToTheSameBytes)
{
    std::vector<std::pair<std::string, Bytes>> files = {
        { "fixture document", fixture::SaveToBytes(*fixture::MakeFixtureDocument()) },
    };
    for (const auto& entry : fs::directory_iterator(kFuzzDir / "corpus" / "document")) {
        files.emplace_back(entry.path().filename().string(), FileBytes(entry.path()));
    }
    // The fixture document counts as one, so the corpus folder has to supply at least two more; a
    // folder that lost its files must not pass unnoticed.
    ASSERT_GE(files.size(), 3u);
    for (const auto& [name, bytes] : files) {
        CVesDoc first;
        ASSERT_NO_THROW(fixture::ReadFromBytes(first, bytes)) << name;
        const Bytes saved = fixture::SaveToBytes(first);
        CVesDoc second;
        ASSERT_NO_THROW(fixture::ReadFromBytes(second, saved)) << name;
        // Compared with the first save and not with the file that was read: a corpus file may be
        // laid out otherwise than the program writes it, but one save must settle the bytes.
        EXPECT_EQ(fixture::SaveToBytes(second), saved) << name;
    }
}

TEST_F(FuzzInputs, DocumentsWithRecordsOfTheWrongKindAreRefusedWith101AndChangeNothing)
{
    for (const char* name : { "page-record-in-measure-items.brv", "dynamic-record-in-page-texts.brv" }) {
        const Bytes file = FileBytes(kFuzzDir / "regressions" / "document" / name);
        ASSERT_FALSE(file.empty()) << name;
        CVesDoc open;
        // Gives the open document something to lose, so a reader that cleared it before refusing
        // the file would show in the saved bytes.
        open.GetTitleBlock(0).SetText(0, "The open score");
        const Bytes before = fixture::SaveToBytes(open);
        // Counted just before the read, so item arrays or memory blocks left over from a half-read
        // file show as a higher count afterwards.
        const int items = CObjectIds<CItemArray>::CountInUse();
        const int blocks = GlobalBlockCount();
        // Reset for each file, so that the second cannot pass on the code the first one left.
        SetErrorCode(kErrNone);
        EXPECT_THROW(fixture::ReadFromBytes(open, file), CUserException) << name;
        EXPECT_EQ(GetErrorCode(), kErrNotReadable) << name;
        EXPECT_EQ(fixture::SaveToBytes(open), before) << name;
        EXPECT_EQ(CObjectIds<CItemArray>::CountInUse(), items) << name;
        EXPECT_EQ(GlobalBlockCount(), blocks) << name;
    }
}

TEST_F(FuzzInputs, ItemArrayChunksWithRecordsOfTheWrongKindAreRefusedWith101)
{
    struct Case {
        const char* name;
        CItemArray* array;
    };
    CItemArray measureItems;
    CPageTextArray pageTexts;
    const Case cases[] = {
        { "page-record-in-measure-items.chunk", &measureItems },
        { "dynamic-record-in-page-texts.chunk", &pageTexts },
    };
    for (const Case& c : cases) {
        const Bytes input = FileBytes(kFuzzDir / "regressions" / "record_arrays" / c.name);
        ASSERT_GT(input.size(), 1u) << c.name;
        // The first byte picks the record-array class for the fuzz target. Here the case names the
        // array itself, so the chunk starts at the second byte, and the size check above makes
        // sure there is one.
        CMemFile chunk(Bytes(input.begin() + 1, input.end()));
        SetErrorCode(kErrNone);
        EXPECT_THROW(c.array->Read(chunk), CUserException) << c.name;
        EXPECT_EQ(GetErrorCode(), kErrNotReadable) << c.name;
        // The array began empty and the chunk holds one record, so a count of 0 shows that the
        // refused record was not kept.
        EXPECT_EQ(c.array->GetCount(), 0) << c.name;
    }
}

} // namespace
