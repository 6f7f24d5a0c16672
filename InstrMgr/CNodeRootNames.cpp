/*
 * Builds and edits a Win32 tree view of name lists, their entries and the bank-select methods.
 * FillNamesTree inserts the roots, and CreateChildren fills in what hangs beneath a root or list.
 * Nodes merely point at CNameList objects, so a list outlives its node when dragged elsewhere and
 * is deleted separately. NewNameList and NewEntry set a file-wide flag and open the label editor;
 * Rename then accepts the text, or CancelNew takes the new item away. Changes of name or base go
 * to the list first, then to the nodes, whose labels are read from it.
 */
#include "InstrMgr/CNodeRootNames.h"

#include <cctype>
#include <vector>

#include "InstrMgr/CInstrumentTreeDlg.h"
#include "InstrMgr/CNameList.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/Ansi.h"
#include "platform/dlg/CEdit.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

namespace {

// Set while a just-made list or entry waits for its first label.
bool g_newList = false;
// CancelNew acts only while its flag is set, so a refused rename removes an entry that was just
// made but leaves an older one in place.
bool g_newEntry = false;

const char* KindWord(NameListKind kind)
{
    switch (kind) {
    case NameListKind::patch:
        return "Patch";
    case NameListKind::note:
        return "Note";
    case NameListKind::controller:
        return "Controller";
    case NameListKind::rpn:
        return "RPN";
    case NameListKind::nrpn:
        return "NRPN";
    }
    return "";
}

// Pictures by kind, in the order patch, note, controller, RPN, NRPN.
constexpr TreeImage kListImages[kNameListKinds] = { kImagePatchList, kImageNoteList, kImageControllerList,
                                                    kImageRpnList, kImageNrpnList };
// Indexed by the numeric value of the kind, so the order here must follow the enumerators, as it
// must for the list pictures.
constexpr TreeImage kEntryImages[kNameListKinds] = { kImagePatchEntry, kImageNoteEntry, kImageControllerEntry,
                                                     kImageRpnEntry, kImageNrpnEntry };

int ListImage(NameListKind kind)
{
    return TreeImageIndex(kListImages[static_cast<int>(kind)]);
}

int EntryImage(NameListKind kind)
{
    return TreeImageIndex(kEntryImages[static_cast<int>(kind)]);
}

int NodeRootNamesFolderImage(UINT state)
{
    // The state may carry other bits besides the expanded one, hence the mask instead of a
    // comparison.
    return TreeImageIndex((state & TVIS_EXPANDED) ? kImageFolderOpen : kImageFolder);
}

void ShowNameInfo(const std::string& text)
{
    if (InstrumentTree().nameInfo != nullptr)
        SetWindowText(InstrumentTree().nameInfo, text.c_str());
}

bool InArray(const NameListArray& array, const CNameList* list)
{
    for (int i = 0; i < array.GetCount(); ++i)
        if (array.GetAt(i) == list)
            return true;
    return false;
}

// Shown at the top of its kind: based on no list of that kind.
bool IsTopLevel(NameListKind kind, const CNameList* list)
{
    // A base that is missing from the kind's array counts as none; otherwise the list would have
    // no parent node to appear under.
    return list->GetBasedOn() == nullptr || !InArray(GetNameLists(kind), list->GetBasedOn());
}

// Entries first, by number; then lists, by title.
int CompareNameNodes(LPARAM a, LPARAM b, LPARAM)
{
    // The item's LPARAM must have been stored as a CTreeViewNode pointer, since reinterpret_cast
    // does not adjust it; dynamic_cast then finds the real type.
    const auto* nodeA = reinterpret_cast<const CTreeViewNode*>(a);
    const auto* nodeB = reinterpret_cast<const CTreeViewNode*>(b);
    const auto* entryA = dynamic_cast<const CNodeNameItem*>(nodeA);
    const auto* entryB = dynamic_cast<const CNodeNameItem*>(nodeB);
    if (entryA && entryB)
        return entryA->GetNumber() < entryB->GetNumber() ? -1 : entryA->GetNumber() > entryB->GetNumber() ? 1 : 0;
    // With one entry and one list the entry wins, whatever its number: entries 3 and 40 and a list
    // "Brass" sort as 3, 40, "Brass".
    if (entryA || entryB)
        return entryA ? -1 : 1;
    const auto* listA = dynamic_cast<const CNodeNameList*>(nodeA);
    const auto* listB = dynamic_cast<const CNodeNameList*>(nodeB);
    if (listA && listB)
        return AnsiCompareNoCase(listA->GetList()->GetListName(), listB->GetList()->GetListName());
    return 0;
}

void SortChildren(HWND tree, HTREEITEM parent)
{
    TVSORTCB sort;
    sort.hParent = parent;
    sort.lpfnCompare = CompareNameNodes;
    SendMessage(tree, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort));
}

