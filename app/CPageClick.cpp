/*
 * Carries out a ClickPlan and runs the page's edit menu. MakeTask turns the plan's task class into
 * one factory call, taking from Sources what that class needs, and the caller owns the task
 * returned. RunEditMenu has RegisterEditMenu put the menu text in place first, then loads the
 * menu, sets its entries from CPageDispatch::EditMenuStates and waits for a choice.
 */
#include "app/CPageClick.h"

#include <string>

#include "app/CToolFactory.h"
#include "edit/CDragTask.h"
#include "foundation/EmbeddedResources.h"
#include "platform/app/CWnd.h"
#include "platform/win/Menu.h"
#include "score/CMouseTask.h"

std::unique_ptr<CMouseTask> CPageClick::MakeTask(CToolFactory& factory, const ClickPlan& plan, CVesDoc* doc,
                                                 const Sources& sources)
{
    const uint32_t command = plan.taskCommand;
    // Null unless the plan asks for the item, so a tool can be made without one even when the
    // mouse is over an item.
    CScoreItem* item = plan.taskWithItem ? sources.item : nullptr;
    switch (plan.task) {
    case TaskClass::kNone:
        return nullptr;
    case TaskClass::kNoteTool:
        return factory.NewNoteTool(doc, item, command);
    case TaskClass::kDynamicTool:
        return factory.NewDynamicTool(doc, command);
    case TaskClass::kCrescTool:
        return factory.NewCrescTool(doc, command);
    case TaskClass::kGraphicTool:
        return factory.NewGraphicTool(doc, item, command);
    case TaskClass::kClefTool:
        return factory.NewClefTool(doc, command);
    case TaskClass::kBracketTool:
        return factory.NewBracketTool(doc, command);
    case TaskClass::kBarlineTool:
        return factory.NewBarlineTool(doc, command);
    case TaskClass::kSymbolTool:
        return factory.NewSymbolTool(doc, command);
    case TaskClass::kBendTool:
        return factory.NewBendTool(doc, item, command);
    case TaskClass::kExprTool:
        return factory.NewExprTool(doc, sources.expression, command);
    case TaskClass::kChordTool:
        return factory.NewChordTool(doc, command);
    case TaskClass::kHarpTool:
        return factory.NewHarpTool(doc, item, command);
    case TaskClass::kGroupTool:
        return factory.NewGroupTool(doc, command);
    case TaskClass::kMarkTool:
        return factory.NewMarkTool(doc, item, command);
    case TaskClass::kDragTask:
        return factory.NewDragTask(doc, item, command);
    case TaskClass::kDragGroup:
        return factory.NewDragGroup(doc, item, command);
    case TaskClass::kDragTitleItem:
        return factory.NewDragTitleItem(doc, sources.titleBlock, command);
    case TaskClass::kDragBracket:
        return factory.NewDragBracket(doc, item, command);
    case TaskClass::kDragIndicator:
        return factory.NewDragIndicator(doc, item, command);
    case TaskClass::kDragEnding:
        return factory.NewDragEnding(doc, item, command);
    case TaskClass::kOwnDrag: {
        // For the sources other than kHoverItem the caller must have put the matching object in
        // dragObject; the plan names the kind of source, not the object.
        CScoreItem* object = plan.dragSource == DragSource::kHoverItem ? sources.item : sources.dragObject;
        std::unique_ptr<CMouseTask> task = factory.NewItemDragTask(object, sources.hitPart);
        // An item's own drag task is made without the document: it is begun here.
        if (auto* drag = dynamic_cast<CDragTask*>(task.get()))
            drag->Begin(doc, object, command);
        else if (task)
            task->SetCommandID(command);
        return task;
    }
    case TaskClass::kQuickNote:
        factory.EnterQuickNote(doc, sources.point);
        return nullptr;
    case TaskClass::kTextTask:
        return factory.NewTextTask(doc, sources.item, sources.point);
    }
    return nullptr;
}

bool CPageClick::RegisterEditMenu()
{
    // The static initialiser runs once, on the first call, and its result is kept. A failed
    // registration is therefore not tried again.
    static const bool registered = [] {
        const EmbeddedResource* resource = FindEmbeddedResource("page-menus.txt");
        if (resource == nullptr)
            return false;
        const std::string text(reinterpret_cast<const char*>(resource->data), resource->size);
        // The newline belongs to the search text, so a longer number that starts with the same
        // digits does not match.
        const std::string head = "MENU " + std::to_string(kEditMenu) + "\n";
        const size_t at = text.find(head);
        if (at == std::string::npos)
            return false;
        const size_t body = at + head.size();
        const size_t next = text.find("\nMENU ", body);
        // The section ends before the next MENU line but keeps its own last newline. In "MENU
        // 132\nX\nMENU 133\n" the body starts at 9, the next match is at 10 and the end is 11,
        // which gives "X\n".
        const size_t end = next == std::string::npos ? text.size() : next + 1;
        return RegisterMenuResource(kEditMenu, text.substr(body, end - body).c_str());
    }();
    return registered;
}

UINT CPageClick::RunEditMenu(CWnd* owner, POINT screen, bool selectionEmpty, bool caretEnabled, bool clipboardHasData)
{
    if (!RegisterEditMenu())
        return 0;
    HMENU menu = LoadMenu(nullptr, MAKEINTRESOURCE(kEditMenu));
    if (menu == nullptr)
        return 0;
    // TrackPopupMenu needs a popup, so the first submenu is shown rather than the loaded menu
    // itself.
    HMENU popup = GetSubMenu(menu, 0);
    const CPageDispatch::MenuStates states =
        CPageDispatch::EditMenuStates(selectionEmpty, caretEnabled, clipboardHasData);
    const struct {
        UINT id;
        bool enabled;
    } entries[] = { { PageCommand::kCut, states.cut },
                    { PageCommand::kCopy, states.copy },
                    { PageCommand::kPaste, states.paste },
                    { PageCommand::kClear, states.clear } };
    for (const auto& entry : entries)
        EnableMenuItem(popup, entry.id, MF_BYCOMMAND | (entry.enabled ? MF_ENABLED : MF_GRAYED));
    // TPM_RETURNCMD makes the call return the chosen command id instead of a success flag; 0 means
    // the menu was closed without a choice.
    const UINT chosen = static_cast<UINT>(TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RETURNCMD, screen.x, screen.y, 0,
                                                         owner != nullptr ? owner->GetSafeHwnd() : nullptr, nullptr));
    // Destroying the menu destroys its submenus too, so popup needs no call of its own.
    DestroyMenu(menu);
    return chosen;
}
