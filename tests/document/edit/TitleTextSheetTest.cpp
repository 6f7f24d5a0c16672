// The Title Page Text sheet over copies of the document's eight blocks: what each page shows and stores, one undo
// step for an OK that changed something (Undo and Redo byte for byte), and nothing at all for Cancel or for an OK
// that changed nothing.
#include "document/CScoreWindowDoc.h"
#include "tests/platform/WinTestSupport.h"

#include <memory>
#include <string>
#include <vector>

#include "edit/CTitleTextPage.h"
#include "foundation/ResString.h"
#include "platform/commdlg/FontDialog.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/LittleEndian.h"
#include "platform/dlg/CComboBox.h"
#include "platform/dlg/CDialog.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CTitleBlock.h"
#include "score/CVesDoc.h"
#include "score/TitleBlockRecord.h"
#include "tests/support/CommandRoundTrip.h"
#include "tests/support/ScoreBuilders.h"

using namespace wintest;

namespace {

// The same number serves twice: it runs the command and, in the first test, loads the string that
// must contain "Title Page".
constexpr UINT kTitlePageCommand = 33013;
// The default blocks: title, instructions, composer, copyright, two headers, two footers.
constexpr int kTitle = 0;
constexpr int kComposer = 2;
constexpr int kCopyright = 3;
constexpr int kLeftHeader = 4;
constexpr int kRightHeader = 5;

// Gives each test its own laid-out document of three measures and one track, with the default
// preferences in force.
class TitleTextSheet : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        RegisterStringTable();
        // The preferences are shared state, so they are reset before the document is built; values
        // left by an earlier test cannot reach it.
        GetPreferences().SetDefaults();
        m_doc = std::make_unique<CScoreWindowDoc>();
        // A failure here ends SetUp, and the framework then skips the test body but still runs
        // TearDown.
        ASSERT_TRUE(m_doc->GetScore()->BuildStructure(3, 1));
        m_doc->LayoutAllPages(FALSE);
    }
    void TearDown() override
    {
        // The responders capture locals of the test body by reference, so they must be gone before
        // another test can open a dialog.
        SetDialogResponder({});
        SetFontDialogResponder({});
        m_doc.reset();
        WinTest::TearDown();
    }

    // Shows a page of the running sheet and answers its window.
    static HWND ShowPage(const DialogTurn& t, int index)
    {
        auto* sheet = dynamic_cast<CPropertySheet*>(t.dialog);
        // The ASSERT macros cannot be used in a function that returns a value, hence an
        // expectation followed by an explicit way out with null.
        EXPECT_NE(sheet, nullptr);
        if (sheet == nullptr) {
            return nullptr;
        }
        // The window is asked for after the switch, so the handle belongs to the page that has
        // just become active.
        sheet->SetActivePage(index);
        return sheet->GetActivePage()->m_hWnd;
    }
    static std::string Text(HWND page, int id)
    {
        // A text of 128 characters or more would come back cut to 127; the lines read here are far
        // shorter.
        char text[128] = "";
        GetDlgItemText(page, id, text, sizeof text);
        return text;
    }
    CTitleBlock& Block(int i) { return m_doc->GetTitleBlock(i); }

    std::unique_ptr<CVesDoc> m_doc;
};