// Callers go ahead only on IDOK, so any other answer leaves the lists as they were.
int NodeRootNamesAsk(const char* text, UINT icon)
{
    return MessageBox(InstrumentTreeDialog(), text, "", MB_OKCANCEL | icon);
}

// A new list titled "<type new title>" in the kind's array and a node for it waiting for its title.
void NewNameList(HWND tree, NameListKind kind, HTREEITEM parent, HTREEITEM after)
{
    // RPN and NRPN numbers are made of two 7-bit halves, 128 * 128 = 16384; the other kinds have a
    // single 7-bit number. Rename later uses this size as the limit for typed entry numbers.
    const int size = (kind == NameListKind::rpn || kind == NameListKind::nrpn) ? 16384 : 128;
    auto* list = new (std::nothrow) CRealNameList("<type new title>", size);
    if (list == nullptr)
        return;
    // The list joins the array before it gets a node; if the array refuses it, nothing else holds
    // it and it is deleted here.
    if (!InsertNameList(GetNameLists(kind), list)) {
        delete list;
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    auto* node = new (std::nothrow) CNodeNameList(tree, kind, list);
    if (InsertTreeNode(node, parent, after) == nullptr) {
        delete list;
        return;
    }
    SelectTreeNode(node);
    // Has to be set before editing starts, because Rename and CancelNew read it to tell a new list
    // from an old one.
    g_newList = true;
    EditTreeNode(node);
}

// Nothing is written to the list here: the number gets its name in Rename. That is why CancelNew
// on a new entry has just the node to remove.
void NewEntry(HWND tree, NameListKind kind, CNameList* list, unsigned number, HTREEITEM parent, HTREEITEM after)
{
    auto* node = new (std::nothrow) CNodeNameItem(tree, kind, list, number);
    if (InsertTreeNode(node, parent, after) == nullptr)
        return;
    SelectTreeNode(node);
    g_newEntry = true;
    EditTreeNode(node);
}

// "<number> = <name>": the number's digits (the text up to the first "=") and the trimmed name; false for a text
// that does not start with a digit, has no "=", or whose number is not below limit.
bool ParseEntry(const std::string& text, int limit, int* number, std::string* name)
{
    const size_t equals = text.find('=');
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])) || equals == std::string::npos)
        return false;
    // With limit 128, "12 = Flute" gives 1, then 12, and the name "Flute"; "128 = Flute" gives 1,
    // 12, 128 and is refused.
    long long value = 0;
    size_t i = 0;
    for (; i < equals && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Checked after each digit, so a long run of digits stops here before it can overflow
        // value.
        if (value >= limit)
            return false;
    }
    // Just blanks may stand between the digits and the "=": "12 = A" passes, "12b = A" does not.
    if (!TrimDefinitionText(text.substr(i, equals - i)).empty())
        return false;
    *number = static_cast<int>(value);
    *name = TrimDefinitionText(text.substr(equals + 1));
    return true;
}

// Looks through the direct children of parent. Lists based on this one are siblings of the
// entries, and the cast passes over them.
CNodeNameItem* FindEntryNode(HWND tree, HTREEITEM parent, unsigned number)
{
    for (HTREEITEM i = reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD,
                                                               reinterpret_cast<LPARAM>(parent)));
         i != nullptr;
         i = reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(i)))) {
        auto* entry = dynamic_cast<CNodeNameItem*>(GetTreeNode(tree, i));
        if (entry != nullptr && entry->GetNumber() == number)
            return entry;
    }
    return nullptr;
}

// A change of names shows in the lists based on this one too, and in the instruments' labels.
void RefreshLabels()
{
    RefreshTreeLabels(InstrumentTree().names);
    RefreshTreeLabels(InstrumentTree().instruments);
}

} // namespace

