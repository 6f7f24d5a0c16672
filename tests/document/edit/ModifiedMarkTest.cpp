// The modified mark follows the file: set while the score's bytes differ from the last save, clear when Undo takes
// them back there (whatever a write in between did to the score's table of faces), and set by a Page Setup that
// changed the paper (which the file keeps).
#include "document/CScoreWindowDoc.h"
#include "tests/platform/WinTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "draw/AppFontTable.h"
#include "draw/CFontArray.h"
#include "draw/DrawSettings.h"
#include "draw/FontRefs.h"
#include "edit/CFlipTask.h"
#include "edit/CJumperTask.h"
#include "foundation/ResString.h"
#include "items/RepeatDialogs.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/commdlg/PrintDialog.h"
#include "platform/dlg/CDialog.h"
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
        m_doc = std::make_unique<CScoreWindowDoc>();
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
    CScoreWindowDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(m_path.c_str()));
    EXPECT_EQ(reopened.GetPaper().GetWidthTwips(), m_doc->GetPaper().GetWidthTwips());
    EXPECT_FALSE(reopened.IsModified());
}

// With the program's font table, as the program runs, every write rebuilds the score's table of faces from those in
// use. A write between an edit and its Undo (extracting parts writes the score) leaves the face of the undone item
// in that table; the score Undo gives back is still the saved one.
class ModifiedMarkFonts : public wintest::WinTest {
protected:
    void SetUp() override
    {
        m_fonts = GetDefaultFonts();
        m_metrics = GetDrawMetrics();
        m_textFont = GetDefaultTextFont();
        wintest::WinTest::SetUp();
        RegisterStringTable();
        ASSERT_TRUE(RegisterRepeatDialogs());
        // An earlier test's program may have made the table already; it stays for the tests after this one.
        m_madeTable = !HasFontTranslation();
        if (m_madeTable) {
            CreateAppFontTable();
            CollectAppFonts();
        }
        InitDrawDefaults();
        m_doc = std::make_unique<CScoreWindowDoc>();
        ASSERT_TRUE(m_doc->GetScore()->BuildStructure(3, 1));
        m_doc->LayoutAllPages(FALSE);
        m_doc->GetCursor().bar = 1;
        m_path = std::filesystem::temp_directory_path() / ("modified-mark-fonts-" + std::to_string(getpid()) + ".brv");
    }
    void TearDown() override
    {
        SetDialogResponder({});
        m_doc.reset();
        std::filesystem::remove(m_path);
        if (m_madeTable) {
            DestroyAppFontTable();
        }
        SetDefaultTextFont(m_textFont);
        GetDrawMetrics() = m_metrics;
        GetDefaultFonts() = m_fonts;
        wintest::WinTest::TearDown();
    }

    std::unique_ptr<CVesDoc> m_doc;
    std::filesystem::path m_path;

private:
    DefaultFonts m_fonts;
    DrawMetrics m_metrics;
    int m_textFont { -1 };
    bool m_madeTable { false };
};

TEST_F(ModifiedMarkFonts, UndoBackToTheSaveClearsTheMarkAfterTheScoreWasWrittenInBetween)
{
    ASSERT_TRUE(m_doc->OnSaveDocument(m_path.c_str()));
    const int savedFaces = m_doc->GetScore()->GetFontArray()->GetCount();
    SetDialogResponder([](const DialogTurn& turn) { PressDialogButton(turn.hwnd, IDOK); });
    ASSERT_TRUE(m_doc->DoCommand(CJumperTask::kNewCommand)); // a segno, drawn in the music face
    EXPECT_TRUE(m_doc->IsModified());
    (void)fixture::SaveToBytes(*m_doc); // written whole, as extracting parts does
    ASSERT_GT(m_doc->GetScore()->GetFontArray()->GetCount(), savedFaces) << "the write listed the segno's face";
    m_doc->UndoTask();
    EXPECT_FALSE(m_doc->IsModified()) << "the score is the saved one again";
    m_doc->RedoTask();
    EXPECT_TRUE(m_doc->IsModified());
    m_doc->UndoTask();
    EXPECT_FALSE(m_doc->IsModified());
}

} // namespace
