/*
 * Runs a modal dialog on a private copy of an expression definition, so that a cancelled edit
 * leaves the caller's bytes as they were. Edit copies the record in, InitItems fills the controls
 * from it, OnItemHit stores font choices in the copy as they are made, and TakeChoices adds the
 * kind, value and text on OK. The value bytes share one place for every kind, so m_kind decides
 * how they are read and written.
 */
#include "edit/CExprDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "draw/FontSpec.h"
#include "foundation/ProgramResources.h"
#include "foundation/ResString.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/LittleEndian.h"

namespace {

constexpr const char* kExprDlgResourceName = "expression-dialog.txt";
constexpr int kKinds = 4;
constexpr int kNames = 128;
constexpr int kDefaultTempo = 120;
constexpr int kDefaultSize = 12;

} // namespace

CExprDlg::CExprDlg(CWnd* parent) : CStdDlg(kTemplate, parent) {}

bool CExprDlg::RegisterTemplate()
{
    return RegisterDialogFile(kExprDlgResourceName, { kTemplate });
}

BOOL CExprDlg::Edit(BYTE* definition, int16_t device, int16_t channel, int flag)
{
    if (definition == nullptr || !RegisterTemplate()) {
        return FALSE;
    }
    std::memcpy(m_def, definition, sizeof m_def);
    m_device = device;
    m_channel = channel;
    m_flag = flag;
    if (DoModal() != IDOK) {
        return FALSE;
    }
    std::memcpy(definition, m_def, sizeof m_def);
    return TRUE;
}

void CExprDlg::InitItems()
{
    // Stays false while the controls are filled, so that any hit the filling raises cannot change
    // the kind or the font in m_def; OnItemHit passes such hits to the base class and then stops.
    m_ready = false;
    FontSpec font = FontSpec::Load(m_def + ExpressionDefRecord::kFont);
    if (font.size == 0) {
        font.size = kDefaultSize;
        font.Store(m_def + ExpressionDefRecord::kFont);
    }
    FillFontCombo(kFace);
    SelectComboFont(kFace, font.face);
    SelectComboFontSize(kSize, font.size);
    SelectComboFontStyle(kStyle, font.style & 3);
    char text[ExpressionDefRecord::kTextMax + 1] {};
    std::memcpy(text, m_def + ExpressionDefRecord::kText, ExpressionDefRecord::kTextMax);
    SetItemTextQuietly(kText, text);

    // A stored kind above 3 is taken as 3, so m_kind always names one of the four radio buttons: a
    // 7 in the record checks control 12 + 3 = 15.
    m_kind = std::clamp<int>(m_def[ExpressionDefRecord::kKind], 0, kKinds - 1);
    CheckRadioButton(kNone, kNone + kKinds - 1, kNone + m_kind);
    const BYTE* value = m_def + ExpressionDefRecord::kValue;
    char number[16];
    std::snprintf(number, sizeof number, "%d", m_kind == 1 ? LoadI16(value) : kDefaultTempo);
    SetItemTextQuietly(kTempoField, number);
    char name[kResStringSize];
    ClearCombo(kPatchCombo);
    ClearCombo(kControllerCombo);
    for (int i = 0; i < kNames; ++i) {
        AddComboString(kPatchCombo, LoadResString(kPatchNames + static_cast<UINT>(i), name, sizeof name));
        AddComboString(kControllerCombo, LoadResString(kControllerNames + static_cast<UINT>(i), name, sizeof name));
    }
    // The program is the low seven bits of the value: 0x0128 & 0x7F = 0x28 selects entry 40. Under
    // any other kind the same bytes mean something else, so the combo starts at 0.
    SetComboSel(kPatchCombo, m_kind == 2 ? static_cast<int>(LoadU32(value) & 0x7F) : 0);
    SetComboSel(kControllerCombo, m_kind == 3 ? (value[0] & 0x7F) : 0);
    std::snprintf(number, sizeof number, "%d", m_kind == 3 ? std::min<int>(value[1], 127) : 0);
    SetItemTextQuietly(kValueField, number);
    EnableValues();
    FocusItemSelectAll(kText);
    m_ready = true;
}

