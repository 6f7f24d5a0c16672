#pragma once
// The fixtures of the note items' dialogs (expression, harp pedals, trill and tuplet), shared by the dialogs' own
// tests and by the tests that reach a dialog through the editor's document's command.
#include "tests/platform/WinTestSupport.h"

#include <string>
#include <vector>

#include "edit/CAddTupletTask.h"
#include "edit/CExprDlg.h"
#include "edit/CHarpDlg.h"
#include "edit/CTrillDlg.h"
#include "edit/CTupletDlg.h"
#include "edit/NoteDialogs.h"
#include "foundation/ResString.h"
#include "items/CHarpPed.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CDialog.h"
#include "score/CPreferences.h"

namespace {

std::string FieldText(HWND dialog, int id)
{
    char text[64] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// A harp diagram's pedal states as numbers (-1 flat, 0 natural, 1 sharp).
std::vector<int> StatesOf(const BYTE* bytes)
{
    std::vector<int> out;
    for (int i = 0; i < HarpPedalRecord::kPedals; ++i) {
        out.push_back(static_cast<int8_t>(bytes[i]));
    }
    return out;
}

class ExprDialog : public wintest::WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        RegisterStringTable();
        GetPreferences().SetDefaults();
        ASSERT_TRUE(CExprDlg::RegisterTemplate());
    }
    void TearDown() override
    {
        SetDialogResponder({});
        WinTest::TearDown();
    }
};

class HarpDialog : public wintest::WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        RegisterStringTable();
        GetPreferences().SetDefaults();
        ASSERT_TRUE(CHarpDlg::RegisterTemplate());
    }
    void TearDown() override
    {
        SetDialogResponder({});
        WinTest::TearDown();
    }
};

class TrillTupletDialogs : public wintest::WinTest {
protected:
    void SetUp() override
    {
        wintest::WinTest::SetUp();
        RegisterStringTable();
        ASSERT_TRUE(RegisterNoteDialogs());
        ASSERT_TRUE(CTrillDlg::RegisterTemplate());
        TupletSettings() = CTupletSettings {};
    }
    void TearDown() override
    {
        SetDialogResponder({});
        TupletSettings() = CTupletSettings {};
        wintest::WinTest::TearDown();
    }
};

} // namespace
