/*
 * Runs the modal editor of the instrument definitions, with one tree for instruments and one for
 * name lists. OnInitDialog puts the window handles and picture numbers in the shared
 * InstrumentTreeState, and OnDestroy clears the handles again. Keys, menu commands and label edits
 * are turned into calls on the CTreeViewNode concerned, which is first asked whether it allows the
 * action. OK writes the definitions to the user's file, and Import reads chosen instruments from
 * another file and refills both trees. OK and Cancel first end a running drag or label edit, and
 * close the dialog only when neither is active.
 */
#include "InstrMgr/CInstrumentTreeDlg.h"

#include <filesystem>
#include <new>
#include <vector>

#include "InstrMgr/CImportInstrumentsDlg.h"
#include "InstrMgr/CInstrument.h"
#include "InstrMgr/CNameMgr.h"
#include "InstrMgr/CNodeInstr.h"
#include "InstrMgr/CNodeRootNames.h"
#include "InstrMgr/IInstrMgrHostApp.h"
#include "InstrMgr/InstrumentDefinitions.h"
#include "InstrMgr/InstrumentFile.h"
#include "InstrMgr/TreeViewNode.h"
#include "foundation/Messages.h"
#include "foundation/ProgramResources.h"
#include "foundation/ResString.h"
#include "platform/commdlg/FileDialog.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CEdit.h"
#include "platform/win/Input.h"
#include "platform/win/Menu.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

namespace {

constexpr const char* kInstrumentTreeDlgResourceName = "instrument-editor-dialogs.txt";
constexpr UINT kInstrumentFilterString = 28110;

// The icon of each picture, in the image list's order.
constexpr int kIconIds[kTreeImages] = { 933, 934, 938, 939, 946, 948, 947, 940, 942, 941,
                                        930, 932, 931, 949, 951, 950, 943, 945, 944 };

// Set only between OnInitDialog and OnDestroy; null otherwise.
HWND g_dialog = nullptr;

// TRUE drops the typed text, FALSE keeps it. Both trees get the message because the editingLabel
// flag does not say which one is being edited.
void EndLabelEdits(BOOL cancel)
{
    const InstrumentTreeState& state = InstrumentTree();
    for (HWND tree : { state.instruments, state.names })
        if (tree != nullptr)
            SendMessage(tree, TVM_ENDEDITLABELNOW, cancel, 0);
}

} // namespace

InstrumentTreeState& InstrumentTree()
{
    // The state outlives the dialog, so the folder of the last import is still known the next time
    // it opens.
    static InstrumentTreeState state;
    return state;
}

int TreeImageIndex(TreeImage image)
{
    // The answer is -1 both for a number outside the table and for a picture whose icon did not
    // load.
    return image >= 0 && image < kTreeImages ? InstrumentTree().images[image] : -1;
}

HWND InstrumentTreeDialog()
{
    return g_dialog;
}

void ShowInstrumentTreeMessage(const char* text)
{
    if (IInstrMgrHostApp* host = GetInstrMgrHost())
        host->ShowMessageBox(text);
    else
        ShowMessage(kMessageExclamation, text);
}

std::string InstrumentFileFilter()
{
    char buffer[kResStringSize] = "";
    LoadFilterString(kInstrumentFilterString, buffer, sizeof buffer);
    // The list of NUL-ended fields ends with an empty one.
    size_t length = 0;
    // Stops at the first of two NULs in a row. For "A", NUL, "B", NUL, NUL that is length 3, and
    // the string returned has 5 characters, both end marks included.
    while (length + 1 < sizeof buffer && !(buffer[length] == '\0' && buffer[length + 1] == '\0'))
        ++length;
    // Built with an explicit length, since the text holds NULs that would otherwise cut it short.
    // If the buffer has no double NUL, the final two cannot be added and only the length reached
    // is returned.
    return std::string(buffer, length + 2 <= sizeof buffer ? length + 2 : length);
}

const char* InstrumentTreeString(InstrumentTreeText id)
{
    return LoadCachedString(id);
}