// The numbers are those CNodeRootBankSel::CreateChildren gives its nodes, so a new method needs
// both a case here and a higher bound there.
const char* BankSelectMethodText(int method)
{
    switch (method) {
    case 0:
        return "Normal";
    case 1:
        return "Controller 0";
    case 2:
        return "Controller 32";
    case 3:
        return "Patch 100..";
    default:
        return "";
    }
}

/// Kind roots

BOOL CNodeRootNames::CreateChildren()
{
    const NameListArray& lists = GetNameLists(m_kind);
    for (int i = 0; i < lists.GetCount(); ++i) {
        CNameList* list = lists.GetAt(i);
        // A list with a base in this kind is left to the CreateChildren of its base's node, so it
        // does not appear twice.
        if (!IsTopLevel(m_kind, list))
            continue;
        if (InsertTreeNode(new (std::nothrow) CNodeNameList(GetTree(), m_kind, list), GetItem(), TVI_LAST) == nullptr)
            return FALSE;
    }
    return TRUE;
}

std::string CNodeRootNames::GetText() const
{
    return std::string(KindWord(m_kind)) + " Names";
}

int CNodeRootNames::GetImage(UINT state) const
{
    return NodeRootNamesFolderImage(state);
}

void CNodeRootNames::ShowInfo()
{
    ShowNameInfo(GetText());
}

std::string CNodeRootNames::GetChildKindText() const
{
    return std::string(KindWord(m_kind)) + " Names List";
}

void CNodeRootNames::CreateChild()
{
    // The new list stands first under the root until Rename gives it a title and sorts it in.
    NewNameList(GetTree(), m_kind, GetItem(), TVI_FIRST);
}

BOOL CNodeRootNames::CanDropOn(const CTreeViewNode* dragged) const
{
    const auto* list = dynamic_cast<const CNodeNameList*>(dragged);
    // A list without a base is refused, as dropping it on the root would change nothing.
    return list != nullptr && list->GetKind() == m_kind && list->GetList()->GetBasedOn() != nullptr;
}

void CNodeRootNames::DropOn(CTreeViewNode* dragged, HTREEITEM* select)
{
    auto* node = dynamic_cast<CNodeNameList*>(dragged);
    if (node == nullptr)
        return;
    CNameList* list = node->GetList();
    if (NodeRootNamesAsk(FormatInstrumentTreeString(kAskBaseOnNone, list->GetListName()).c_str(), MB_ICONEXCLAMATION) !=
        IDOK)
        return;
    // The base is cleared before the new node is made, and the same list object is then shown by
    // that node in place of the dragged one.
    list->SetBasedOn(nullptr);
    // Moves the selection off the dragged node before that node is deleted.
    SelectTreeNode(this);
    HTREEITEM item = InsertTreeNode(new (std::nothrow) CNodeNameList(GetTree(), m_kind, list), GetItem(), TVI_LAST);
    DeleteTreeNode(node);
    SortChildren(GetTree(), GetItem());
    if (item != nullptr)
        *select = item;
    RefreshLabels();
}

/// Lists

BOOL CNodeNameList::CreateChildren()
{
    // GetNextName keeps its place in pos between calls; -1 starts the walk.
    int pos = -1;
    int number = 0;
    std::string name;
    while (m_list->GetNextName(&pos, &number, &name)) {
        // Numbers outside 0 to size - 1 get no node, in line with the limit Rename puts on typed
        // numbers.
        if (number < 0 || number >= m_list->GetSize())
            continue;
        auto* entry = new (std::nothrow) CNodeNameItem(GetTree(), m_kind, m_list, static_cast<unsigned>(number));
        if (InsertTreeNode(entry, GetItem(), TVI_LAST) == nullptr)
            return FALSE;
    }
    // A generated list shows its entries and nothing more; CanDropOn likewise refuses to make it a
    // base.
    if (m_list->IsGenerated())
        return TRUE;
    const NameListArray& lists = GetNameLists(m_kind);
    for (int i = 0; i < lists.GetCount(); ++i) {
        CNameList* based = lists.GetAt(i);
        // The second test keeps a list that names itself as its base from being shown beneath
        // itself.
        if (based->GetBasedOn() != m_list || based == m_list)
            continue;
        if (InsertTreeNode(new (std::nothrow) CNodeNameList(GetTree(), m_kind, based), GetItem(), TVI_LAST) == nullptr)
            return FALSE;
    }
    return TRUE;
}

std::string CNodeNameList::GetText() const
{
    return m_list->GetListName();
}

