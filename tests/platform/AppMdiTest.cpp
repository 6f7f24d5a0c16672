// The application framework as the editor uses it: an MDI frame with a document template opening two
// documents, activation, titles with the modified mark, view hints, close queries and command routing; the
// document type's menu while a document window is active, the caption of a maximized child, and moving a
// child by its caption.
#include "tests/platform/WinTestSupport.h"

#include <functional>
#include <string>

#include "platform/app/CDocTemplate.h"
#include "platform/app/CDocument.h"
#include "platform/app/CMDIFrameWnd.h"
#include "platform/app/CMenu.h"
#include "platform/app/CWinApp.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/res/StringTable.h"

using namespace wintest;

namespace {
// Drives a main frame, a document template, child frames and views through sent messages and
// scripted input, and checks titles, focus, menus and window positions afterwards. Six test
// classes, from view to application, each put a command range in front of their base's command
// map. Their handlers append to the one static log returned here, so a test can read which object
// took a command. The fixture registers strings and menus before the application creates its
// frame, since both are looked up by id. The log outlives a single test, so it must be cleared
// before a command is sent.
std::vector<std::string>& Routed()
{
    static std::vector<std::string> log;
    return log;
}

// Commands 4100 + k are handled by the first k+1 levels of the routing order, so each reaches level k first.
constexpr UINT kRouteBase = 4100;
// Indexed by the Level argument of Router and by the loop counter of the routing test, so the
// order of these names is itself the expected routing order and must change together with the
// Level numbers below.
const char* const kLevels[] = { "view", "document", "template", "child frame", "main frame", "application" };

// Builds one log line from the compile-time level and the id: Level 1 given 4101 logs "document
// 4101". The object is not touched, so the line tells which class answered, not which instance.
template <class T, int Level> struct Router {
    static void Handle(T*, UINT id) { Routed().push_back(std::string(kLevels[Level]) + " " + std::to_string(id)); }
};

// Keeps the plain title apart from the shown one, so the mark can come and go without being parsed
// out of the text.
class CTestDoc : public CDocument {
    DECLARE_DYNCREATE(CTestDoc)
public:
    // The title as last given, without the mark; the base class is handed the marked text instead.
    std::string baseTitle;
    void SetTitle(LPCSTR title) override
    {
        // The program's documents mark themselves modified with a trailing "*".
        if (title)
            baseTitle = title;
        // Composed from baseTitle on each call, so setting the flag twice still gives
        // "untitled-1*" and not two marks.
        CDocument::SetTitle((baseTitle + (IsModified() ? "*" : "")).c_str());
    }
    void SetModifiedFlag(BOOL modified) override
    {
        // The flag has to be stored first: SetTitle reads IsModified() and would otherwise show
        // the state before this call.
        CDocument::SetModifiedFlag(modified);
        // A null title keeps baseTitle and only recomputes the mark.
        SetTitle(nullptr);
    }
    void OnRoute(UINT id) { Router<CTestDoc, 1>::Handle(this, id); }

protected:
    const CCommandMap* GetCommandMap() const override
    {
        // Built on the first call and shared by all documents of this class. The qualified call
        // fetches the base's map without virtual dispatch, which would come straight back here.
        // The range takes 4100 and 4101, so 4102 passes the document by.
        static const CCommandMap map(CDocument::GetCommandMap(),
                                     { MapCommandRange(kRouteBase, kRouteBase + 1, &CTestDoc::OnRoute) });
        return &map;
    }
};
// The template gets only runtime classes and creates its documents, frames and views from them, so
// these classes need this macro and a default constructor.
IMPLEMENT_DYNCREATE(CTestDoc, CDocument)

class CTestView : public CView {
    DECLARE_DYNCREATE(CTestView)
public:
    // Hints in the order they came, including the one from the view's first update; a test
    // interested in later ones clears the list first.
    std::vector<LPARAM> hints;
    void OnDraw(CDC*) override {}
    void OnUpdate(CView* sender, LPARAM hint, CObject* object) override
    {
        hints.push_back(hint);
        CView::OnUpdate(sender, hint, object);
    }
    void OnRoute(UINT id) { Router<CTestView, 0>::Handle(this, id); }

protected:
    const CCommandMap* GetCommandMap() const override
    {
        // A range of one id: the view takes 4100 and leaves 4101 and above to the levels after it.
        static const CCommandMap map(CView::GetCommandMap(),
                                     { MapCommandRange(kRouteBase, kRouteBase, &CTestView::OnRoute) });
        return &map;
    }
};
IMPLEMENT_DYNCREATE(CTestView, CView)

class CTestChild : public CMDIChildWnd {
    DECLARE_DYNCREATE(CTestChild)
public:
    void OnRoute(UINT id) { Router<CTestChild, 3>::Handle(this, id); }

protected:
    const CCommandMap* GetCommandMap() const override
    {
        static const CCommandMap map(CMDIChildWnd::GetCommandMap(),
                                     { MapCommandRange(kRouteBase, kRouteBase + 3, &CTestChild::OnRoute) });
        return &map;
    }
};
IMPLEMENT_DYNCREATE(CTestChild, CMDIChildWnd)

class CTestTemplate : public CMultiDocTemplate {
public:
    using CMultiDocTemplate::CMultiDocTemplate;
    void OnRoute(UINT id) { Router<CTestTemplate, 2>::Handle(this, id); }

protected:
    const CCommandMap* GetCommandMap() const override
    {
        static const CCommandMap map(CMultiDocTemplate::GetCommandMap(),
                                     { MapCommandRange(kRouteBase, kRouteBase + 2, &CTestTemplate::OnRoute) });
        return &map;
    }
};

// Level 4, taking 4100 to 4104. With no document window open it is the first test class a command
// meets.
class CTestMain : public CMDIFrameWnd {
public:
    void OnRoute(UINT id) { Router<CTestMain, 4>::Handle(this, id); }

protected:
    const CCommandMap* GetCommandMap() const override
    {
        static const CCommandMap map(CMDIFrameWnd::GetCommandMap(),
                                     { MapCommandRange(kRouteBase, kRouteBase + 4, &CTestMain::OnRoute) });
        return &map;
    }
};

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp("Brevano Test") {}
    // Kept so that tests reach the template without searching the application's list; null until
    // InitInstance has run.
    CTestTemplate* docTemplate { nullptr };
    void OnRoute(UINT id) { Router<CTestApp, 5>::Handle(this, id); }