std::string FormatInstrumentTreeString(InstrumentTreeText id, const std::string& a, const std::string& b)
{
    // Each "%s" is replaced in turn, so that nothing in a path or title is read as a format.
    std::string text = InstrumentTreeString(id);
    size_t at = text.find("%s");
    if (at != std::string::npos) {
        text.replace(at, 2, a);
        // The search resumes behind the inserted text: "%s to %s" with "x%s" and "y" gives "x%s to
        // y", leaving the first value's own "%s" alone.
        at = text.find("%s", at + a.size());
        if (at != std::string::npos)
            text.replace(at, 2, b);
    }
    return text;
}

std::string FolderOfPath(const std::string& path)
{
    // Only '/' separates folders: "a/b/c.ins" gives "a/b", and a bare file name gives an empty
    // string.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

CInstrumentTreeDlg::CInstrumentTreeDlg(CInstrument* select, CWnd* parent)
    : CDialog(kTemplateId, parent), m_select(select)
{
    // The template has to be known before DoModal looks it up by its id.
    RegisterTemplates();
}

bool CInstrumentTreeDlg::RegisterTemplates()
{
    return RegisterDialogFile(kInstrumentTreeDlgResourceName, { kTemplateId });
}

BOOL CInstrumentTreeDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    g_dialog = m_hWnd;
    InstrumentTreeState& state = InstrumentTree();
    // A handle may be null when the control is absent, which is why later loops over the trees
    // test each one.
    state.instruments = ::GetDlgItem(m_hWnd, kInstrumentTree);
    state.names = ::GetDlgItem(m_hWnd, kNameTree);
    state.instrumentInfo = ::GetDlgItem(m_hWnd, kInstrumentInfo);
    state.nameInfo = ::GetDlgItem(m_hWnd, kNameInfo);
    // The state is shared by successive dialogs, so a flag left from an earlier one must not make
    // the first OK or Cancel end an edit that does not exist.
    state.editingLabel = false;
    SetDlgItemText(kInstrumentInfo, "");
    SetDlgItemText(kNameInfo, "");

    // An icon that cannot be loaded has no picture; the later ones take the next places.
    m_images.Create(16, 16, ILC_MASK, 1, 1);
    // The value is not used; only the address serves, as the instance handle LoadIcon is given.
    static int instance = 0;
    for (int i = 0; i < kTreeImages; ++i) {
        HICON icon = LoadIcon(&instance, MAKEINTRESOURCE(kIconIds[i]));
        // Index -1 appends the icon and returns its place. If the third icon fails, images[2] is
        // -1 and images[3] becomes 2, so pictures must be looked up through TreeImageIndex.
        state.images[i] = icon != nullptr ? ImageList_ReplaceIcon(m_images.GetSafeHandle(), -1, icon) : -1;
    }
    for (HWND tree : { state.instruments, state.names })
        if (tree != nullptr)
            ::SendMessage(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(m_images.GetSafeHandle()));

    FillTrees();

    // Runs after FillTrees because the items must exist. Only direct children of the first
    // top-level item are searched; if none holds the instrument, the selection is left as it is.
    if (m_select != nullptr && state.instruments != nullptr) {
        HTREEITEM root = reinterpret_cast<HTREEITEM>(::SendMessage(state.instruments, TVM_GETNEXTITEM, TVGN_ROOT, 0));
        for (HTREEITEM i = reinterpret_cast<HTREEITEM>(
                 ::SendMessage(state.instruments, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(root)));
             i != nullptr; i = reinterpret_cast<HTREEITEM>(
                               ::SendMessage(state.instruments, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(i)))) {
            auto* node = dynamic_cast<CNodeInstr*>(GetTreeNode(state.instruments, i));
            if (node != nullptr && node->GetInstrument() == m_select) {
                ::SendMessage(state.instruments, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(i));
                break;
            }
        }
    }
    return TRUE;
}

void CInstrumentTreeDlg::FillTrees()
{
    const InstrumentTreeState& state = InstrumentTree();
    if (state.instruments != nullptr)
        FillInstrumentsTree(state.instruments);
    if (state.names != nullptr)
        FillNamesTree(state.names);
}

// Deleting TVI_ROOT removes all items but keeps the controls, so FillTrees can follow. The handles
// come from the shared state and must still be set at this point.
void CInstrumentTreeDlg::EmptyTrees()
{
    const InstrumentTreeState& state = InstrumentTree();
    for (HWND tree : { state.instruments, state.names })
        if (tree != nullptr)
            ::SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
}

