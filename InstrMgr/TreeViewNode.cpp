/*
 * Drives tree views whose items each carry a CTreeViewNode pointer as their value, so the control
 * asks the node for text, images and child flags when it needs them. InsertTreeNode hands the node
 * over to its item, and HandleTreeNotify deletes it when the control reports the item's deletion.
 * The expansion helpers set global flags that the same handler reads while they run. A drag lives
 * in one global state: BeginTreeDrag fills it, TreeDragMove marks a candidate row, and EndTreeDrag
 * or CancelTreeDrag resets it. The drop target is not stored there; the control's drop highlight
 * is its only record.
 */
#include "InstrMgr/TreeViewNode.h"

#include <cstring>
#include <new>

#include "foundation/AppCursor.h"
#include "foundation/AutoScroll.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CImageList.h"
#include "platform/kernel/Kernel.h"
#include "platform/shell/SystemMetrics.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"

namespace {

// There is a single drag at a time, over the source tree and at most one other tree.
struct DragState {
    bool dragging { false };
    // Not owned by the drag; it becomes null when the dragged item is deleted meanwhile.
    CTreeViewNode* node { nullptr };
    HWND source { nullptr };
    HWND other { nullptr };
    // Height in pixels of the zones at a tree's top and bottom edge that scroll it; 0 turns
    // scrolling off.
    int rowHeight { 0 };
    HIMAGELIST cursors { nullptr };
    // This and the next two are indexes into cursors, -1 for one that could not be added.
    int arrow { -1 };
    int copy { -1 };
    int forbidden { -1 };
    TreeDragCursor shown { TreeDragCursor::arrow };
};
DragState g_drag;

// Set while the helpers themselves expand or collapse a node, with the answer the node gave.
bool g_expanding = false;
bool g_expandAllowed = true;

HTREEITEM NextItem(HWND tree, HTREEITEM item, UINT relation)
{
    // Relations such as TVGN_ROOT, TVGN_CARET and TVGN_DROPHILITE concern the whole tree and are
    // asked with a null item.
    return reinterpret_cast<HTREEITEM>(
        SendMessage(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

void CopyLabel(const std::string& text, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return;
    // One byte is kept for the terminator: a buffer of 5 takes "Stri" from "Strings".
    const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    buffer[size - 1] = '\0';
}

// The node of the item a notification names: its value.
CTreeViewNode* NodeOf(const TVITEM& item)
{
    return reinterpret_cast<CTreeViewNode*>(item.lParam);
}

POINT DialogToTree(HWND dialog, HWND tree, int x, int y)
{
    POINT p { x, y };
    // The way leads over screen coordinates because the two windows have different client origins.
    ClientToScreen(dialog, &p);
    ScreenToClient(tree, &p);
    return p;
}

// Client coordinates of the dialog to coordinates of its window rectangle, where the drag image is drawn.
POINT DialogToWindow(HWND dialog, int x, int y)
{
    // The image list functions count from the window's corner, with border and title bar. Client
    // coordinates would draw the image too far up and left.
    RECT window {};
    GetWindowRect(dialog, &window);
    POINT p { x, y };
    ClientToScreen(dialog, &p);
    return POINT { p.x - window.left, p.y - window.top };
}

HTREEITEM HitItem(HWND tree, POINT p)
{
    TVHITTESTINFO info;
    info.pt = p;
    SendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info));
    // The hit flags are not looked at: whatever part of a row the control ties to an item counts
    // as a hit.
    return info.hItem;
}

HTREEITEM DropHighlight(HWND tree)
{
    return tree ? NextItem(tree, nullptr, TVGN_DROPHILITE) : nullptr;
}

void SetDropHighlight(HWND tree, HTREEITEM item)
{
    if (tree)
        SendMessage(tree, TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(item));
}

int AddCursor(HIMAGELIST list, LPCSTR name, bool own)
{
    static int instance = 0;
    // A non-null instance makes the name one of the program's own cursors, a null one a system
    // cursor.
    HCURSOR cursor = LoadCursor(own ? &instance : nullptr, name);
    if (list == nullptr || cursor == nullptr)
        return -1;
    return ImageList_AddIcon(list, cursor);
}

void ShowDragCursor(TreeDragCursor which, int hotX, int hotY)
{
    // Recorded even when no picture can be shown, so CurrentTreeDragCursor still tells what the
    // drop would do.
    g_drag.shown = which;
    const int index = which == TreeDragCursor::forbidden ? g_drag.forbidden
                      : which == TreeDragCursor::copy    ? g_drag.copy
                                                         : g_drag.arrow;
    if (g_drag.cursors != nullptr && index >= 0)
        ImageList_SetDragCursorImage(g_drag.cursors, index, hotX, hotY);
}

TreeDragCursor CursorFor(HWND tree, HTREEITEM candidate)
{
    CTreeViewNode* target = GetTreeNode(tree, candidate);
    if (target == nullptr || !target->CanDropOn(g_drag.node))
        return TreeDragCursor::forbidden;
    // The high bit tells that the key is down; the low bit is only its toggle state and must not
    // count.
    return (GetKeyState(VK_CONTROL) & 0x8000) ? TreeDragCursor::copy : TreeDragCursor::arrow;
}

// The end of a drag in either way: the image, the cursors, the capture.
void EndDragImage(HWND dialog)
{
    ImageList_DragLeave(dialog);
    ImageList_EndDrag();
    // The list goes only after ImageList_EndDrag, since the running drag draws its cursor from it.
    if (g_drag.cursors != nullptr)
        ImageList_Destroy(g_drag.cursors);
    g_drag.cursors = nullptr;
    // Another window may have taken the capture in the meantime and must not lose it here.
    if (GetCapture() == dialog)
        ReleaseCapture();
    // ShowCursor counts its calls, so this one has to match the single hiding call in
    // BeginTreeDrag, or the pointer stays hidden.
    ShowCursor(TRUE);
}

// The node is asked before the control. True means that the node agreed; the control's own answer
// is not looked at.
bool ChangeExpansion(CTreeViewNode* node, bool expand)
{
    if (node == nullptr || node->GetItem() == nullptr)
        return false;
    const BOOL allowed = expand ? node->CanExpand() : node->CanCollapse();
    if (!allowed)
        return false;
    // While this is set, a TVN_ITEMEXPANDING that arrives during the message is answered from
    // g_expandAllowed, so the node is not asked a second time.
    g_expanding = true;
    g_expandAllowed = true;
    SendMessage(node->GetTree(), TVM_EXPAND, expand ? TVE_EXPAND : TVE_COLLAPSE,
                reinterpret_cast<LPARAM>(node->GetItem()));
    if (expand)
        node->OnExpanded();
    else
        node->OnCollapsed();
    g_expanding = false;
    return true;
}

// Expanding works from the top down, so children that appear when a node opens are visited too;
// collapsing works from the deepest level up. A node that refuses does not stop the walk into its
// children.
void ChangeDescendants(HWND tree, HTREEITEM item, bool expand)
{
    for (HTREEITEM child = NextItem(tree, item, TVGN_CHILD); child != nullptr;
         child = NextItem(tree, child, TVGN_NEXT)) {
        CTreeViewNode* node = GetTreeNode(tree, child);
        if (node == nullptr)
            continue;
        if (expand) {
            ChangeExpansion(node, true);
            ChangeDescendants(tree, child, true);
        } else {
            ChangeDescendants(tree, child, false);
            ChangeExpansion(node, false);
        }
    }
}

void ChangeAll(CTreeViewNode* node, bool expand)
{
    if (node == nullptr || node->GetItem() == nullptr)
        return;
    HWND tree = node->GetTree();
    HTREEITEM item = node->GetItem();
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    // Without this the tree would repaint for each node of the walk. Drawing has to be on again
    // before the RedrawWindow below.
    SendMessage(tree, WM_SETREDRAW, FALSE, 0);
    if (expand) {
        ChangeExpansion(node, true);
        ChangeDescendants(tree, item, true);
    } else {
        ChangeDescendants(tree, item, false);
        ChangeExpansion(node, false);
    }
    SendMessage(tree, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(tree, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    // The walk can move the caret, because the handler of TVN_ITEMEXPANDED selects the expanded
    // item; this brings it back to the starting node.
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    SendMessage(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
    SetCursor(previous);
}

} // namespace

// Takes over the node in every case: it is deleted here when the control refuses the item, and
// with the item otherwise. After a null answer the caller must not use it.
HTREEITEM InsertTreeNode(CTreeViewNode* node, HTREEITEM parent, HTREEITEM after)
{
    if (node == nullptr)
        return nullptr;
    TVINSERTSTRUCT in;
    in.hParent = parent;
    in.hInsertAfter = after;
    in.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    // The callback values store no text or picture in the item; the control asks for them through
    // TVN_GETDISPINFO.
    in.item.pszText = LPSTR_TEXTCALLBACK;
    in.item.iImage = I_IMAGECALLBACK;
    in.item.iSelectedImage = I_IMAGECALLBACK;
    in.item.lParam = reinterpret_cast<LPARAM>(node);
    // The control can then show an expand button for a node whose child items do not exist yet.
    if (node->UsesChildCountCallback()) {
        in.item.mask |= TVIF_CHILDREN;
        in.item.cChildren = I_CHILDRENCALLBACK;
    }
    auto item = reinterpret_cast<HTREEITEM>(SendMessage(node->GetTree(), TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&in)));
    if (item == nullptr) {
        delete node;
        return nullptr;
    }
    // The node must know its item before CreateChildren, so that children can be inserted below
    // it.
    node->SetItem(item);
    node->CreateChildren();
    return item;
}

void DeleteTreeNode(CTreeViewNode* node)
{
    if (node == nullptr || node->GetTree() == nullptr || node->GetItem() == nullptr)
        return;
    // The control answers with a TVN_DELETEITEM for the item and each one below it, and that
    // handler deletes the nodes. The pointer passed in is dead afterwards.
    SendMessage(node->GetTree(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(node->GetItem()));
}

CTreeViewNode* GetTreeNode(HWND tree, HTREEITEM item)
{
    if (tree == nullptr || item == nullptr)
        return nullptr;
    TVITEM tv;
    tv.mask = TVIF_PARAM;
    tv.hItem = item;
    if (!SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv)))
        return nullptr;
    return NodeOf(tv);
}

// Both out pointers are optional and are written only on success.
BOOL GetSelectedTreeNode(HWND tree, CTreeViewNode** node, HTREEITEM* item)
{
    HTREEITEM caret = tree ? NextItem(tree, nullptr, TVGN_CARET) : nullptr;
    CTreeViewNode* found = GetTreeNode(tree, caret);
    if (found == nullptr)
        return FALSE;
    if (node)
        *node = found;
    if (item)
        *item = caret;
    return TRUE;
}

BOOL IsTreeItemExpanded(HWND tree, HTREEITEM item)
{
    const auto state = static_cast<UINT>(
        SendMessage(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_EXPANDED));
    return (state & TVIS_EXPANDED) ? TRUE : FALSE;
}

int GetTreeDepth(const CTreeViewNode* node)
{
    if (node == nullptr)
        return 0;
    // Counts the ancestors: a root item has depth 0, its grandchild 2.
    int depth = 0;
    for (HTREEITEM p = NextItem(node->GetTree(), node->GetItem(), TVGN_PARENT); p != nullptr;
         p = NextItem(node->GetTree(), p, TVGN_PARENT))
        ++depth;
    return depth;
}

namespace {

void RefreshItem(HWND tree, HTREEITEM item)
{
    TVITEM tv;
    tv.mask = TVIF_IMAGE;
    tv.hItem = item;
    // The item already has this value; sending it again tells the view that the row has changed.
    tv.iImage = I_IMAGECALLBACK;
    SendMessage(tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&tv));
}

void RefreshLevel(HWND tree, HTREEITEM first)
{
    // Siblings are taken by the loop and children by recursion, so items under collapsed parents
    // are refreshed as well.
    for (HTREEITEM i = first; i != nullptr; i = NextItem(tree, i, TVGN_NEXT)) {
        RefreshItem(tree, i);
        RefreshLevel(tree, NextItem(tree, i, TVGN_CHILD));
    }
}

} // namespace

void RefreshTreeLabels(HWND tree)
{
    if (tree == nullptr)
        return;
    RefreshLevel(tree, NextItem(tree, nullptr, TVGN_ROOT));
    RedrawWindow(tree, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
}

HTREEITEM GetParentTreeItem(const CTreeViewNode* node)
{
    return node != nullptr && node->GetItem() != nullptr ? NextItem(node->GetTree(), node->GetItem(), TVGN_PARENT)
                                                         : nullptr;
}

void InvalidateTreeNode(const CTreeViewNode* node)
{
    if (node == nullptr || node->GetItem() == nullptr)
        return;
    RECT r {};
    HTREEITEM item = node->GetItem();
    // TVM_GETITEMRECT expects the item handle in the first bytes of the rectangle that it then
    // fills. FALSE asks for the whole row, not just the text.
    std::memcpy(static_cast<void*>(&r), &item, sizeof item);
    // The message fails for an item that is not visible, which then needs no repaint.
    if (SendMessage(node->GetTree(), TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&r)))
        InvalidateRect(node->GetTree(), &r, TRUE);
    // The native view keeps its own picture of the row: tell it the label changed.
    RefreshItem(node->GetTree(), item);
}

void SelectTreeNode(const CTreeViewNode* node)
{
    if (node != nullptr && node->GetItem() != nullptr)
        SendMessage(node->GetTree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node->GetItem()));
}

