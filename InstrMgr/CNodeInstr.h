/*
 * Declares the node types, which nest as instrument, bank and patch, with three name lists and the
 * bank-select method beside the banks. The CanX overrides tell the tree which commands and drops a
 * node accepts, and the matching methods carry them out. Numbers and kinds are fixed when a node
 * is made, while texts with list titles are read from the instrument each time. A bank or patch of
 * -1 is the "*" entry.
 */
#pragma once
// The instruments tree of the instrument definitions editor: every instrument but "<default>", with its patch
// names per bank, its note names per bank and patch, its controller, RPN and NRPN names and its bank-select
// method. Lists and methods dragged from the names tree are dropped here to give them to an instrument.

#include <string>

#include "InstrMgr/TreeViewNode.h"

class CInstrument;
class CNameList;

// Stands for no single instrument, so it does not derive from CNodeInstrPart, and its ShowInfo
// clears the info field.
class CNodeRootInstruments : public CTreeViewNode {
public:
    using CTreeViewNode::CTreeViewNode;
    BOOL CreateChildren() override;
    std::string GetText() const override { return "Instruments"; }
    int GetImage(UINT state) const override;
    void ShowInfo() override;
    BOOL CanCreateChild() const override { return TRUE; }
    std::string GetChildKindText() const override { return "Instrument"; }
    void CreateChild() override;
};

// Nodes that stand for one instrument or a part of it.
class CNodeInstrPart : public CTreeViewNode {
public:
    // The node borrows the instrument. Code that deletes an instrument has to delete its node
    // first, as CNodeInstr does.
    CNodeInstrPart(HWND tree, CInstrument* instrument) : CTreeViewNode(tree), m_instrument(instrument) {}
    CInstrument* GetInstrument() const { return m_instrument; }
    void ShowInfo() override;

protected:
    CInstrument* m_instrument;
};

// The only node here whose Delete and CancelNew free the instrument itself and not just an entry
// of it.
class CNodeInstr : public CNodeInstrPart {
public:
    using CNodeInstrPart::CNodeInstrPart;
    BOOL CreateChildren() override;
    std::string GetText() const override;
    int GetImage(UINT state) const override;
    BOOL CanRename() const override { return TRUE; }
    void Rename(const char* text) override;
    // May destroy this node; a caller must not touch its members afterwards.
    void CancelNew() override;
    BOOL CanCreateCopy() const override { return TRUE; }
    std::string GetKindText() const override { return "Instrument"; }
    void CreateCopy() override;
    BOOL CanDelete() const override { return TRUE; }
    void Delete() override;
    void AddMenuItems(HMENU menu, UINT firstId) override;
    void OnMenuItem(UINT id, UINT firstId) override;
};

// Folder of the bank nodes. It keeps them in ascending order with "*" first, which is why bank
// nodes send renames and drops through its AddBank.
class CNodeInstrBankRoot : public CNodeInstrPart {
public:
    using CNodeInstrPart::CNodeInstrPart;
    BOOL CreateChildren() override;
    std::string GetText() const override { return "Patch Names for Banks"; }
    int GetImage(UINT state) const override;
    BOOL CanCreateChild() const override { return TRUE; }
    std::string GetChildKindText() const override { return "Patch Names for New Bank"; }
    void CreateChild() override;
    BOOL CanDropOn(const CTreeViewNode* dragged) const override;
    void DropOn(CTreeViewNode* dragged, HTREEITEM* select) override;
    // Stores the list for the bank (asking its number first when ask is set) and answers the bank's node, found
    // or inserted in bank order; null when the user cancelled.
    HTREEITEM AddBank(int bank, CNameList* list, bool ask);
};

// One entry of the instrument's patch-name map, together with the folder of note names for that
// bank.
class CNodeInstrBank : public CNodeInstrPart {
public:
    CNodeInstrBank(HWND tree, CInstrument* instrument, int bank) : CNodeInstrPart(tree, instrument), m_bank(bank) {}
    int GetBank() const { return m_bank; }
    BOOL CreateChildren() override;
    std::string GetText() const override;
    int GetImage(UINT state) const override;
    BOOL CanRename() const override { return TRUE; }
    void Rename(const char* text) override;
    void CancelNew() override;
    // Depends on the neighbour: the copy takes the next bank number, which must be free and no
    // higher than 16383.
    BOOL CanCreateCopy() const override;
    std::string GetKindText() const override { return "Patch Names for New Bank"; }
    void CreateCopy() override;
    BOOL CanDelete() const override { return TRUE; }
    void Delete() override;
    void AddMenuItems(HMENU menu, UINT firstId) override;
    void OnMenuItem(UINT id, UINT firstId) override;
    BOOL CanDropOn(const CTreeViewNode* dragged) const override;
    void DropOn(CTreeViewNode* dragged, HTREEITEM* select) override;

private:
    // -1 for "*", else 0 to 16383. It does not change during the node's life; renumbering a bank
    // replaces its node.
    int m_bank;
};