TEST_F(TitleTextSheet, OkStoresEachPageAsOneStepThatUndoesAndRedoesByteForByte)
{
    Block(kTitle).SetText(1, "Opus 3");
    // Filled in while the sheet runs and checked once the command is over. The starting values
    // differ from the expected ones, so a script that never ran cannot pass.
    struct Seen {
        std::string title, subtitle;
        int startPage = -1;
        int headerAlignment = -1;
        BOOL copyrightSecondLine = FALSE;
    } seen;
    int fontDialogs = 0;
    // The answer 180 must end up as a font size of 18, being tenths of a point, and the true as
    // the bold style bit.
    SetFontDialogResponder([&](const FontDialogRequest&) {
        ++fontDialogs;
        return std::optional<FontChoice>(FontChoice { "Sans", 180, true });
    });
    SetDialogResponder([&](const DialogTurn& t) {
        // The whole script belongs to the first turn; on a later turn the typing and the button
        // presses must not be repeated.
        if (t.turn != 0) {
            return;
        }
        auto* sheet = dynamic_cast<CPropertySheet*>(t.dialog);
        seen.startPage = sheet != nullptr ? sheet->GetActiveIndex() : -2;
        HWND title = ShowPage(t, CTitleTextPage::kTitlePage);
        seen.title = Text(title, 10);
        seen.subtitle = Text(title, 11);
        SetDlgItemText(title, 11, "Sonata");
        // Eighty characters go in, and the check after the command wants exactly
        // TitleBlockRecord::kMaxTextLength of them kept.
        SetDlgItemText(title, 12, std::string(80, 'x').c_str());
        HWND composer = ShowPage(t, CTitleTextPage::kComposerPage);
        SetDlgItemText(composer, 10, "A. Composer");
        ChooseComboEntry(GetDlgItem(composer, 40), 1);
        HWND copyright = ShowPage(t, CTitleTextPage::kCopyrightPage);
        seen.copyrightSecondLine = IsWindowEnabled(GetDlgItem(copyright, 11));
        // This button leads to the font dialog, which the responder above answers; the count of 1
        // checked below shows that it opened once.
        PressDialogButton(copyright, 20);
        HWND header = ShowPage(t, CTitleTextPage::kHeaderPage);
        seen.headerAlignment = static_cast<int>(SendMessage(GetDlgItem(header, 41), CB_GETCURSEL, 0, 0));
        SetDlgItemText(header, 10, "Page #P");
        // Controls 50, 51 and 52 serve both headers together: the one setting here must reach
        // blocks 4 and 5 alike, as alternate pages on, first page 2 and page number offset -1.
        PressDialogButton(header, 50);
        SetDlgItemText(header, 51, "2");
        SetDlgItemText(header, 52, "-1");
        PressDialogButton(t.hwnd, IDOK);
    });
    EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, kTitlePageCommand), "");
    EXPECT_EQ(seen.startPage, 0);
    EXPECT_EQ(seen.title, "Title");
    EXPECT_EQ(seen.subtitle, "Opus 3");
    EXPECT_TRUE(seen.copyrightSecondLine);
    EXPECT_EQ(seen.headerAlignment, 2) << "the second header stands at the right";
    EXPECT_EQ(fontDialogs, 1);

    // The document is as after Redo: the sheet's values.
    EXPECT_EQ(Block(kTitle).GetText(0), "Title");
    EXPECT_EQ(Block(kTitle).GetText(1), "Sonata");
    EXPECT_EQ(Block(kTitle).GetText(2), std::string(TitleBlockRecord::kMaxTextLength, 'x'));
    EXPECT_EQ(Block(kComposer).GetText(0), "A. Composer");
    EXPECT_EQ(Block(kComposer).GetAlignment(), 1);
    const FontSpec font = FontSpec::Load(Block(kCopyright).Font(0));
    EXPECT_EQ(font.size, 18);
    EXPECT_EQ(font.style & FontSpec::kBold, FontSpec::kBold);
    EXPECT_EQ(Block(kLeftHeader).GetText(0), "Page #P");
    EXPECT_EQ(Block(kRightHeader).GetText(0), "");
    for (int i : { kLeftHeader, kRightHeader }) {
        EXPECT_TRUE(Block(i).GetAlternatePages()) << i;
        EXPECT_EQ(Block(i).GetFirstPage(), 2) << i;
        EXPECT_EQ(Block(i).GetPageNumberOffset(), -1) << i;
    }
    // Changes made on four pages count as a single step, because they are stored by one OK.
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 1);
    char name[64] = "";
    LoadResString(kTitlePageCommand, name, sizeof name);
    EXPECT_NE(std::string(name).find("Title Page"), std::string::npos);
}

