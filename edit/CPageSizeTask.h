#pragma once
// Score > Page Dimensions: the paper size and margins from the dialog, taken into every page. One undo step that
// gives back the paper and the pages.

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CPageSizeTask : public CCruise {
public:
    static constexpr UINT kCommand = Cmd::kPageDimensions;

    CPageSizeTask() = default;

    // Saves the layout and the page setup, then runs the dialog (which writes the paper on OK). A failed save ends
    // the command with the memory error before the dialog opens.
    BOOL DoDialog() override;
    void Execute() override;
    // The systems and pages stand as the person laid them out: printing keeps them.
    bool LeavesLayoutFresh() const override { return true; }
};