    BOOL InitInstance() override
    {
        // 293 is the id under which the fixture registers both the document strings and the menu
        // for this document type.
        docTemplate =
            new CTestTemplate(293, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CTestChild), RUNTIME_CLASS(CTestView));
        AddDocTemplate(docTemplate);
        auto* frame = new CTestMain;
        if (!frame->LoadFrame(128)) {
            delete frame;
            return FALSE;
        }
        // Stored only once the frame has loaded; the fixture takes its main pointer from here and
        // destroys the frame through it.
        m_pMainWnd = frame;
        frame->ShowWindow(SW_SHOW);
        return TRUE;
    }

protected:
    const CCommandMap* GetCommandMap() const override
    {
        // The application comes last and takes all six ids. ID_FILE_NEW is mapped here too, which
        // is why the tests can send it to the main frame and have a document opened.
        static const CCommandMap map(CWinApp::GetCommandMap(),
                                     { MapCommandRange(kRouteBase, kRouteBase + 5, &CTestApp::OnRoute),
                                       MapCommand(ID_FILE_NEW, &CWinApp::OnFileNew) });
        return &map;
    }
};

// Owns the application for one test; main and the pointers from the helpers are borrowed and end
// with their windows or documents.
class AppMdi : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        // Each entry is an id, a tab and a text. The doubled backslashes leave a literal \n inside
        // the text to separate its parts, while the single one ends the entry. The part
        // "untitled-" gives the titles "untitled-1" and "untitled-2".
        const char strings[] =
            "128\tBrevano Test\n"
            "293\t\\nuntitled-\\nBrv\\nBrevano Files (*.brv)\\n.brv\\nBrevano.Document\\nBrevano Document\n";
        // The size leaves out the terminating null of the array.
        SetStringTableText(strings, sizeof strings - 1);
        RegisterMenuResource(128, "POPUP &File\n    57600 &New\n    57665 E&xit\n");
        // Window is the third pop-up here, at position 2, and the window list test fetches it by
        // that position.
        RegisterMenuResource(293, "POPUP &File\n    57600 &New\n    57665 E&xit\nPOPUP &Score\n    4100 &Route\n"
                                  "POPUP &Window\n    4101 &Tracks\n");
        Routed().clear();
        app = std::make_unique<CTestApp>();
        ASSERT_TRUE(app->InitInstance());
        main = static_cast<CTestMain*>(app->m_pMainWnd);
    }
    void TearDown() override
    {
        // A responder may capture locals of the finished test by reference, so it is dropped
        // before destroying windows could call it.
        SetMessageBoxResponder(nullptr);
        // Null when the test has already closed the main window itself.
        if (app->m_pMainWnd)
            app->m_pMainWnd->DestroyWindow();
        app.reset();
        WinTest::TearDown();
    }

    // Lists the template's documents in the order they were opened, which the tests rely on when
    // they index the result. It is a copy: after a close, call this again, as an older list still
    // holds the closed document's pointer.
    std::vector<CDocument*> Docs()
    {
        std::vector<CDocument*> docs;
        POSITION pos = app->docTemplate->GetFirstDocPosition();
        while (pos)
            docs.push_back(app->docTemplate->GetNextDoc(pos));
        return docs;
    }
    // Each document here has the single view its template made, a CTestView, so the first view is
    // the one wanted and the cast holds. GetNextView advances the position, hence the local
    // variable.
    static CTestView* ViewOf(CDocument* doc)
    {
        POSITION pos = doc->GetFirstViewPosition();
        return static_cast<CTestView*>(doc->GetNextView(pos));
    }
    static CString TitleOf(CWnd* wnd)
    {
        CString text;
        wnd->GetWindowText(text);
        return text;
    }

    // Pumps what is queued and every scripted step the way the program's message loop does (pre-translation
    // by the windows from the target up to the main frame first).
    void PumpAsTheProgram()
    {
        // Empties the queue, then plays one scripted step, and repeats, so that each key is fully
        // handled before the next arrives. The loop ends when no step is left, at which point the
        // queue has just been drained.
        for (;;) {
            MSG msg;
            while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                // TRUE means the message was consumed, as with a shortcut key; dispatching it as
                // well would handle it twice.
                if (!app->PreTranslateMessage(&msg)) {
                    TranslateMessage(&msg);
                    DispatchMessage(&msg);
                }
            }
            if (!ScriptedInput().RunStep())
                break;
        }
    }
    // The items of a menu as "text" (with " [x]" when checked), separators as "-".
    static std::vector<std::string> ItemsOf(HMENU menu)
    {
        std::vector<std::string> items;
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            MenuItemInfo info;
            GetMenuItemInfoAt(menu, i, &info);
            // The separator flag is tested first, so the text is read only for other items.
            // Ampersands stay as stored, so a doubled one shows as "&&".
            items.push_back((info.flags & MF_SEPARATOR)
                                ? std::string("-")
                                : std::string(info.text) + ((info.flags & MF_CHECKED) ? " [x]" : ""));
        }
        return items;
    }

    std::unique_ptr<CTestApp> app;
    CTestMain* main { nullptr };
};
} // namespace