TEST_F(TitleTextSheet, CancelAndAnUnchangedOkLeaveTheDocumentAndItsHistory)
{
    // Taken once for both cases, so the second also proves that the first left nothing behind.
    const fixture::Bytes before = fixture::SaveToBytes(*m_doc);
    struct Case {
        const char* name;
        bool type;
        int button;
    };
    for (const Case& c : { Case { "cancel after typing", true, IDCANCEL }, Case { "ok unchanged", false, IDOK } }) {
        // Cleared for each case, so a set flag afterwards can only come from the command.
        m_doc->SetModified(false);
        SetDialogResponder([&](const DialogTurn& t) {
            if (t.turn != 0) {
                return;
            }
            HWND title = ShowPage(t, CTitleTextPage::kTitlePage);
            if (c.type) {
                SetDlgItemText(title, 10, "Another");
                HWND footer = ShowPage(t, CTitleTextPage::kFooterPage);
                SetDlgItemText(footer, 51, "5");
            }
            // Both cases visit the title and footer pages, so merely showing a page must not count
            // as a change.
            ShowPage(t, CTitleTextPage::kFooterPage);
            PressDialogButton(t.hwnd, c.button);
        });
        m_doc->DoCommand(kTitlePageCommand);
        EXPECT_EQ(fixture::SaveToBytes(*m_doc), before) << c.name;
        EXPECT_EQ(m_doc->GetHistory().GetCount(), 0) << c.name;
        EXPECT_FALSE(m_doc->IsModified()) << c.name;
    }
}

TEST_F(TitleTextSheet, ABlockOpensItsOwnPage)
{
    struct Case {
        int block;
        int page;
    };
    // Block 7 is the second footer. 8 lies just past the last block and -1 before the first; both
    // fall back to the title page.
    for (const Case& c : { Case { kComposer, CTitleTextPage::kComposerPage },
                           Case { kRightHeader, CTitleTextPage::kHeaderPage }, Case { 7, CTitleTextPage::kFooterPage },
                           Case { 8, CTitleTextPage::kTitlePage }, Case { -1, CTitleTextPage::kTitlePage } }) {
        // Reset for each case, so a sheet that never opens cannot pass on the index of the case
        // before.
        int shown = -1;
        SetDialogResponder([&](const DialogTurn& t) {
            if (auto* sheet = dynamic_cast<CPropertySheet*>(t.dialog)) {
                shown = sheet->GetActiveIndex();
            }
            PressDialogButton(t.hwnd, IDCANCEL);
        });
        EXPECT_FALSE(EditTitlePageText(m_doc.get(), c.block));
        EXPECT_EQ(shown, c.page) << "block " << c.block;
    }
}

TEST_F(TitleTextSheet, APageWhoseBlocksTheDocumentLacksHasNothingToEdit)
{
    // A file whose footers were stored as copyright blocks: the Footer page finds none.
    for (int i : { 6, 7 }) {
        // Written straight into the record's bytes, the way a stored file would bring it in.
        StoreI16(Block(i).Bytes() + TitleBlockRecord::kKind, 3);
    }
    // Taken after the kinds were altered, so the comparison sees only what the sheet does.
    const fixture::Bytes before = fixture::SaveToBytes(*m_doc);
    std::vector<BOOL> enabled;
    SetDialogResponder([&](const DialogTurn& t) {
        if (t.turn != 0) {
            return;
        }
        HWND footer = ShowPage(t, CTitleTextPage::kFooterPage);
        for (int id : { 10, 11, 20, 21, 40, 41, 50, 51, 52 }) {
            enabled.push_back(IsWindowEnabled(GetDlgItem(footer, id)));
        }
        PressDialogButton(t.hwnd, IDOK);
    });
    EXPECT_FALSE(EditTitlePageText(m_doc.get(), 6)) << "nothing changed";
    // The size counts too: had the responder never run, the list would be empty and the comparison
    // would fail.
    EXPECT_EQ(enabled, std::vector<BOOL>(9, FALSE));
    EXPECT_EQ(fixture::SaveToBytes(*m_doc), before);
}

} // namespace
