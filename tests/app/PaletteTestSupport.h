#pragma once
// Shared set-up of the palette and bar tests: a main frame that routes palette and transport commands as the
// application does and records every other command it is sent, a main tool bar with its own palettes, transport
// bar and text-style bar, and a fresh current tool record.

#include "tests/app/AppTestSupport.h"

#include <memory>
#include <vector>

#include "app/CMainToolBar.h"
#include "app/CStyleBar.h"
#include "app/CTransport.h"
#include "app/ToolBoxSet.h"
#include "edit/PaletteResources.h"
#include "foundation/ClickCount.h"
#include "foundation/CurrentTool.h"
#include "platform/app/CFrameWnd.h"
#include "platform/win/ScriptedInput.h"

namespace palettetest {

class PaletteFrame : public CFrameWnd {
public:
    CMainToolBar* bar { nullptr };
    std::vector<UINT> commands;
    int Count(UINT id) const
    {
        int n = 0;
        for (UINT c : commands)
            n += c == id ? 1 : 0;
        return n;
    }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        const UINT id = LOWORD(static_cast<DWORD>(wParam));
        if (HIWORD(static_cast<DWORD>(wParam)) == 0 && bar != nullptr) {
            commands.push_back(id);
            if (bar->RouteCommand(id))
                return TRUE;
            if (id == kCmdQuantizeChanged) {
                bar->Refresh(id);
                return TRUE;
            }
        }
        return CFrameWnd::OnCommand(wParam, lParam);
    }
};

class PaletteTest : public apptest::AppTest {
protected:
    void SetUp() override
    {
        apptest::AppTest::SetUp();
        std::string error;
        ASSERT_TRUE(EnsurePaletteResources(&error)) << error;
        CurrentTool() = CurrentToolRecord {};
        GraphicsPen() = GraphicsPenState {};
        QuantizeSetting() = 4;
        DefaultTupletNumber() = 3;
        DefaultTupletBase() = 2;
        g_clickCount = 1;
        frame = new PaletteFrame;
        ASSERT_TRUE(frame->Create(nullptr, "Palettes", WS_POPUP | WS_VISIBLE, CRect(0, 0, 760, 520)));
        frame->bar = &bar;
        ASSERT_TRUE(bar.Create(frame, &palettes, &transport, &styleBar));
        frame->RecalcLayout();
        apptest::Pump();
        frame->commands.clear();
    }
    void TearDown() override
    {
        if (IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
        apptest::AppTest::TearDown();
    }

    // Holds the left button down at a screen point (the press itself reaches whatever lies there).
    static void HoldAt(POINT at)
    {
        ScriptedInput().MoveTo(at.x, at.y).Press();
        while (ScriptedInput().RunStep()) {
        }
        wintest::PumpPending();
    }
    static POINT Screen(CWnd& wnd, int x, int y)
    {
        POINT p { x, y };
        wnd.ClientToScreen(&p);
        return p;
    }

    // Waits on the 60-per-second clock (holding a button, paging) end at their deadline.
    apptest::ClockTender tender;
    ToolBoxSet palettes;
    CTransport transport;
    CStyleBar styleBar;
    CMainToolBar bar;
    PaletteFrame* frame { nullptr };
};

} // namespace palettetest
