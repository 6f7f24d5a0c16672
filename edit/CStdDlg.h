#pragma once
// The base of the program's dialogs. It turns control notifications, keys, clicks, scroll bars and timer ticks
// into a few hooks (InitItems, OnItemHit, DrawUserItem, DrawRow, OnKey, OnTimerTick), each run with the dialog's
// client context as the drawing context, keeps the dialog's numeric edit fields (typed or dragged) and the
// items it draws itself, and offers helpers for controls by id. Only m_resultCode decides whether OK or Cancel
// end it: an OnItemHit that sets it to another value keeps the dialog open.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "draw/FontSpec.h"
#include "platform/dlg/CDialog.h"

class CDlgEdit;
class CDlgNumeric;
class CEditBox;
class CEditNumeric;

// A list drawn by its dialog: the leading part of every dialog grid, which InitUserList takes.
struct UserListDescriptor {
    RECT rect {};
    int16_t rowHeight { 0 };
    int16_t columnCount { 0 };
    int16_t rowCount { 0 };
    int16_t topRow { 0 };
    int16_t visibleRows { 0 };
    int16_t controlId { 0 };
    int16_t scrollBarId { 0 };
};

class CStdDlg : public CDialog {
public:
    static constexpr int kMaxUserItems = 352;
    static constexpr int kMaxFields = 32;
    static constexpr UINT kTimerPeriod = 100;

    // Field kinds of SetItemValue.
    enum FieldKind : int16_t { kPitchField = 1, kDoublingField = 2, kTenthsField = 3, kHundredthsField = 4 };

    CStdDlg();
    explicit CStdDlg(UINT templateId, CWnd* parent = nullptr);
    ~CStdDlg() override;

    // Runs the dialog modally from the template; TRUE when it ended with OK.
    BOOL RunModal(UINT templateId);
    void HitItem(int id);

    /// Hooks
    virtual void InitItems() {}
    virtual void OnItemHit(int id) { m_resultCode = static_cast<int16_t>(id); }
    virtual void DrawUserItem(int id);
    virtual void DrawRow(int row, int value)
    {
        (void)row;
        (void)value;
    }
    virtual BOOL OnKey(UINT key, UINT keyData)
    {
        (void)key;
        (void)keyData;
        return FALSE;
    }
    virtual void OnTimerTick() {}
    virtual void ApplyValue(int16_t value) { (void)value; }
    virtual void EndNumericEdit();
    virtual BOOL WantsKeys() { return TRUE; }
    virtual int GetScrollPage(int id)
    {
        (void)id;
        return 1;
    }
    virtual int GetScrollLine(int id)
    {
        (void)id;
        return 1;
    }
    virtual int16_t GetScrollMin(int id);
    virtual int16_t GetScrollMax(int id);
    virtual int16_t GetScrollPos(int id);
    virtual void SetScrollMin(int id, int16_t min);
    virtual void SetScrollMax(int id, int16_t max);
    virtual void SetScrollRange(int id, int16_t min, int16_t max);
    virtual void SetScrollPos(int id, int16_t pos);
    virtual void TriggerItem(int id);
    virtual void OnItemKillFocus(int id) { (void)id; }

    /// Check buttons, state and placement
    BOOL IsItemChecked(int id) const;
    void CheckItem(int id, BOOL state);
    void ToggleItemCheck(int id);
    void EnableItem(int id, int flag);
    void ShowItem(int id);
    void HideItem(int id);
    void SetItemFocus(int id);
    void FocusItemSelectAll(int id);
    // The control's window rectangle in the dialog's client coordinates.
    void GetItemRect(int id, RECT* rect) const;
    void MoveItem(int id, const RECT& rect);

