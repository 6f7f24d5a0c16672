/*
 * Shows the value of an embedded CPaneNumeric in a box and passes clicks and keys on to it. The
 * editor draws through DrawValue, which in turn asks the editor for its text and tracking state,
 * so a repaint and a change made by dragging end in the same drawing code.
 */
#include "edit/CNumericPane.h"

#include <memory>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawContext.h"
#include "platform/app/CPaintDC.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/win/Painting.h"

BOOL CNumericPane::Create(CWnd* parent, const RECT& rect, int16_t value, int16_t min, int16_t max, const char* minText)
{
    if (!CPane::Create(parent, 0, rect))
        return FALSE;
    m_edgeStyle = kSunkenEdge;
    RECT local {};
    GetLocalRect(&local);
    m_editor.Init(value, min, max, local, minText);
    const int h = rect.bottom - rect.top;
    // Has to follow Init, which sets 3. Here the baseline is counted from the pane's top, not up
    // from the bottom as in CNumeric::Draw: a height of 21 gives 21 - 6 - 1 = 14.
    m_editor.m_baseline = static_cast<int16_t>(h - (h - 9) / 2 - 1);
    return TRUE;
}

void CNumericPane::DrawPane(const RECT&)
{
    CDC* dc = GetDrawDC();
    if (dc == nullptr)
        return;
    RECT client {};
    GetLocalRect(&client);
    dc->FillSolidRect(&client, m_editor.m_tracking ? GetSysColor(COLOR_HIGHLIGHT) : RGB(192, 192, 192));
    if (m_edgeStyle != 0) {
        RECT edge = client;
        dc->DrawEdge(&edge, EDGE_SUNKEN, BF_RECT);
    }
    DrawValue();
}

void CNumericPane::DrawValue()
{
    // Drawn on the pane's own client context unless it is being painted already.
    std::unique_ptr<CClientDC> own;
    if (GetDrawDC() == nullptr || WindowFromDC(GetDrawDC()->GetSafeHdc()) != m_hWnd) {
        own = std::make_unique<CClientDC>(this);
        PushDrawDC(own.get());
    }
    CDC* dc = GetDrawDC();
    RECT box {};
    GetLocalRect(&box);
    ::InflateRect(&box, -2, -2);
    const bool tracking = m_editor.m_tracking;
    dc->FillSolidRect(&box, GetSysColor(tracking ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    char text[64];
    m_editor.FormatValue(text, sizeof text);
    if (CArtist* artist = Current().artist) {
        artist->PushFont();
        artist->SetFontSpec(m_editor.m_font);
        dc->SetTextColor(GetSysColor(tracking ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT));
        artist->DrawTextCentered((box.left + box.right) / 2, m_editor.m_baseline, text);
        dc->SetTextColor(GetSysColor(COLOR_BTNTEXT));
        artist->PopFont();
    }
    // Popped only if it was pushed above, and before own is destroyed at the end of the function.
    if (own)
        PopDrawDC();
}

int16_t CNumericPane::GetValue()
{
    return m_editor.GetClampedValue();
}

void CNumericPane::GetText(char* buffer, size_t size)
{
    m_editor.FormatValue(buffer, size);
}

void CNumericPane::SetValue(int16_t value)
{
    // Written straight into the editor, so there is no rounding to a power of two and
    // OnValueChanged is not called.
    m_editor.m_value = value;
    DrawValue();
}

void CNumericPane::SetValueRange(int16_t value, int16_t min, int16_t max)
{
    m_editor.SetRange(value, min, max);
    DrawValue();
}

void CNumericPane::OnClick(int, int, UINT)
{
    m_editor.Track();
}

void CNumericPane::OnPaneChar(UINT character, UINT flags)
{
    m_editor.OnChar(character, flags);
}