void EditTreeNode(const CTreeViewNode* node)
{
    if (node != nullptr && node->GetItem() != nullptr)
        SendMessage(node->GetTree(), TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(node->GetItem()));
}

void ExpandTreeNode(CTreeViewNode* node)
{
    ChangeExpansion(node, true);
}

void CollapseTreeNode(CTreeViewNode* node)
{
    ChangeExpansion(node, false);
}

void ExpandTreeNodeAll(CTreeViewNode* node)
{
    ChangeAll(node, true);
}

void CollapseTreeNodeAll(CTreeViewNode* node)
{
    ChangeAll(node, false);
}

// TRUE means the notification was one of those handled here and *result, when given, holds the
// reply; FALSE leaves it to the caller.
BOOL HandleTreeNotify(const NMHDR* header, LRESULT* result)
{
    if (header == nullptr)
        return FALSE;
    LRESULT answer = 0;
    switch (header->code) {
    case TVN_DELETEITEM: {
        const auto* nm = reinterpret_cast<const NMTREEVIEW*>(header);
        // A deletion names its item in itemOld, where the other tree notifications here use
        // itemNew.
        CTreeViewNode* node = NodeOf(nm->itemOld);
        // Forgetting the node keeps a running drag from using it after the delete; EndTreeDrag
        // then drops nothing.
        if (node == g_drag.node)
            g_drag.node = nullptr;
        delete node;
        break;
    }
    case TVN_ITEMEXPANDED: {
        const auto* nm = reinterpret_cast<const NMTREEVIEW*>(header);
        CTreeViewNode* node = NodeOf(nm->itemNew);
        if (node == nullptr)
            break;
        if (nm->action == TVE_COLLAPSE) {
            node->OnCollapsed();
        } else if (nm->action == TVE_EXPAND) {
            node->OnExpanded();
            // Selecting the item brings a TVN_SELCHANGED when the selection moves, and with it the
            // node's ShowInfo.
            SendMessage(header->hwndFrom, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(nm->itemNew.hItem));
        }
        break;
    }
    case TVN_ITEMEXPANDING: {
        const auto* nm = reinterpret_cast<const NMTREEVIEW*>(header);
        CTreeViewNode* node = NodeOf(nm->itemNew);
        // ChangeExpansion has asked the node already; an expansion by the user is put to the node
        // here. A reply of 1 stops it.
        if (g_expanding)
            answer = g_expandAllowed ? 0 : 1;
        else if (node != nullptr)
            answer = (nm->action == TVE_COLLAPSE ? node->CanCollapse() : node->CanExpand()) ? 0 : 1;
        break;
    }
    case TVN_GETDISPINFO: {
        // The reply is written into the notification's own structure, hence the cast. Only the
        // fields named in the mask are wanted.
        auto* di = reinterpret_cast<NMTVDISPINFO*>(const_cast<NMHDR*>(header));
        const CTreeViewNode* node = NodeOf(di->item);
        if (node == nullptr)
            break;
        if (di->item.mask & TVIF_TEXT)
            CopyLabel(node->GetText(), di->item.pszText, di->item.cchTextMax);
        if (di->item.mask & TVIF_IMAGE)
            di->item.iImage = node->GetImage(di->item.state);
        if (di->item.mask & TVIF_SELECTEDIMAGE)
            di->item.iSelectedImage = node->GetSelectedImage(di->item.state);
        if (di->item.mask & TVIF_CHILDREN)
            di->item.cChildren = node->HasChildren() ? 1 : 0;
        break;
    }
    case TVN_SELCHANGED: {
        const auto* nm = reinterpret_cast<const NMTREEVIEW*>(header);
        if (CTreeViewNode* node = NodeOf(nm->itemNew))
            node->ShowInfo();
        break;
    }
    default:
        return FALSE;
    }
    if (result)
        *result = answer;
    return TRUE;
}

