/*
 * Holds the rhythmic options of note entry, derives the step length and the played duration from
 * them, and shows them in a palette window. Clicks, typed fields and keys change the options, with
 * ranges checked or clamped on the way, and UpdateControls then writes the state back to the
 * controls. The step length follows from the value index and the tuplet through Recompute, except
 * that SetStepTicks stores a typed length directly. The options can be used without a window,
 * since UpdateControls returns early then.
 */
#include "app/CNoteSize.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "foundation/EmbeddedResources.h"
#include "foundation/ProgramResources.h"
#include "items/NoteDurations.h"
#include "platform/win/Menu.h"
#include "platform/win/WinDefs.h"

namespace {

constexpr const char* kDialogFile = "step-dialogs.txt";
constexpr const char* kMenuFile = "step-menus.txt";

bool RegisterTemplates()
{
    return RegisterDialogFile(kDialogFile, { CNoteSize::kInsertTemplate });
}

} // namespace

CNoteSize::CNoteSize(bool offersConstant) : m_offersConstant(offersConstant)
{
    // Takes the first step length from the duration table instead of relying on the member's
    // initial value.
    Recompute();
}

CNoteSize::~CNoteSize()
{
    // This body runs before the members are destroyed, so the window goes while both picture
    // buttons still exist.
    if (m_hWnd != nullptr) {
        DestroyWindow();
    }
}

int32_t CNoteSize::GetValueTicks(int index)
{
    if (index < 0 || index >= kValueCount) {
        return 0;
    }
    // The seven plain lengths repeat in each group of indexes. With a quarter of 480 ticks, index
    // 2 gives 480, index 9 gives 480 + 240 = 720 and index 16 gives 960 / 3 = 320.
    const int32_t ticks = GetDurationTicks(index % 7 + 1);
    // The triplet forms are two thirds of the plain value, not of the dotted one (that would be the plain again).
    if (index > 13) {
        return ticks * 2 / 3;
    }
    return index > 6 ? ticks + ticks / 2 : ticks;
}

// Scans the whole table and replaces the best only on a strictly smaller distance, so a tie goes
// to the lower index. With a quarter of 480, 340 ticks lie 20 from both the dotted eighth (360,
// index 10) and the quarter triplet (320, index 16), and 10 is returned.
int CNoteSize::FindNearestValue(int32_t ticks)
{
    int best = 0;
    int64_t bestDiff = -1;
    for (int i = 0; i < kValueCount; ++i) {
        const int64_t diff = std::llabs(static_cast<int64_t>(GetValueTicks(i)) - ticks);
        if (bestDiff < 0 || diff < bestDiff) {
            best = i;
            bestDiff = diff;
        }
    }
    return best;
}

// Multiplies before dividing so that only the final result is truncated: 480 ticks with 7 in the
// time of 4 give 1920 / 7 = 274. The wide result lets callers test it against the longest step
// before it is narrowed.
int64_t CNoteSize::StepOf(int index, bool tupletOn, int numerator, int denominator)
{
    const int64_t ticks = GetValueTicks(index);
    return tupletOn && numerator > 0 ? ticks * denominator / numerator : ticks;
}

void CNoteSize::Recompute()
{
    m_stepLength = static_cast<int32_t>(StepOf(m_valueIndex, m_tupletOn, m_tupletNumerator, m_tupletDenominator));
}

bool CNoteSize::ChooseValue(int index)
{
    if (index < 0 || index >= kValueCount) {
        return false;
    }
    // Index 16 becomes value 2 with 3 in the time of 2, which Recompute turns into the same length
    // that GetValueTicks(16) gives.
    if (index > 13) {
        m_tupletOn = true;
        m_tupletNumerator = 3;
        m_tupletDenominator = 2;
        // The triplet row holds the plain values in the time of 2.
        m_valueIndex = index - 14;
    } else {
        m_tupletOn = false;
        m_valueIndex = index;
    }
    Recompute();
    return true;
}

void CNoteSize::SetNoteValue(int index)
{
    if (index < 0 || index > 13) {
        return;
    }
    m_valueIndex = index;
    // A tuplet can also lengthen a step: 3 in the time of 4 makes 2880 ticks 3840. Only the switch
    // goes off; the two numbers stay for the next ToggleTuplet.
    if (m_tupletOn && StepOf(index, true, m_tupletNumerator, m_tupletDenominator) > kMaxStepTicks) {
        m_tupletOn = false;
    }
    Recompute();
}

