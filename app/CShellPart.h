#pragma once
// The shared services and tool windows the application makes at start-up, hands the active score to and takes
// down at exit: libraries, the MIDI side, tool windows. The shell walks one list of them, so a service joins the
// program by adding itself to the list.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/WinTypes.h"

class CFrameWnd;
class CVesDoc;

class CShellPart {
public:
    virtual ~CShellPart() = default;
    virtual const char* GetName() const = 0;
    // Made at start-up with the main frame in place; FALSE ends start-up.
    virtual BOOL Create(CFrameWnd* mainFrame)
    {
        (void)mainFrame;
        return TRUE;
    }
    // The active score, or null when none is active.
    virtual void SetDocument(CVesDoc* doc) { (void)doc; }
    // The last score was closed: tool windows hide.
    virtual void OnLastDocumentClosed() {}
    // A tool window hides (another takes its place).
    virtual void Hide() {}
    // The application is idle: work that waits for a quiet moment.
    virtual void OnIdle() {}
    // An update hint a document passes to a kind of tool window (CVesDoc::NotifyToolWindow).
    virtual void OnToolWindowHint(int kind, int hint)
    {
        (void)kind;
        (void)hint;
    }
    // A key typed elsewhere for a kind of tool window; TRUE when its window is open and took it.
    virtual BOOL OnToolWindowKey(int kind, UINT character)
    {
        (void)kind;
        (void)character;
        return FALSE;
    }
    // Exit: what Create made is taken down.
    virtual void Destroy() {}
    // A library's four-byte file magic ("VCSL"), empty for other parts.
    virtual std::string GetLibraryMagic() const { return {}; }
    // Loads a library file of that magic; FALSE when it was refused.
    virtual BOOL LoadLibraryFile(const char* path)
    {
        (void)path;
        return FALSE;
    }
    // Application commands the part answers (a tool window's Window menu item, a library's Edit Library item).
    virtual BOOL OnCommand(UINT id)
    {
        (void)id;
        return FALSE;
    }
    // -1 when the part has no say on the command, else 0 or 1 (its check mark follows the window's visibility).
    virtual int IsCommandChecked(UINT id) const
    {
        (void)id;
        return -1;
    }
};

// The list, in the order the parts are made; they are destroyed in the opposite order.
class CShellParts {
public:
    void Add(std::unique_ptr<CShellPart> part) { m_parts.push_back(std::move(part)); }
    const std::vector<std::unique_ptr<CShellPart>>& All() const { return m_parts; }
    // The part that loads libraries of the magic, or null.
    CShellPart* FindLibrary(const std::string& magic) const;
    CShellPart* Find(const char* name) const;
    // Drops the parts keep refuses; before CreateAll (a start that needs only some of them).
    void KeepOnly(const std::function<bool(const CShellPart&)>& keep);
    BOOL CreateAll(CFrameWnd* mainFrame);
    void SetDocument(CVesDoc* doc);
    void OnLastDocumentClosed();
    void OnIdle();
    void OnToolWindowHint(int kind, int hint);
    BOOL OnToolWindowKey(int kind, UINT character);
    // Destroys in reverse order and empties the list.
    void DestroyAll();
    // The first part that takes the command; FALSE when none does.
    BOOL DoCommand(UINT id);
    int IsCommandChecked(UINT id) const;

private:
    std::vector<std::unique_ptr<CShellPart>> m_parts;
    size_t m_created { 0 }; // made successfully
    size_t m_called { 0 };  // asked to be made, the one that failed included
};
