#pragma once
// A self-drawn button with a bitmap (in the system colours of the moment) or its window text on its face. It acts
// as a push button or a check button with a pressed look, can repeat its command while held and blink while
// checked, answers the standard button messages, and is enabled, checked and retexted by its frame's update
// handlers like a tool-bar button. Its notifications are posted to the parent.

#include <cstdint>

#include "platform/app/CCmdUI.h"
#include "platform/app/CWnd.h"
#include "platform/gdi/GdiTypes.h"

class CChkBit : public CWnd {
public:
    // Notification codes (the high word of the posted WM_COMMAND).
    static constexpr WORD kClicked = 0;
    static constexpr WORD kPressed = 2;
    static constexpr WORD kRightClicked = 8;
    // The kind that shows the window text; every other kind shows a bitmap.
    static constexpr int kTextKind = 1;
    static constexpr UINT_PTR kBlinkTimer = 1;
    static constexpr UINT kBlinkPeriod = 250;
    static constexpr DWORD kFirstRepeatDelay = 500;
    static constexpr DWORD kRepeatPeriod = 50;

    explicit CChkBit(int kind);

    // The style's WS_BORDER is kept by the button, which draws its own edge, and left out of the window style.
    BOOL CreateButton(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id, int bitmapId);
    void SetCheck(BOOL state);
    BOOL GetCheck() const { return m_checked; }

    void SetBlink(BOOL blink) { m_blink = blink; }
    void SetAutoRepeat(BOOL autoRepeat) { m_autoRepeat = autoRepeat; }
    // A bitmap drawn instead of the resource, its top-left colour transparent; the caller keeps it.
    void SetBitmap(HBITMAP bitmap) { m_bitmap = bitmap; }

    BOOL IsPressed() const { return m_pressed; }
    BOOL HasBorder() const { return m_border != 0; }
    int GetBlinkPhase() const { return m_blinkPhase; }
    HFONT GetButtonFont() const { return m_font; }

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnEnable(BOOL enable) override;
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnCancelMode() override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    void OnTimer(UINT_PTR id) override;

private:
    void Notify(WORD code);
    void RedrawNow();
    bool IsInside(POINT client) const;
    // Holds the button pressed and repeats its command until it is let go or left.
    void RunAutoRepeat();
    // The command-update request of the idle loop, answered by the owner frame's handlers.
    void UpdateFromFrame();
    void DrawFace(CDC& dc, const RECT& client, COLORREF text, COLORREF background);
    void DrawResourceBitmap(CDC& dc, const RECT& client, COLORREF text, COLORREF background);
    void DrawTransparentBitmap(CDC& dc, const RECT& client);
    void DrawText(CDC& dc, const RECT& client, COLORREF text);

    int32_t m_kind { 0 };
    uint32_t m_border { 0 };
    BOOL m_blink { FALSE };
    BOOL m_autoRepeat { FALSE };
    HFONT m_font { nullptr };
    int32_t m_bitmapId { 0 };
    HBITMAP m_bitmap { nullptr };
    BOOL m_pressed { FALSE };
    BOOL m_checked { FALSE };
    BOOL m_checkedAtPress { FALSE };
    int32_t m_blinkPhase { 0 };
};

// The update object a button hands to its frame's update handlers: each call acts on that button.
class CChkBitCmdUI : public CCmdUI {
public:
    explicit CChkBitCmdUI(CChkBit* button) : m_button(button) {}

    void Enable(BOOL on = TRUE) override;
    void SetCheck(int check = 1) override;
    void SetText(const char* text) override;

private:
    CChkBit* m_button;
};
