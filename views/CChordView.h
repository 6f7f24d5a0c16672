#pragma once
// The chord palette's grid: the chord library's kinds that name their lowest tone as root, in library order,
// each drawn on C in a 100 x 60 cell, as many columns as fit. A click or a key selects one; its chord code is
// what the chord tool and step input write.

#include <cstdint>

#include "app/CStdView.h"

class CSuffix;
class CVesDoc;

class CChordView : public CStdView {
    DECLARE_DYNAMIC(CChordView)
public:
    static constexpr int kCellWidth = 100;
    static constexpr int kCellHeight = 60;
    static constexpr int kStartColumns = 8;
    static constexpr int16_t kNone = -1;
    // Keys that move the selection, besides the brackets and braces.
    static constexpr UINT kKeyLeft = 28;
    static constexpr UINT kKeyRight = 29;
    static constexpr UINT kKeyUp = 30;
    static constexpr UINT kKeyDown = 31;

    CChordView() = default;

    // The view in the frame, `top` pixels below its top, with no selection and 8 columns; the grid laid out.
    BOOL CreateView(CWnd* frame, int top);
    void SetDocument(CVesDoc* doc);
    CVesDoc* GetDocument() const { return m_doc; }
    // Columns from the client width, rows from the chords; a selection the grid no longer holds is cleared.
    void RecalcGrid();
    // Selects a listed chord (nothing for an index outside the grid or the one selected already).
    void Select(int index);
    // Moves the selection by a key ("[", "]", "{", "}", the arrows), keeping it in view.
    void MoveSelection(UINT key);
    int GetSelection() const { return m_selection; }
    int GetColumns() const { return m_columns; }
    int GetChordCount() const;
    // The library index of the n-th listed chord, -1 past the last.
    int GetEntryIndex(int n) const;
    // The chord code of the selected chord, 0 when none.
    uint16_t GetSelectedChordCode() const;
    RECT GetCellRect(int index) const;

    void DrawArea(const RECT& update) override;
    void OnClick(int x, int y, UINT flags) override;

protected:
    void OnSize(UINT type, int cx, int cy) override;

private:
    CSuffix* ListedEntry(int n) const;
    void InvalidateCell(int index);
    void ScrollIntoView(int index);

    CVesDoc* m_doc { nullptr };
    int m_selection { kNone };
    int m_columns { kStartColumns };
};
