#pragma once
// The floating "Text Style" bar: bold, italic and underline, the three alignments, opaque, a typeface list and a
// point-size list, serving the text being edited in place. The editor carries the style commands out; the bar
// shows their state and applies the two lists to the selection.

#include <cstdint>

#include "app/CToolBox.h"
#include "platform/dlg/CComboBox.h"

class CTextStyleTarget;

class CStyleBar : public CToolBox {
public:
    static constexpr UINT kResource = 2600;
    static constexpr UINT kCaption = 8100;
    static constexpr UINT kTypeface = 2610;
    static constexpr UINT kSize = 2611;
    static constexpr int kSizeCount = 17;
    static constexpr int kSizes[kSizeCount] = { 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 32, 36, 48, 72 };

    CStyleBar();
    ~CStyleBar() override;

    BOOL Create(CFrameWnd* mainFrame, const RECT& rect, UINT resourceId);
    // The text editor being served (null while no text is edited).
    void SetEditor(CTextStyleTarget* editor) { m_editor = editor; }
    CTextStyleTarget* GetEditor() const { return m_editor; }
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

    CComboBox& Typefaces() { return m_typefaces; }
    CComboBox& Sizes() { return m_sizes; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    BOOL BuildBoxes();
    void OnTypefaceChosen();
    void OnSizeChosen();
    void OnBoxClosed();
    void UpdateTextStyle();
    void UpdateLists();

    CComboBox m_typefaces;
    CComboBox m_sizes;
    CTextStyleTarget* m_editor { nullptr };
    HFONT m_font { nullptr };
};

// The program's text-style bar.
CStyleBar& TheStyleBar();