void CExprDlg::EnableValues()
{
    EnableItem(kTempoField, m_kind == 1);
    EnableItem(kPatchCombo, m_kind == 2);
    EnableItem(kControllerCombo, m_kind == 3);
    EnableItem(kValueField, m_kind == 3);
}

void CExprDlg::SetKind(int kind)
{
    // Hits in a control of the current kind come here too; leaving early keeps the tempo text from
    // being selected afresh at each of them.
    if (kind == m_kind) {
        return;
    }
    m_kind = kind;
    CheckRadioButton(kNone, kNone + kKinds - 1, kNone + kind);
    EnableValues();
    if (kind == 1) {
        FocusItemSelectAll(kTempoField);
    }
}

void CExprDlg::OnItemHit(int id)
{
    CStdDlg::OnItemHit(id);
    if (!m_ready) {
        return;
    }
    FontSpec font = FontSpec::Load(m_def + ExpressionDefRecord::kFont);
    switch (id) {
    case kNone:
    case kNone + 1:
    case kNone + 2:
    case kNone + 3:
        SetKind(id - kNone);
        break;
    case kTempoField:
        SetKind(1);
        break;
    case kPatchCombo:
        SetKind(2);
        break;
    case kControllerCombo:
    case kValueField:
        SetKind(3);
        break;
    case kFace:
        if (GetComboFont(kFace) >= 0) {
            font.face = static_cast<int16_t>(GetComboFont(kFace));
        }
        break;
    case kSize:
        if (GetComboFontSize(kSize) > 0) {
            font.size = static_cast<int16_t>(GetComboFontSize(kSize));
        }
        break;
    case kStyle:
        font.style = static_cast<uint8_t>(GetComboFontStyle(kStyle));
        break;
    case IDOK:
        // TakeChoices stores the font itself, with its size raised to at least 1. Returning here
        // keeps the local copy, loaded before that, from being written over it.
        TakeChoices();
        return;
    default:
        return;
    }
    font.Store(m_def + ExpressionDefRecord::kFont);
}

void CExprDlg::TakeChoices()
{
    BYTE* value = m_def + ExpressionDefRecord::kValue;
    // Read before the switch, because each case clears the value bytes before it writes its own.
    const uint32_t oldPatch = LoadU32(value);
    m_def[ExpressionDefRecord::kKind] = static_cast<BYTE>(m_kind);
    BOOL ok = FALSE;
    switch (m_kind) {
    case 1: {
        const int tempo = GetItemInt(kTempoField, &ok);
        std::memset(value, 0, ExpressionDefRecord::kValueSize);
        // A field without a readable number gives 120; otherwise 5 becomes 10 and 900 becomes 500.
        StoreI16(value, static_cast<int16_t>(std::clamp(ok ? tempo : kDefaultTempo, 10, 500)));
        break;
    }
    case 2: {
        // The bank bytes of a patch stay; the combo chooses the program.
        const int program = std::max(0, GetComboSel(kPatchCombo));
        std::memset(value, 0, ExpressionDefRecord::kValueSize);
        StoreU32(value, (oldPatch & 0xFFFFFF00u) | static_cast<uint32_t>(program & 0x7F));
        break;
    }
    case 3: {
        const int number = std::max(0, GetComboSel(kControllerCombo));
        const int amount = GetItemInt(kValueField, &ok);
        std::memset(value, 0, ExpressionDefRecord::kValueSize);
        value[0] = static_cast<BYTE>(number & 0x7F);
        value[1] = static_cast<BYTE>(std::clamp(ok ? amount : 0, 0, 127));
        break;
    }
    default:
        std::memset(value, 0, ExpressionDefRecord::kValueSize);
        break;
    }
    FontSpec font = FontSpec::Load(m_def + ExpressionDefRecord::kFont);
    font.size = std::max<int16_t>(font.size, 1);
    font.Store(m_def + ExpressionDefRecord::kFont);
    char text[ExpressionDefRecord::kTextMax + 1] {};
    GetItemText(kText, text, sizeof text - 1);
    // The field is cleared to its full length first, so a shorter new text leaves no tail of the
    // old one behind it.
    std::memset(m_def + ExpressionDefRecord::kText, 0, ExpressionDefRecord::kTextMax + 1);
    std::memcpy(m_def + ExpressionDefRecord::kText, text, std::strlen(text));
}
