#pragma once
// The Title Page Text sheet: six pages (title, instructions, composer, copyright, headers, footers) over copies of
// the document's eight title, header and footer blocks. A title-kind page edits the four lines of its block, each
// with its font, and the block's alignment; the header and footer pages edit the one line of each of their two
// blocks with its font and alignment, and the page fields the two blocks share. The document takes the copies as
// one undoable step when the sheet ends with OK and something changed.

#include <array>
#include <vector>

#include "edit/CTitleTextTask.h"
#include "platform/dlg/CPropertySheet.h"

class CVesDoc;

class CTitleTextPage : public CPropertyPage {
public:
    enum Page : int {
        kTitlePage = 0,
        kInstructionsPage,
        kComposerPage,
        kCopyrightPage,
        kHeaderPage,
        kFooterPage,
        kPageCount
    };
    static constexpr UINT kTemplates[kPageCount] = { 301, 302, 303, 304, 305, 306 };
    static constexpr UINT kSheetTitleString = 6410;
    // Controls: the texts (10 on), their font buttons (20 on) and alignments (40 on); the page fields of the header
    // and footer pages.
    static constexpr int kFirstText = 10;
    static constexpr int kFirstFont = 20;
    static constexpr int kFirstAlignment = 40;
    static constexpr int kAlternate = 50;
    static constexpr int kFirstPageShown = 51;
    static constexpr int kNumberOffset = 52;

    // A page over the blocks; the page edits the blocks of its kind.
    CTitleTextPage(int index, CTitleTextTask::Blocks* blocks);

    BOOL OnInitDialog() override;
    void OnOK() override;

    int GetIndex() const { return m_index; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // The header and footer pages show one line of each of two blocks; the others four lines of one block.
    bool IsPageFieldsPage() const { return m_index >= kHeaderPage; }
    // The block and slot a text control shows; false when the page has no block for it.
    bool SlotOf(int control, int& block, int& slot) const;

    int m_index;
    CTitleTextTask::Blocks* m_blocks;
    std::vector<int> m_blockIndexes;
};

// Templates of the sheet (resources/title-dialogs.txt), registered the first time; TRUE when they are.
bool RegisterTitleTextTemplates();
// Runs the sheet on copies of the document's blocks, opening at the page of a block (or the first page for an
// index outside the blocks). TRUE when the user ended with OK and a block changed: the document then holds the
// edited blocks as one step of its history.
BOOL EditTitlePageText(CVesDoc* doc, int block = -1);
