#include "foundation/Messages.h"

#include "foundation/ResString.h"
#include "platform/commdlg/MessageBox.h"

namespace {

UINT KindIcon(int kind)
{
    switch (kind) {
    case kMessageInformation:
        return MB_ICONINFORMATION;
    case kMessageStop:
        return MB_ICONSTOP;
    case kMessageExclamation:
        return MB_ICONEXCLAMATION;
    default:
        return 0;
    }
}

} // namespace

int ShowMessage(int kind, const char* text, UINT buttons)
{
    // The kind's icon replaces icon bits among the buttons, which OR-ed in would make another icon.
    const UINT icon = KindIcon(kind);
    return MessageBox(nullptr, text, nullptr, icon ? (buttons & ~MB_ICONMASK) | icon : buttons);
}

int ShowMessageRes(int kind, UINT id, UINT extra)
{
    return ShowMessage(kind, LoadCachedString(id), extra);
}

void BeepWarning()
{
    MessageBeep(MB_ICONEXCLAMATION);
}