bool CNoteSize::SetTuplet(bool on, int numerator, int denominator)
{
    if (numerator < 3 || numerator > 99 || denominator < 2 || denominator > 99) {
        return false;
    }
    // The length is tested only when the tuplet goes on, so numbers typed while it is off are
    // stored and meet this test when it is switched on.
    if (on && StepOf(m_valueIndex, true, numerator, denominator) > kMaxStepTicks) {
        return false;
    }
    m_tupletOn = on;
    m_tupletNumerator = numerator;
    m_tupletDenominator = denominator;
    if (on) {
        m_wholeMeasure = false;
    }
    Recompute();
    return true;
}

bool CNoteSize::SetStepTicks(int32_t ticks)
{
    if (ticks < 1 || ticks > kMaxStepTicks) {
        return false;
    }
    m_tupletOn = false;
    // With a quarter of 480, 330 ticks are nearest to index 16 (320), so value 2 is kept while the
    // display shows the triplet picture with +10. Recompute is not called, as it would replace the
    // typed length with the table's.
    const int nearest = FindNearestValue(ticks);
    // A triplet form is kept as its plain value; the step keeps the typed length.
    m_valueIndex = nearest > 13 ? nearest - 14 : nearest;
    m_stepLength = ticks;
    return true;
}

// The setters keep m_valueIndex within 0 to 13, so adding or subtracting 7 stays in that range: 2
// becomes 9, and 9 becomes 2 again.
void CNoteSize::ToggleDotted()
{
    if (m_valueIndex < 7) {
        m_wholeMeasure = false;
        SetNoteValue(m_valueIndex + 7);
    } else {
        SetNoteValue(m_valueIndex - 7);
    }
}

void CNoteSize::ToggleTuplet()
{
    // A refused change leaves whole-measure duration as it was; an accepted one ends it, even when
    // the tuplet goes off.
    if (SetTuplet(!m_tupletOn, m_tupletNumerator, m_tupletDenominator)) {
        m_wholeMeasure = false;
    }
}

bool CNoteSize::SetDurationRule(int rule)
{
    if (rule < kConstant || rule > kPercent || (rule == kConstant && !m_offersConstant)) {
        return false;
    }
    m_durationRule = static_cast<uint8_t>(rule);
    return true;
}

void CNoteSize::SetPercent(int percent)
{
    m_percent = std::clamp(percent, 1, 100);
}

void CNoteSize::SetGapTicks(int32_t ticks)
{
    m_gapTicks = std::clamp<int32_t>(ticks, 1, kMaxStepTicks);
}

void CNoteSize::SetConstantTicks(int32_t ticks)
{
    m_constantTicks = std::clamp<int32_t>(ticks, 1, kMaxStepTicks);
}

void CNoteSize::SetConstantVelocity(int velocity)
{
    m_constantVelocity = std::clamp(velocity, 1, 127);
}

// The gap is taken off only when it is under half the step. For a step of 480, a gap of 120 leaves
// 360, but a gap of 240 is ignored and the full 480 is played. At 90 percent the same step plays
// 432, and the constant rule disregards the step.
int32_t CNoteSize::GetPlayedDuration(int32_t stepLength) const
{
    const int64_t step = stepLength > 0 ? stepLength : m_stepLength;
    switch (m_durationRule) {
    case kConstant:
        return m_constantTicks;
    case kConstantGap:
        return static_cast<int32_t>(m_gapTicks < step / 2 ? step - m_gapTicks : step);
    default:
        return static_cast<int32_t>(step * m_percent / 100);
    }
}

// Reads a text resource in which a "MENU n" line starts each menu, "-" is a separator and other
// entries are a number, a space and the text. Lines without a space are skipped, and an absent
// resource or id gives an empty list.
std::vector<std::pair<UINT, std::string>> CNoteSize::LoadMenu(int id)
{
    std::vector<std::pair<UINT, std::string>> entries;
    const EmbeddedResource* resource = FindEmbeddedResource(kMenuFile);
    if (resource == nullptr) {
        return entries;
    }
    std::istringstream text(std::string(reinterpret_cast<const char*>(resource->data), resource->size));
    std::string line;
    bool inside = false;
    while (std::getline(text, line)) {
        int menu = 0;
        // Headers are tested even outside the wanted menu, because the next one also ends the menu
        // being read.
        if (std::sscanf(line.c_str(), "MENU %d", &menu) == 1) {
            inside = menu == id;
            continue;
        }
        if (!inside || line.empty()) {
            continue;
        }
        if (line == "-") {
            entries.emplace_back(0, "");
            continue;
        }
        const size_t space = line.find(' ');
        if (space != std::string::npos) {
            entries.emplace_back(static_cast<UINT>(std::strtoul(line.c_str(), nullptr, 10)), line.substr(space + 1));
        }
    }
    return entries;
}

BOOL CNoteSize::Create(CWnd* parent)
{
    // Registration comes first, and the && skips the window's creation when it fails.
    return RegisterTemplates() && CDialog::Create(GetTemplateId(), parent) ? TRUE : FALSE;
}

