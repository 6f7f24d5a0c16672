/*
 * Collects an operation, a property and an amount and hands them to a CModifyTask on OK. One
 * static ModifyMemory holds the state between dialogs; the fields are filled from it, and typed
 * amounts are written back only on OK. Each combo box change goes through InitItems, which
 * corrects the pair, refills the lists and shows the fields that fit. List positions double as the
 * enum values, so the order of entries matters.
 */
#include "edit/CModifyDlg.h"

#include <algorithm>
#include <cstring>

#include "edit/CModifyTask.h"
#include "foundation/ResString.h"
#include "platform/commdlg/MessageBox.h"

namespace {

constexpr UINT kPropertyNames = 8206;
constexpr int kMaxQuarters = 99;
// TaskAmount counts 480 ticks to a quarter, so 480 units would already be one more quarter.
constexpr int kMaxUnits = 479;

void ApplyDefaults(ModifyMemory& m)
{
    m.amounts[CModifyTask::kDuration][CModifyTask::kScale] = 100;
    m.amounts[CModifyTask::kDuration][CModifyTask::kLegato] = 100;
    for (int op : { CModifyTask::kSet, CModifyTask::kAdd, CModifyTask::kMaxLimit, CModifyTask::kMinLimit }) {
        // 240 units with 0 quarters make half a quarter note.
        m.units[op] = 240;
    }
    for (int p : { CModifyTask::kKeyVelocity, CModifyTask::kReleaseVelocity }) {
        m.amounts[p][CModifyTask::kSet] = 64;
        m.amounts[p][CModifyTask::kScale] = 100;
        m.amounts[p][CModifyTask::kAdd] = 64;
        m.amounts[p][CModifyTask::kMaxLimit] = 127;
        m.amounts[p][CModifyTask::kMinLimit] = 40;
    }
}

} // namespace

ModifyMemory& GetModifyMemory()
{
    static ModifyMemory memory;
    return memory;
}

CModifyDlg::CModifyDlg(CModifyTask* task) : CStdDlg(kTemplate), m_task(task) {}

bool CModifyDlg::TakesTicks(int property, int operation)
{
    return property == CModifyTask::kDuration && operation != CModifyTask::kScale && operation != CModifyTask::kLegato;
}

int32_t CModifyDlg::TaskAmount(const ModifyMemory& m)
{
    const int p = std::clamp<int>(m.property, 0, ModifyMemory::kProperties - 1);
    const int op = std::clamp<int>(m.operation, 0, ModifyMemory::kOperations - 1);
    int32_t amount = m.amounts[p][op];
    if (TakesTicks(p, op)) {
        // 2 quarters and 120 units give 2 * 480 + 120 = 1080 ticks, or -1080 with the minus set.
        amount = amount * 480 + m.units[op];
    }
    return m.minus[p][op] != 0 ? -amount : amount;
}

void CModifyDlg::InitItems()
{
    ModifyMemory& m = GetModifyMemory();
    if (m_first) {
        m_first = false;
        // The text must be read before FillCombos can delete the entry, as it is needed to add it
        // back.
        GetComboString(kOperation, CModifyTask::kLegato, m_legatoText, sizeof m_legatoText);
        // Zeroed memory has a duration scale of 0, which is taken to mean that the defaults are
        // still to be filled in.
        if (m.amounts[CModifyTask::kDuration][CModifyTask::kScale] == 0) {
            ApplyDefaults(m);
        }
    }
    m.operation = std::clamp<int16_t>(m.operation, 0, ModifyMemory::kOperations - 1);
    m.property = std::clamp<int16_t>(m.property, 0, ModifyMemory::kProperties - 1);
    if (m.operation == CModifyTask::kLegato) {
        m.property = CModifyTask::kDuration;
    }
    FillCombos();
    ShowFields();
}

void CModifyDlg::FillCombos()
{
    const ModifyMemory& m = GetModifyMemory();
    ClearCombo(kProperty);
    // With Legato only entry 0, the duration, is listed; InitItems has already forced the property
    // to match.
    const int properties = m.operation == CModifyTask::kLegato ? 1 : ModifyMemory::kProperties;
    for (int p = 0; p < properties; ++p) {
        char name[64] = {};
        LoadResString(kPropertyNames + static_cast<UINT>(p), name, sizeof name);
        AddComboString(kProperty, name);
    }
    SetComboSel(kProperty, m.property);

    // Legato is the last entry: it leaves while a velocity is chosen and comes back with the duration.
    char last[32] = {};
    GetComboString(kOperation, CModifyTask::kLegato, last, sizeof last);
    const bool present = last[0] != '\0';
    if (m.property != CModifyTask::kDuration && present) {
        DeleteComboString(kOperation, CModifyTask::kLegato);
    } else if (m.property == CModifyTask::kDuration && !present && m_legatoText[0] != '\0') {
        AddComboString(kOperation, m_legatoText);
    }
    SetComboSel(kOperation, m.operation);
}

