#pragma once
// Edit Dynamic: the dialog edits a copy of the dynamic mark selected at the insertion cursor; executing writes the
// copy back and, with "Change All Of This Type", gives every dynamic of the mark's old kind in the score the new
// kind, velocity and play state. One undo step.

#include <cstdint>
#include <vector>

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CDynamic;

class CEditDynamicTask : public CCruise {
public:
    static constexpr UINT kCommand = Cmd::kEditDynamic;

    // The program-wide change-all-of-this-type choice, off at the start.
    static int16_t& ChangeAll();

    BOOL DoDialog() override;
    void Execute() override;

    // The copy the dialog edits; null before DoDialog found a dynamic.
    CDynamic* GetCopy();

private:
    // The dynamic at the cursor: its place and address.
    int16_t m_track { 0 };
    int16_t m_bar { 0 };
    CBarItem* m_target { nullptr };
    std::vector<BYTE> m_copy;
};