void BeginTreeDrag(HWND dialog, HWND source, HWND other, const NMTREEVIEW* begin)
{
    if (begin == nullptr || g_drag.dragging)
        return;
    CTreeViewNode* node = GetTreeNode(source, begin->itemNew.hItem);
    if (node == nullptr || !node->CanDrag())
        return;
    ShowCursor(FALSE);
    // With the capture the dialog goes on getting the mouse moves and the release when the pointer
    // leaves it.
    SetCapture(dialog);

    HTREEITEM item = begin->itemNew.hItem;
    RECT text {};
    // The handle goes in through the rectangle; TRUE asks for the bounds of the label alone.
    std::memcpy(static_cast<void*>(&text), &item, sizeof item);
    SendMessage(source, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&text));
    const int indent = static_cast<int>(SendMessage(source, TVM_GETINDENT, 0, 0));
    if (HIMAGELIST image = reinterpret_cast<HIMAGELIST>(
            SendMessage(source, TVM_CREATEDRAGIMAGE, 0, reinterpret_cast<LPARAM>(item)))) {
        // The grab point within the label, moved right by the indent of each level: x 75, label at
        // 50, depth 2 and indent 19 give 25 + 38 = 63.
        const int hotX = begin->ptDrag.x - text.left + GetTreeDepth(node) * indent;
        const int hotY = begin->ptDrag.y - text.top;
        ImageList_BeginDrag(image, 0, hotX, hotY);
        // The drag keeps its own copy of the picture.
        ImageList_Destroy(image);
    }

    // Comes before the loading below, so that the program's copy cursor can be found by its name.
    RegisterProgramCursors();
    g_drag.cursors = ImageList_Create(GetSystemMetrics(SM_CXCURSOR), GetSystemMetrics(SM_CYCURSOR),
                                      ILC_COLOR24 | ILC_MASK, 3, 1);
    g_drag.arrow = AddCursor(g_drag.cursors, IDC_ARROW, false);
    g_drag.copy = AddCursor(g_drag.cursors, "INM_DRAGCOPY", true);
    g_drag.forbidden = AddCursor(g_drag.cursors, IDC_NO, false);
    g_drag.shown = TreeDragCursor::arrow;

    // The point arrives in the source tree's coordinates, while the drag image is drawn over the
    // dialog's window.
    POINT at = begin->ptDrag;
    ClientToScreen(source, &at);
    ScreenToClient(dialog, &at);
    const POINT window = DialogToWindow(dialog, at.x, at.y);
    ImageList_DragEnter(dialog, window.x, window.y);

    g_drag.dragging = true;
    g_drag.node = node;
    g_drag.source = source;
    g_drag.other = other;
    g_drag.rowHeight = static_cast<int>(text.bottom - text.top);
}