TEST_F(AppMdi, TwoDocumentsActivationTitlesAndHints)
{
    // SendMessage returns only after the command has been handled, so the documents can be listed
    // without pumping.
    main->SendMessage(WM_COMMAND, ID_FILE_NEW);
    main->SendMessage(WM_COMMAND, ID_FILE_NEW);
    std::vector<CDocument*> docs = Docs();
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_STREQ(docs[0]->GetTitle(), "untitled-1");
    EXPECT_STREQ(docs[1]->GetTitle(), "untitled-2");
    CFrameWnd* frame1 = ViewOf(docs[0])->GetParentFrame();
    CFrameWnd* frame2 = ViewOf(docs[1])->GetParentFrame();
    ASSERT_NE(frame1, nullptr);
    ASSERT_NE(frame1, frame2);
    EXPECT_EQ(main->MDIGetActive(), frame2) << "the newest document's window is active";
    EXPECT_EQ(main->GetActiveFrame()->GetActiveDocument(), docs[1]);
    EXPECT_STREQ(TitleOf(frame2), "untitled-2");
    EXPECT_STREQ(TitleOf(main), "Brevano Test - untitled-2");
    EXPECT_EQ(CWnd::GetFocus(), ViewOf(docs[1])) << "the active view has the focus";

    main->MDIActivate(frame1);
    EXPECT_EQ(main->MDIGetActive(), frame1);
    EXPECT_STREQ(TitleOf(main), "Brevano Test - untitled-1");
    EXPECT_EQ(CWnd::GetFocus(), ViewOf(docs[0]));
    main->MDINext();
    EXPECT_EQ(main->MDIGetActive(), frame2);

    // A click in the other window's view activates it.
    ScriptedInput().Click(ViewOf(docs[0])->m_hWnd, 5, 5).Run();
    EXPECT_EQ(main->MDIGetActive(), frame1);

    docs[0]->SetModifiedFlag(TRUE);
    EXPECT_STREQ(TitleOf(frame1), "untitled-1*");
    EXPECT_STREQ(TitleOf(main), "Brevano Test - untitled-1*");
    docs[0]->SetModifiedFlag(FALSE);
    EXPECT_STREQ(TitleOf(frame1), "untitled-1");

    CTestView* view1 = ViewOf(docs[0]);
    // Drops the hint of the view's first update, so the comparisons below see only what the test
    // sends.
    view1->hints.clear();
    // With a null sender no view is left out, so the document's own view receives 4332.
    docs[0]->UpdateAllViews(nullptr, 4332);
    EXPECT_EQ(view1->hints, std::vector<LPARAM> { 4332 });
    docs[0]->UpdateAllViews(view1, 17);
    EXPECT_EQ(view1->hints, std::vector<LPARAM> { 4332 }) << "the sender hears nothing";
    EXPECT_TRUE(ViewOf(docs[1])->hints.size() == 1) << "only the first update reached the other document's view";
}

