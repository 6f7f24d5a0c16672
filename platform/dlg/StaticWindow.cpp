// The static control window class: its window procedure and the widget it hosts. Loaded with the windowed parts;
// the CStatic class the dialogs use is on the program's side (CStatic.cpp).
#include "platform/dlg/CStatic.h"

#include <QLabel>
#include <QPalette>

#include "platform/dlg/ControlWindow.h"
#include "platform/dlg/DialogWindow.h"
#include "platform/gdi/CDC.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Painting.h"
#include "platform/win/Window.h"

namespace {

// OnCreate makes a label for these kinds and Paint fills the text background for the same ones, so
// a kind added here gets both. The argument must already be masked with SS_TYPEMASK, or a flag
// such as SS_NOTIFY would make every comparison fail.
bool IsTextKind(DWORD kind)
{
    return kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT || kind == SS_SIMPLE || kind == SS_LEFTNOWORDWRAP;
}

// A static control: text through a native label, everything else painted here through a device context over the
// control's image.
class StaticWindow : public ControlWindow {
public:
    using ControlWindow::ControlWindow;

    LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_SETTEXT: {
            // The default handling has to store the text first, because ShowText reads it back
            // with GetWindowText.
            LRESULT r = DefWindowProc(m_hwnd, message, wParam, lParam);
            ShowText();
            InvalidateRect(m_hwnd, nullptr, TRUE);
            return r;
        }
        case STM_SETIMAGE: {
            // The previous handle goes back to the caller, who has to dispose of it: the control
            // neither copies nor deletes the bitmaps it is given.
            HBITMAP old = m_bitmap;
            if (wParam == IMAGE_BITMAP) {
                m_bitmap = reinterpret_cast<HBITMAP>(lParam);
                InvalidateRect(m_hwnd, nullptr, TRUE);
            }
            return reinterpret_cast<LRESULT>(old);
        }
        case STM_GETIMAGE:
            return wParam == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(m_bitmap) : 0;
        case WM_LBUTTONDOWN:
            if (Style() & SS_NOTIFY)
                SendCommand(STN_CLICKED);
            return 0;
        case WM_LBUTTONDBLCLK:
            if (Style() & SS_NOTIFY)
                SendCommand(STN_DBLCLK);
            return 0;
        case WM_LBUTTONUP:
        case WM_MOUSEMOVE:
            return 0;
        case WM_PAINT:
            Paint();
            return 0;
        case WM_NCHITTEST:
            // Only a static that reports clicks takes them; the others let them through to what lies below.
            if (!(Style() & SS_NOTIFY))
                return HTTRANSPARENT;
            return Default(message, wParam, lParam);
        default:
            return Default(message, wParam, lParam);
        }
    }

protected:
    void OnCreate(const CREATESTRUCT&) override
    {
        // The kind is a number in the low bits of the style, while the flags tested further down
        // share the same word. Kinds without text get no widget, so m_label stays null and the
        // code that uses it must test for that.
        const DWORD kind = Style() & SS_TYPEMASK;
        if (!IsTextKind(kind))
            return;
        auto* label = new QLabel;
        label->setWordWrap(kind != SS_SIMPLE && kind != SS_LEFTNOWORDWRAP);
        // Text starts at the top, with the horizontal side added by kind. SS_CENTERIMAGE swaps
        // only the vertical part: SS_RIGHT with it ends as AlignRight and AlignVCenter.
        Qt::Alignment align = Qt::AlignTop;
        align |= kind == SS_CENTER ? Qt::AlignHCenter : kind == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
        if (Style() & SS_CENTERIMAGE)
            align = (align & ~Qt::AlignTop) | Qt::AlignVCenter;
        label->setAlignment(align);
        if (Style() & SS_SUNKEN)
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // A QLabel by default guesses whether its text is markup. Plain text makes a caption such
        // as "<b>" appear as it was written.
        label->setTextFormat(Qt::PlainText);
        HostWidget(label);
        // The label counts only if hosting gave the control a native widget. Otherwise m_label
        // stays null and ShowText does nothing.
        m_label = NativeWidget() ? label : nullptr;
        // The window may already hold a caption from its creation, which came before there was a
        // label to show it.
        ShowText();
    }

    UINT DialogCode() const override { return DLGC_STATIC; }
    bool TakesFocus() const override { return false; }