// Null while a label is being edited, since the focus is then in the edit control and not in the
// tree itself.
HWND CInstrumentTreeDlg::FocusedTree() const
{
    const InstrumentTreeState& state = InstrumentTree();
    const HWND focus = ::GetFocus();
    if (focus != nullptr && (focus == state.instruments || focus == state.names))
        return focus;
    return nullptr;
}

void CInstrumentTreeDlg::TreeKey(HWND tree, UINT key)
{
    // Every key acts on the selected node, so without a selection nothing happens.
    CTreeViewNode* node = nullptr;
    if (!GetSelectedTreeNode(tree, &node, nullptr))
        return;
    switch (key) {
    case VK_CONTROL:
        if (IsTreeDragging())
            UpdateTreeDragCursor();
        break;
    case VK_ESCAPE:
        if (IsTreeDragging())
            CancelTreeDrag(m_hWnd);
        break;
    case VK_INSERT:
        // The high bit of GetKeyState tells that Shift is held: Shift+Insert makes a child of the
        // node, Insert alone a copy of it.
        if (GetKeyState(VK_SHIFT) & 0x8000) {
            if (node->CanCreateChild())
                node->CreateChild();
            else
                MessageBeep(MB_ICONEXCLAMATION);
        } else if (node->CanCreateCopy()) {
            node->CreateCopy();
        } else {
            MessageBeep(MB_ICONEXCLAMATION);
        }
        break;
    case VK_DELETE:
        if (node->CanDelete())
            node->Delete();
        else
            MessageBeep(MB_ICONEXCLAMATION);
        break;
    case VK_F2:
        if (node->CanRename())
            EditTreeNode(node);
        else
            MessageBeep(MB_ICONEXCLAMATION);
        break;
    default:
        break;
    }
}

BOOL CInstrumentTreeDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    const InstrumentTreeState& state = InstrumentTree();
    // Only notifications from the two trees are handled here; those of other controls go to the
    // base class.
    if (header == nullptr || (header->hwndFrom != state.instruments && header->hwndFrom != state.names))
        return CDialog::OnNotify(wParam, lParam, result);
    // Has first choice of the tree notifications; whatever it handles never reaches the switch
    // below.
    if (HandleTreeNotify(header, result))
        return TRUE;
    switch (header->code) {
    case TVN_KEYDOWN:
        TreeKey(header->hwndFrom, reinterpret_cast<NMTVKEYDOWN*>(header)->wVKey);
        *result = 0;
        return TRUE;
    case TVN_BEGINLABELEDIT: {
        auto* di = reinterpret_cast<NMTVDISPINFO*>(header);
        CTreeViewNode* node = reinterpret_cast<CTreeViewNode*>(di->item.lParam);
        // A result of 1 makes the control refuse the edit, so editingLabel stays unset.
        if (node == nullptr || !node->CanRename()) {
            *result = 1;
            return TRUE;
        }
        node->BeginRename(di->item.pszText);
        // From here until the edit ends, OK and Cancel finish the edit instead of closing the
        // dialog.
        InstrumentTree().editingLabel = true;
        *result = 0;
        return TRUE;
    }
    case TVN_ENDLABELEDIT: {
        auto* di = reinterpret_cast<NMTVDISPINFO*>(header);
        CTreeViewNode* node = reinterpret_cast<CTreeViewNode*>(di->item.lParam);
        InstrumentTree().editingLabel = false;
        if (node != nullptr) {
            // The control passes a null text when the edit was cancelled. An empty text is not
            // null and goes to Rename.
            if (di->item.pszText == nullptr) {
                node->CancelNew();
            } else {
                // The copy keeps the new name independent of the control's buffer while Rename
                // works on the node.
                const std::string text = di->item.pszText;
                node->Rename(text.c_str());
            }
        }
        // The label is asked of the node again; the control keeps no text of its own.
        *result = 0;
        return TRUE;
    }
    case TVN_BEGINDRAG:
        // The tree where the drag starts is passed first and the opposite tree second.
        BeginTreeDrag(m_hWnd, header->hwndFrom, header->hwndFrom == state.instruments ? state.names : state.instruments,
                      reinterpret_cast<NMTREEVIEW*>(header));
        *result = 0;
        return TRUE;
    default:
        return CDialog::OnNotify(wParam, lParam, result);
    }
}

