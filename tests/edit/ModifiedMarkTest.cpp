// The modified mark follows the file: set while the score's bytes differ from the last save, clear when Undo takes
// them back there, and set by a Page Setup that changed the paper (which the file keeps).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "edit/CFlipTask.h"
#include "foundation/ResString.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/commdlg/PrintDialog.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/MessageLog.h"
#include "tests/support/ScoreBuilders.h"

namespace {

constexpr UINT kPageSetup = 57606;

class ModifiedMark : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterStringTable();
        SetMessageBoxResponder(RecordMessages(m_messages));
        m_doc = std::make_unique<CVesDoc>();
        ASSERT_TRUE(m_doc->GetScore()->BuildStructure(3, 1));
        m_doc->LayoutAllPages(FALSE);
        fixture::AddTrackItems(*m_doc->GetScore(), 0, 1, { fixture::Note({ .time = 0, .pos = 100, .value = 2 }) });
        m_path = std::filesystem::temp_directory_path() / ("modified-mark-" + std::to_string(getpid()) + ".brv");
    }
    void TearDown() override
    {
        SetPrintSetupResponder({});
        SetMessageBoxResponder({});
        std::filesystem::remove(m_path);
    }
    void Save() { ASSERT_TRUE(m_doc->OnSaveDocument(m_path.c_str())); }
    void Flip()
    {
        CTrkBar* bar = m_doc->GetScore()->GetTrackBar(0, 1);
        for (CBarItem* item : fixture::Records(*bar)) {
            if (item->GetType() == kNoteItem) {
                m_doc->GetSelection()->SelectItem(item, CSelect::kWholeItem, bar);
            }
        }
        ASSERT_TRUE(m_doc->DoCommand(CFlipTask::kFlipCommand));
    }
    // The paper the person picks in the set-up dialog; nothing for Cancel.
    void ChoosePaper(std::optional<short> paper)
    {
        SetPrintSetupResponder([paper](const PrintSetupRequest& request) {
            if (!paper) {
                return std::optional<PrintSetupChoice>();
            }
            PrintSetupChoice choice = request.current;
            choice.paperSize = *paper;
            return std::optional<PrintSetupChoice>(choice);
        });
        m_doc->DoCommand(kPageSetup);
    }

    std::unique_ptr<CVesDoc> m_doc;
    std::filesystem::path m_path;
    std::vector<std::string> m_messages;
};

TEST_F(ModifiedMark, UndoAndRedoSetItByWhetherTheBytesDifferFromTheLastSave)
{
    Save();
    ASSERT_FALSE(m_doc->IsModified());
    Flip();
    EXPECT_TRUE(m_doc->IsModified());
    m_doc->UndoTask();
    EXPECT_FALSE(m_doc->IsModified()) << "back at the saved bytes";
    m_doc->RedoTask();
    EXPECT_TRUE(m_doc->IsModified());
    // Saved after the edit: now Undo is what differs from the file.
    Save();
    m_doc->UndoTask();
    EXPECT_TRUE(m_doc->IsModified()) << "undone past the save";
    m_doc->RedoTask();
    EXPECT_FALSE(m_doc->IsModified());
}

TEST_F(ModifiedMark, PageSetupMarksTheScoreModifiedWhenThePaperChanges)
{
    struct Case {
        const char* what;
        std::optional<short> paper;
        bool modified;
    };
    const Case cases[] = {
        { "another paper", DMPAPER_A4, true },
        { "the same paper", DMPAPER_LETTER, false },
        { "Cancel", std::nullopt, false },
    };
    for (const Case& c : cases) {
        ChoosePaper(DMPAPER_LETTER);
        Save();
        ChoosePaper(c.paper);
        EXPECT_EQ(m_doc->IsModified() != FALSE, c.modified) << c.what;
    }
    // Saved with the paper changed, the file keeps it.
    ChoosePaper(DMPAPER_A4);
    Save();
    CVesDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(m_path.c_str()));
    EXPECT_EQ(reopened.GetPaper().GetWidthTwips(), m_doc->GetPaper().GetWidthTwips());
    EXPECT_FALSE(reopened.IsModified());
}

} // namespace
