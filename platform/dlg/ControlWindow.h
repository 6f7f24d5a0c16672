#pragma once
// Inside the dialog layer (not for the editor's code): the common base of the controls' window procedures.
// A control is a window of the window table whose procedure keeps the control's state and answers its messages;
// a native widget of the window system shows it inside the window's own screen widget. All input reaches the
// control as window messages through the queue (so dialogs and subclassing see it first); the default processing
// of mouse and key messages hands them on to the native widget, whose reactions come back as the notifications
// the parent handles. Without a window system a control keeps its values and answers its messages; what only the
// native widget can tell (text layout, rich formats) answers nothing.

#include <functional>
#include <memory>
#include <string>

#include "platform/core/CRect.h"
#include "platform/core/WinTypes.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/win/WinDefs.h"
#include "platform/win/WinMessages.h"

class ControlWindow {
public:
    explicit ControlWindow(HWND hwnd);
    virtual ~ControlWindow();
    ControlWindow(const ControlWindow&) = delete;
    ControlWindow& operator=(const ControlWindow&) = delete;

    // The control of a window made by one of the dialog layer's classes, or null.
    static ControlWindow* From(HWND hwnd);

    HWND Handle() const { return m_hwnd; }
    int Id() const;
    DWORD Style() const;
    HWND Parent() const;
    HFONT Font() const { return m_font; }

    // The procedure of the control: the derived class answers what it knows and passes the rest to Default.
    virtual LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam);

protected:
    // Made once the window exists (WM_CREATE); the native widget is made here when a window system runs.
    virtual void OnCreate(const CREATESTRUCT& cs);
    // The widget's font, enabled state or geometry changed; the derived class brings its widget up to date.
    virtual void OnFontChanged() {}
    virtual void OnEnabledChanged(bool /*enabled*/) {}
    // The code WM_GETDLGCODE answers.
    virtual UINT DialogCode() const { return 0; }
    // Whether a click gives the control the focus.
    virtual bool TakesFocus() const { return true; }

    // The default processing: focus, font, enabling, geometry of the native widget, input handed to it.
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);

    // Native widget hosting. The widget (made by the derived class in its source file) is owned here and
    // fills the control's window; null while no window system runs.
    void HostWidget(void* widget);
    void* NativeWidget() const;
    // Hands a mouse, wheel or key message to the native widget as the window system's input; answers whether
    // the widget took it.
    bool ForwardInput(UINT message, WPARAM wParam, LPARAM lParam);
    // True while a control procedure runs on this thread.
    static bool InControlCall();
    // Sends a notification at once when the native widget reacts inside a control procedure (to the program or
    // to input handed on), else queues it in order: the widget then reacts to the window system by itself (a
    // drop-down list, a repeating arrow), and the parent hears of it when the pump gets there.
    void Notify(std::function<void()> send) const;
    // What the program draws on the control's own image after the default painting (a frame round a field)
    // shows over the native widget; the default painting leaves the image in the see-through colour.
    void ShowDrawingOverWidget();
    // The native widget stays below its siblings whatever the window table's order (a group box, drawn behind
    // the controls it frames, which clicks pass through).
    void KeepWidgetBelow();

    // Notifications to the parent: WM_COMMAND with the id and code, WM_NOTIFY with a filled header.
    void SendCommand(UINT code) const;
    LRESULT SendNotify(NMHDR& header, UINT code) const;
    // Owner drawing: WM_DRAWITEM asks the parent to draw the whole control of the type in the state, through the
    // context given (our own, over the control's image).
    void SendDrawItem(UINT controlType, UINT state, HDC dc, const RECT& rect) const;
    // The same over a control's image first filled with the see-through colour: what the parent leaves in that
    // colour shows the parent beneath, so a parent that draws the item on its own surface is seen through it.
    void PaintOwnerDrawn(UINT controlType, UINT state, HDC dc, const RECT& rect);
    // From now on the control's image is shown with the see-through colour left out, so that the parent's own
    // surface shows where the control leaves that colour.
    void UseSeeThrough();

public:
    // A colour the program never draws with.
    static constexpr COLORREF kSeeThroughColour = RGB(255, 1, 254);

protected:
    // Text conversions between the program's 8-bit text and the native widget's.
    static std::string ToNative(const std::string& ansi);
    static std::string FromNative(const std::string& utf8);
    // The text a label or tab shows: "&x" marks a mnemonic (shown plain), "&&" stands for "&".
    static std::string WithoutMnemonics(const std::string& text);
    // The height of a line in the control's font (13 when it cannot be measured), measured once per font.
    int FontHeight();

    HWND m_hwnd;
    HFONT m_font { nullptr };

private:
    void PlaceDrawingOver();

    struct Host;
    std::unique_ptr<Host> m_host;
    int m_fontHeight { 0 };
    bool m_seeThrough { false };
};

// Registers a window class whose windows are run by ControlWindow objects made by the factory; the object is made
// at WM_NCCREATE and deleted after WM_NCDESTROY.
using ControlFactory = std::function<std::unique_ptr<ControlWindow>(HWND)>;
void RegisterControlClass(const char* className, ControlFactory factory, UINT classStyle = CS_DBLCLKS);

// The registrations of the control kinds, each made by its own source file.
void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEditClass();
void RegisterComboBoxClass();
void RegisterListBoxClass();
void RegisterScrollBarClass();
void RegisterSpinButtonClass();
void RegisterProgressClass();
void RegisterTreeViewClass();
void RegisterRichEditClass();
void RegisterTabControlClass();