void CModifyDlg::ShowFields()
{
    const ModifyMemory& m = GetModifyMemory();
    const int p = m.property;
    const int op = m.operation;
    const bool ticks = TakesTicks(p, op);
    // The loop relies on the ids 5 to 11 being contiguous. A duration Add shows quarters, units,
    // their labels, separator and sign; a velocity Add shows the single value, separator and sign.
    for (int id = kQuarters; id <= kUnitsLabel; ++id) {
        const bool shown =
            id == kSeparator ||
            (ticks ? (id == kQuarters || id == kUnits || id == kQuartersLabel || id == kUnitsLabel) : id == kValue) ||
            (id == kSign && op == CModifyTask::kAdd);
        if (shown) {
            ShowItem(id);
        } else {
            HideItem(id);
        }
    }
    if (ticks) {
        SetItemText(kSeparator, ":");
        SetItemValue(kQuarters, 0, m.amounts[p][op], 0, kMaxQuarters, FALSE);
        SetItemValue(kUnits, 0, m.units[op], 0, kMaxUnits, FALSE);
    } else {
        const bool percent = op == CModifyTask::kScale || op == CModifyTask::kLegato;
        SetItemText(kSeparator, percent || p == CModifyTask::kDuration ? "%" : ":");
        // These limits have to match the clamp on OK: 0 to 999 for a duration percentage, 1 to 999
        // for a velocity percentage and 1 to 127 for a plain velocity.
        const int16_t low = p == CModifyTask::kDuration ? 0 : 1;
        const int16_t high = percent ? 999 : 127;
        SetItemValue(kValue, 0, m.amounts[p][op], low, high, FALSE);
    }
    SetItemText(kSign, m.minus[p][op] != 0 ? "-" : "+");
}

// Choices and the sign go into the memory at once, so they last even when the dialog is cancelled.
// Typed amounts do not: changing a combo box refills the fields from memory and drops them.
void CModifyDlg::OnItemHit(int id)
{
    ModifyMemory& m = GetModifyMemory();
    switch (id) {
    case kOperation:
    case kProperty: {
        const int sel = GetComboSel(id);
        if (sel >= 0) {
            (id == kOperation ? m.operation : m.property) = static_cast<int16_t>(sel);
        }
        InitItems();
        break;
    }
    case kSign:
        m.minus[m.property][m.operation] = m.minus[m.property][m.operation] != 0 ? 0 : 1;
        SetItemText(kSign, m.minus[m.property][m.operation] != 0 ? "-" : "+");
        break;
    case IDOK: {
        const int p = m.property;
        const int op = m.operation;
        BOOL ok = FALSE;
        if (TakesTicks(p, op)) {
            const int quarters = GetItemInt(kQuarters, &ok, TRUE);
            // Out-of-range input is clamped, 120 quarters to 99. Unreadable input becomes 0 here,
            // while the single value below keeps its old amount.
            m.amounts[p][op] = static_cast<int16_t>(ok ? std::clamp(quarters, 0, kMaxQuarters) : 0);
            const int units = GetItemInt(kUnits, &ok, TRUE);
            m.units[op] = static_cast<int16_t>(ok ? std::clamp(units, 0, kMaxUnits) : 0);
        } else {
            const int value = GetItemInt(kValue, &ok, TRUE);
            const bool percent = op == CModifyTask::kScale || op == CModifyTask::kLegato;
            m.amounts[p][op] = static_cast<int16_t>(
                ok ? std::clamp(value, p == CModifyTask::kDuration ? 0 : 1, percent ? 999 : 127) : m.amounts[p][op]);
        }
        if (m_task != nullptr) {
            m_task->SetChoice(m.operation, m.property, TaskAmount(m));
        }
        break;
    }
    default:
        break;
    }
    // Runs last so that the task has its choice before the base class handles OK.
    CStdDlg::OnItemHit(id);
}