LRESULT CInstrumentTreeDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Carries the tree in lParam and the first character to select in wParam; -1 extends the
    // selection to the end. With wParam 3 the first three characters stay unselected. The edit
    // control is gone if the edit ended before the message arrived.
    if (message == kSelectLabelText) {
        auto tree = reinterpret_cast<HWND>(lParam);
        auto edit = reinterpret_cast<HWND>(::SendMessage(tree, TVM_GETEDITCONTROL, 0, 0));
        if (edit != nullptr)
            ::SendMessage(edit, EM_SETSEL, wParam, -1);
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CInstrumentTreeDlg::OnContextMenu(CWnd*, CPoint point)
{
    const InstrumentTreeState& state = InstrumentTree();
    HWND tree = nullptr;
    HTREEITEM item = nullptr;
    for (HWND candidate : { state.instruments, state.names }) {
        if (candidate == nullptr)
            continue;
        // The point arrives in screen coordinates and is converted anew for each tree, as the hit
        // test expects client coordinates.
        TVHITTESTINFO info;
        info.pt = POINT { point.x, point.y };
        ::ScreenToClient(candidate, &info.pt);
        ::SendMessage(candidate, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info));
        // The space to the right of an item and its indentation count as the item. A click on the
        // expand button or below the last item opens no menu.
        if (info.hItem != nullptr && (info.flags & (TVHT_ONITEM | TVHT_ONITEMRIGHT | TVHT_ONITEMINDENT))) {
            tree = candidate;
            item = info.hItem;
            break;
        }
    }
    // The item is selected and its tree focused before the menu opens, because OnCommand finds its
    // node through the focus and the selection.
    if (tree == nullptr)
        return;
    ::SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    ::SetFocus(tree);
    CTreeViewNode* node = GetTreeNode(tree, item);
    if (node == nullptr)
        return;
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr)
        return;
    // Actions the node does not allow are shown greyed, except for the add entry, which is left
    // out altogether.
    const auto flags = [](BOOL enabled) { return MF_STRING | (enabled ? 0u : MF_GRAYED); };
    std::string text = FormatInstrumentTreeString(kMenuNew, node->GetKindText());
    AppendMenu(menu, flags(node->CanCreateCopy()), kNew, text.c_str());
    if (node->CanCreateChild()) {
        text = FormatInstrumentTreeString(kMenuAdd, node->GetChildKindText());
        AppendMenu(menu, MF_STRING, kAdd, text.c_str());
    }
    AppendMenu(menu, flags(node->CanDelete()), kDelete, InstrumentTreeString(kMenuDelete));
    AppendMenu(menu, flags(node->CanRename()), kEdit, InstrumentTreeString(kMenuEdit));
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, kExpand, InstrumentTreeString(kMenuExpand));
    AppendMenu(menu, MF_STRING, kExpandAll, InstrumentTreeString(kMenuExpandAll));
    AppendMenu(menu, MF_STRING, kCollapse, InstrumentTreeString(kMenuCollapse));
    AppendMenu(menu, MF_STRING, kCollapseAll, InstrumentTreeString(kMenuCollapseAll));
    // The node numbers its own entries from kFirstNodeCommand, and OnCommand hands the same base
    // back to OnMenuItem so that the node can tell which was chosen.
    node->AddMenuItems(menu, kFirstNodeCommand);
    // The choice comes back as a WM_COMMAND to this dialog, not as a return value. That message
    // carries only the id, so the menu can be destroyed right away.
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_LEFTBUTTON, point.x, point.y, 0, m_hWnd, nullptr);
    DestroyMenu(menu);
}