TEST_F(AppMdi, CommandsFollowTheRoutingOrder)
{
    main->SendMessage(WM_COMMAND, ID_FILE_NEW);
    // Each id is chosen so that one level is the first able to take it. For 4102 the view stops at
    // 4100 and the document at 4101, so the template answers.
    for (int level = 0; level < 6; ++level) {
        Routed().clear();
        UINT id = kRouteBase + static_cast<UINT>(level);
        main->SendMessage(WM_COMMAND, id);
        // Exactly one line also shows that routing stops at the first handler, although the later
        // levels accept the same id.
        ASSERT_EQ(Routed().size(), 1u) << kLevels[level];
        EXPECT_EQ(Routed()[0], std::string(kLevels[level]) + " " + std::to_string(id));
    }
    // Without a document window the view, document and template levels are skipped.
    HWND child = main->MDIGetActive()->m_hWnd;
    app->CloseAllDocuments(FALSE);
    EXPECT_EQ(main->MDIGetActive(), nullptr);
    EXPECT_FALSE(IsWindow(child));
    Routed().clear();
    // 4100 is accepted at every level, so the answer shows where routing starts: the child frame
    // went with its document, leaving the main frame first.
    main->SendMessage(WM_COMMAND, kRouteBase);
    ASSERT_EQ(Routed().size(), 1u);
    EXPECT_EQ(Routed()[0], "main frame 4100");
}

