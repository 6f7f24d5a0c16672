#pragma once
// Carrying out a page-pane click plan: the object the plan names is made through the tool factory, and the
// right-click edit menu is shown with its entries enabled as the selection, caret and clipboard allow.

#include <cstdint>
#include <memory>

#include "app/CPageDispatch.h"
#include "platform/core/CRect.h"
#include "platform/core/WinTypes.h"

class CMouseTask;
class CScoreItem;
class CToolFactory;
class CVesDoc;
class CWnd;

class CPageClick {
public:
    // The menu resource of the page's right click over nothing.
    static constexpr UINT kEditMenu = 132;

    // What the plan's object is made from: the hover item, the object whose own drag task a kOwnDrag plan takes
    // (the ottava pair's start, the bar, the track or the staff record), the title block, the click point and
    // the expression record.
    struct Sources {
        CScoreItem* item { nullptr };
        CScoreItem* dragObject { nullptr };
        int16_t hitPart { 0 };
        int titleBlock { 0 };
        POINT point {};
        const uint8_t* expression { nullptr };
    };

    // The task or tool of the plan, null when the plan makes none or the factory cannot make it. Quick note
    // entry is done at once and gives no task.
    static std::unique_ptr<CMouseTask> MakeTask(CToolFactory& factory, const ClickPlan& plan, CVesDoc* doc,
                                                const Sources& sources);

    // Registers menu 132 from the program's resources; false when they lack it.
    static bool RegisterEditMenu();
    // Shows menu 132 at the screen point for owner and answers the chosen command (0 for none); the caller passes
    // it to the document.
    static UINT RunEditMenu(CWnd* owner, POINT screen, bool selectionEmpty, bool caretEnabled, bool clipboardHasData);
};
