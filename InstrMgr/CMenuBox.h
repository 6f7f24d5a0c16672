#pragma once
// Menu boxes: a borderless list that opens at a screen point while the mouse button is held and answers the item
// under the pointer when it is released. Long lists are laid out in columns and, when still too tall for the
// screen, scroll under arrow rows. A box of note names can sound each note as the pointer passes over it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "draw/FontSpec.h"
#include "platform/dlg/CDialog.h"

class CMenuBox : public CDialog {
public:
    static constexpr UINT kTemplate = 260;
    // Item record: byte 0 enabled, bytes 1-5 zero, bytes 6-69 the text.
    static constexpr int kItemSize = 70;
    static constexpr int kTextOffset = 6;
    static constexpr int kTextSize = 64;
    static constexpr int kPlayNotes = 1;
    static constexpr UINT kArrowBitmap = 107;

    CMenuBox();
    ~CMenuBox() override;
    CMenuBox(const CMenuBox&) = delete;
    CMenuBox& operator=(const CMenuBox&) = delete;

    /// Slots
    virtual void CalcLayout();
    virtual BOOL AllocItems(int count);
    virtual int CalcItemWidth();
    virtual int MeasureText(const char* text);
    virtual BOOL IsItemEnabled(int item);
    virtual void GetItemText(int item, char* buffer, size_t size);
    virtual void GetItemRect(int item, RECT* rect);
    virtual void SetItemText(int item, const char* text);
    virtual void DrawBox();
    virtual void DrawItemContent(int item, const RECT& rect);
    virtual void DrawItem(int item, BOOL highlighted);
    // One visible row: the arrow picture on an arrow row, else the row's items.
    virtual void DrawScrollArrows(int row);
    // Runs the box at a screen point with item highlighted first; TRUE with the chosen item written.
    virtual BOOL DoMenu(int x, int y, int16_t& item);
    virtual void TrackMouse(POINT point, int16_t& chosen);
    virtual int Open(int x, int y, int initial);

    void SetItemEnabled(int item, BOOL enabled);

    /// Settings made by the caller before DoMenu
    int16_t m_mode { 0 };          // 1: play notes
    int16_t m_splitPosition { 0 }; // where an item's prefix ends (0 none)
    int16_t m_rowMajor { 0 };
    int16_t m_midiPort { -1 };
    int16_t m_midiChannel { 0 };

    /// Layout, as CalcLayout left it
    int GetColumns() const { return m_columns; }
    int GetRows() const { return m_rows; }
    int GetVisibleRows() const { return m_visibleRows; }
    int GetTopRow() const { return m_topRow; }
    bool HasUpArrow() const { return m_upArrow != 0; }
    bool HasDownArrow() const { return m_downArrow != 0; }
    int GetItemHeight() const { return m_itemHeight; }
    int GetColumnWidth() const { return m_columnWidth; }
    int GetBoxWidth() const { return m_boxWidth; }
    int GetBoxHeight() const { return m_boxHeight; }
    int GetCount() const { return m_count; }
    void SetInitialItem(int item) { m_initialItem = static_cast<int16_t>(item >= 0 && item < m_count ? item : -1); }

protected:
    void OnPaint() override;
    // Sends the note-off of the sounding note, if any.
    void StopNote();

    int16_t m_openedScrolled { 0 };
    int16_t m_upArrow { 0 };
    int16_t m_downArrow { 0 };
    int16_t m_playNotes { 0 };
    int16_t m_topRow { 0 };
    int16_t m_visibleRows { 0 };
    int16_t m_soundingNote { -1 };
    int16_t m_prefixWidth { 0 };
    int16_t m_boxWidth { 0 };
    int16_t m_boxHeight { 0 };
    int16_t m_columnWidth { 0 };
    int16_t m_itemHeight { 15 };
    int16_t m_initialItem { -1 };
    int16_t m_columns { 1 };
    int16_t m_rows { 1 };
    RECT m_workArea {};
    int16_t m_count { 0 };
    POINT m_openingPoint {};
    POINT m_pressPoint {}; // where the press that holds the box open was, in client coordinates
    bool m_openingPending { false };
    bool m_scrolled { false }; // the last tracking step scrolled: the box looks again without waiting for input
    RECT m_boxRect {};
    std::vector<uint8_t> m_items;
    FontSpec m_font;

private:
    int ItemAt(POINT point) const;
    void ScrollStep(bool up);
};

// The installed fonts as a menu box.
class CMenuFontBox : public CMenuBox {
public:
    BOOL DoMenu(int x, int y, int16_t& item) override;
    void GetItemText(int item, char* buffer, size_t size) override;
};

// Turns a list text (a buffer of size bytes) into a numbered entry in place: "  7. text", "123. text". A text
// longer than width - 6 characters is first cut to 24 characters and "...", and any text to what fits the
// buffer after the number.
void PrefixItemNumber(char* text, size_t size, int number, int width);
