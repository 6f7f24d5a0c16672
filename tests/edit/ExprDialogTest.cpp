// The Expression dialog from its template, driven by a responder as its user.
#include "tests/edit/NoteDialogFixtures.h"
#include "tests/platform/DlgTestSupport.h"
#include "tests/platform/WinTestSupport.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "draw/FontSpec.h"
#include "edit/CEditExprTask.h"
#include "edit/CExprDlg.h"
#include "foundation/ResString.h"
#include "items/CExpression.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CComboBox.h"
#include "platform/dlg/CDialog.h"
#include "platform/dlg/DialogTemplate.h"
#include "score/CPreferences.h"

using namespace wintest;

namespace {

using dlgtest::PickCombo;
// Runs the Expression dialog on raw definition records and checks the bytes it leaves behind.
// Definition builds such a record from zeroes, so the copied text gets its terminator from the
// fill; the text must be short enough for the record, as its length is not checked here. A test
// sets a responder, calls Edit, and the responder works the controls while Edit is running. Edit
// returns true on OK with the record rewritten, and false on Cancel with the record unchanged.
std::vector<BYTE> Definition(int kind, uint32_t value, const char* text, int16_t size = 9)
{
    std::vector<BYTE> d(ExpressionDefRecord::kSize, 0);
    d[ExpressionDefRecord::kKind] = static_cast<BYTE>(kind);
    FontSpec { 0, size, 0, 0 }.Store(d.data() + ExpressionDefRecord::kFont);
    StoreU32(d.data() + ExpressionDefRecord::kValue, value);
    std::memcpy(d.data() + ExpressionDefRecord::kText, text, std::strlen(text));
    return d;
}

TEST_F(ExprDialog, TemplateAndNameListsAreInTheResources)
{
    const std::optional<DialogTemplate> t = FindDialogTemplate(CExprDlg::kTemplate);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->caption, "Expression");
    char name[kResStringSize];
    // Patch names run from id 5000 to 5127 and controller names from 5400 to 5527, 128 of each.
    // Checking both ends of a list catches names that have slipped by one.
    EXPECT_STREQ(LoadResString(5000, name, sizeof name), "Acoustic grand piano");
    EXPECT_STREQ(LoadResString(5127, name, sizeof name), "Gunshot");
    EXPECT_STREQ(LoadResString(5400, name, sizeof name), "Bank Select");
    EXPECT_STREQ(LoadResString(5401, name, sizeof name), "Mod Wheel");
    EXPECT_STREQ(LoadResString(5527, name, sizeof name), "Poly On");
}

TEST_F(ExprDialog, TypingATempoSwitchesTheKindAndOkStoresIt)
{
    std::vector<BYTE> def = Definition(0, 0, "accel.", 0);
    struct Seen {
        bool tempoEnabledBefore { true };
        bool tempoEnabledAfter { false };
        int kindAfterTyping { -1 };
        std::string text;
        std::string tempo;
    } seen;
    CExprDlg dialog;
    SetDialogResponder([&](const DialogTurn& t) {
        seen.text = FieldText(t.hwnd, CExprDlg::kText);
        seen.tempo = FieldText(t.hwnd, CExprDlg::kTempoField);
        // This has to be read before the text is set, because setting it is what enables the
        // field.
        seen.tempoEnabledBefore = IsWindowEnabled(GetDlgItem(t.hwnd, CExprDlg::kTempoField)) != FALSE;
        // Setting the text counts as typing: the dialog reacts within the call, so the next line
        // already sees kind 1 although OK has not been pressed.
        SetDlgItemText(t.hwnd, CExprDlg::kTempoField, "96");
        seen.kindAfterTyping = dialog.GetKind();
        seen.tempoEnabledAfter = IsWindowEnabled(GetDlgItem(t.hwnd, CExprDlg::kTempoField)) != FALSE;
        PressDialogButton(t.hwnd, IDOK);
    });
    ASSERT_TRUE(dialog.Edit(def.data(), 0, 0, 1));
    EXPECT_EQ(seen.text, "accel.");
    EXPECT_EQ(seen.tempo, "120") << "a definition of another kind shows the default tempo";
    EXPECT_FALSE(seen.tempoEnabledBefore);
    EXPECT_EQ(seen.kindAfterTyping, 1);
    EXPECT_TRUE(seen.tempoEnabledAfter);
    EXPECT_EQ(def[ExpressionDefRecord::kKind], 1);
    // A tempo fills the first two bytes of the value, so it is read as a 16-bit number.
    EXPECT_EQ(LoadI16(def.data() + ExpressionDefRecord::kValue), 96);
    EXPECT_EQ(FontSpec::Load(def.data() + ExpressionDefRecord::kFont).size, 12) << "a size of 0 opens as 12";
}

