#pragma once
// The names tree of the instrument definitions editor: a root per kind of name list (patch, note, controller, RPN,
// NRPN) with the lists that are based on no other, each list with its own entries and then the lists based on it;
// and the four bank-select methods. Lists and methods are dragged from here onto instruments; a list dropped on
// another list of its kind is based on it, dropped on its kind's root it is based on none.

#include <string>

#include "InstrMgr/InstrumentDefinitions.h"
#include "InstrMgr/TreeViewNode.h"

class CNameList;

// "Normal", "Controller 0", "Controller 32", "Patch 100.."; empty for another method.
const char* BankSelectMethodText(int method);

class CNodeRootNames : public CTreeViewNode {
public:
    CNodeRootNames(HWND tree, NameListKind kind) : CTreeViewNode(tree), m_kind(kind) {}
    NameListKind GetKind() const { return m_kind; }

    BOOL CreateChildren() override;
    std::string GetText() const override;
    int GetImage(UINT state) const override;
    void ShowInfo() override;
    BOOL CanCreateChild() const override { return TRUE; }
    std::string GetChildKindText() const override;
    void CreateChild() override;
    BOOL CanDropOn(const CTreeViewNode* dragged) const override;
    void DropOn(CTreeViewNode* dragged, HTREEITEM* select) override;

private:
    NameListKind m_kind;
};

class CNodeRootPatchNames : public CNodeRootNames {
public:
    explicit CNodeRootPatchNames(HWND tree) : CNodeRootNames(tree, NameListKind::patch) {}
};
class CNodeRootNoteNames : public CNodeRootNames {
public:
    explicit CNodeRootNoteNames(HWND tree) : CNodeRootNames(tree, NameListKind::note) {}
};
class CNodeRootCtrlNames : public CNodeRootNames {
public:
    explicit CNodeRootCtrlNames(HWND tree) : CNodeRootNames(tree, NameListKind::controller) {}
};
class CNodeRootRpnNames : public CNodeRootNames {
public:
    explicit CNodeRootRpnNames(HWND tree) : CNodeRootNames(tree, NameListKind::rpn) {}
};
class CNodeRootNrpnNames : public CNodeRootNames {
public:
    explicit CNodeRootNrpnNames(HWND tree) : CNodeRootNames(tree, NameListKind::nrpn) {}
};

class CNodeNameList : public CTreeViewNode {
public:
    CNodeNameList(HWND tree, NameListKind kind, CNameList* list) : CTreeViewNode(tree), m_kind(kind), m_list(list) {}
    NameListKind GetKind() const { return m_kind; }
    CNameList* GetList() const { return m_list; }

    BOOL CreateChildren() override;
    std::string GetText() const override;
    int GetImage(UINT state) const override;
    void ShowInfo() override;
    BOOL CanRename() const override;
    void Rename(const char* text) override;
    void CancelNew() override;
    BOOL CanCreateCopy() const override { return TRUE; }
    std::string GetKindText() const override;
    void CreateCopy() override;
    BOOL CanCreateChild() const override;
    std::string GetChildKindText() const override;
    void CreateChild() override;
    BOOL CanDelete() const override;
    void Delete() override;
    BOOL CanDrag() const override { return TRUE; }
    BOOL CanDropOn(const CTreeViewNode* dragged) const override;
    void DropOn(CTreeViewNode* dragged, HTREEITEM* select) override;

private:
    NameListKind m_kind;
    CNameList* m_list;
};

class CNodeNameItem : public CTreeViewNode {
public:
    CNodeNameItem(HWND tree, NameListKind kind, CNameList* list, unsigned number)
        : CTreeViewNode(tree), m_kind(kind), m_list(list), m_number(number)
    {
    }
    unsigned GetNumber() const { return m_number; }
    CNameList* GetList() const { return m_list; }

    std::string GetText() const override;
    int GetImage(UINT state) const override;
    void ShowInfo() override;
    BOOL CanRename() const override;
    void BeginRename(const char* text) override;
    void Rename(const char* text) override;
    void CancelNew() override;
    BOOL CanCreateCopy() const override;
    std::string GetKindText() const override { return "Name"; }
    void CreateCopy() override;
    BOOL CanDelete() const override;
    void Delete() override;
    BOOL CanDrag() const override { return TRUE; }

private:
    NameListKind m_kind;
    CNameList* m_list;
    unsigned m_number;
};

class CNodeRootBankSel : public CTreeViewNode {
public:
    using CTreeViewNode::CTreeViewNode;
    BOOL CreateChildren() override;
    std::string GetText() const override { return "Bank Select Methods"; }
    int GetImage(UINT state) const override;
};

class CNodeBankSelMethod : public CTreeViewNode {
public:
    CNodeBankSelMethod(HWND tree, int method) : CTreeViewNode(tree), m_method(method) {}
    int GetMethod() const { return m_method; }
    std::string GetText() const override { return BankSelectMethodText(m_method); }
    int GetImage(UINT) const override;
    BOOL CanDrag() const override { return TRUE; }

private:
    int m_method;
};

// Inserts the six roots of the names tree at its root level.
void FillNamesTree(HWND tree);