int CNodeNameList::GetImage(UINT) const
{
    return ListImage(m_kind);
}

void CNodeNameList::ShowInfo()
{
    ShowNameInfo(m_list->GetListName());
}

BOOL CNodeNameList::CanRename() const
{
    return m_list->IsGenerated() ? FALSE : TRUE;
}

void CNodeNameList::Rename(const char* text)
{
    if (!CanRename() || text == nullptr)
        return;
    const std::string title = text;
    // An unchanged title ends the rename for an existing list, but for a new one it goes on to the
    // clash check, so the placeholder title is not simply accepted.
    if (!g_newList && title == m_list->GetListName())
        return;
    NameListArray& lists = GetNameLists(m_kind);
    CNameList* existing = nullptr;
    // On a clash an existing list keeps its old title, because CancelNew does nothing for it. For
    // a new list this node is gone after CancelNew, so no member may be used from there to the
    // return.
    if (FindNameList(lists, title, &existing)) {
        CancelNew(); // a new list goes, and this node with it
        ShowInstrumentTreeMessage(InstrumentTreeString(kClashList));
        g_newList = false;
        return;
    }
    m_list->SetListName(title);
    // Taken out and put back at its place without losing the lists based on it.
    ResortNameList(lists, m_list);
    // The title decides the list's place among its siblings, so they are sorted again once it is
    // set.
    SortChildren(GetTree(), GetParentTreeItem(this));
    ShowInfo();
    g_newList = false;
    RefreshTreeLabels(InstrumentTree().instruments);
}

void CNodeNameList::CancelNew()
{
    if (!g_newList)
        return;
    g_newList = false;
    // Copied out first, because m_list cannot be read once DeleteTreeNode has removed this node.
    CNameList* list = m_list;
    DeleteTreeNode(this);
    delete list;
}

std::string CNodeNameList::GetKindText() const
{
    return std::string(KindWord(m_kind)) + " Name List";
}

// Starts a fresh list right after this one, under the same parent; the names of this list are not
// carried over.
void CNodeNameList::CreateCopy()
{
    NewNameList(GetTree(), m_kind, GetParentTreeItem(this), GetItem());
}

BOOL CNodeNameList::CanCreateChild() const
{
    return m_list->IsGenerated() ? FALSE : TRUE;
}

std::string CNodeNameList::GetChildKindText() const
{
    // Two blanks between the words, as the entry reads.
    return std::string(KindWord(m_kind)) + "  Name";
}

void CNodeNameList::CreateChild()
{
    if (!CanCreateChild())
        return;
    // A new entry starts at number 0, so that number has to be free. If it is taken, the list is
    // opened instead, bringing the entries into view.
    if (m_list->HasName(0)) {
        MessageBeep(MB_ICONEXCLAMATION);
        ExpandTreeNode(this);
        return;
    }
    NewEntry(GetTree(), m_kind, m_list, 0, GetItem(), TVI_FIRST);
}

BOOL CNodeNameList::CanDelete() const
{
    if (m_list->IsGenerated())
        return FALSE;
    // The default list of each kind has to stay, even when no instrument uses it.
    for (NameListKind kind : { NameListKind::patch, NameListKind::note, NameListKind::controller, NameListKind::rpn,
                               NameListKind::nrpn })
        if (GetDefaultNames(kind) == m_list)
            return FALSE;
    return TRUE;
}

void CNodeNameList::Delete()
{
    if (!CanDelete())
        return;
    MessageBeep(MB_ICONEXCLAMATION);
    if (NodeRootNamesAsk(InstrumentTreeString(kAskDeleteList), MB_ICONEXCLAMATION) != IDOK)
        return;
    // Asked while the list still exists; the answer also decides whether the instrument labels are
    // refreshed at the end. A list in use needs a second confirmation.
    const bool used = IsNameListInUse(GetInstrumentList(), m_list) != FALSE;
    if (used) {
        MessageBeep(MB_ICONHAND);
        if (NodeRootNamesAsk(InstrumentTreeString(kAskDeleteUsedList), MB_ICONHAND) != IDOK)
            return;
    }
    // The lists based on this one lose their base; they are shown at the top of their kind at once.
    const NameListKind kind = m_kind;
    // Kind, list and tree are held in locals because this node is deleted before the work is done.
    CNameList* list = m_list;
    // Gathered before the deletion, while the base pointers can still be compared with the list.
    std::vector<CNameList*> based;
    const NameListArray& lists = GetNameLists(kind);
    for (int i = 0; i < lists.GetCount(); ++i)
        if (lists.GetAt(i)->GetBasedOn() == list && lists.GetAt(i) != list)
            based.push_back(lists.GetAt(i));
    HWND tree = GetTree();
    HTREEITEM root = GetItem();
    // Climbs to the topmost ancestor, the root of the kind. For a list beneath another list, the
    // loop passes that list's item and stops at the root, whose handle stays valid after this node
    // is deleted.
    for (HTREEITEM up = GetParentTreeItem(this); up != nullptr;
         up = reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(up))))
        root = up;
    DeleteTreeNode(this);
    delete list;
    if (!based.empty() && root != nullptr) {
        for (CNameList* orphan : based)
            InsertTreeNode(new (std::nothrow) CNodeNameList(tree, kind, orphan), root, TVI_LAST);
        SortChildren(tree, root);
    }
    if (used)
        RefreshTreeLabels(InstrumentTree().instruments);
}