BOOL CInstrumentTreeDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(static_cast<DWORD>(wParam));
    // A control's command carries its window handle in lParam, a menu's carries 0, so this branch
    // answers only to a control.
    if (id == kImport && lParam != 0) {
        Import();
        return TRUE;
    }
    if (id < kNew || id > kLastNodeCommand)
        return CDialog::OnCommand(wParam, lParam);
    CTreeViewNode* node = nullptr;
    HWND tree = FocusedTree();
    // With the focus elsewhere or nothing selected, the command counts as handled but does
    // nothing.
    if (tree == nullptr || !GetSelectedTreeNode(tree, &node, nullptr))
        return TRUE;
    // The node is asked again before each change, since the command acts on what is selected now
    // and keeps no link to the node the menu was built for.
    switch (id) {
    case kNew:
        if (node->CanCreateCopy())
            node->CreateCopy();
        break;
    case kAdd:
        if (node->CanCreateChild()) {
            // The branch is opened before the child is made, so that the new item does not start
            // out under a closed parent.
            ExpandTreeNode(node);
            node->CreateChild();
        }
        break;
    case kDelete:
        if (node->CanDelete())
            node->Delete();
        break;
    case kEdit:
        if (node->CanRename())
            EditTreeNode(node);
        break;
    case kExpand:
        ExpandTreeNode(node);
        break;
    case kExpandAll:
        ExpandTreeNodeAll(node);
        break;
    case kCollapse:
        CollapseTreeNode(node);
        break;
    case kCollapseAll:
        CollapseTreeNodeAll(node);
        break;
    default:
        // Every remaining id of the range is taken as one of the node's own entries.
        node->OnMenuItem(id, kFirstNodeCommand);
        break;
    }
    return TRUE;
}

void CInstrumentTreeDlg::OnMouseMove(UINT flags, CPoint point)
{
    if (IsTreeDragging())
        TreeDragMove(m_hWnd, point.x, point.y);
    else
        CDialog::OnMouseMove(flags, point);
}

void CInstrumentTreeDlg::OnLButtonUp(UINT flags, CPoint point)
{
    if (IsTreeDragging()) {
        EndTreeDrag(m_hWnd);
    } else {
        CDialog::OnLButtonUp(flags, point);
    }
}

// Windows sends this when the dialog has to give up a mode such as mouse capture, so a drag cannot
// go on. The base class still gets the message.
void CInstrumentTreeDlg::OnCancelMode()
{
    CancelTreeDrag(m_hWnd);
    CDialog::OnCancelMode();
}

void CInstrumentTreeDlg::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    // Serves the case where the dialog itself has the keyboard focus; with the focus in a tree,
    // the same keys arrive through TreeKey.
    if (key == VK_CONTROL)
        UpdateTreeDragCursor();
    else if (key == VK_ESCAPE)
        CancelTreeDrag(m_hWnd);
    else
        CDialog::OnKeyDown(key, repeat, flags);
}

void CInstrumentTreeDlg::OnKeyUp(UINT key, UINT repeat, UINT flags)
{
    // The trees' key notification reports presses only, so a release of Ctrl is dealt with here.
    if (key == VK_CONTROL)
        UpdateTreeDragCursor();
    else
        CDialog::OnKeyUp(key, repeat, flags);
}

void CInstrumentTreeDlg::OnOK()
{
    // One OK does one thing: it cancels a drag, or accepts a label edit, or saves and closes.
    // Pressing Enter in a label therefore keeps the dialog open.
    if (IsTreeDragging()) {
        CancelTreeDrag(m_hWnd);
        return;
    }
    if (InstrumentTree().editingLabel) {
        EndLabelEdits(FALSE);
        // Ending the edit normally clears the flag through TVN_ENDLABELEDIT. Clearing it here too
        // means the next OK goes on to save even if no tree sent that notification.
        InstrumentTree().editingLabel = false;
        return;
    }
    const std::string path = UserDefinitionsPath();
    IInstrMgrHostApp* host = GetInstrMgrHost();
    // The text is passed as an argument to "%s", so a percent sign in the path is not read as a
    // format.
    if (host != nullptr)
        host->ShowStatus("%s", FormatInstrumentTreeString(kWritingStatus, path).c_str());
    // The overload with an error code does not throw. The code is not examined; the result of the
    // write below decides whether saving worked.
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    const BOOL written = WriteInstrumentDefinitions(path.c_str());
    // The status text is cleared before the result is looked at, so it does not stay behind the
    // failure message.
    if (host != nullptr)
        host->ShowStatus(nullptr);
    if (!written) {
        // The file that was there stays as it was; the edits stay here to be saved again.
        const std::string text = FormatInstrumentTreeString(kSaveFailed, path);
        ShowInstrumentTreeMessage(text.c_str());
        return;
    }
    // The host is told only after a successful write, and while the dialog is still open.
    if (host != nullptr)
        host->OnDefinitionsSaved();
    EndDialog(IDOK);
}

