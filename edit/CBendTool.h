#pragma once
// The bend tool of the guitar palette places a bend mark, or on the barre cell a barre. The palette's index
// within the button group is the new item's kind. The mark starts where the press was and the drag draws its end,
// so a release, moved or not, leaves the start in place.

#include "edit/CEditTool.h"

class CBendTool : public CEditTool {
public:
    // The guitar palette's cells of the bend buttons and of the barre buttons.
    static constexpr int kBendCell = 232;
    static constexpr int kBarreCell = 233;

    void PrepareItem() override;
    // Inserts the prototype into the pressed track measure at its own start.
    CBarItem* InsertItem() override;
};
