/*
 * Builds the editor's instruments tree and turns clicks, label edits, menu commands and drops on
 * its nodes into changes of the CInstrument objects. Nodes keep only an instrument pointer and
 * bank or patch numbers, and mostly read their text from the instrument, so a change is stored
 * there first and the node refreshed afterwards. Creating something inserts a node, raises one of
 * three file-wide flags and opens the label for editing; Rename then completes the item or
 * CancelNew takes it away, and both clear the flag. Labels and dropped lists for banks and patches
 * meet in AddBank and AddPatch, which store the list and find or insert the node in number order.
 */
#include "InstrMgr/CNodeInstr.h"

#include <cctype>
#include <new>

#include "InstrMgr/CBankNumberDlg.h"
#include "InstrMgr/CInstrument.h"
#include "InstrMgr/CInstrumentTreeDlg.h"
#include "InstrMgr/CNameList.h"
#include "InstrMgr/CNameMgr.h"
#include "InstrMgr/CNodeRootNames.h"
#include "InstrMgr/CPatchNumberDlg.h"
#include "InstrMgr/InstrumentDefinitions.h"
#include "InstrMgr/InstrumentFile.h"
#include "platform/commdlg/FileDialog.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/win/Input.h"
#include "platform/win/Menu.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

namespace {

// Set while a just-made instrument, bank or patch waits for its first label.
bool g_newInstrument = false;
bool g_newBank = false;
bool g_newPatch = false;

// Stands in the instrument list as a real name until Rename replaces it, so the name look-up in
// Rename can meet it too.
constexpr const char* kNewInstrumentName = "<type new name>";

// Wraps the tree view's neighbour query: TVGN_CHILD gives the first child of the item, TVGN_NEXT
// its next sibling, and null ends a walk.
HTREEITEM Next(HWND tree, HTREEITEM item, UINT relation)
{
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

int FolderImage(UINT state)
{
    return TreeImageIndex((state & TVIS_EXPANDED) ? kImageFolderOpen : kImageFolder);
}

// A bank or patch without a list shows an empty title after the equals sign.
std::string ListName(const CNameList* list)
{
    return list != nullptr ? list->GetListName() : std::string();
}

// -1, the entry for all numbers without their own, is shown as "*"; 5 gives "5". ParseNumberedList
// reads both forms back from an edited label.
std::string NumberText(int number)
{
    return number < 0 ? std::string("*") : std::to_string(number);
}

int Ask(const char* text, UINT icon)
{
    return MessageBox(InstrumentTreeDialog(), text, "", MB_OKCANCEL | icon);
}

// Null for a node that is no name list and for a list of another kind. CanDropOn and DropOn both
// go through here, so a drop is checked by the same rule that allowed it.
const CNodeNameList* DraggedList(const CTreeViewNode* dragged, NameListKind kind)
{
    const auto* node = dynamic_cast<const CNodeNameList*>(dragged);
    return node != nullptr && node->GetKind() == kind ? node : nullptr;
}

// "<number or *> = <list title>" with the number in -1..highest ("*" is -1) and a list of the array by that
// title; false for anything else.
bool ParseNumberedList(const char* text, int highest, const NameListArray& lists, int* number, CNameList** list)
{
    const std::string label = text ? text : "";
    // The first equals sign divides the label, so a list title may contain further ones.
    const size_t equals = label.find('=');
    if (label.empty() || equals == std::string::npos)
        return false;
    if (label[0] == '*') {
        *number = -1;
    } else if (std::isdigit(static_cast<unsigned char>(label[0]))) {
        // With highest 127, "12 = Drums" gives 12 and the title "Drums", while "200 = Drums" fails
        // at its third digit, since 200 > 127. Testing the limit after each digit also keeps a
        // long row of digits from overflowing the value.
        long long value = 0;
        size_t i = 0;
        for (; i < equals && std::isdigit(static_cast<unsigned char>(label[i])); ++i) {
            value = value * 10 + (label[i] - '0');
            if (value > highest)
                return false;
        }
        // Just blanks may stand between the number and the equals sign: "12a = Drums" is refused
        // here.
        if (!TrimDefinitionText(label.substr(i, equals - i)).empty())
            return false;
        *number = static_cast<int>(value);
    } else {
        // Neither "*" nor a digit comes first, so a typed "-1" or a leading blank is refused; "*"
        // is the one way to write -1.
        return false;
    }
    // The number may already be written when the title turns out to be unknown, so callers use the
    // results when true comes back and not otherwise.
    return FindNameList(lists, TrimDefinitionText(label.substr(equals + 1)), list) != FALSE;
}

CWnd* EditorWindow()
{
    return CWnd::FromHandle(InstrumentTreeDialog());
}

// A new instrument named "<type new name>" with the default lists and its node, waiting for its name.
void NewInstrument(HWND tree, HTREEITEM parent, HTREEITEM after)
{
    auto* instrument = new (std::nothrow) CInstrument(kNewInstrumentName);
    if (instrument == nullptr)
        return;
    // When the list refuses the instrument it still belongs to this function, which deletes it
    // before any node could point to it.
    if (!AddInstrument(GetInstrumentList(), instrument)) {
        delete instrument;
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    auto* node = new (std::nothrow) CNodeInstr(tree, instrument);
    if (InsertTreeNode(node, parent, after) == nullptr) {
        delete instrument;
        return;
    }
    SelectTreeNode(node);
    // Raised before the label edit starts, because Rename and CancelNew read it to tell a new
    // instrument from an existing one.
    g_newInstrument = true;
    EditTreeNode(node);
}

} // namespace

// Shared by the nodes below the root: whichever part is shown, the info field names the instrument
// it belongs to. The field may be absent, hence the null test.
void CNodeInstrPart::ShowInfo()
{
    if (InstrumentTree().instrumentInfo != nullptr)
        SetWindowText(InstrumentTree().instrumentInfo, m_instrument->GetName().c_str());
}

/// The root

BOOL CNodeRootInstruments::CreateChildren()
{
    // The default instrument is left out, so it can be neither renamed nor deleted from this tree.
    // TVI_SORT places each node by its text, whatever the order of the list.
    const InstrumentList& instruments = GetInstrumentList();
    for (int i = 0; i < instruments.GetCount(); ++i) {
        CInstrument* instrument = instruments.GetAt(i);
        if (instrument == GetDefaultInstrument())
            continue;
        if (InsertTreeNode(new (std::nothrow) CNodeInstr(GetTree(), instrument), GetItem(), TVI_SORT) == nullptr)
            return FALSE;
    }
    return TRUE;
}

int CNodeRootInstruments::GetImage(UINT state) const
{
    return FolderImage(state);
}

void CNodeRootInstruments::ShowInfo()
{
    if (InstrumentTree().instrumentInfo != nullptr)
        SetWindowText(InstrumentTree().instrumentInfo, "");
}

void CNodeRootInstruments::CreateChild()
{
    NewInstrument(GetTree(), GetItem(), TVI_FIRST);
}

/// Instruments

BOOL CNodeInstr::CreateChildren()
{
    HWND tree = GetTree();
    // All five children are allocated before the first is inserted, in the order they appear in
    // the tree.
    CTreeViewNode* children[] = {
        new (std::nothrow) CNodeInstrBankRoot(tree, m_instrument), new (std::nothrow) CNodeInstrCtrl(tree, m_instrument),
        new (std::nothrow) CNodeInstrRpn(tree, m_instrument),      new (std::nothrow) CNodeInstrNrpn(tree, m_instrument),
        new (std::nothrow) CNodeInstrBankSel(tree, m_instrument),
    };
    BOOL complete = TRUE;
    for (CTreeViewNode* child : children) {
        // After a failed insertion the remaining nodes have no tree to hold them and are deleted
        // here; the one that failed is left to InsertTreeNode.
        if (!complete)
            delete child;
        else if (InsertTreeNode(child, GetItem(), TVI_LAST) == nullptr)
            complete = FALSE;
    }
    return complete;
}

std::string CNodeInstr::GetText() const
{
    return m_instrument->GetName();
}

int CNodeInstr::GetImage(UINT) const
{
    return TreeImageIndex(kImageInstrument);
}

// Gives the instrument the cleaned text as its name. An empty name or one already in the list is
// refused: an existing instrument then keeps its old name, a new one is removed altogether.
void CNodeInstr::Rename(const char* text)
{
    const std::string name = CleanDefinitionName(text ? text : "");
    // An unchanged name ends the edit quietly. A new instrument does not take this way out, so a
    // placeholder left as it was goes on to the look-up, which also covers the instrument's own
    // entry.
    if (!g_newInstrument && name == m_instrument->GetName())
        return;
    CInstrument* existing = nullptr;
    if (name.empty() || FindInstrument(GetInstrumentList(), name, &existing)) {
        CancelNew(); // a new instrument goes, and this node with it
        // This node may be gone by now, so from here on just the local name and file-wide state
        // are used, no member.
        if (name.empty())
            MessageBeep(MB_ICONEXCLAMATION);
        else
            ShowInstrumentTreeMessage(InstrumentTreeString(kClashInstrument));
        g_newInstrument = false;
        return;
    }
    m_instrument->SetName(name);
    // The new name is set before the sort, as the siblings are ordered by their text. The info
    // field is refreshed afterwards for the same reason.
    SendMessage(GetTree(), TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(GetParentTreeItem(this)));
    ShowInfo();
    g_newInstrument = false;
}

// Does nothing for an instrument that already has its name, so it can be called whenever an edit
// is abandoned or refused.
void CNodeInstr::CancelNew()
{
    if (!g_newInstrument)
        return;
    g_newInstrument = false;
    // The pointer is copied out because the member goes with the node. The node is deleted before
    // the instrument, so the tree holds no node of an instrument that no longer exists.
    CInstrument* instrument = m_instrument;
    DeleteTreeNode(this);
    delete instrument;
}

// Inserts a fresh instrument directly after this one; the lists and settings of this instrument
// are not carried over.
void CNodeInstr::CreateCopy()
{
    NewInstrument(GetTree(), GetParentTreeItem(this), GetItem());
}

// Asks once for any instrument and a second time when a port or channel uses it. Cancelling either
// question leaves the instrument, its node and its assignments untouched.
void CNodeInstr::Delete()
{
    MessageBeep(MB_ICONEXCLAMATION);
    if (Ask(InstrumentTreeString(kAskDeleteInstrument), MB_ICONEXCLAMATION) != IDOK)
        return;
    if (NameMgr().IsInstrumentAssigned(m_instrument)) {
        MessageBeep(MB_ICONHAND);
        if (Ask(InstrumentTreeString(kAskDeleteUsedInstrument), MB_ICONHAND) != IDOK)
            return;
    }
    // Its ports and channels go to "<default>" as it goes.
    CInstrument* instrument = m_instrument;
    // Same order as in CancelNew: node first, then the instrument, through a pointer saved
    // beforehand.
    DeleteTreeNode(this);
    delete instrument;
}

void CNodeInstr::AddMenuItems(HMENU menu, UINT firstId)
{
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, firstId, InstrumentTreeString(kMenuExport));
}

// The node adds a single command of its own, export, with the first id; other ids are ignored.
void CNodeInstr::OnMenuItem(UINT id, UINT firstId)
{
    if (id != firstId)
        return;
    FileDialogRequest request;
    request.save = true;
    request.owner = InstrumentTreeDialog();
    request.title = InstrumentTreeString(kExportTitle);
    request.filter = InstrumentFileFilter();
    request.initialDir = InstrumentTree().folder;
    request.defaultExt = "INS";
    request.flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    std::string path;
    // Cancelling the dialog leaves the remembered folder as it was. Once a path is chosen its
    // folder is kept for the next dialog, even if the export fails.
    if (!RunFileDialog(request, path))
        return;
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    const BOOL written = ExportInstrument(path.c_str(), m_instrument->GetName());
    SetCursor(previous);
    InstrumentTree().folder = FolderOfPath(path);
    if (!written) {
        const std::string message = FormatInstrumentTreeString(kExportFailed, path);
        ShowInstrumentTreeMessage(message.c_str());
    }
}

/// Banks

BOOL CNodeInstrBankRoot::CreateChildren()
{
    HWND tree = GetTree();
    // The "*" node is inserted whether or not the map has an entry for it, and comes first.
    if (InsertTreeNode(new (std::nothrow) CNodeInstrBank(tree, m_instrument, -1), GetItem(), TVI_LAST) == nullptr)
        return FALSE;
    const auto& map = m_instrument->GetPatchNameMap();
    for (int i = 0; i < map.GetCount(); ++i) {
        int32_t key = 0;
        // Each key of the map is a packed bank number. -1 is skipped because the "*" node already
        // stands for it. The rest are appended in map order, and AddBank's search later counts on
        // ascending numbers.
        map.GetAssocAt(i, &key, nullptr);
        const int bank = CInstrument::KeyBank(key);
        if (bank == -1)
            continue;
        if (InsertTreeNode(new (std::nothrow) CNodeInstrBank(tree, m_instrument, bank), GetItem(), TVI_LAST) == nullptr)
            return FALSE;
    }
    return TRUE;
}

int CNodeInstrBankRoot::GetImage(UINT state) const
{
    return FolderImage(state);
}

void CNodeInstrBankRoot::CreateChild()
{
    if (m_instrument->GetPatchNameMap().GetCount() != 0) {
        MessageBeep(MB_ICONEXCLAMATION);
        ExpandTreeNode(this);
        return;
    }
    // After the "*" bank, which stays first.
    HWND tree = GetTree();
    HTREEITEM first = Next(tree, GetItem(), TVGN_CHILD);
    // The node proposes bank 0 and stores nothing yet; the instrument gets its entry when Rename
    // accepts the label.
    auto* node = new (std::nothrow) CNodeInstrBank(tree, m_instrument, 0);
    if (InsertTreeNode(node, GetItem(), first != nullptr ? first : TVI_FIRST) == nullptr)
        return;
    SelectTreeNode(node);
    g_newBank = true;
    EditTreeNode(node);
}

BOOL CNodeInstrBankRoot::CanDropOn(const CTreeViewNode* dragged) const
{
    return DraggedList(dragged, NameListKind::patch) != nullptr;
}

void CNodeInstrBankRoot::DropOn(CTreeViewNode* dragged, HTREEITEM* select)
{
    // A list dropped on the folder has no bank of its own, so the dialog starts at -1. The
    // selection moves just when a node comes back.
    if (const CNodeNameList* list = DraggedList(dragged, NameListKind::patch))
        if (HTREEITEM item = AddBank(-1, list->GetList(), true))
            *select = item;
}

// A cancelled dialog returns before anything is changed. Otherwise the list is stored first, so
// that a node inserted or refreshed below reads its new text from the instrument.
HTREEITEM CNodeInstrBankRoot::AddBank(int bank, CNameList* list, bool ask)
{
    if (ask) {
        CBankNumberDlg dialog(EditorWindow());
        dialog.m_bank = bank;
        if (dialog.DoModal() != IDOK)
            return nullptr;
        bank = dialog.m_bank;
    }
    m_instrument->SetPatchNames(bank, list);
    HWND tree = GetTree();
    HTREEITEM after = nullptr;
    // Walks the children in ascending order and remembers the last one with a smaller number. With
    // "*", 0 and 5 present, bank 3 passes "*" and 0, stops at 5 and is inserted after 0. A bank
    // already present is refreshed and answered without a second node.
    for (HTREEITEM i = Next(tree, GetItem(), TVGN_CHILD); i != nullptr; i = Next(tree, i, TVGN_NEXT)) {
        auto* node = dynamic_cast<CNodeInstrBank*>(GetTreeNode(tree, i));
        if (node == nullptr)
            continue;
        if (node->GetBank() == bank) {
            InvalidateTreeNode(node);
            return i;
        }
        if (node->GetBank() > bank)
            break;
        after = i;
    }
    auto* node = new (std::nothrow) CNodeInstrBank(tree, m_instrument, bank);
    HTREEITEM item = InsertTreeNode(node, GetItem(), after != nullptr ? after : TVI_FIRST);
    if (item != nullptr)
        SelectTreeNode(node);
    // Null here means that the node could not be inserted; the list is already stored by then.
    return item;
}

BOOL CNodeInstrBank::CreateChildren()
{
    return InsertTreeNode(new (std::nothrow) CNodeInstrPatchRoot(GetTree(), m_instrument, m_bank), GetItem(),
                          TVI_LAST)
                   != nullptr
               ? TRUE
               : FALSE;
}

std::string CNodeInstrBank::GetText() const
{
    return NumberText(m_bank) + " = " + ListName(m_instrument->GetPatchNames(m_bank));
}

int CNodeInstrBank::GetImage(UINT) const
{
    return TreeImageIndex(kImageInstrumentBank);
}

// Takes a label such as "5 = Piano", where the title must be that of an existing patch-name list.
// The change goes through the parent folder, since another number means another node at another
// place.
void CNodeInstrBank::Rename(const char* text)
{
    int number = 0;
    CNameList* list = nullptr;
    auto* root = dynamic_cast<CNodeInstrBankRoot*>(GetTreeNode(GetTree(), GetParentTreeItem(this)));
    // 16383 is the highest 14-bit bank number: 127 x 128 + 127, from a bank select MSB and LSB of
    // seven bits each.
    if (root == nullptr || !ParseNumberedList(text, 16383, GetPatchNameLists(), &number, &list)) {
        MessageBeep(MB_ICONEXCLAMATION);
        // Removes the node just when it is new; an existing bank keeps its number and list. The
        // node may be gone afterwards, so no member is used.
        CancelNew();
        g_newBank = false;
        return;
    }
    // Kept before the flag is cleared, because the renumbering below still has to know whether the
    // old number ever had an entry.
    const bool isNew = g_newBank;
    g_newBank = false;
    HTREEITEM item = root->AddBank(number, list, false);
    // Selected here as well, because AddBank does not select a node it merely found, and this node
    // may be deleted next.
    if (item != nullptr)
        SendMessage(GetTree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    // Bank 5 relabelled "8 = Piano" has by now got a node for 8, so the node for 5 goes.
    // Relabelling "*" adds the number and keeps "*", and an unchanged number keeps this node,
    // which AddBank found and refreshed.
    if (m_bank != -1 && m_bank != number) {
        // Renumbered: the old number's entry goes with its node, as the tree shows.
        if (!isNew)
            m_instrument->SetPatchNames(m_bank, nullptr);
        DeleteTreeNode(this);
    }
}

// No entry has to be removed from the instrument: a new bank is stored by Rename and not before.
void CNodeInstrBank::CancelNew()
{
    if (!g_newBank)
        return;
    g_newBank = false;
    DeleteTreeNode(this);
}

// True when the next number is in range and has no entry yet: bank 5 needs 6 to be free, "*" needs
// 0, and 16383 has no successor.
BOOL CNodeInstrBank::CanCreateCopy() const
{
    return m_bank < 16383 && !m_instrument->GetPatchNameMap().Lookup(CInstrument::PatchKey(m_bank + 1)) ? TRUE
                                                                                                          : FALSE;
}

// Proposes the next bank number right after this node. The list of this bank is not stored for it;
// the label the user confirms decides that.
void CNodeInstrBank::CreateCopy()
{
    if (!CanCreateCopy())
        return;
    auto* node = new (std::nothrow) CNodeInstrBank(GetTree(), m_instrument, m_bank + 1);
    if (InsertTreeNode(node, GetParentTreeItem(this), GetItem()) == nullptr)
        return;
    SelectTreeNode(node);
    g_newBank = true;
    EditTreeNode(node);
}

// The "*" bank cannot disappear: it goes back to the default patch names and its node stays. For a
// numbered bank the null list removes the entry, and the node follows.
void CNodeInstrBank::Delete()
{
    if (m_bank == -1) {
        m_instrument->SetPatchNames(-1, GetDefaultPatchNames());
        InvalidateTreeNode(this);
        return;
    }
    m_instrument->SetPatchNames(m_bank, nullptr);
    DeleteTreeNode(this);
}

void CNodeInstrBank::AddMenuItems(HMENU menu, UINT firstId)
{
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    // Patch -1 makes the drum mark apply to the bank as a whole; the nodes for patches use their
    // own number instead.
    AppendMenu(menu, MF_STRING | (m_instrument->IsDrumPatch(m_bank, -1) ? MF_CHECKED : 0), firstId,
               InstrumentTreeString(kMenuDrums));
}

void CNodeInstrBank::OnMenuItem(UINT id, UINT firstId)
{
    if (id == firstId)
        m_instrument->SetDrumPatch(m_bank, -1, m_instrument->IsDrumPatch(m_bank, -1) ? 0 : 1);
}

BOOL CNodeInstrBank::CanDropOn(const CTreeViewNode* dragged) const
{
    return DraggedList(dragged, NameListKind::patch) != nullptr;
}

void CNodeInstrBank::DropOn(CTreeViewNode* dragged, HTREEITEM* select)
{
    const CNodeNameList* list = DraggedList(dragged, NameListKind::patch);
    auto* root = dynamic_cast<CNodeInstrBankRoot*>(GetTreeNode(GetTree(), GetParentTreeItem(this)));
    if (list == nullptr || root == nullptr)
        return;
    // The dialog starts at this node's bank, but the user may choose another, so the list can end
    // up on a different node, which is then the one to select.
    if (HTREEITEM item = root->AddBank(m_bank, list->GetList(), true))
        *select = item;
}

/// Patches

BOOL CNodeInstrPatchRoot::CreateChildren()
{
    HWND tree = GetTree();
    if (InsertTreeNode(new (std::nothrow) CNodeInstrPatch(tree, m_instrument, m_bank, -1), GetItem(), TVI_LAST)
        == nullptr)
        return FALSE;
    // The note map holds the patches of all banks of the instrument, so keys of other banks are
    // passed over. In the folder of bank 2, a key for bank 2 and patch 10 gets a node, one for
    // bank 3 and patch 10 does not.
    const auto& map = m_instrument->GetNoteNameMap();
    for (int i = 0; i < map.GetCount(); ++i) {
        int32_t key = 0;
        map.GetAssocAt(i, &key, nullptr);
        if (CInstrument::KeyBank(key) != m_bank || CInstrument::KeyPatch(key) == -1)
            continue;
        auto* node = new (std::nothrow) CNodeInstrPatch(tree, m_instrument, m_bank, CInstrument::KeyPatch(key));
        if (InsertTreeNode(node, GetItem(), TVI_LAST) == nullptr)
            return FALSE;
    }
    return TRUE;
}

int CNodeInstrPatchRoot::GetImage(UINT state) const
{
    return FolderImage(state);
}

void CNodeInstrPatchRoot::CreateChild()
{
    if (m_instrument->GetNoteNameMap().GetCount() != 0) {
        MessageBeep(MB_ICONEXCLAMATION);
        ExpandTreeNode(this);
        return;
    }
    HWND tree = GetTree();
    HTREEITEM first = Next(tree, GetItem(), TVGN_CHILD);
    auto* node = new (std::nothrow) CNodeInstrPatch(tree, m_instrument, m_bank, 0);
    if (InsertTreeNode(node, GetItem(), first != nullptr ? first : TVI_FIRST) == nullptr)
        return;
    SelectTreeNode(node);
    g_newPatch = true;
    EditTreeNode(node);
}

BOOL CNodeInstrPatchRoot::CanDropOn(const CTreeViewNode* dragged) const
{
    return DraggedList(dragged, NameListKind::note) != nullptr;
}

void CNodeInstrPatchRoot::DropOn(CTreeViewNode* dragged, HTREEITEM* select)
{
    if (const CNodeNameList* list = DraggedList(dragged, NameListKind::note))
        if (HTREEITEM item = AddPatch(-1, list->GetList(), true))
            *select = item;
}

// Works as AddBank does, within this folder's bank: the number is settled first, then the list
// stored, then the node found or inserted in ascending order. With "*", 0 and 10 present, patch 4
// goes after 0.
HTREEITEM CNodeInstrPatchRoot::AddPatch(int patch, CNameList* list, bool ask)
{
    if (ask) {
        CPatchNumberDlg dialog(EditorWindow());
        dialog.m_patch = patch;
        if (dialog.DoModal() != IDOK)
            return nullptr;
        patch = dialog.m_patch;
    }
    m_instrument->SetNoteNames(m_bank, patch, list);
    HWND tree = GetTree();
    HTREEITEM after = nullptr;
    for (HTREEITEM i = Next(tree, GetItem(), TVGN_CHILD); i != nullptr; i = Next(tree, i, TVGN_NEXT)) {
        auto* node = dynamic_cast<CNodeInstrPatch*>(GetTreeNode(tree, i));
        if (node == nullptr)
            continue;
        if (node->GetPatch() == patch) {
            InvalidateTreeNode(node);
            return i;
        }
        if (node->GetPatch() > patch)
            break;
        after = i;
    }
    auto* node = new (std::nothrow) CNodeInstrPatch(tree, m_instrument, m_bank, patch);
    HTREEITEM item = InsertTreeNode(node, GetItem(), after != nullptr ? after : TVI_FIRST);
    if (item != nullptr)
        SelectTreeNode(node);
    return item;
}

std::string CNodeInstrPatch::GetText() const
{
    return NumberText(m_patch) + " = " + ListName(m_instrument->GetNoteNames(m_bank, m_patch));
}

int CNodeInstrPatch::GetImage(UINT) const
{
    return TreeImageIndex(kImageInstrumentPatch);
}

// The counterpart of the bank's Rename, with note-name lists and patch numbers up to 127, the
// highest MIDI program number.
void CNodeInstrPatch::Rename(const char* text)
{
    int number = 0;
    CNameList* list = nullptr;
    auto* root = dynamic_cast<CNodeInstrPatchRoot*>(GetTreeNode(GetTree(), GetParentTreeItem(this)));
    if (root == nullptr || !ParseNumberedList(text, 127, GetNoteNameLists(), &number, &list)) {
        MessageBeep(MB_ICONEXCLAMATION);
        CancelNew();
        g_newPatch = false;
        return;
    }
    const bool isNew = g_newPatch;
    g_newPatch = false;
    HTREEITEM item = root->AddPatch(number, list, false);
    if (item != nullptr)
        SendMessage(GetTree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    // Patch 3 relabelled "7 = Drums" loses its node, and its entry as well unless it was new and
    // never stored. "*" stays whatever number was typed.
    if (m_patch != -1 && m_patch != number) {
        if (!isNew)
            m_instrument->SetNoteNames(m_bank, m_patch, nullptr);
        DeleteTreeNode(this);
    }
}

void CNodeInstrPatch::CancelNew()
{
    if (!g_newPatch)
        return;
    g_newPatch = false;
    DeleteTreeNode(this);
}

// The bank is part of the key: patch 9 needs patch 10 to be free in this bank, whatever other
// banks hold.
BOOL CNodeInstrPatch::CanCreateCopy() const
{
    return m_patch < 127 && !m_instrument->GetNoteNameMap().Lookup(CInstrument::NoteKey(m_bank, m_patch + 1)) ? TRUE
                                                                                                               : FALSE;
}

void CNodeInstrPatch::CreateCopy()
{
    if (!CanCreateCopy())
        return;
    auto* node = new (std::nothrow) CNodeInstrPatch(GetTree(), m_instrument, m_bank, m_patch + 1);
    if (InsertTreeNode(node, GetParentTreeItem(this), GetItem()) == nullptr)
        return;
    SelectTreeNode(node);
    g_newPatch = true;
    EditTreeNode(node);
}

// "*" returns to the default note names and keeps its node; a numbered patch loses both entry and
// node.
void CNodeInstrPatch::Delete()
{
    if (m_patch == -1) {
        m_instrument->SetNoteNames(m_bank, -1, GetDefaultNoteNames());
        InvalidateTreeNode(this);
        return;
    }
    m_instrument->SetNoteNames(m_bank, m_patch, nullptr);
    DeleteTreeNode(this);
}

void CNodeInstrPatch::AddMenuItems(HMENU menu, UINT firstId)
{
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING | (m_instrument->IsDrumPatch(m_bank, m_patch) ? MF_CHECKED : 0), firstId,
               InstrumentTreeString(kMenuDrums));
}

void CNodeInstrPatch::OnMenuItem(UINT id, UINT firstId)
{
    if (id == firstId)
        m_instrument->SetDrumPatch(m_bank, m_patch, m_instrument->IsDrumPatch(m_bank, m_patch) ? 0 : 1);
}

BOOL CNodeInstrPatch::CanDropOn(const CTreeViewNode* dragged) const
{
    return DraggedList(dragged, NameListKind::note) != nullptr;
}

void CNodeInstrPatch::DropOn(CTreeViewNode* dragged, HTREEITEM* select)
{
    const CNodeNameList* list = DraggedList(dragged, NameListKind::note);
    auto* root = dynamic_cast<CNodeInstrPatchRoot*>(GetTreeNode(GetTree(), GetParentTreeItem(this)));
    if (list == nullptr || root == nullptr)
        return;
    if (HTREEITEM item = root->AddPatch(m_patch, list->GetList(), true))
        *select = item;
}

/// Controller, RPN and NRPN names

CNodeInstrCtrl::CNodeInstrCtrl(HWND tree, CInstrument* instrument)
    : CNodeInstrNames(tree, instrument, static_cast<int>(NameListKind::controller))
{
}

CNodeInstrRpn::CNodeInstrRpn(HWND tree, CInstrument* instrument)
    : CNodeInstrNames(tree, instrument, static_cast<int>(NameListKind::rpn))
{
}

CNodeInstrNrpn::CNodeInstrNrpn(HWND tree, CInstrument* instrument)
    : CNodeInstrNames(tree, instrument, static_cast<int>(NameListKind::nrpn))
{
}

std::string CNodeInstrNames::GetText() const
{
    // The kind given to the constructor picks the list; controller names take the default branch
    // here, in GetImage and in DropOn.
    switch (static_cast<NameListKind>(m_kind)) {
    case NameListKind::rpn:
        return "RPN Names = " + ListName(m_instrument->GetRpnNames());
    case NameListKind::nrpn:
        return "NRPN Names = " + ListName(m_instrument->GetNrpnNames());
    default:
        return "Controller Names = " + ListName(m_instrument->GetControllerNames());
    }
}

int CNodeInstrNames::GetImage(UINT) const
{
    switch (static_cast<NameListKind>(m_kind)) {
    case NameListKind::rpn:
        return TreeImageIndex(kImageInstrumentRpns);
    case NameListKind::nrpn:
        return TreeImageIndex(kImageInstrumentNrpns);
    default:
        return TreeImageIndex(kImageInstrumentControllers);
    }
}

BOOL CNodeInstrNames::CanDropOn(const CTreeViewNode* dragged) const
{
    return DraggedList(dragged, static_cast<NameListKind>(m_kind)) != nullptr;
}

// The output for a new selection is left unset, as the drop changes this very node and adds none.
// The node is refreshed because its text contains the list's title.
void CNodeInstrNames::DropOn(CTreeViewNode* dragged, HTREEITEM*)
{
    const CNodeNameList* node = DraggedList(dragged, static_cast<NameListKind>(m_kind));
    if (node == nullptr)
        return;
    switch (static_cast<NameListKind>(m_kind)) {
    case NameListKind::rpn:
        m_instrument->SetRpnNames(node->GetList());
        break;
    case NameListKind::nrpn:
        m_instrument->SetNrpnNames(node->GetList());
        break;
    default:
        m_instrument->SetControllerNames(node->GetList());
        break;
    }
    InvalidateTreeNode(this);
}

/// Bank-select method

std::string CNodeInstrBankSel::GetText() const
{
    return std::string("Bank Select Method = ") + BankSelectMethodText(m_instrument->GetBankSelMethod());
}

int CNodeInstrBankSel::GetImage(UINT) const
{
    return TreeImageIndex(kImageBankSelect);
}

// Bank-select methods are a node type of their own in the names tree, not a name list, so the type
// alone decides.
BOOL CNodeInstrBankSel::CanDropOn(const CTreeViewNode* dragged) const
{
    return dynamic_cast<const CNodeBankSelMethod*>(dragged) != nullptr ? TRUE : FALSE;
}

void CNodeInstrBankSel::DropOn(CTreeViewNode* dragged, HTREEITEM*)
{
    if (const auto* method = dynamic_cast<const CNodeBankSelMethod*>(dragged)) {
        m_instrument->SetBankSelMethod(method->GetMethod());
        InvalidateTreeNode(this);
    }
}

void FillInstrumentsTree(HWND tree)
{
    auto* root = new (std::nothrow) CNodeRootInstruments(tree);
    if (InsertTreeNode(root, TVI_ROOT, TVI_LAST) != nullptr)
        ExpandTreeNode(root);
}
