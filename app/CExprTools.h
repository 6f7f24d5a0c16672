#pragma once
// The expressions palette: a scroll button at each end and sixteen buttons showing the names of sixteen entries
// of the expression library; paging keeps the chosen entry chosen. A double click edits the chosen entry.

#include <cstdint>
#include <functional>
#include <string>

#include "InstrMgr/ExpressionSource.h"
#include "app/CToolBox.h"

class CExprTools : public CToolBox {
public:
    static constexpr int kPage = 16;
    // Ticks of the 1/60 s clock between two pages while a scroll button is held.
    static constexpr int kPageWait = 6;

    CExprTools();

    void CheckButton(int index, BOOL state) override;
    void SelectButton(int index) override;
    void OnBoxClick(int x, int y, UINT flags) override;

    // The library index a middle button shows (-1 for the scroll buttons).
    int EntryOf(int button) const;

protected:
    std::unique_ptr<CToolPopup> MakePopup() override;
    int PopupPreselection() const override;
    void DrawItems(CDC* dc) override;
    bool GetTipText(UINT id, char* buffer, size_t size) override;

private:
    void Page(bool up);
};

// The expression palette's pop-up: the names written into the middle cells; the scroll cells are offered only
// where there is more to scroll to.
class CExpMenu : public CToolPopup {
public:
    using CToolPopup::CToolPopup;
    BOOL IsCellEnabled(int cell) override;
    void DrawCellContent(int cell, const RECT& rect) override;
};
