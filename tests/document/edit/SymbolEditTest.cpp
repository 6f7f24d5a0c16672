// Editing a symbol opens the Font Symbol dialog for a font symbol only, through the document's command.
#include "tests/items/ItemPageTest.h"

#include "draw/CurrentContext.h"
#include "edit/CSymbolDlg.h"
#include "foundation/CValueScope.h"
#include "items/CSymbol.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CDialog.h"
#include "score/CScoreCursor.h"
#include "score/CVesDoc.h"
#include "tests/items/MarkRecordBytes.h"
#include "tests/items/SymbolsFixture.h"
#include "tests/platform/WinTestSupport.h"

namespace {

using fixture::Bytes;
using markbytes::Symbol;

// Puts one selected symbol of each case's kind into the bar, calls its Edit directly and counts
// the dialog openings, so a kind that must not open one has to end at exactly zero.
TEST_F(Symbols, OnlyFontSymbolsOpenTheDialogOnEdit)
{
    struct Case {
        BYTE kind;
        bool opens;
    };
    const Case cases[] = { { 0, true }, { SymbolRecord::kMusicFont, false }, { SymbolRecord::kBarline, false } };
    m_doc->GetCursor().track = 0;
    m_doc->GetCursor().bar = 1;
    for (const Case& c : cases) {
        CSymbol* s = PutSymbol(Symbol(c.kind, 'A', 256, 0, 0, BarItemRecord::kSelected));
        int opened = 0;
        // Only the symbol dialog's template is counted, but whichever dialog opens is cancelled,
        // which closes it and lets Edit return.
        SetDialogResponder([&](const DialogTurn& t) {
            opened += t.templateId == CSymbolDlg::kTemplateId;
            PressDialogButton(t.hwnd, IDCANCEL);
        });
        // Edit takes no document argument, so the fixture's document is made the current one until
        // the end of this pass.
        CValueScope<CVesDoc*> doc(Current().doc, m_doc.get());
        s->Edit();
        EXPECT_EQ(opened, c.opens ? 1 : 0) << int(c.kind);
    }
}

} // namespace
