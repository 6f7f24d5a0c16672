/*
 * Answers each box from the first source that applies: the installed responder, the default button
 * where no window can appear, or a widget box run on the GUI thread. Beeps take the same path,
 * with silence in place of a default. One lock guards both hooks.
 */
#include "platform/commdlg/MessageBox.h"

#include <algorithm>
#include <mutex>

#include "platform/commdlg/GuiHost.h"
#include "platform/commdlg/WidgetMessageBox.h"

namespace {

std::mutex g_hookLock;
MessageBoxResponder g_messageBoxResponder;
MessageBeepRecorder g_beepRecorder;

} // namespace

std::vector<int> MessageBoxButtonIds(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return { IDOK, IDCANCEL };
    case MB_ABORTRETRYIGNORE:
        return { IDABORT, IDRETRY, IDIGNORE };
    case MB_YESNOCANCEL:
        return { IDYES, IDNO, IDCANCEL };
    case MB_YESNO:
        return { IDYES, IDNO };
    case MB_RETRYCANCEL:
        return { IDRETRY, IDCANCEL };
    default:
        return { IDOK };
    }
}

int MessageBoxDefaultResult(UINT type)
{
    const std::vector<int> ids = MessageBoxButtonIds(type);
    // The shifted bits are a zero-based index: MB_YESNO with MB_DEFBUTTON2 gives 0x100 >> 8 = 1,
    // so IDNO; MB_DEFBUTTON3 gives 2, past the end, so IDYES.
    const size_t index = (type & MB_DEFMASK) >> 8;
    return index < ids.size() ? ids[index] : ids.front();
}

int MessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    MessageBoxRequest request { owner, text ? text : "", caption ? caption : "", type };
    MessageBoxResponder responder;
    {
        // The responder is copied under the lock and called after it, so it may open another box
        // or replace itself without deadlock.
        std::lock_guard<std::mutex> lock(g_hookLock);
        responder = g_messageBoxResponder;
    }
    if (responder)
        return responder(request);
    if (!CanShowDialogs())
        return MessageBoxDefaultResult(type);
    return RunOnGuiThread([&] { return ShowWidgetMessageBox(request); });
}

BOOL MessageBeep(UINT type)
{
    MessageBeepRecorder recorder;
    {
        std::lock_guard<std::mutex> lock(g_hookLock);
        recorder = g_beepRecorder;
    }
    if (recorder)
        recorder(type);
    else if (CanShowDialogs())
        BeepWithWidgets();
    return TRUE;
}

MessageBoxResponder SetMessageBoxResponder(MessageBoxResponder responder)
{
    std::lock_guard<std::mutex> lock(g_hookLock);
    std::swap(g_messageBoxResponder, responder);
    return responder;
}

MessageBeepRecorder SetMessageBeepRecorder(MessageBeepRecorder recorder)
{
    std::lock_guard<std::mutex> lock(g_hookLock);
    std::swap(g_beepRecorder, recorder);
    return recorder;
}