std::vector<std::pair<int, std::string>> CNoteSize::GetDurationRuleEntries() const
{
    // The menu's commands count from 1; the plain palette drops "Constant".
    std::vector<std::pair<int, std::string>> entries;
    for (const auto& [command, text] : LoadMenu(kDurationMenu)) {
        // Command 1 becomes rule 0 (kConstant) and command 3 becomes rule 2 (kPercent); separators
        // carry command 0 and are dropped below.
        const int rule = static_cast<int>(command) - 1;
        if (command != 0 && (rule != kConstant || m_offersConstant)) {
            entries.emplace_back(rule, text);
        }
    }
    return entries;
}

std::vector<std::pair<int, std::string>> CNoteSize::GetVelocityRuleEntries()
{
    std::vector<std::pair<int, std::string>> entries;
    for (const auto& [command, text] : LoadMenu(kVelocityMenu)) {
        if (command != 0) {
            entries.emplace_back(static_cast<int>(command) - 1, text);
        }
    }
    return entries;
}

void CNoteSize::InitItems()
{
    // The replaced ids are passed along so that a click on a picture button reaches OnItemHit as
    // kValue or kDurationValue.
    m_valueButton.CreateOver(this, kValue, kValueButton, kValueBitmap, kValuePicture, kValuePicture);
    m_durationButton.CreateOver(this, kDurationValue, kDurationButton, kValueBitmap, kValuePicture, kValuePicture);
    UpdateControls();
}

void CNoteSize::UpdateControls()
{
    if (m_hWnd == nullptr) {
        return;
    }
    m_valueButton.SetValue(GetShownValue(), GetShownDifference());
    SetItemInt(kStepField, m_stepLength);
    CheckItem(kTupletBox, m_tupletOn ? TRUE : FALSE);
    SetItemInt(kNumeratorField, m_tupletNumerator);
    SetItemInt(kDenominatorField, m_tupletDenominator);
    for (const auto& [rule, text] : GetDurationRuleEntries()) {
        if (rule == m_durationRule) {
            SetItemText(kDurationRule, text.c_str());
        }
    }
    // The percent controls and the tick controls exclude each other. The picture button's id is
    // used for the latter, as CreateOver has already hidden the control it replaces.
    const bool percent = m_durationRule == kPercent;
    for (const int id : { kPercentField, kPercentSign, kPercentResult }) {
        percent ? ShowItem(id) : HideItem(id);
    }
    for (const int id : { static_cast<int>(kDurationButton), static_cast<int>(kConstantField) }) {
        percent ? HideItem(id) : ShowItem(id);
    }
    SetItemInt(kPercentField, m_percent);
    char result[48];
    std::snprintf(result, sizeof result, "of size = %d", static_cast<int>(GetPlayedDuration()));
    SetItemText(kPercentResult, result);
    // The gap and constant rules share one button and one field. With a quarter of 480, a gap of
    // 130 shows the sixteenth (120) with +10 beside it.
    const int32_t ruleTicks = m_durationRule == kConstantGap ? m_gapTicks : m_constantTicks;
    const int ruleValue = FindNearestValue(ruleTicks);
    m_durationButton.SetValue(ruleValue, ruleTicks - GetValueTicks(ruleValue));
    SetItemInt(kConstantField, ruleTicks);
    for (const auto& [rule, text] : GetVelocityRuleEntries()) {
        if (rule == m_velocityRule) {
            SetItemText(kVelocityRule, text.c_str());
        }
    }
    m_velocityRule == kConstantVelocity ? ShowItem(kVelocityField) : HideItem(kVelocityField);
    SetItemInt(kVelocityField, m_constantVelocity);
}

void CNoteSize::Show()
{
    if (m_hWnd == nullptr) {
        return;
    }
    UpdateControls();
    ShowWindow(SW_SHOW);
    SetFocus();
}

void CNoteSize::Hide()
{
    if (m_hWnd != nullptr) {
        ShowWindow(SW_HIDE);
    }
}

// Rules are shifted up by one for the menu and back down for the answer, so a menu closed without
// a choice returns 0 - 1 = -1. TPM_RETURNCMD makes the call return the chosen command instead of
// posting it to the window.
int CNoteSize::ChooseRule(int control, const std::vector<std::pair<int, std::string>>& entries, int current)
{
    HMENU menu = CreatePopupMenu();
    for (const auto& [rule, text] : entries) {
        // Commands count from 1: 0 is the answer for no choice.
        AppendMenu(menu, MF_STRING | (rule == current ? MF_CHECKED : 0), static_cast<UINT_PTR>(rule + 1), text.c_str());
    }
    RECT rect {};
    GetItemRect(control, &rect);
    POINT corner { rect.left, rect.bottom };
    // TrackPopupMenu expects screen coordinates.
    ClientToScreen(&corner);
    const auto chosen =
        static_cast<int>(TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RETURNCMD, corner.x, corner.y, 0, m_hWnd, nullptr));
    DestroyMenu(menu);
    return chosen - 1;
}

