#pragma once
// The main frame's client window, the parent of the score windows: a score window about to be destroyed is hidden
// first, so closing a score never shows it half torn down.

#include "platform/app/CWnd.h"

class CMDIClientWnd : public CWnd {
public:
    // wParam: the child window to destroy.
    LRESULT OnMDIDestroy(WPARAM wParam, LPARAM lParam);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
