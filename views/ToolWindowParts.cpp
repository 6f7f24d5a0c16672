#include "views/ToolWindowParts.h"

#include <memory>

#include "app/ProgramParts.h"
#include "platform/app/CFrameWnd.h"
#include "platform/win/Window.h"
#include "score/CVesDoc.h"
#include "views/CChordWnd.h"
#include "views/CGraphicWindow.h"
#include "views/CTrackWnd.h"

namespace {

// The piano-roll ("Graphic") window: made hidden at start-up, shown by its Window command, given the active score,
// told of the cursor's moves while idle and of the document's hints for its kind, hidden with the last score.
class CGraphicWindowPart : public CShellPart {
public:
    const char* GetName() const override { return kGraphicWindowPartName; }
    BOOL Create(CFrameWnd* mainFrame) override { return m_window.Create(mainFrame); }
    void SetDocument(CVesDoc* doc) override { m_window.SetDocument(doc); }
    void OnIdle() override { m_window.OnIdle(); }
    void OnToolWindowHint(int kind, int hint) override
    {
        if (kind == CVesDoc::kGraphicWindow)
            m_window.Refresh(hint);
    }
    void OnLastDocumentClosed() override { Hide(); }
    void Hide() override
    {
        if (m_window.IsVisible())
            m_window.Hide();
    }
    void Destroy() override { m_window.Destroy(); }
    BOOL OnCommand(UINT id) override
    {
        if (id != CGraphicWindow::kShowCommand || m_window.GetFrame() == nullptr)
            return FALSE;
        m_window.Show();
        return TRUE;
    }
    int IsCommandChecked(UINT id) const override
    {
        if (id != CGraphicWindow::kShowCommand || m_window.GetFrame() == nullptr)
            return -1;
        return m_window.IsVisible() ? 1 : 0;
    }

private:
    CGraphicWindow m_window;
};

// A tool window of the program's own kind: made hidden at start-up, given the active score, shown and checked by
// its Window command and told the document's hints for its kind of tool window. The window deletes itself when it
// is destroyed (with the main frame or here), so it is looked at only while its window lives.
template <class Window>
class CStdWndPart : public CShellPart {
public:
    using Make = BOOL (Window::*)();
    CStdWndPart(const char* name, int kind, Make make) : m_name(name), m_kind(kind), m_make(make) {}
    const char* GetName() const override { return m_name; }
    BOOL Create(CFrameWnd*) override
    {
        auto* window = new Window;
        if (!(window->*m_make)()) {
            if (window->m_hWnd != nullptr)
                window->DestroyWindow();
            else
                delete window;
            return FALSE;
        }
        m_window = window;
        m_hwnd = window->m_hWnd;
        return TRUE;
    }
    void SetDocument(CVesDoc* doc) override
    {
        if (Window* window = Live())
            window->SetDocument(doc);
    }
    void OnToolWindowHint(int kind, int hint) override
    {
        if (Window* window = Live(); window != nullptr && kind == m_kind)
            window->Refresh(hint);
    }
    BOOL OnToolWindowKey(int kind, UINT character) override
    {
        Window* window = Live();
        if (window == nullptr || kind != m_kind || !window->IsWindowVisible())
            return FALSE;
        window->OnWndChar(character, 0);
        return TRUE;
    }
    void OnLastDocumentClosed() override { Hide(); }
    void Hide() override
    {
        if (Window* window = Live(); window != nullptr && window->IsWindowVisible())
            window->HideWnd();
    }
    void Destroy() override
    {
        if (Window* window = Live())
            window->DestroyWindow();
        m_window = nullptr;
        m_hwnd = nullptr;
    }
    BOOL OnCommand(UINT id) override
    {
        Window* window = Live();
        if (id != Window::kShowCommand || window == nullptr)
            return FALSE;
        window->ShowWnd();
        return TRUE;
    }
    int IsCommandChecked(UINT id) const override
    {
        Window* window = Live();
        if (id != Window::kShowCommand || window == nullptr)
            return -1;
        return window->IsWindowVisible() ? 1 : 0;
    }

private:
    Window* Live() const { return m_window != nullptr && ::IsWindow(m_hwnd) ? m_window : nullptr; }

    const char* m_name;
    int m_kind;
    Make m_make;
    Window* m_window { nullptr };
    HWND m_hwnd { nullptr };
};

} // namespace

void AddToolWindowParts(CShellParts& parts)
{
    parts.Add(std::make_unique<CGraphicWindowPart>());
    parts.Add(std::make_unique<CStdWndPart<CTrackWnd>>(kTracksPartName, CVesDoc::kTrackWindow,
                                                       &CTrackWnd::CreateTrackList));
    parts.Add(std::make_unique<CStdWndPart<CChordWnd>>(kChordsPartName, CVesDoc::kChordWindow,
                                                       &CChordWnd::CreatePalette));
}