BOOL CNodeNameList::CanDropOn(const CTreeViewNode* dragged) const
{
    // The target may not have a base itself. This also keeps a loop from forming: after the drop
    // the chain runs from the dragged list to this one and ends there.
    if (m_list->IsGenerated() || m_list->GetBasedOn() != nullptr)
        return FALSE;
    const auto* node = dynamic_cast<const CNodeNameList*>(dragged);
    return node != nullptr && node != this && node->GetKind() == m_kind && node->GetList() != m_list
        && !node->GetList()->IsGenerated();
}

void CNodeNameList::DropOn(CTreeViewNode* dragged, HTREEITEM* select)
{
    auto* node = dynamic_cast<CNodeNameList*>(dragged);
    // Dropping a list on the base it already has ends here, before any question is asked.
    if (node == nullptr || node->GetList()->GetBasedOn() == m_list)
        return;
    CNameList* list = node->GetList();
    const std::string question
        = FormatInstrumentTreeString(kAskBaseOn, list->GetListName(), m_list->GetListName());
    if (NodeRootNamesAsk(question.c_str(), MB_ICONEXCLAMATION) != IDOK)
        return;
    list->SetBasedOn(m_list);
    SelectTreeNode(this);
    HTREEITEM item = InsertTreeNode(new (std::nothrow) CNodeNameList(GetTree(), m_kind, list), GetItem(), TVI_LAST);
    // The old node goes after the new one is in place; the list itself is untouched by this and
    // carries on under its new parent.
    DeleteTreeNode(node);
    SortChildren(GetTree(), GetItem());
    if (item != nullptr)
        *select = item;
    RefreshLabels();
}

/// Entries

std::string CNodeNameItem::GetText() const
{
    // Rename parses this form back through ParseEntry and BeginRename measures it, so a change of
    // the separator concerns all three.
    return std::to_string(m_number) + " = " + m_list->GetNameOrNumber(static_cast<int>(m_number));
}

int CNodeNameItem::GetImage(UINT) const
{
    return EntryImage(m_kind);
}

void CNodeNameItem::ShowInfo()
{
    ShowNameInfo(m_list->GetListName());
}

BOOL CNodeNameItem::CanRename() const
{
    return m_list->IsGenerated() ? FALSE : TRUE;
}

BOOL CNodeNameItem::CanCreateCopy() const
{
    return m_list->IsGenerated() ? FALSE : TRUE;
}

BOOL CNodeNameItem::CanDelete() const
{
    return m_list->IsGenerated() ? FALSE : TRUE;
}

void CNodeNameItem::BeginRename(const char* text)
{
    // Typing replaces the name and keeps the number and " = ".
    const std::string label = text ? text : "";
    const size_t equals = label.find('=');
    if (equals == std::string::npos)
        return;
    // In "12 = Flute" the "=" is at index 3, and 3 + 2 = 5 is where the name begins. The message
    // is posted, so it is handled after this call has returned.
    PostMessage(InstrumentTreeDialog(), CInstrumentTreeDlg::kSelectLabelText, static_cast<WPARAM>(equals + 2),
                reinterpret_cast<LPARAM>(GetTree()));
}

