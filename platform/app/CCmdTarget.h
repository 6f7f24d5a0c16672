#pragma once
// The base of every object that takes commands: a command map per class (commands, command ranges, update
// handlers and their ranges, control notifications, WM_NOTIFY codes and window messages), searched from the
// object's own class up through its bases. Frames, views and documents route commands on to other targets
// by overriding OnCmdMsg.

#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/app/CObject.h"
#include "platform/core/WinTypes.h"
#include "platform/win/WinDefs.h"

class CCmdTarget;
class CCmdUI;

// OnCmdMsg codes: a command, an update request, or a control notification code (BN_CLICKED is 0, like a
// command). WM_NOTIFY codes arrive as MakeNotifyCode(code).
constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;
constexpr int MakeNotifyCode(UINT code)
{
    return static_cast<int>(MAKELONG(static_cast<WORD>(code), 0x004E));
}

// The extra of a WM_NOTIFY command.
struct CNotifyParams {
    NMHDR* pNMHDR { nullptr };
    LRESULT* pResult { nullptr };
};

// Filled when OnCmdMsg is only asked whether a handler exists.
struct CCmdHandlerInfo {
    CCmdTarget* pTarget { nullptr };
};

struct CCommandEntry {
    enum class Kind { Command, CommandEx, Update, Notify, Message };
    Kind kind { Kind::Command };
    int code { CN_COMMAND }; // command or notification code; the message number for Kind::Message
    UINT first { 0 };
    UINT last { 0 };
    const UINT* registeredMessage { nullptr }; // a message number known only at run time
    // Runs the handler on the target; answers whether it handled the command.
    std::function<BOOL(CCmdTarget*, UINT id, void* extra, WPARAM, LPARAM, LRESULT*)> call;
};

// One class's entries and the map of its base class.
class CCommandMap {
public:
    CCommandMap(const CCommandMap* base, std::initializer_list<CCommandEntry> entries)
        : m_pBase(base), m_entries(entries)
    {
    }
    const CCommandMap* m_pBase;
    std::vector<CCommandEntry> m_entries;
};

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;

    // Finds and runs the handler for id and code in this object's command map. With handlerInfo set the
    // handler is only looked for, and the target that would run it is stored there.
    virtual BOOL OnCmdMsg(UINT id, int code, void* extra, CCmdHandlerInfo* handlerInfo);
    // Runs a message entry of the map (Kind::Message); FALSE when the class has none for the message.
    BOOL DispatchMapMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    // Mouse cursor shown while a long operation runs.
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

protected:
    virtual const CCommandMap* GetCommandMap() const;

    // Map entries, one per handler form. T is the class whose member the handler is.
    template <class T> static CCommandEntry MapCommand(UINT id, void (T::*fn)())
    {
        return Entry(CCommandEntry::Kind::Command, CN_COMMAND, id, id,
                     [fn](CCmdTarget* t, UINT, void*, WPARAM, LPARAM, LRESULT*) {
                         (static_cast<T*>(t)->*fn)();
                         return TRUE;
                     });
    }
    template <class T> static CCommandEntry MapCommandRange(UINT first, UINT last, void (T::*fn)(UINT))
    {
        return Entry(CCommandEntry::Kind::Command, CN_COMMAND, first, last,
                     [fn](CCmdTarget* t, UINT id, void*, WPARAM, LPARAM, LRESULT*) {
                         (static_cast<T*>(t)->*fn)(id);
                         return TRUE;
                     });
    }
    // A handler that may decline: routing goes on when it answers FALSE.
    template <class T> static CCommandEntry MapCommandEx(UINT first, UINT last, BOOL (T::*fn)(UINT))
    {
        return Entry(
            CCommandEntry::Kind::CommandEx, CN_COMMAND, first, last,
            [fn](CCmdTarget* t, UINT id, void*, WPARAM, LPARAM, LRESULT*) { return (static_cast<T*>(t)->*fn)(id); });
    }
    template <class T> static CCommandEntry MapUpdate(UINT id, void (T::*fn)(CCmdUI*))
    {
        return MapUpdateRange(id, id, fn);
    }
    template <class T> static CCommandEntry MapUpdateRange(UINT first, UINT last, void (T::*fn)(CCmdUI*))
    {
        return Entry(CCommandEntry::Kind::Update, CN_UPDATE_COMMAND_UI, first, last,
                     [fn](CCmdTarget* t, UINT, void* extra, WPARAM, LPARAM, LRESULT*) {
                         (static_cast<T*>(t)->*fn)(static_cast<CCmdUI*>(extra));
                         return TRUE;
                     });
    }
    // A control's notification (WM_COMMAND with a code), for one control id.
    template <class T> static CCommandEntry MapControl(UINT code, UINT id, void (T::*fn)())
    {
        return Entry(CCommandEntry::Kind::Command, static_cast<int>(code), id, id,
                     [fn](CCmdTarget* t, UINT, void*, WPARAM, LPARAM, LRESULT*) {
                         (static_cast<T*>(t)->*fn)();
                         return TRUE;
                     });
    }
    template <class T> static CCommandEntry MapNotify(UINT code, UINT first, UINT last, void (T::*fn)(NMHDR*, LRESULT*))
    {
        return Entry(CCommandEntry::Kind::Notify, MakeNotifyCode(code), first, last,
                     [fn](CCmdTarget* t, UINT, void* extra, WPARAM, LPARAM, LRESULT*) {
                         auto* n = static_cast<CNotifyParams*>(extra);
                         (static_cast<T*>(t)->*fn)(n->pNMHDR, n->pResult);
                         return TRUE;
                     });
    }
    // A window message the class handles that has no handler of its own in CWnd (private, registered).
    template <class T> static CCommandEntry MapMessage(UINT message, LRESULT (T::*fn)(WPARAM, LPARAM))
    {
        CCommandEntry e = Entry(CCommandEntry::Kind::Message, static_cast<int>(message), 0, 0xFFFF,
                                [fn](CCmdTarget* t, UINT, void*, WPARAM w, LPARAM l, LRESULT* r) {
                                    *r = (static_cast<T*>(t)->*fn)(w, l);
                                    return TRUE;
                                });
        return e;
    }
    template <class T> static CCommandEntry MapRegisteredMessage(const UINT* message, LRESULT (T::*fn)(WPARAM, LPARAM))
    {
        CCommandEntry e = MapMessage(0, fn);
        e.registeredMessage = message;
        return e;
    }

private:
    static CCommandEntry Entry(CCommandEntry::Kind kind, int code, UINT first, UINT last,
                               std::function<BOOL(CCmdTarget*, UINT, void*, WPARAM, LPARAM, LRESULT*)> call)
    {
        CCommandEntry e;
        e.kind = kind;
        e.code = code;
        e.first = first;
        e.last = last;
        e.call = std::move(call);
        return e;
    }
};
