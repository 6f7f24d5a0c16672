#pragma once
// The nodes behind the items of the instrument definitions editor's two trees. Every item carries one node as its
// value; the node knows the piece of the definitions it stands for and answers the tree's questions (label,
// picture, may it be renamed, deleted, dragged, dropped on). Labels and pictures are never stored in the control:
// they are asked of the node on every paint. A node belongs to its item and is deleted when the item goes.
//
// The helpers below insert nodes (each inserted node builds its whole subtree at once), answer the trees'
// notifications, expand and collapse, and drag a node within or between the two trees. One editor is open at a
// time, so the drag state is one for the process. GUI thread only.

#include <string>

#include "platform/core/WinTypes.h"
#include "platform/dlg/CTreeCtrl.h"
#include "platform/win/WinDefs.h"

class CTreeViewNode {
public:
    explicit CTreeViewNode(HWND tree) : m_tree(tree) {}
    virtual ~CTreeViewNode() = default;
    CTreeViewNode(const CTreeViewNode&) = delete;
    CTreeViewNode& operator=(const CTreeViewNode&) = delete;

    HWND GetTree() const { return m_tree; }
    HTREEITEM GetItem() const { return m_item; }
    void SetItem(HTREEITEM item) { m_item = item; }

    // Inserts the node's children right after its own item went in; FALSE when an insertion failed.
    virtual BOOL CreateChildren() { return TRUE; }
    virtual std::string GetText() const = 0;
    // state: the item's state (TVIS_EXPANDED set while expanded).
    virtual int GetImage(UINT state) const = 0;
    virtual int GetSelectedImage(UINT state) const { return GetImage(state); }
    virtual BOOL CanRename() const { return FALSE; }
    virtual void BeginRename(const char*) {}
    virtual void Rename(const char*) {}
    // The label edit was cancelled: a node made for a new object removes itself and the object.
    virtual void CancelNew() {}
    virtual BOOL UsesChildCountCallback() const { return FALSE; }
    virtual BOOL HasChildren() const { return FALSE; }
    virtual BOOL CanExpand() { return TRUE; }
    virtual void OnExpanded() {}
    virtual BOOL CanCollapse() { return TRUE; }
    virtual void OnCollapsed() {}
    // The item became the selected one.
    virtual void ShowInfo() {}
    virtual BOOL CanCreateCopy() const { return FALSE; }
    virtual std::string GetKindText() const { return {}; }
    virtual void CreateCopy() {}
    virtual BOOL CanCreateChild() const { return FALSE; }
    virtual std::string GetChildKindText() const { return {}; }
    virtual void CreateChild() {}
    virtual BOOL CanDelete() const { return FALSE; }
    virtual void Delete() {}
    // The node's own context-menu entries, with ids from firstId on.
    virtual void AddMenuItems(HMENU, UINT) {}
    virtual void OnMenuItem(UINT, UINT) {}
    virtual BOOL CanDrag() const { return FALSE; }
    virtual BOOL CanDropOn(const CTreeViewNode*) const { return FALSE; }
    // The dragged node was released over this one; *select may be replaced by the item to select afterwards.
    virtual void DropOn(CTreeViewNode*, HTREEITEM*) {}

private:
    HWND m_tree;
    HTREEITEM m_item { nullptr };
};

/// Tree helpers
// Inserts the node (which the tree then owns) and builds its subtree; null, with the node deleted, when the
// insertion fails. A null node gives null.
HTREEITEM InsertTreeNode(CTreeViewNode* node, HTREEITEM parent, HTREEITEM after);
// Deletes the node's item, and so the node and its subtree.
void DeleteTreeNode(CTreeViewNode* node);
CTreeViewNode* GetTreeNode(HWND tree, HTREEITEM item);
BOOL GetSelectedTreeNode(HWND tree, CTreeViewNode** node, HTREEITEM* item);
BOOL IsTreeItemExpanded(HWND tree, HTREEITEM item);
int GetTreeDepth(const CTreeViewNode* node);
// The node's row is painted again, so its label is asked for anew.
void InvalidateTreeNode(const CTreeViewNode* node);
// Every label and picture of the tree is asked for again (after a change that shows in many rows).
void RefreshTreeLabels(HWND tree);
HTREEITEM GetParentTreeItem(const CTreeViewNode* node);
void SelectTreeNode(const CTreeViewNode* node);
// Starts editing the node's label.
void EditTreeNode(const CTreeViewNode* node);
void ExpandTreeNode(CTreeViewNode* node);
void CollapseTreeNode(CTreeViewNode* node);
void ExpandTreeNodeAll(CTreeViewNode* node);
void CollapseTreeNodeAll(CTreeViewNode* node);
// Answers the trees' notifications that concern every node (deletion, expansion, labels and pictures, selection);
// FALSE for any other.
BOOL HandleTreeNotify(const NMHDR* header, LRESULT* result);

/// Dragging a node; x and y are client coordinates of the dialog, which holds the capture meanwhile.
void BeginTreeDrag(HWND dialog, HWND source, HWND other, const NMTREEVIEW* begin);
void TreeDragMove(HWND dialog, int x, int y);
void EndTreeDrag(HWND dialog);
void CancelTreeDrag(HWND dialog);
// The Ctrl key changed: the cursor follows.
void UpdateTreeDragCursor();
BOOL IsTreeDragging();

// The cursor shown with the drag image.
enum class TreeDragCursor { arrow, copy, forbidden };
TreeDragCursor CurrentTreeDragCursor();