    /// Text and numbers
    // Up to maxLength characters and the terminator: the buffer holds maxLength + 1 bytes.
    void GetItemText(int id, char* buffer, int maxLength) const;
    void SetItemText(int id, const char* text);
    // Writes a field's text without the change counting as an item hit.
    void SetItemTextQuietly(int id, const char* text);
    int GetItemInt(int id, BOOL* success, BOOL isSigned = TRUE) const;
    void SetItemInt(int id, int value);
    int GetItemPitch(int id) const;
    void SetItemPitch(int id, int pitch);

    /// Numeric fields
    void SetItemValue(int id, int16_t kind, int16_t value, int16_t min, int16_t max, BOOL blankAtMin);
    int16_t GetItemValue(int id);
    int FindItemValue(int id) const;
    BOOL IsItemValueOutside(int id, int16_t low, int16_t high);
    void SetItemMeasure(int id, int32_t twips, int32_t minTwips, int32_t maxTwips);
    int32_t GetItemMeasure(int id);
    // Drags a numeric field's value with the mouse; TRUE when it moved.
    BOOL TrackItemValue(int id, int16_t kind, int16_t min, int16_t max, BOOL blankAtMin);

    /// Combo boxes and font choosers
    int GetComboSel(int id) const;
    void SetComboSel(int id, int index);
    void ClearCombo(int id);
    void AddComboString(int id, const char* text);
    void GetComboString(int id, int index, char* buffer, int size) const;
    void DeleteComboString(int id, int index);
    void FitComboDropDown(int id, const RECT* rect);
    void FillFontCombo(int id);
    int GetComboFont(int id) const;
    void SelectComboFont(int id, int fontIndex);
    int GetComboFontSize(int id) const;
    void SelectComboFontSize(int id, int size);
    int GetComboFontStyle(int id) const;
    void SelectComboFontStyle(int id, int style);
    BOOL ChooseFont(FontSpec& font);

    /// Items the dialog draws
    void AddUserItem(int id, BOOL whiteFill);
    void AttachScrollBar(int listId, int scrollBarId, int inset);
    void InitUserList(const UserListDescriptor& list, int inset);
    void DrawTextBox(int id, int style, const char* text);

    bool m_inCommand { false };
    bool m_inItemHit { false };
    UINT_PTR m_timerId { static_cast<UINT_PTR>(-1) };
    int16_t m_resultCode { -1 };
    int16_t m_itemsReady { 0 };
    int16_t m_fieldCount { 0 };
    int16_t m_userItemCount { 0 };
    struct UserItem {
        int16_t id { 0 };
        int16_t whiteFill { 0 };
    };
    std::array<UserItem, kMaxUserItems> m_userItems {};
    std::array<CDlgEdit*, kMaxFields> m_fields {};
    CEditBox* m_editBox { nullptr };
    CDlgNumeric* m_activeNumeric { nullptr };

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    // Draws the user items (WM_DRAWITEM) on the dialog's own client context; other owner-drawn controls draw
    // themselves.
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // The window a key offered to OnKey was typed in (the focus, or the dialog itself).
    HWND KeyWindow() const { return m_keyWindow; }

private:
    bool DrawUserItemMessage(int id);
    void OnScroll(UINT code, UINT pos, CScrollBar* bar);
    CDlgEdit* FindField(int id) const;
    // The child under a point of the client area (visible, not see-through); the dialog itself over its own
    // background, null outside it.
    HWND ChildUnder(POINT client) const;

    std::unique_ptr<CEditNumeric> m_fieldEditor;
    HWND m_keyWindow { nullptr };
};

// The record of one numeric field: subclasses the dialog's edit control, so that a vertical drag changes it.
class CDlgEdit : public CWnd {
public:
    CDlgEdit(CStdDlg* dialog, int16_t id) : m_id(id), m_dialog(dialog) {}

    int16_t m_id;
    int16_t m_kind { 0 };
    int16_t m_min { 0 };
    int16_t m_max { 0 };
    int16_t m_blankAtMin { 0 };
    CStdDlg* m_dialog;

protected:
    void OnLButtonDown(UINT flags, CPoint point) override;
};