TEST_F(AppMdi, ClosingAModifiedDocumentAsksFirst)
{
    main->SendMessage(WM_COMMAND, ID_FILE_NEW);
    main->SendMessage(WM_COMMAND, ID_FILE_NEW);
    std::vector<CDocument*> docs = Docs();
    ASSERT_EQ(docs.size(), 2u);
    CFrameWnd* frame1 = ViewOf(docs[0])->GetParentFrame();
    // The handle is kept because the frame object must not be used once its window is gone, while
    // IsWindow can still be asked about a handle.
    HWND frame1Hwnd = frame1->m_hWnd;
    docs[0]->SetModifiedFlag(TRUE);
    std::vector<std::string> asked;
    int answer = IDCANCEL;
    // Captures answer by reference, so the assignment of IDNO further down changes the next reply
    // without a new responder.
    SetMessageBoxResponder([&](const MessageBoxRequest& r) {
        asked.push_back(r.text);
        return answer;
    });
    frame1->SendMessage(WM_CLOSE);
    ASSERT_EQ(asked.size(), 1u);
    // The question uses the document's shown title, so the mark appears in it.
    EXPECT_EQ(asked[0], "Save changes to untitled-1*?");
    EXPECT_TRUE(IsWindow(frame1Hwnd)) << "cancel keeps the window";
    EXPECT_EQ(Docs().size(), 2u);

    answer = IDNO;
    frame1->SendMessage(WM_CLOSE);
    EXPECT_FALSE(IsWindow(frame1Hwnd));
    ASSERT_EQ(Docs().size(), 1u);
    EXPECT_EQ(Docs()[0], docs[1]);
    EXPECT_NE(main->MDIGetActive(), nullptr) << "the other window becomes active";

    // An unmodified document closes without a question, and closing the main window ends the loop.
    asked.clear();
    HWND mainHwnd = main->m_hWnd;
    main->SendMessage(WM_CLOSE);
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(IsWindow(mainHwnd));
    EXPECT_EQ(app->m_pMainWnd, nullptr);
    EXPECT_TRUE(Docs().empty());
    MSG msg;
    // Removing WM_QUIT both proves it was posted and keeps it from staying in the queue.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(AppMdi, MenuBarFollowsTheActiveDocumentType)
{
    // The frame's menu from resource 128; the template's comes from 293. The test follows which of
    // the two handles is attached to the frame.
    HMENU own = ::GetMenu(main->m_hWnd);
    ASSERT_NE(own, nullptr);
    HMENU shared = app->docTemplate->m_hMenuShared;
    ASSERT_NE(shared, nullptr);
    main->SendMessage(WM_COMMAND, ID_FILE_NEW);
    EXPECT_EQ(::GetMenu(main->m_hWnd), shared) << "a document window is active";
    main->SendMessage(WM_COMMAND, ID_FILE_NEW);
    std::vector<CDocument*> docs = Docs();
    ASSERT_EQ(docs.size(), 2u);
    ViewOf(docs[1])->GetParentFrame()->DestroyWindow();
    EXPECT_EQ(::GetMenu(main->m_hWnd), shared) << "the other document window is active";
    ViewOf(docs[0])->GetParentFrame()->DestroyWindow();
    EXPECT_EQ(::GetMenu(main->m_hWnd), own) << "no document window: the frame's own menu";
    // The frame goes with its own menu and leaves the template's.
    main->DestroyWindow();
    // Ownership differs: destroying the frame destroys its own menu, but the shared one belongs to
    // the template and must outlive the frame.
    EXPECT_TRUE(IsMenu(shared));
    EXPECT_FALSE(IsMenu(own));
}

TEST_F(AppMdi, MaximizedChildTitleJoinsTheFrameCaption)
{
    main->SendMessage(WM_COMMAND, ID_FILE_NEW);
    main->SendMessage(WM_COMMAND, ID_FILE_NEW);
    std::vector<CDocument*> docs = Docs();
    auto* child2 = static_cast<CMDIChildWnd*>(ViewOf(docs[1])->GetParentFrame());
    auto* child1 = static_cast<CMDIChildWnd*>(ViewOf(docs[0])->GetParentFrame());
    struct Step {
        const char* name;
        std::function<void()> act;
        const char* caption;
    };
    // The steps build on each other, so their order matters: the second carries the maximized
    // state over to child1, which is why the later steps modify docs[0] and restore child1.
    const Step steps[] = {
        { "maximized", [&] { child2->MDIMaximize(); }, "Brevano Test - [untitled-2]" },
        { "other activated, still maximized", [&] { main->MDIActivate(child1); }, "Brevano Test - [untitled-1]" },
        { "modified", [&] { docs[0]->SetModifiedFlag(TRUE); }, "Brevano Test - [untitled-1*]" },
        { "restored", [&] { child1->MDIRestore(); }, "Brevano Test - untitled-1*" },
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_STREQ(TitleOf(main), s.caption) << s.name;
    }
}

TEST_F(AppMdi, ChildFrameMovesByItsCaption)
{
    main->SendMessage(WM_COMMAND, ID_FILE_NEW);
    CFrameWnd* child = ViewOf(Docs()[0])->GetParentFrame();
    ASSERT_NE(child, nullptr);
    child->MoveWindow(10, 10, 200, 150);
    CRect before;
    child->GetWindowRect(&before);
    CRect client;
    child->GetClientRect(&client);
    // A point on the caption: above the client area, away from the close button; screen points, as the
    // window moves under the mouse.
    POINT grip { 30, -8 };
    child->ClientToScreen(&grip);
    // Offsets count from the point where the button went down, not from the last move: the pointer
    // goes to (20, 10) and then (40, 25), and the window must end 40 right and 25 down, not 60 and
    // 35.
    ScriptedInput().MoveTo(grip.x, grip.y).Press().MoveTo(grip.x + 20, grip.y + 10);
    ScriptedInput().MoveTo(grip.x + 40, grip.y + 25).Release().Run();
    CRect after;
    child->GetWindowRect(&after);
    EXPECT_EQ(after.left - before.left, 40);
    EXPECT_EQ(after.top - before.top, 25);
    EXPECT_EQ(after.Size(), before.Size());
    EXPECT_EQ(::GetCapture(), nullptr);

    // Escape while moving puts it back.
    grip = POINT { grip.x + 40, grip.y + 25 };
    ScriptedInput().MoveTo(grip.x, grip.y).Press().MoveTo(grip.x + 30, grip.y + 30);
    // Escape comes while the button is still down. The window returns to where this second drag
    // began, and the later release must not move it again.
    ScriptedInput().Key(VK_ESCAPE).Release().Run();
    CRect escaped;
    child->GetWindowRect(&escaped);
    EXPECT_EQ(escaped, after);
    EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(AppMdi, WindowMenuListsTheDocumentWindowsAndChoosingOneActivatesIt)
{
    main->SendMessage(WM_COMMAND, ID_FILE_NEW);
    main->SendMessage(WM_COMMAND, ID_FILE_NEW);
    std::vector<CDocument*> docs = Docs();
    ASSERT_EQ(docs.size(), 2u);
    // The ampersand must come out doubled in the menu, or it would be taken as a mnemonic mark.
    docs[0]->SetTitle("Fish & Chips");
    CFrameWnd* frame1 = ViewOf(docs[0])->GetParentFrame();
    // The Window pop-up belongs to the document type's menu, so a document has to be open before
    // it can be fetched.
    HMENU windowMenu = GetSubMenu(::GetMenu(main->m_hWnd), 2);
    ASSERT_NE(windowMenu, nullptr);
    UINT chosen = 0;
    // Returning 0 stands for closing the pop-up without a choice; the test sets chosen when it
    // wants an item picked.
    SetPopupMenuResponder([&](HMENU, POINT) { return chosen; });
    // Opened as the menu bar opens it: the frame hears of the pop-up first.
    auto open = [&] { TrackPopupMenu(windowMenu, TPM_LEFTALIGN, 0, 0, 0, main->m_hWnd, nullptr); };

    open();
    const std::vector<std::string> both { "&Tracks", "-", "&1 Fish && Chips", "&2 untitled-2 [x]" };
    EXPECT_EQ(ItemsOf(windowMenu), both);
    open();
    EXPECT_EQ(ItemsOf(windowMenu), both) << "the list is made anew, not added twice";

    // Choosing the first window activates it; the list keeps the order the windows were opened in.
    chosen = 0xFF00;
    open();
    // Without TPM_RETURNCMD the choice is posted to the frame, so nothing is activated until the
    // queue is pumped.
    PumpPending();
    EXPECT_EQ(main->MDIGetActive(), frame1);
    chosen = 0;
    open();
    EXPECT_EQ(ItemsOf(windowMenu),
              (std::vector<std::string> { "&Tracks", "-", "&1 Fish && Chips [x]", "&2 untitled-2" }));

    // A closed window leaves the list.
    frame1->DestroyWindow();
    open();
    // The numbers follow the position in the list, so the remaining window moves from 2 to 1.
    EXPECT_EQ(ItemsOf(windowMenu), (std::vector<std::string> { "&Tracks", "-", "&1 untitled-2 [x]" }));
    SetPopupMenuResponder(nullptr);
}

TEST_F(AppMdi, CtrlF6GoesOnToTheNextDocumentWindowAndShiftBack)
{
    for (int i = 0; i < 3; ++i)
        main->SendMessage(WM_COMMAND, ID_FILE_NEW);
    std::vector<CDocument*> docs = Docs();
    ASSERT_EQ(docs.size(), 3u);
    auto activeDoc = [&]() -> CDocument* {
        CMDIChildWnd* child = main->MDIGetActive();
        return child ? child->GetActiveDocument() : nullptr;
    };
    ASSERT_EQ(activeDoc(), docs[2]);
    // Each step starts from the window the previous one left active: from index 2 to 1, to 0, back
    // to 1 with Shift, and F6 without Ctrl stays at 1.
    const struct {
        const char* name;
        std::function<void()> keys;
        int active;
    } steps[] = {
        { "ctrl+f6", [] { ScriptedInput().KeyDown(VK_CONTROL).Key(VK_F6).KeyUp(VK_CONTROL); }, 1 },
        { "ctrl+f6 again", [] { ScriptedInput().KeyDown(VK_CONTROL).Key(VK_F6).KeyUp(VK_CONTROL); }, 0 },
        { "ctrl+shift+f6",
          [] { ScriptedInput().KeyDown(VK_CONTROL).KeyDown(VK_SHIFT).Key(VK_F6).KeyUp(VK_SHIFT).KeyUp(VK_CONTROL); },
          1 },
        { "f6 alone", [] { ScriptedInput().Key(VK_F6); }, 1 },
    };
    for (const auto& s : steps) {
        s.keys();
        // The keys are only queued so far. This pump offers them to PreTranslateMessage first, as
        // plain dispatching would not.
        PumpAsTheProgram();
        EXPECT_EQ(activeDoc(), docs[static_cast<size_t>(s.active)]) << s.name;
        EXPECT_EQ(CWnd::GetFocus(), ViewOf(docs[static_cast<size_t>(s.active)])) << s.name;
    }
}