// Folder of the patches of one bank. The bank is needed beside the instrument because note names
// are stored per pair of bank and patch.
class CNodeInstrPatchRoot : public CNodeInstrPart {
public:
    CNodeInstrPatchRoot(HWND tree, CInstrument* instrument, int bank) : CNodeInstrPart(tree, instrument), m_bank(bank)
    {
    }
    int GetBank() const { return m_bank; }
    BOOL CreateChildren() override;
    std::string GetText() const override { return "Note Names for Patches"; }
    int GetImage(UINT state) const override;
    BOOL CanCreateChild() const override { return TRUE; }
    std::string GetChildKindText() const override { return "Note Names for New Patch"; }
    void CreateChild() override;
    BOOL CanDropOn(const CTreeViewNode* dragged) const override;
    void DropOn(CTreeViewNode* dragged, HTREEITEM* select) override;
    // Stores the note-name list for the patch in this folder's bank, asking for the number first
    // when ask is set. Answers the patch's node, or null when the user cancelled or no node could
    // be inserted.
    HTREEITEM AddPatch(int patch, CNameList* list, bool ask);

private:
    int m_bank;
};

// One note-name entry, and a leaf: it has no CreateChildren of its own.
class CNodeInstrPatch : public CNodeInstrPart {
public:
    CNodeInstrPatch(HWND tree, CInstrument* instrument, int bank, int patch)
        : CNodeInstrPart(tree, instrument), m_bank(bank), m_patch(patch)
    {
    }
    // AddPatch compares this number to find the patch or its place among the siblings.
    int GetPatch() const { return m_patch; }
    std::string GetText() const override;
    int GetImage(UINT state) const override;
    BOOL CanRename() const override { return TRUE; }
    void Rename(const char* text) override;
    void CancelNew() override;
    BOOL CanCreateCopy() const override;
    std::string GetKindText() const override { return "Note Names for New Patch"; }
    void CreateCopy() override;
    BOOL CanDelete() const override { return TRUE; }
    void Delete() override;
    void AddMenuItems(HMENU menu, UINT firstId) override;
    void OnMenuItem(UINT id, UINT firstId) override;
    BOOL CanDropOn(const CTreeViewNode* dragged) const override;
    void DropOn(CTreeViewNode* dragged, HTREEITEM* select) override;

private:
    // The bank of the enclosing folder; a renamed patch stays within it.
    int m_bank;
    // -1 for "*", else 0 to 127; like a bank number, it is changed by replacing the node.
    int m_patch;
};

// "Controller Names = ", "RPN Names = ", "NRPN Names = " with the instrument's list: a list of the kind dropped
// here becomes the instrument's.
class CNodeInstrNames : public CNodeInstrPart {
public:
    CNodeInstrNames(HWND tree, CInstrument* instrument, int kind) : CNodeInstrPart(tree, instrument), m_kind(kind) {}
    std::string GetText() const override;
    int GetImage(UINT state) const override;
    BOOL CanDropOn(const CTreeViewNode* dragged) const override;
    void DropOn(CTreeViewNode* dragged, HTREEITEM* select) override;

private:
    // A NameListKind value kept as an int. It decides the text, the image, which lists may be
    // dropped and which of the instrument's lists a drop replaces.
    int m_kind;
};

// This class and the two after it differ just in the kind they hand to the base, which does the
// work.
class CNodeInstrCtrl : public CNodeInstrNames {
public:
    CNodeInstrCtrl(HWND tree, CInstrument* instrument);
};
class CNodeInstrRpn : public CNodeInstrNames {
public:
    CNodeInstrRpn(HWND tree, CInstrument* instrument);
};
class CNodeInstrNrpn : public CNodeInstrNames {
public:
    CNodeInstrNrpn(HWND tree, CInstrument* instrument);
};

// Shows how the instrument encodes bank numbers. The method is changed by dropping a method node
// here; there is no rename or delete.
class CNodeInstrBankSel : public CNodeInstrPart {
public:
    using CNodeInstrPart::CNodeInstrPart;
    std::string GetText() const override;
    int GetImage(UINT state) const override;
    BOOL CanDropOn(const CTreeViewNode* dragged) const override;
    void DropOn(CTreeViewNode* dragged, HTREEITEM* select) override;
};

// Inserts the "Instruments" root, expanded.
void FillInstrumentsTree(HWND tree);
