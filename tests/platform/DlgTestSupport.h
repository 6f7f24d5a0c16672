#pragma once
// Helpers for the dialog-layer tests: a modeless dialog made from a template that records every notification
// its controls send (commands, WM_NOTIFY, scroll messages), and a pump that offers keys to the dialog.

#include "tests/platform/WinTestSupport.h"

#include <string>
#include <vector>

#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CComboBox.h"
#include "platform/dlg/CDialog.h"

namespace dlgtest {

struct Note {
    UINT message; // WM_COMMAND, WM_NOTIFY, WM_HSCROLL or WM_VSCROLL
    int id;
    int code;
    int pos; // scroll messages: the position word
    bool operator==(const Note& o) const
    {
        return message == o.message && id == o.id && code == o.code && pos == o.pos;
    }
};

// Chooses an entry of a dialog's combo box as a person's pick ends: the selection moves and the dialog hears
// CBN_SELENDOK.
inline void PickCombo(HWND dialog, int id, int index)
{
    HWND combo = GetDlgItem(dialog, id);
    SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), reinterpret_cast<LPARAM>(combo));
}

inline Note Command(int id, int code)
{
    return Note { WM_COMMAND, id, code, 0 };
}
inline Note Notify(int id, int code)
{
    return Note { WM_NOTIFY, id, code, 0 };
}
inline Note Scroll(UINT message, int id, int code, int pos)
{
    return Note { message, id, code, pos };
}

inline std::ostream& operator<<(std::ostream& os, const Note& n)
{
    return os << "{" << std::hex << n.message << std::dec << " id " << n.id << " code " << n.code << " pos " << n.pos
              << "}";
}

// A dialog of every control kind (template 60900), for the smoke test and the responder test.
inline constexpr char kEveryControl[] = R"(
dialog 60900 "Every Control" 0 0 330 238
    font 8 "MS Sans Serif"
    groupbox      -1   7   4 104 96 "Buttons"
    autocheckbox 101  14  16  90 10 "&Auto check box"
    checkbox     102  14  28  90 10 "&Plain check box"
    auto3state   103  14  40  90 10 "&Three states"
    autoradio    104  14  54  90 10 "&Red" group tabstop
    autoradio    105  14  66  90 10 "&Green"
    ownerbutton  106  14  80  40 14 "" group
    ownerstatic  107  60  80  44 14 ""
    label         -1 118   6  50  8 "&Name:"
    edit         110 170   4  70 12 ""
    rtext         -1 118  22  50  8 "Count:"
    edit         111 170  20  30 12 "" number
    spin         112   0   0  10 12 "" autobuddy setbuddyint alignright arrowkeys
    ctext         -1 205  22  35  8 "centred"
    edit         113 118  36 122 30 "" multiline vscroll
    combo        120 118  70  60 60 "" dropdownlist sort items "Violin" "Cello" "Viola"
    combo        121 182  70  58 60 "" dropdown items "4/4" "3/4"
    list         130 248   4  75 62 "" multiplesel items "Soprano" "Alto" "Tenor" "Bass"
    frame         -1 248  70  75  1 "" etchedhorz
    scrollbar    140 248  76  75 10 ""
    scrollbar    141 313  90  10 40 "" vert
    progress     150 248 140  60 10 ""
    tab          160   7 104 114 100 ""
    tree         170  14 122 100  76 "" hasbuttons haslines linesatroot
    richedit     180 126 104 115 100 "" autovscroll
    defbutton      1 216 216  50 14 "OK" group
    button         2 273 216  50 14 "Cancel"
end
)";

// A dialog that keeps what its controls tell it; a notify handler may answer WM_NOTIFY.
class CRecordingDlg : public CDialog {
public:
    std::vector<Note> notes;
    std::function<LRESULT(NMHDR*)> onNotify;
    // Runs after a control's command is kept (its id and notification code).
    std::function<void(int, int)> onCommand;
    // Scroll messages move the bar to the position they report (as the editor's dialogs do).
    bool followScroll { false };

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (lParam) {
            notes.push_back(Command(LOWORD(static_cast<DWORD>(wParam)), HIWORD(static_cast<DWORD>(wParam))));
            if (onCommand)
                onCommand(LOWORD(static_cast<DWORD>(wParam)), HIWORD(static_cast<DWORD>(wParam)));
        }
        return CDialog::OnCommand(wParam, lParam);
    }
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        notes.push_back(Notify(static_cast<int>(header->idFrom), static_cast<int>(header->code)));
        if (onNotify) {
            *result = onNotify(header);
            return TRUE;
        }
        return CDialog::OnNotify(wParam, lParam, result);
    }
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override { Scrolled(WM_HSCROLL, code, pos, bar); }
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override { Scrolled(WM_VSCROLL, code, pos, bar); }

private:
    void Scrolled(UINT message, UINT code, UINT pos, CScrollBar* bar)
    {
        HWND h = bar ? reinterpret_cast<CWnd*>(bar)->m_hWnd : nullptr;
        notes.push_back(Scroll(message, h ? ::GetDlgCtrlID(h) : 0, static_cast<int>(code), static_cast<int>(pos)));
        if (followScroll && h && (code == SB_THUMBTRACK || code == SB_THUMBPOSITION))
            ::SetScrollPos(h, SB_CTL, static_cast<int>(pos), TRUE);
    }
};

// A shown modeless dialog of the template for each test, and the pump that drives it.
class DlgControlTest : public wintest::WinTest {
protected:
    void Open(const char* templateText, UINT id)
    {
        std::string error;
        ASSERT_TRUE(RegisterDialogResources(templateText, &error)) << error;
        ASSERT_TRUE(dlg.Create(id));
        dlg.ShowWindow(SW_SHOW);
        Pump();
        dlg.notes.clear();
    }
    void TearDown() override
    {
        if (dlg.m_hWnd)
            dlg.DestroyWindow();
        SetMessageBeepRecorder({});
        wintest::WinTest::TearDown();
    }

    // Runs what is queued and every scripted step, offering keys to the dialog.
    void Pump()
    {
        for (;;) {
            MSG msg;
            while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (!IsDialogMessage(dlg.m_hWnd, &msg)) {
                    TranslateMessage(&msg);
                    DispatchMessage(&msg);
                }
            }
            if (!ScriptedInput().RunStep())
                break;
        }
    }

    HWND Item(int id) const { return ::GetDlgItem(dlg.m_hWnd, id); }
    LRESULT Send(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::SendMessage(Item(id), message, wParam, lParam);
    }
    std::string TextOf(int id) const
    {
        char text[512] = {};
        ::GetWindowText(Item(id), text, sizeof text);
        return text;
    }
    // A click at a point of the control (client coordinates); a pause after it so that clicks do not pair up.
    void Click(int id, int x, int y)
    {
        ScriptedInput().Click(Item(id), x, y).Wait(1000);
        Pump();
    }

    CRecordingDlg dlg;
};

} // namespace dlgtest
