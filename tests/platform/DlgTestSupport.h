#pragma once
// Helpers for the dialog-layer tests: a modeless dialog made from a template that records every notification
// its controls send (commands, WM_NOTIFY, scroll messages), and a pump that offers keys to the dialog.

#include "tests/platform/WinTestSupport.h"

#include <string>
#include <vector>

#include "platform/commdlg/MessageBox.h"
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

// A dialog that keeps what its controls tell it; a notify handler may answer WM_NOTIFY.
class CRecordingDlg : public CDialog {
public:
    std::vector<Note> notes;
    std::function<LRESULT(NMHDR*)> onNotify;
    // Scroll messages move the bar to the position they report (as the editor's dialogs do).
    bool followScroll { false };

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (lParam)
            notes.push_back(Command(LOWORD(static_cast<DWORD>(wParam)), HIWORD(static_cast<DWORD>(wParam))));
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