void TreeDragMove(HWND dialog, int x, int y)
{
    if (!g_drag.dragging)
        return;
    const POINT window = DialogToWindow(dialog, x, y);
    ImageList_DragMove(window.x, window.y);

    HWND target = g_drag.source;
    POINT p = DialogToTree(dialog, target, x, y);
    HTREEITEM hit = HitItem(target, p);
    // The other tree is tried only when the point meets no item in the source tree.
    if (hit == nullptr && g_drag.other != nullptr) {
        target = g_drag.other;
        p = DialogToTree(dialog, target, x, y);
        hit = HitItem(target, p);
    }
    if (hit == nullptr) {
        // Outside both trees nothing is a drop target: a release there changes nothing.
        if (DropHighlight(g_drag.source) != nullptr || DropHighlight(g_drag.other) != nullptr) {
            // The image is taken off while rows change beneath it, or its saved background would
            // be put back over the new drawing. Once both highlights are gone, further moves
            // outside skip this.
            ImageList_DragLeave(dialog);
            SetDropHighlight(g_drag.source, nullptr);
            SetDropHighlight(g_drag.other, nullptr);
            ShowDragCursor(TreeDragCursor::forbidden, 0, 0);
            ImageList_DragEnter(dialog, window.x, window.y);
        }
        return;
    }

    // At the top or bottom row the item beyond the edge is the candidate, scrolled into view.
    RECT client {};
    GetClientRect(target, &client);
    const int h = g_drag.rowHeight;
    const int bottom = static_cast<int>(client.bottom);
    HTREEITEM scroll = nullptr;
    if (h > 0 && p.y >= 0 && p.y < h) {
        // The row to reveal is the previous sibling, or the parent when the hit is a first child.
        scroll = NextItem(target, hit, TVGN_PREVIOUS);
        if (scroll == nullptr)
            scroll = NextItem(target, hit, TVGN_PARENT);
    } else if (h > 0 && p.y >= bottom - h && p.y < bottom) {
        // From the last whole row: a part-shown row below it would make the tree scroll two rows at once.
        const int whole = bottom / h * h;
        // With rows of 16 and a height of 100, whole is 96: a point at y 97 is on a cut-off row,
        // and the item at y 95 is taken instead.
        if (p.y >= whole && whole > 0) {
            if (HTREEITEM last = HitItem(target, POINT { p.x, whole - 1 }))
                hit = last;
        }
        // Below an open item comes its first child, otherwise the next sibling of the item or of
        // its nearest ancestor that has one. At the tree's end scroll stays null and the hit
        // itself is the candidate.
        if (IsTreeItemExpanded(target, hit))
            scroll = NextItem(target, hit, TVGN_CHILD);
        for (HTREEITEM i = hit; scroll == nullptr && i != nullptr; i = NextItem(target, i, TVGN_PARENT))
            scroll = NextItem(target, i, TVGN_NEXT);
    }
    HTREEITEM candidate = scroll != nullptr ? scroll : hit;

    // The highlight remembers the last candidate, so moves within one row redraw nothing.
    if (candidate != DropHighlight(target)) {
        ImageList_DragLeave(dialog);
        if (scroll != nullptr)
            SendMessage(target, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(scroll));
        SetDropHighlight(target, candidate);
        HWND otherTree = target == g_drag.source ? g_drag.other : g_drag.source;
        // Only one tree may keep a highlight: EndTreeDrag looks in the source tree first and would
        // take a stale one there for the target.
        if (DropHighlight(otherTree) != nullptr)
            SetDropHighlight(otherTree, nullptr);
        ShowDragCursor(CursorFor(target, candidate), 0, 0);
        ImageList_DragEnter(dialog, window.x, window.y);
    }
    // Resting at the edge goes on scrolling: a further move comes after 100 ms while the button stays down.
    if (scroll != nullptr)
        PostAutoScrollMove(dialog, target, 100);
}