void CNodeNameItem::Rename(const char* text)
{
    if (!CanRename() || text == nullptr)
        return;
    int number = 0;
    std::string name;
    // Text that does not parse leaves an existing entry as it was and removes a new one.
    if (!ParseEntry(text, m_list->GetSize(), &number, &name)) {
        MessageBeep(MB_ICONEXCLAMATION);
        CancelNew();
        g_newEntry = false;
        return;
    }
    g_newEntry = false;
    // Tree and parent are read now, since later steps may delete this node before they are needed.
    HWND tree = GetTree();
    HTREEITEM parent = GetParentTreeItem(this);
    // Same number: just the name changes, and an empty name takes the entry out of the tree.
    if (static_cast<unsigned>(number) == m_number) {
        m_list->SetName(number, name);
        if (name.empty())
            DeleteTreeNode(this);
        RefreshLabels();
        return;
    }
    // Changing "5 = Kick" to "7 = Kick" clears 5 and writes 7, replacing whatever name 7 had.
    m_list->SetName(static_cast<int>(m_number), "");
    m_list->SetName(number, name);
    CNodeNameItem* existing = FindEntryNode(tree, parent, static_cast<unsigned>(number));
    if (name.empty()) {
        // Neither number keeps a name.
        if (existing != nullptr)
            DeleteTreeNode(existing);
        DeleteTreeNode(this);
    } else if (existing != nullptr) {
        // The number already has a node, which will show the new name after the refresh, so that
        // one is kept and this one goes; two nodes for one number are avoided.
        SelectTreeNode(existing);
        DeleteTreeNode(this);
    } else {
        // m_number is fixed for the life of a node, so a free number gets a new node, which is
        // then sorted into place.
        auto* node = new (std::nothrow) CNodeNameItem(tree, m_kind, m_list, static_cast<unsigned>(number));
        if (InsertTreeNode(node, parent, GetItem()) != nullptr)
            SelectTreeNode(node);
        DeleteTreeNode(this);
        SortChildren(tree, parent);
    }
    RefreshLabels();
}

void CNodeNameItem::CancelNew()
{
    if (!g_newEntry)
        return;
    g_newEntry = false;
    DeleteTreeNode(this);
}

void CNodeNameItem::CreateCopy()
{
    if (!CanCreateCopy())
        return;
    // Offers the following number, not a duplicate name: from 5 it opens 6. In a list of size 128,
    // entry 127 would need 128, so it just beeps, as it does when the next number has a name.
    const unsigned next = m_number + 1;
    if (next >= static_cast<unsigned>(m_list->GetSize()) || m_list->HasName(static_cast<int>(next))) {
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    NewEntry(GetTree(), m_kind, m_list, next, GetParentTreeItem(this), GetItem());
}

void CNodeNameItem::Delete()
{
    if (!CanDelete())
        return;
    // An empty name is how a number is removed from the list.
    m_list->SetName(static_cast<int>(m_number), "");
    DeleteTreeNode(this);
    RefreshLabels();
}

/// Bank-select methods

BOOL CNodeRootBankSel::CreateChildren()
{
    // Each number must have a case in BankSelectMethodText, or its node would have an empty label.
    for (int method = 0; method < 4; ++method)
        if (InsertTreeNode(new (std::nothrow) CNodeBankSelMethod(GetTree(), method), GetItem(), TVI_LAST) == nullptr)
            return FALSE;
    return TRUE;
}

int CNodeRootBankSel::GetImage(UINT state) const
{
    return NodeRootNamesFolderImage(state);
}

int CNodeBankSelMethod::GetImage(UINT) const
{
    return TreeImageIndex(kImageBankSelect);
}

// Roots appear in the order of these calls. CNodeNameList::Delete relies on each kind's root
// having no parent when it climbs the tree.
void FillNamesTree(HWND tree)
{
    InsertTreeNode(new (std::nothrow) CNodeRootPatchNames(tree), TVI_ROOT, TVI_LAST);
    InsertTreeNode(new (std::nothrow) CNodeRootNoteNames(tree), TVI_ROOT, TVI_LAST);
    InsertTreeNode(new (std::nothrow) CNodeRootCtrlNames(tree), TVI_ROOT, TVI_LAST);
    InsertTreeNode(new (std::nothrow) CNodeRootRpnNames(tree), TVI_ROOT, TVI_LAST);
    InsertTreeNode(new (std::nothrow) CNodeRootNrpnNames(tree), TVI_ROOT, TVI_LAST);
    InsertTreeNode(new (std::nothrow) CNodeRootBankSel(tree), TVI_ROOT, TVI_LAST);
}
