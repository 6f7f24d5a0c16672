#pragma once
// The expressions palette: a scroll button at each end and sixteen buttons showing the names of sixteen entries
// of the expression library; paging keeps the chosen entry chosen. A double click edits the chosen entry.

#include <cstdint>
#include <functional>
#include <string>

#include "app/CToolBox.h"

// What the palette and the expression tool need of the expression library, installed by the library when it is
// loaded. Until one is installed the library's built-in entries serve: the 32 texts of strings 3900-3931, each in
// the default text face at size 12, with no playback.
struct ExpressionSource {
    std::function<int()> count;
    std::function<std::string(int index)> name;
    // Edits entry index in its dialog; true when it was changed.
    std::function<bool(int index)> edit;
    // Copies entry index (its 128-byte record) into `record`; false when there is no such entry.
    std::function<bool(int index, uint8_t* record)> entry;
};
// Installs a source and answers the one it replaces; a source without functions reads as an empty library.
ExpressionSource SetExpressionSource(ExpressionSource source);
// The built-in entries, as a source.
ExpressionSource BuiltInExpressions();
int GetExpressionCount();
std::string GetExpressionName(int index);
// The 128-byte record of entry index into `record`; false (the record untouched) when there is none.
bool GetExpressionEntry(int index, uint8_t* record);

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