void UpdateTreeDragCursor()
{
    if (!g_drag.dragging)
        return;
    // Working from the highlighted row, not the pointer, lets the cursor follow the Ctrl key
    // without a mouse move. With no row highlighted it stays as it is.
    HWND tree = g_drag.source;
    HTREEITEM item = DropHighlight(tree);
    if (item == nullptr) {
        tree = g_drag.other;
        item = DropHighlight(tree);
    }
    if (item == nullptr)
        return;
    ShowDragCursor(CursorFor(tree, item), 0, 0);
}

void EndTreeDrag(HWND dialog)
{
    if (!g_drag.dragging)
        return;
    EndDragImage(dialog);
    HWND tree = g_drag.source;
    HTREEITEM target = DropHighlight(tree);
    if (target == nullptr) {
        tree = g_drag.other;
        target = DropHighlight(tree);
    }
    // The drag is over before the drop runs: a drop may ask the user, and deletes the dragged node.
    CTreeViewNode* dragged = g_drag.node;
    HWND source = g_drag.source;
    HWND other = g_drag.other;
    g_drag = DragState {};
    // Without a highlighted row this is null, and the release only clears up.
    CTreeViewNode* node = GetTreeNode(tree, target);
    if (node != nullptr && dragged != nullptr) {
        HTREEITEM select = target;
        // Asked again at the release, whatever cursor was last shown.
        if (!node->CanDropOn(dragged)) {
            MessageBeep(MB_ICONEXCLAMATION);
        } else {
            // The drop may put another item into select, which is then scrolled into view and
            // selected in place of the target.
            node->DropOn(dragged, &select);
        }
        SetDropHighlight(source, nullptr);
        SetDropHighlight(other, nullptr);
        if (select != target)
            SendMessage(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(select));
        SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(select));
        SetFocus(tree);
    } else {
        SetDropHighlight(source, nullptr);
        SetDropHighlight(other, nullptr);
    }
}

void CancelTreeDrag(HWND dialog)
{
    if (!g_drag.dragging)
        return;
    EndDragImage(dialog);
    // The highlights are cleared while g_drag still names the trees; the reset comes after.
    SetDropHighlight(g_drag.source, nullptr);
    SetDropHighlight(g_drag.other, nullptr);
    g_drag = DragState {};
}

BOOL IsTreeDragging()
{
    return g_drag.dragging ? TRUE : FALSE;
}

TreeDragCursor CurrentTreeDragCursor()
{
    // Between drags this is the arrow, the value the reset state starts with.
    return g_drag.shown;
}
