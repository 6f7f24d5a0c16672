#pragma once
// The Modify Notes dialog: an operation and a property with the amount for that pair. The choices, amounts, units
// and signs are remembered while the program runs; velocities leave out Legato, and Legato offers Duration only.

#include <cstdint>

#include "edit/CStdDlg.h"

class CModifyTask;

// What the dialog remembers between runs, by property and operation.
struct ModifyMemory {
    static constexpr int kProperties = 3;
    static constexpr int kOperations = 6;
    int16_t operation { 0 };
    int16_t property { 0 };
    // For the duration's Set, Add and limits: quarter notes (the units hold the ticks beyond them).
    int16_t amounts[kProperties][kOperations] {};
    int16_t units[kOperations] {};
    int16_t minus[kProperties][kOperations] {};
};
ModifyMemory& GetModifyMemory();

class CModifyDlg : public CStdDlg {
public:
    static constexpr UINT kTemplate = 250;
    static constexpr int kOperation = 3;
    static constexpr int kProperty = 4;
    static constexpr int kQuarters = 5;
    static constexpr int kUnits = 6;
    static constexpr int kValue = 7;
    static constexpr int kSign = 8;
    static constexpr int kSeparator = 9;
    static constexpr int kQuartersLabel = 10;
    static constexpr int kUnitsLabel = 11;

    explicit CModifyDlg(CModifyTask* task);

    void InitItems() override;
    void OnItemHit(int id) override;

    // The amount the task receives for the remembered choice: ticks for the duration's Set, Add and limits,
    // negated by the sign.
    static int32_t TaskAmount(const ModifyMemory& memory);

private:
    // Whether the choice takes quarters and units.
    static bool TakesTicks(int property, int operation);
    void FillCombos();
    void ShowFields();

    CModifyTask* m_task;
    bool m_first { true };
    char m_legatoText[32] {};
};