TEST_F(ExprDialog, ATextUpToAndBeyondTheFieldsLengthKeepsItsFirst31Characters)
{
    for (const size_t length : { size_t { 31 }, size_t { 40 } }) {
        SCOPED_TRACE(length);
        // The final Z shows where the cut falls. At length 31 it is the last character stored; at
        // length 40 it is lost and 31 letters e remain.
        const std::string typed = std::string(length - 1, 'e') + "Z";
        std::vector<BYTE> def = Definition(0, 0, "x");
        CExprDlg dialog;
        SetDialogResponder([&](const DialogTurn& t) {
            SetDlgItemText(t.hwnd, CExprDlg::kText, typed.c_str());
            PressDialogButton(t.hwnd, IDOK);
        });
        ASSERT_TRUE(dialog.Edit(def.data(), 0, 0, 1));
        const char* stored = reinterpret_cast<const char*>(def.data() + ExpressionDefRecord::kText);
        // The length is bounded at one past the maximum, so a text stored without its terminator
        // gives 32 characters and fails the comparison instead of reading on through the record.
        EXPECT_EQ(std::string(stored, strnlen(stored, ExpressionDefRecord::kTextMax + 1)),
                  typed.substr(0, ExpressionDefRecord::kTextMax));
    }
}

TEST_F(ExprDialog, PatchAndControllerChoicesAndCancel)
{
    struct Case {
        const char* name;
        int combo, index;
        const char* value; // typed into the controller value field, or null
        int button;
        int kind;
        std::vector<BYTE> bytes; // the first value bytes afterwards
    };
    // A patch gives kind 2 with its index, 40, in the first value byte. A controller gives kind 3
    // with its index, 7, in the first byte and the typed value in the second, where 300 is held to
    // 127. The cancelled case keeps the old kind 0 and value 5.
    const Case cases[] = {
        { "patch", CExprDlg::kPatchCombo, 40, nullptr, IDOK, 2, { 40, 0, 0, 0 } },
        { "controller", CExprDlg::kControllerCombo, 7, "300", IDOK, 3, { 7, 127, 0, 0 } },
        { "cancelled", CExprDlg::kPatchCombo, 40, nullptr, IDCANCEL, 0, { 5, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        std::vector<BYTE> def = Definition(0, 5, "x");
        const std::vector<BYTE> before = def;
        CExprDlg dialog;
        SetDialogResponder([&](const DialogTurn& t) {
            PickCombo(t.hwnd, c.combo, c.index);
            if (c.value != nullptr) {
                SetDlgItemText(t.hwnd, CExprDlg::kValueField, c.value);
            }
            PressDialogButton(t.hwnd, c.button);
        });
        EXPECT_EQ(dialog.Edit(def.data(), 0, 0, 1), c.button == IDOK) << c.name;
        if (c.button != IDOK) {
            // Cancel is held to the whole record, so a change to the font or the text would show
            // as well.
            EXPECT_EQ(def, before) << c.name;
            continue;
        }
        EXPECT_EQ(def[ExpressionDefRecord::kKind], c.kind) << c.name;
        EXPECT_EQ(
            std::vector<BYTE>(def.begin() + ExpressionDefRecord::kValue, def.begin() + ExpressionDefRecord::kValue + 4),
            c.bytes)
            << c.name;
    }
}

} // namespace