private:
    void ShowText()
    {
        if (!m_label)
            return;
        // At most 2047 characters and the terminating zero fit, so a longer caption is shown cut
        // off, though the window still holds all of it.
        char text[2048] = {};
        GetWindowText(m_hwnd, text, sizeof text);
        std::string shown = (Style() & SS_NOPREFIX) ? std::string(text) : WithoutMnemonics(text);
        m_label->setText(QString::fromStdString(ToNative(shown)));
    }

    void Paint()
    {
        PAINTSTRUCT ps;
        // BeginPaint and EndPaint must stay paired, so EndPaint is called even when no device
        // context was given.
        HDC hdc = BeginPaint(m_hwnd, &ps);
        if (hdc) {
            CDC dc;
            dc.Attach(hdc);
            RECT r;
            GetClientRect(m_hwnd, &r);
            const DWORD kind = Style() & SS_TYPEMASK;
            switch (kind) {
            case SS_BLACKRECT:
            case SS_GRAYRECT:
            case SS_WHITERECT:
                dc.FillSolidRect(&r, GetSysColor(kind == SS_BLACKRECT  ? COLOR_WINDOWFRAME
                                                 : kind == SS_GRAYRECT ? COLOR_BTNSHADOW
                                                                       : COLOR_WINDOW));
                break;
            case SS_BLACKFRAME:
            case SS_GRAYFRAME:
            case SS_WHITEFRAME:
                dc.FrameRect(&r, GetSysColorBrush(kind == SS_BLACKFRAME  ? COLOR_WINDOWFRAME
                                                  : kind == SS_GRAYFRAME ? COLOR_BTNSHADOW
                                                                         : COLOR_WINDOW));
                break;
            case SS_ETCHEDHORZ:
                dc.DrawEdge(&r, EDGE_ETCHED, BF_TOP);
                break;
            case SS_ETCHEDVERT:
                dc.DrawEdge(&r, EDGE_ETCHED, BF_LEFT);
                break;
            case SS_ETCHEDFRAME:
                dc.DrawEdge(&r, EDGE_ETCHED, BF_RECT);
                break;
            case SS_BITMAP:
                PaintBitmap(dc, r);
                break;
            case SS_OWNERDRAW:
                PaintOwnerDrawn(ODT_STATIC, IsWindowEnabled(m_hwnd) ? 0 : ODS_DISABLED, hdc, r);
                break;
            default:
                if (IsTextKind(kind))
                    PaintTextBackground(hdc, r);
                break;
            }
            // The handle belongs to BeginPaint and EndPaint. The CDC only borrows it and must let
            // go before it goes out of scope.
            dc.Detach();
        }
        EndPaint(m_hwnd, &ps);
    }

    // The parent chooses the text's background and colour (WM_CTLCOLORSTATIC): a brush fills the control, the
    // hollow brush leaves it see-through so the parent's surface shows behind the text. No answer keeps the
    // control as it is.
    void PaintTextBackground(HDC hdc, const RECT& r)
    {
        HWND parent = Parent();
        if (!parent)
            return;
        // The device context gets the standard mode and text colour before the parent is asked, so
        // a parent that sets no colour leaves the system's window text colour to be read back
        // below.
        SetBkMode(hdc, OPAQUE);
        SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
        const LRESULT answer =
            SendMessage(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(m_hwnd));
        if (answer == 0)
            return;
        auto* brush = reinterpret_cast<HBRUSH>(answer);
        // Filling with the hollow brush would leave no mark, so the area is filled with the
        // see-through key colour instead. That brush is made and deleted here, while a brush the
        // parent answers with stays the parent's and must not be deleted.
        if (brush == static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))) {
            UseSeeThrough();
            HBRUSH key = CreateSolidBrush(kSeeThroughColour);
            FillRect(hdc, &r, key);
            DeleteObject(key);
        } else {
            FillRect(hdc, &r, brush);
        }
        if (m_label) {
            // The label draws its text itself and not through this device context, so the colour
            // the parent set there is carried over into the label's palette. The label must not
            // fill its own background, or it would cover the one just painted.
            const COLORREF c = GetTextColor(hdc);
            QPalette palette = m_label->palette();
            palette.setColor(QPalette::WindowText, QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
            m_label->setPalette(palette);
            m_label->setAutoFillBackground(false);
        }
    }

    void PaintBitmap(CDC& dc, const RECT& r)
    {
        if (!m_bitmap)
            return;
        BitmapPixels px = GetBitmapPixels(m_bitmap);
        CDC memory;
        if (!px.bits || !memory.CreateCompatibleDC(&dc))
            return;
        HGDIOBJ old = memory.SelectObject(static_cast<HGDIOBJ>(m_bitmap));
        int x = r.left, y = r.top;
        // The bitmap keeps its size and only its corner moves. A bitmap 40 wide in a control 100
        // wide starts at x 30; in a control 20 wide it starts at -10, so both sides are cut
        // equally.
        if (Style() & SS_CENTERIMAGE) {
            x += (r.right - r.left - px.width) / 2;
            y += (r.bottom - r.top - px.height) / 2;
        }
        dc.BitBlt(x, y, px.width, px.height, &memory, 0, 0, SRCCOPY);
        // The bitmap is taken out of the memory context before that context goes away, so that it
        // can be selected again at the next paint.
        memory.SelectObject(old);
    }

    QLabel* m_label { nullptr };
    // Borrowed from whoever sent STM_SETIMAGE; null until then, and PaintBitmap then draws
    // nothing.
    HBITMAP m_bitmap { nullptr };
};

} // namespace

void RegisterStaticClass()
{
    RegisterControlClass(kStaticClassName, [](HWND hwnd) { return std::make_unique<StaticWindow>(hwnd); });
}