void CNoteSize::ChooseNoteValue()
{
    // The value shown is marked: a triplet step is a cell of the second row.
    auto cell = static_cast<int16_t>(GetShownValue());
    // The grid has 28 cells but only 21 values, so the last seven cells of the second row are
    // blank. The cell is written into the same variable that marked the current value.
    if (m_valueButton.Choose(kChooserRows, kChooserRows * kChooserColumns, kValueCount, kChooserCell, cell)) {
        ChooseValue(cell);
    }
}

void CNoteSize::ChooseDurationValue()
{
    const bool gap = m_durationRule == kConstantGap;
    // Only the nearest value can be marked, and choosing a cell replaces an in-between tick count
    // by that cell's exact length.
    auto cell = static_cast<int16_t>(FindNearestValue(gap ? m_gapTicks : m_constantTicks));
    if (m_durationButton.Choose(kChooserRows, kChooserRows * kChooserColumns, kValueCount, kChooserCell, cell)) {
        const int32_t ticks = GetValueTicks(cell);
        gap ? SetGapTicks(ticks) : SetConstantTicks(ticks);
    }
}

void CNoteSize::OnItemHit(int id)
{
    switch (id) {
    case kValue:
        ChooseNoteValue();
        break;
    case kTupletBox:
        ToggleTuplet();
        break;
    case kDurationRule: {
        const int rule = ChooseRule(kDurationRule, GetDurationRuleEntries(), m_durationRule);
        if (rule >= 0) {
            SetDurationRule(rule);
        }
        break;
    }
    case kDurationValue:
        ChooseDurationValue();
        break;
    case kVelocityRule: {
        const int rule = ChooseRule(kVelocityRule, GetVelocityRuleEntries(), m_velocityRule);
        if (rule >= 0) {
            SetVelocityRule(rule);
        }
        break;
    }
    default:
        // Other ids changed no option, so they skip the refresh below.
        return;
    }
    // Runs even after a refused change, so the tuplet box goes back to the state actually held.
    UpdateControls();
}

// The refresh follows whether or not the entry was taken: a percent of 250 reappears as 100, and a
// step of 5000 is refused and gives way to the length in force.
void CNoteSize::OnItemKillFocus(int id)
{
    ApplyField(id);
    UpdateControls();
}

// Text that is not a number changes nothing. Step and tuplet numbers out of range are refused by
// their setters, while ticks, percent and velocity are clamped.
void CNoteSize::ApplyField(int id)
{
    BOOL ok = FALSE;
    const int value = GetItemInt(id, &ok);
    if (!ok) {
        return;
    }
    switch (id) {
    case kStepField:
        SetStepTicks(value);
        break;
    case kNumeratorField:
        SetTuplet(m_tupletOn, value, m_tupletDenominator);
        break;
    case kDenominatorField:
        SetTuplet(m_tupletOn, m_tupletNumerator, value);
        break;
    case kConstantField:
        m_durationRule == kConstantGap ? SetGapTicks(value) : SetConstantTicks(value);
        break;
    case kPercentField:
        SetPercent(value);
        break;
    case kVelocityField:
        SetConstantVelocity(value);
        break;
    default:
        break;
    }
}

BOOL CNoteSize::OnKey(UINT key, UINT keyData)
{
    (void)keyData;
    const BOOL used = OnPaletteKey(key);
    if (used) {
        UpdateControls();
    }
    return used;
}

// Changes the options only and leaves the refresh to OnKey. Keys are declined while the window
// exists but is hidden, yet they work when no window was made.
BOOL CNoteSize::OnPaletteKey(UINT key)
{
    if (m_hWnd != nullptr && !IsWindowVisible()) {
        return FALSE;
    }
    static constexpr struct {
        UINT key;
        int index;
    } kValueKeys[] = { { '1', 0 }, { '2', 1 }, { '4', 2 }, { '8', 3 }, { '6', 4 }, { '5', 5 } };
    for (const auto& entry : kValueKeys) {
        if (entry.key == key) {
            SetNoteValue(entry.index);
            return TRUE;
        }
    }
    switch (key) {
    case '0':
        // Only the flag is set; the note value, the tuplet and the step length stay as they are.
        m_wholeMeasure = true;
        return TRUE;
    case '.':
        ToggleDotted();
        return TRUE;
    case '3':
    case 't':
        ToggleTuplet();
        return TRUE;
    default:
        return FALSE;
    }
}
