#pragma once
// Adds an ottava over the selected notes (or, with no note or rest selected, over the cursor's measure), asking
// for its kind and look in the Insert Ottava dialog for the menu command, or edits every piece of the selected
// ottava at the cursor.

#include <cstdint>

#include "edit/CStdDlg.h"
#include "foundation/CommandIds.h"
#include "score/CCruise.h"

struct OttavaChoices {
    uint16_t kind { 0 }; // 0 8va, 1 8vb, 2 15ma
    uint16_t text { 1 }; // letters after the number
    uint16_t dashed { 1 };
    uint16_t courtesies { 1 };
    uint16_t brackets { 1 };
};

class CAddOttavaTask : public CCruise {
public:
    static constexpr uint32_t kInsertCommand = Cmd::kInsertOttava;
    static constexpr uint32_t kAddUpCommand = Cmd::kAddOttavaUp;
    static constexpr uint32_t kAddDownCommand = Cmd::kAddOttavaDown;
    static constexpr uint32_t kEditCommand = Cmd::kEditOttava;

    BOOL DoDialog() override;
    void Execute() override;

    const OttavaChoices& GetChoices() const { return m_choices; }

private:
    OttavaChoices m_choices;
};

// Dialog 252 "Insert Ottava", working directly on the task's choices.
class CAddOttavaDlg : public CStdDlg {
public:
    static constexpr UINT kTemplate = 252;
    enum Item : int { k8va = 3, k15ma = 5, kCourtesies = 6, kText = 7, kBrackets = 8, kDashed = 9, kDotted = 10 };

    explicit CAddOttavaDlg(OttavaChoices* choices, CWnd* parent = nullptr);
    // Registers the template from the program's resources and runs the dialog; true when it ended with OK.
    bool Run();

    void InitItems() override;
    void OnItemHit(int id) override;

private:
    OttavaChoices* m_choices;
};