void CInstrumentTreeDlg::OnCancel()
{
    if (IsTreeDragging()) {
        CancelTreeDrag(m_hWnd);
        return;
    }
    // As in OnOK, the first Cancel ends only the edit, but here the typed text is dropped.
    if (InstrumentTree().editingLabel) {
        EndLabelEdits(TRUE);
        InstrumentTree().editingLabel = false;
        return;
    }
    // No file is written on this path, and this method does not itself undo edits already made.
    // RunInstrumentTreeDlg returns FALSE to its caller.
    EndDialog(IDCANCEL);
}

void CInstrumentTreeDlg::Import()
{
    const InstrumentTreeState& state = InstrumentTree();
    // Moves the focus from the Import button to the instrument tree. TRUE says that wParam is a
    // window handle and not a direction.
    if (state.instruments != nullptr)
        ::SendMessage(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(state.instruments), TRUE);
    FileDialogRequest request;
    request.owner = m_hWnd;
    request.title = InstrumentTreeString(kImportTitle);
    request.filter = InstrumentFileFilter();
    // Starts in the folder of the last import; the text is empty before the first one.
    request.initialDir = state.folder;
    request.defaultExt = "INS";
    request.flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    std::string path;
    if (!RunFileDialog(request, path))
        return;
    std::vector<std::string> names;
    // Leaves before anything is changed, so the definitions and both trees stay as they were.
    if (!ReadInstrumentNames(path.c_str(), &names))
        return;
    if (names.empty()) {
        ShowInstrumentTreeMessage(InstrumentTreeString(kNoInstrumentsInFile));
        return;
    }
    // The picker gets the address of the list, and the same list then goes to ImportInstruments,
    // so what the picker leaves in it is what is imported.
    CImportInstrumentsDlg picker(&names, this);
    if (picker.DoModal() != IDOK)
        return;
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    ImportInstruments(path.c_str(), names);
    // Remembered only once an import was confirmed; cancelling either dialog keeps the earlier
    // folder.
    InstrumentTree().folder = FolderOfPath(path);
    SetCursor(previous);

    // Painting is switched off while the trees are emptied and refilled, so the steps in between
    // are not shown.
    for (HWND tree : { state.instruments, state.names })
        if (tree != nullptr)
            ::SendMessage(tree, WM_SETREDRAW, FALSE, 0);
    // All items are rebuilt from the definitions instead of adding the new ones, so this method
    // does not carry over which branches were open.
    EmptyTrees();
    FillTrees();
    // Painting must be switched on again for each tree, or it would stay frozen. The redraw is
    // asked for explicitly because changes made meanwhile were not painted.
    for (HWND tree : { state.instruments, state.names }) {
        if (tree == nullptr)
            continue;
        ::SendMessage(tree, WM_SETREDRAW, TRUE, 0);
        ::RedrawWindow(tree, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
    }
}

void CInstrumentTreeDlg::OnDestroy()
{
    // A drag involves the trees, so it is ended while their items and handles still exist.
    CancelTreeDrag(m_hWnd);
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    // Must come before the handles are cleared, as EmptyTrees skips a null tree and would leave
    // the items in place.
    EmptyTrees();
    InstrumentTreeState& state = InstrumentTree();
    state.instruments = state.names = state.instrumentInfo = state.nameInfo = nullptr;
    state.editingLabel = false;
    // A tree view does not destroy an image list set on it, so the dialog deletes its own.
    m_images.DeleteImageList();
    g_dialog = nullptr;
    SetCursor(previous);
    CDialog::OnDestroy();
}

// FALSE means either that there are no definitions to edit or that the dialog was not closed by a
// successful save. With a null select, no instrument is looked for at the start.
BOOL RunInstrumentTreeDlg(CInstrument* select, CWnd* parent)
{
    if (!InstrumentDefinitionsExist())
        return FALSE;
    CInstrumentTreeDlg dialog(select, parent);
    return dialog.DoModal() == IDOK ? TRUE : FALSE;
}
