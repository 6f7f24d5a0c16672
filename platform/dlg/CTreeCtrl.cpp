/*
 * Implements a tree control as a window class of its own, with a Qt tree view that only displays
 * it. CTreeCtrl turns its calls into TVM_ messages; TreeWindow::Proc receives them, changes the
 * items it owns and announces the change to TreeModel, through which the view reads labels,
 * pictures and states back. An item handle is the plain address of an owned item, and a set of
 * live handles tells which ones may be followed. Notifications run the parent's code, which may
 * delete items or the whole window, so methods look handles up again after sending one. Changes to
 * the item vectors have to stand between the model's begin and end calls.
 */
#include "platform/dlg/CTreeCtrl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QAbstractItemModel>
#include <QFont>
#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QScrollBar>
#include <QTreeView>

#include "platform/core/Ansi.h"
#include "platform/dlg/CEdit.h"
#include "platform/dlg/ControlWindow.h"
#include "platform/dlg/DialogWindow.h"
#include "platform/gdi/CDC.h"
#include "platform/shell/SystemMetrics.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "platform/win/WindowTable.h"

// One item of the tree; its address is the HTREEITEM that callers hold. The parent's children
// vector owns it, or m_roots for a top-level item. Sorting and inserting move only the owning
// pointers, so a handle stays good until the item is deleted.
struct TreeItemObject {
    TreeItemObject* parent { nullptr };
    std::vector<std::unique_ptr<TreeItemObject>> children;
    std::string text;
    // When set, text stays empty and LabelOf asks the parent for the label each time it is needed.
    bool textCallback { false };
    int image { 0 };
    int selectedImage { 0 };
    int childrenFlag { -2 }; // -2: as the children inserted say; -1: asked of the parent; 0 or 1 given
    UINT state { 0 };
    LPARAM param { 0 };
};

namespace {

// Size of the label buffers with the closing zero, so a label typed in the editor has at most 259
// characters.
constexpr int kMaxLabel = 260;
// How far the pointer moves with the button held before a press becomes a drag.
constexpr int kDragDistance = 4;

class TreeWindow;

// The native view's picture of the items, asking the control for what it shows.
class TreeModel : public QAbstractItemModel {
public:
    explicit TreeModel(TreeWindow* tree) : m_tree(tree) {}

    QModelIndex index(int row, int column, const QModelIndex& parent) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex&) const override { return 1; }
    QVariant data(const QModelIndex& index, int role) const override;
    bool hasChildren(const QModelIndex& parent) const override;
    Qt::ItemFlags flags(const QModelIndex&) const override { return Qt::ItemIsEnabled | Qt::ItemIsSelectable; }

    // Answers an invalid index for a null or dead handle. Qt reads an invalid index as the root,
    // which is why a null parent can be passed to BeginInsert and BeginRemove for the top level.
    QModelIndex IndexOf(HTREEITEM item) const;
    // Has to run before the siblings vector changes, with EndInsert after it; the view relies on
    // the row count being the old one until then. One row is announced at a time.
    void BeginInsert(HTREEITEM parent, int row) { beginInsertRows(IndexOf(parent), row, row); }
    void EndInsert() { endInsertRows(); }
    void BeginRemove(HTREEITEM parent, int row) { beginRemoveRows(IndexOf(parent), row, row); }
    void EndRemove() { endRemoveRows(); }
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    void Changed(HTREEITEM item)
    {
        const QModelIndex i = IndexOf(item);
        if (i.isValid())
            emit dataChanged(i, i);
    }

private:
    TreeWindow* m_tree;
};

// Where the tree's label editor came from, so that its keys end the edit.
struct LabelEditor {
    HWND tree { nullptr };
    WNDPROC old { nullptr };
};
// Keyed by the editor's window. EditLabel adds the entry and EndEdit removes it; in between,
// LabelEditProc finds the tree and the edit field's former procedure here.
std::map<HWND, LabelEditor> g_editors;

LRESULT LabelEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// A tree control. The items, their states, the caret and the first shown row are kept here; the native view
// shows them, asking for callback texts and images as it paints. Input is handled here, as the editor's code
// expects of a tree: the parent hears of every selection, expansion, label edit and drag and may refuse.
class TreeWindow : public ControlWindow {
public:
    using ControlWindow::ControlWindow;

    // OnCreate makes the view the model's QObject parent once the view is hosted, and Qt then
    // deletes the model with it. Only a model that never got such a parent is deleted here;
    // otherwise it would be freed twice.
    ~TreeWindow() override
    {
        // A model lent to the native view goes with the view.
        if (m_model && !m_model->QObject::parent())
            delete m_model;
    }

    const std::vector<std::unique_ptr<TreeItemObject>>& Siblings(HTREEITEM parent) const
    {
        // A null parent stands for the top level throughout the class.
        return parent ? parent->children : m_roots;
    }
    int RowOf(HTREEITEM item) const
    {
        // A linear search among the siblings. It reads item->parent, so the handle must be a live
        // one.
        const auto& siblings = Siblings(item->parent);
        for (size_t i = 0; i < siblings.size(); ++i)
            if (siblings[i].get() == item)
                return static_cast<int>(i);
        return -1;
    }
    // Looks the address up without following it, so it can be asked about a handle whose item is
    // already gone.
    bool Valid(HTREEITEM item) const { return item && m_items.count(item); }

    LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case TVM_INSERTITEM:
            return reinterpret_cast<LRESULT>(Insert(reinterpret_cast<const TVINSERTSTRUCT*>(lParam)));
        case TVM_DELETEITEM: {
            auto item = reinterpret_cast<HTREEITEM>(lParam);
            // A null handle empties the whole tree, just as TVI_ROOT does.
            if (!item || item == TVI_ROOT) {
                DeleteAll();
                return TRUE;
            }
            // Delete returns nothing; the comma expression makes the answer TRUE after it has run.
            return Valid(item) ? (Delete(item), TRUE) : FALSE;
        }
        case TVM_EXPAND:
            return Expand(reinterpret_cast<HTREEITEM>(lParam), static_cast<UINT>(wParam)) ? TRUE : FALSE;
        case TVM_GETITEMRECT: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (!r)
                return FALSE;
            // The caller stores the item handle in the first bytes of the rectangle that will
            // receive the answer. It is copied out before ItemRect writes there, and with memcpy
            // because the memory is a RECT and not a handle.
            HTREEITEM item = nullptr;
            std::memcpy(&item, static_cast<const void*>(r), sizeof item);
            return ItemRect(item, *r, wParam != 0) ? TRUE : FALSE;
        }
        case TVM_GETCOUNT:
            return static_cast<LRESULT>(m_items.size());
        case TVM_GETINDENT:
            return m_indent;
        case TVM_SETINDENT:
            // Indents below 5 pixels are raised to 5.
            m_indent = std::max(5, static_cast<int>(wParam));
            if (m_view)
                m_view->setIndentation(m_indent);
            return 0;
        case TVM_GETIMAGELIST:
            return reinterpret_cast<LRESULT>(wParam == TVSIL_STATE ? m_stateImages : m_images);
        case TVM_SETIMAGELIST: {
            // The slot is a reference, so one piece of code swaps either list. The old list goes
            // back to the caller and is not destroyed here.
            HIMAGELIST& slot = wParam == TVSIL_STATE ? m_stateImages : m_images;
            HIMAGELIST old = slot;
            slot = reinterpret_cast<HIMAGELIST>(lParam);
            Refresh();
            return reinterpret_cast<LRESULT>(old);
        }
        case TVM_GETNEXTITEM:
            return reinterpret_cast<LRESULT>(Next(reinterpret_cast<HTREEITEM>(lParam), static_cast<UINT>(wParam)));
        case TVM_SELECTITEM:
            return Select(reinterpret_cast<HTREEITEM>(lParam), static_cast<UINT>(wParam)) ? TRUE : FALSE;
        case TVM_GETITEM:
            return GetItem(reinterpret_cast<TVITEM*>(lParam)) ? TRUE : FALSE;
        case TVM_SETITEM:
            return SetItem(reinterpret_cast<const TVITEM*>(lParam)) ? TRUE : FALSE;
        case TVM_GETITEMSTATE: {
            auto item = reinterpret_cast<HTREEITEM>(wParam);
            return Valid(item) ? static_cast<LRESULT>(item->state & static_cast<UINT>(lParam)) : 0;
        }
        case TVM_EDITLABEL:
            return reinterpret_cast<LRESULT>(EditLabel(reinterpret_cast<HTREEITEM>(lParam)));
        case TVM_GETEDITCONTROL:
            return reinterpret_cast<LRESULT>(m_edit);
        case TVM_ENDEDITLABELNOW:
            return EndEdit(wParam != 0) ? TRUE : FALSE;
        case TVM_GETVISIBLECOUNT:
            return VisibleRows();
        case TVM_HITTEST: {
            auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
            if (!info)
                return 0;
            info->hItem = HitTest(info->pt, info->flags);
            return reinterpret_cast<LRESULT>(info->hItem);
        }
        case TVM_CREATEDRAGIMAGE:
            return reinterpret_cast<LRESULT>(DragImage(reinterpret_cast<HTREEITEM>(lParam)));
        case TVM_SORTCHILDREN:
            return Sort(reinterpret_cast<HTREEITEM>(lParam), wParam != 0) ? TRUE : FALSE;
        case TVM_SORTCHILDRENCB:
            return SortByCallback(reinterpret_cast<const TVSORTCB*>(lParam), wParam != 0) ? TRUE : FALSE;
        case TVM_ENSUREVISIBLE:
            return EnsureVisible(reinterpret_cast<HTREEITEM>(lParam)) ? TRUE : FALSE;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            ButtonDown(message == WM_LBUTTONDBLCLK, POINT { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) });
            return 0;
        case WM_MOUSEMOVE:
            MouseMoved(wParam, POINT { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) });
            return 0;
        case WM_LBUTTONUP:
            ButtonUp();
            return 0;
        case WM_RBUTTONDOWN:
            SetFocus(m_hwnd);
            return 0;
        case WM_RBUTTONUP: {
            NMHDR nm;
            // A nonzero answer to NM_RCLICK means the parent has dealt with the click. Otherwise
            // WM_CONTEXTMENU follows, if the window still exists after the notification, with the
            // point turned into screen coordinates as that message carries them.
            if (!SendNotify(nm, NM_RCLICK) && IsWindow(m_hwnd)) {
                POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
                ClientToScreen(m_hwnd, &p);
                SendMessage(m_hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_hwnd), MAKELPARAM(p.x, p.y));
            }
            return 0;
        }
        case WM_MOUSEWHEEL:
            // Three rows for each full wheel notch: with m_top at 10, a delta of 120 scrolls to
            // row 7 and one of -120 to row 13. The division is in whole numbers, so a delta of 60
            // moves nothing.
            ScrollTo(m_top - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3);
            return 0;
        case WM_KEYDOWN:
            KeyDown(static_cast<UINT>(wParam));
            return 0;
        // Keys are handled on WM_KEYDOWN; these two are swallowed so that default handling does
        // not act on them as well.
        case WM_CHAR:
        case WM_KEYUP:
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: {
            // Default handling runs first, so the parent hears of the focus change after the
            // control has processed it.
            LRESULT r = Default(message, wParam, lParam);
            NMHDR nm;
            SendNotify(nm, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
            return r;
        }
        case WM_SETREDRAW:
            if (m_view)
                m_view->setUpdatesEnabled(wParam != 0);
            return DefWindowProc(m_hwnd, message, wParam, lParam);
        case WM_DESTROY:
            // Every item goes with the control, and the parent hears of each.
            EndEdit(true);
            // Has to come before the default handling, while the items and the window are still
            // there for the TVN_DELETEITEM notifications.
            DeleteAll();
            return Default(message, wParam, lParam);
        default:
            return Default(message, wParam, lParam);
        }
    }

    /// Asked by the native view.
    std::string LabelOf(HTREEITEM item)
    {
        if (!item->textCallback)
            return item->text;
        // Zeroed, so a parent that leaves the request unanswered yields an empty label.
        char buffer[kMaxLabel] = {};
        NMTVDISPINFO di;
        di.item.mask = TVIF_TEXT;
        di.item.hItem = item;
        // The state and the parent's own value go along, so that the parent can tell what the item
        // stands for without asking back.
        di.item.state = item->state;
        di.item.lParam = item->param;
        di.item.pszText = buffer;
        di.item.cchTextMax = kMaxLabel;
        SendNotify(di.hdr, TVN_GETDISPINFO);
        // A null answer, or the callback marker handed back, counts as no label; the marker is not
        // a pointer to text and must not be read.
        if (!di.item.pszText || di.item.pszText == LPSTR_TEXTCALLBACK)
            return std::string();
        // The parent may answer with its own text instead of filling the buffer.
        const char* text = di.item.pszText;
        // The length is bounded in both cases: 259 characters when the parent filled the buffer
        // here, 4096 when it pointed to a text of its own.
        return std::string(text, strnlen(text, di.item.pszText == buffer ? kMaxLabel - 1 : 4096));
    }

    int ImageOf(HTREEITEM item, bool selected)
    {
        // Each item has two picture numbers, and either may be I_IMAGECALLBACK on its own, in
        // which case only that one is asked of the parent.
        const int given = selected ? item->selectedImage : item->image;
        if (given != I_IMAGECALLBACK)
            return given;
        NMTVDISPINFO di;
        di.item.mask = selected ? TVIF_SELECTEDIMAGE : TVIF_IMAGE;
        di.item.hItem = item;
        di.item.state = item->state;
        di.item.lParam = item->param;
        SendNotify(di.hdr, TVN_GETDISPINFO);
        return selected ? di.item.iSelectedImage : di.item.iImage;
    }

    bool HasChildren(HTREEITEM item)
    {
        // Real children settle the question before the flag is looked at, so an item with children
        // and a flag of 0 still answers true.
        if (!item->children.empty())
            return true;
        if (item->childrenFlag == I_CHILDRENCALLBACK) {
            NMTVDISPINFO di;
            di.item.mask = TVIF_CHILDREN;
            di.item.hItem = item;
            di.item.lParam = item->param;
            SendNotify(di.hdr, TVN_GETDISPINFO);
            return di.item.cChildren != 0;
        }
        // With no children inserted, only a given flag of 1 answers true; 0 and the initial -2
        // answer false.
        return item->childrenFlag > 0;
    }

    QPixmap PictureOf(HTREEITEM item)
    {
        if (!m_images)
            return QPixmap();
        // The caret item shows its selected picture, the others their normal one. A caret change
        // therefore has to repaint both the old and the new item, which SelectCaret does through
        // Changed.
        const int index = ImageOf(item, item == m_caret);
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        if (!ImageList_GetPixels(m_images, index, pixels, w, h))
            return QPixmap();
        // This QImage only borrows the vector's memory, at four bytes a pixel and w * 4 bytes a
        // row. The copy taken below owns its pixels, so the pixmap does not depend on the vector,
        // which goes when the method returns.
        QImage image(reinterpret_cast<const uchar*>(pixels.data()), w, h, w * 4, QImage::Format_ARGB32);
        return QPixmap::fromImage(image.copy());
    }

    int RowHeight()
    {
        // Measured once and then kept; OnFontChanged sets it back to 0 to have it measured again.
        if (m_rowHeight > 0)
            return m_rowHeight;
        int cx = 0, cy = 0;
        if (m_images)
            ImageList_GetIconSize(m_images, &cx, &cy);
        // One height serves all rows, with room for the taller of text and picture: a font of 13
        // and pictures of 16 give max(16, 17), which is 17.
        m_rowHeight = std::max(FontHeight() + 3, cy + 1);
        return m_rowHeight;
    }

    void EditKey(HWND edit, UINT vk)
    {
        // Ignores an editor that is not the current one. Return ends the edit offering the typed
        // text, Escape gives it up.
        if (edit != m_edit)
            return;
        if (vk == VK_RETURN)
            EndEdit(false);
        else if (vk == VK_ESCAPE)
            EndEdit(true);
    }

    void EditLostFocus(HWND edit)
    {
        if (edit != m_edit)
            return;
        // The editor closes after its focus message is done with.
        HWND tree = m_hwnd;
        // The action holds window handles instead of this object, because the tree may be
        // destroyed before it runs. It looks the tree up again and also checks the editor, so that
        // a newer edit begun in the meantime is not closed by the old one's focus loss.
        winimpl::PostAction([tree, edit] {
            auto* t = dynamic_cast<TreeWindow*>(ControlWindow::From(tree));
            if (t && t->m_edit == edit)
                t->EndEdit(false);
        });
    }

protected:
    void OnCreate(const CREATESTRUCT&) override
    {
        // The view's own expanding, editing and header are switched off below: the items kept here
        // decide what is shown, and the view is told of changes through ShowExpanded, ShowCaret
        // and ShowScroll.
        auto* view = new QTreeView;
        m_model = new TreeModel(this);
        view->setModel(m_model);
        view->setHeaderHidden(true);
        view->setUniformRowHeights(true);
        view->setItemsExpandable(false);
        view->setExpandsOnDoubleClick(false);
        view->setRootIsDecorated((Style() & TVS_LINESATROOT) != 0);
        view->setIndentation(m_indent);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        // Scrolling by items makes the scroll bar's value a row number, the same unit as m_top, so
        // the two can be copied to each other directly.
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        view->setFrameStyle((Style() & WS_BORDER) || (GetWindowLong(m_hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE)
                                ? (QFrame::StyledPanel | QFrame::Sunken)
                                : QFrame::NoFrame);
        // Copies a scroll that comes from the view itself into m_top. Changes made by this class
        // run with m_syncing set and are left out, since the bar may limit the value to its own
        // range and would overwrite m_top with that.
        QObject::connect(view->verticalScrollBar(), &QScrollBar::valueChanged, [this](int value) {
            if (!m_syncing)
                m_top = value;
        });
        HostWidget(view);
        // If no native widget came of the hosting, m_view stays null. The items and notifications
        // work without it, and the showing methods return at once.
        m_view = NativeWidget() ? view : nullptr;
        if (m_view)
            m_model->setParent(m_view);
    }

    void OnFontChanged() override
    {
        // The row height depends on the font, so the kept value is dropped before everything is
        // shown again.
        m_rowHeight = 0;
        Refresh();
    }

    // Tells a dialog that arrows and characters belong to the tree; otherwise the arrows would
    // move the focus between controls.
    UINT DialogCode() const override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }

private:
    /// Items

    HTREEITEM Insert(const TVINSERTSTRUCT* in)
    {
        if (!in)
            return nullptr;
        // Null and TVI_ROOT both mean the top level, which is stored as a null parent.
        HTREEITEM parent = (!in->hParent || in->hParent == TVI_ROOT) ? nullptr : in->hParent;
        if (parent && !Valid(parent))
            return nullptr;
        // The new item is held by a unique_ptr until it joins its siblings, so a refusal further
        // down frees it.
        auto item = std::make_unique<TreeItemObject>();
        item->parent = parent;
        const TVITEM& v = in->item;
        if (v.mask & TVIF_TEXT) {
            item->textCallback = v.pszText == LPSTR_TEXTCALLBACK;
            if (!item->textCallback && v.pszText)
                item->text = v.pszText;
        }
        if (v.mask & TVIF_IMAGE)
            item->image = v.iImage;
        if (v.mask & TVIF_SELECTEDIMAGE)
            item->selectedImage = v.iSelectedImage;
        if (v.mask & TVIF_PARAM)
            item->param = v.lParam;
        // Only bits named in the mask are taken, without selection and drop highlight, which must
        // agree with m_caret and m_drop. Bold and selected given with a mask of both leaves only
        // bold.
        if (v.mask & TVIF_STATE)
            item->state = v.state & v.stateMask & ~(TVIS_SELECTED | TVIS_DROPHILITED);
        // Apart from the callback marker, the count is reduced to yes or no: 5 is stored as 1.
        if (v.mask & TVIF_CHILDREN)
            item->childrenFlag = v.cChildren == I_CHILDRENCALLBACK ? I_CHILDRENCALLBACK : (v.cChildren ? 1 : 0);
        auto& siblings = parent ? parent->children : m_roots;
        // The end of the siblings is the default place; a null hInsertAfter and TVI_LAST leave it
        // so.
        int at = static_cast<int>(siblings.size());
        if (in->hInsertAfter == TVI_FIRST) {
            at = 0;
        } else if (in->hInsertAfter == TVI_SORT) {
            // A callback label is asked of the parent, as the item will show it.
            const std::string label = LabelOf(item.get());
            // Walks past the labels that are less than or equal to the new one, ignoring case, so
            // a newcomer goes behind its equals: "beta" put among "alpha", "Beta", "gamma" lands
            // at 2. This gives a sorted result only if the siblings were in order before.
            at = 0;
            while (at < static_cast<int>(siblings.size()) &&
                   AnsiCompareNoCase(LabelOf(siblings[static_cast<size_t>(at)].get()), label) <= 0)
                ++at;
        } else if (in->hInsertAfter && in->hInsertAfter != TVI_LAST) {
            // The item to follow must be alive and have the same parent; otherwise nothing is
            // inserted and null is returned.
            if (!Valid(in->hInsertAfter) || in->hInsertAfter->parent != parent)
                return nullptr;
            at = RowOf(in->hInsertAfter) + 1;
        }
        HTREEITEM raw = item.get();
        if (m_model)
            m_model->BeginInsert(parent, at);
        siblings.insert(siblings.begin() + at, std::move(item));
        // Registered before EndInsert, because the view may ask about the new row from then on,
        // and IndexOf and the rest accept only handles found in m_items.
        m_items.insert(raw);
        if (m_model)
            m_model->EndInsert();
        // The expanded state may have been set when there was no child to show, so the view is
        // told again now that there is one.
        if (parent && (parent->state & TVIS_EXPANDED))
            ShowExpanded(parent);
        // A first child can change what HasChildren answers for the parent, so the parent's row is
        // announced as changed too.
        if (parent && m_model)
            m_model->Changed(parent);
        return raw;
    }

    void Notified(HTREEITEM item)
    {
        // For a deletion the item travels in itemOld. Its value goes along so that the parent can
        // release whatever it attached to the item; the item is still alive at this point.
        NMTREEVIEW nm;
        nm.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
        nm.itemOld.hItem = item;
        nm.itemOld.lParam = item->param;
        SendNotify(nm.hdr, TVN_DELETEITEM);
    }

    // Tells the parent of the item and everything below it, children first.
    void NotifyDeleted(HTREEITEM item)
    {
        for (auto& child : item->children)
            NotifyDeleted(child.get());
        Notified(item);
    }

    void Forget(HTREEITEM item)
    {
        // Strikes the item and everything below it off the live handles, and clears the pointers
        // that name any of them. It frees no memory: Delete does that afterwards, once the model
        // has been told.
        for (auto& child : item->children)
            Forget(child.get());
        m_items.erase(item);
        if (m_caret == item)
            m_caret = nullptr;
        if (m_drop == item)
            m_drop = nullptr;
        if (m_pressItem == item)
            m_pressItem = nullptr;
    }

    bool Within(HTREEITEM item, HTREEITEM ancestor) const
    {
        // An item counts as within itself, so callers need no separate test for the deleted or
        // collapsed item being the caret.
        for (HTREEITEM i = item; i; i = i->parent)
            if (i == ancestor)
                return true;
        return false;
    }

    void Delete(HTREEITEM item)
    {
        // An edit on this item or below it is cancelled first, while the item is still valid and
        // the parent can be told with TVN_ENDLABELEDIT.
        if (m_editItem && Within(m_editItem, item))
            EndEdit(true);
        // A deleted caret hands the selection on: the next sibling, else the previous, else the parent.
        HTREEITEM successor = nullptr;
        // The successor is picked before anything is removed, and also when the caret lies deeper
        // inside the deleted branch. Of A, B, C, deleting B picks C and deleting C picks B. A lone
        // top-level item leaves it null, and no selection follows.
        if (m_caret && Within(m_caret, item)) {
            const auto& siblings = Siblings(item->parent);
            const int row = RowOf(item);
            if (row + 1 < static_cast<int>(siblings.size()))
                successor = siblings[static_cast<size_t>(row + 1)].get();
            else if (row > 0)
                successor = siblings[static_cast<size_t>(row - 1)].get();
            else
                successor = item->parent;
        }
        NotifyDeleted(item);
        // The parent's handlers may have destroyed the window or deleted this very item meanwhile;
        // then there is nothing left to do.
        if (!IsWindow(m_hwnd) || !Valid(item))
            return;
        HTREEITEM parent = item->parent;
        auto& siblings = parent ? parent->children : m_roots;
        // Looked up anew, since the handlers may also have added or removed siblings.
        const int row = RowOf(item);
        if (row < 0)
            return;
        // This also clears m_caret if it was in the branch, so selecting the successor later
        // reports an empty old item instead of a dead handle.
        Forget(item);
        if (m_model)
            m_model->BeginRemove(parent, row);
        // The branch is taken out of the vector but kept alive until after EndRemove: the view's
        // indexes carry the item's address, and the view may still use them while it drops the
        // row.
        std::unique_ptr<TreeItemObject> gone = std::move(siblings[static_cast<size_t>(row)]);
        siblings.erase(siblings.begin() + row);
        if (m_model)
            m_model->EndRemove();
        gone.reset();
        // Losing the last child ends the expanded state only where the children alone decide (-2).
        // An item with a given flag or the callback marker keeps it.
        if (parent && parent->children.empty() && parent->childrenFlag == -2)
            parent->state &= ~TVIS_EXPANDED;
        if (parent && m_model)
            m_model->Changed(parent);
        // Keeps m_top on an existing row: with 5 rows left, a top of 7 becomes 4, and an empty
        // tree gives 0.
        m_top = std::clamp(m_top, 0, std::max(0, static_cast<int>(VisibleItems().size()) - 1));
        // Checked again, because the parent may have deleted the successor while it heard of the
        // deletion.
        if (successor && Valid(successor))
            SelectCaret(successor, TVC_UNKNOWN);
        ShowScroll();
    }

    void DeleteAll()
    {
        // The notifications go out first, with the items intact; after them the items are dropped
        // in one go under a model reset, not row by row.
        for (auto& root : m_roots)
            NotifyDeleted(root.get());
        if (!IsWindow(m_hwnd) && !m_model)
            return;
        if (m_model)
            m_model->BeginReset();
        m_roots.clear();
        m_items.clear();
        // The selection simply lapses here: unlike Delete, this picks no successor and sends no
        // TVN_SELCHANGED.
        m_caret = m_drop = m_pressItem = nullptr;
        m_top = 0;
        if (m_model)
            m_model->EndReset();
    }

    void Fill(TVITEM& out, HTREEITEM item) const
    {
        // Fills handle, state and value for a notification, and the mask says just that; label and
        // pictures are not included. A null item gives zeros, which is how "no selection" is
        // reported.
        out.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
        out.hItem = item;
        out.state = item ? item->state : 0;
        out.stateMask = 0xFFFF;
        out.lParam = item ? item->param : 0;
    }

    bool GetItem(TVITEM* out)
    {
        if (!out || !Valid(out->hItem))
            return false;
        HTREEITEM item = out->hItem;
        // The label comes through LabelOf, so a callback label is asked of the parent here too. It
        // is copied only when the caller gave a buffer and its size.
        if ((out->mask & TVIF_TEXT) && out->pszText && out->cchTextMax > 0)
            AnsiCopyN(out->pszText, LabelOf(item).c_str(), out->cchTextMax);
        if (out->mask & TVIF_IMAGE)
            out->iImage = ImageOf(item, false);
        if (out->mask & TVIF_SELECTEDIMAGE)
            out->iSelectedImage = ImageOf(item, true);
        if (out->mask & TVIF_PARAM)
            out->lParam = item->param;
        // A zero stateMask counts as a request for all the state bits.
        if (out->mask & TVIF_STATE)
            out->state = item->state & (out->stateMask ? out->stateMask : 0xFFFF);
        if (out->mask & TVIF_CHILDREN)
            out->cChildren = HasChildren(item) ? 1 : 0;
        return true;
    }

    bool SetItem(const TVITEM* in)
    {
        // Only the fields named in the mask are changed; a dead handle changes nothing and answers
        // false.
        if (!in || !Valid(in->hItem))
            return false;
        HTREEITEM item = in->hItem;
        if (in->mask & TVIF_TEXT) {
            item->textCallback = in->pszText == LPSTR_TEXTCALLBACK;
            // A callback or null text drops the stored label, so no old text is left behind.
            item->text = item->textCallback || !in->pszText ? std::string() : std::string(in->pszText);
        }
        if (in->mask & TVIF_IMAGE)
            item->image = in->iImage;
        if (in->mask & TVIF_SELECTEDIMAGE)
            item->selectedImage = in->iSelectedImage;
        if (in->mask & TVIF_PARAM)
            item->param = in->lParam;
        if (in->mask & TVIF_CHILDREN)
            item->childrenFlag = in->cChildren == I_CHILDRENCALLBACK ? I_CHILDRENCALLBACK : (in->cChildren ? 1 : 0);
        if (in->mask & TVIF_STATE) {
            // Selection and drop highlight belong to their own messages; the others are set as given.
            const UINT mask = in->stateMask & ~(TVIS_SELECTED | TVIS_DROPHILITED);
            // Bits outside the mask survive. For an expanded and selected item, setting bold with
            // a mask of bold and expanded leaves it selected and bold, and so collapsed. The
            // change goes straight to the view, without asking the parent as Expand does.
            item->state = (item->state & ~mask) | (in->state & mask);
            ShowExpanded(item);
        }
        if (m_model)
            m_model->Changed(item);
        return true;
    }

    bool Sort(HTREEITEM parent, bool recurse)
    {
        if (parent == TVI_ROOT)
            parent = nullptr;
        if (parent && !Valid(parent))
            return false;
        // Sorting moves items to other rows, which would leave the view's indexes pointing wrong,
        // so it runs inside a model reset. The reset also makes the view forget what was open and
        // selected; Refresh below restores both from the items.
        if (m_model)
            m_model->BeginReset();
        SortLevel(parent, recurse);
        if (m_model)
            m_model->EndReset();
        Refresh();
        return true;
    }

    void SortLevel(HTREEITEM parent, bool recurse)
    {
        auto& siblings = parent ? parent->children : m_roots;
        // A stable sort, so equal labels keep their order. Labels are fetched for each comparison,
        // which means a notification each time for callback labels; the parent's answers must stay
        // the same while the sort runs.
        std::stable_sort(siblings.begin(), siblings.end(), [this](const auto& a, const auto& b) {
            return AnsiCompareNoCase(LabelOf(a.get()), LabelOf(b.get())) < 0;
        });
        if (recurse)
            for (auto& s : siblings)
                SortLevel(s.get(), true);
    }

    bool SortByCallback(const TVSORTCB* sort, bool recurse)
    {
        if (!sort || !sort->lpfnCompare)
            return false;
        // A null hParent sorts the top level too, since null is how this class names it.
        HTREEITEM parent = sort->hParent == TVI_ROOT ? nullptr : sort->hParent;
        if (parent && !Valid(parent))
            return false;
        if (m_model)
            m_model->BeginReset();
        SortLevelByCallback(parent, *sort, recurse);
        if (m_model)
            m_model->EndReset();
        Refresh();
        return true;
    }

    void SortLevelByCallback(HTREEITEM parent, const TVSORTCB& sort, bool recurse)
    {
        auto& siblings = parent ? parent->children : m_roots;
        std::stable_sort(siblings.begin(), siblings.end(), [&sort](const auto& a, const auto& b) {
            // The callback gets the two items' values, not their handles, and a negative answer
            // puts the first one ahead. It must order items consistently, as std::stable_sort
            // demands.
            return sort.lpfnCompare(a->param, b->param, sort.lParam) < 0;
        });
        if (recurse)
            for (auto& s : siblings)
                SortLevelByCallback(s.get(), sort, true);
    }

    /// Walking and layout

    std::vector<std::pair<HTREEITEM, int>> VisibleItems() const
    {
        // Lists the rows in display order with their depth, top-level items at 0. "Visible" here
        // means that no ancestor is collapsed; rows scrolled out of the window are included. The
        // list is built anew on each call and holds plain handles, so it is good only until items
        // change.
        std::vector<std::pair<HTREEITEM, int>> out;
        std::function<void(const std::vector<std::unique_ptr<TreeItemObject>>&, int)> walk =
            [&](const std::vector<std::unique_ptr<TreeItemObject>>& level, int depth) {
                for (const auto& i : level) {
                    out.emplace_back(i.get(), depth);
                    if (i->state & TVIS_EXPANDED)
                        walk(i->children, depth + 1);
                }
            };
        walk(m_roots, 0);
        return out;
    }

    int VisibleIndex(HTREEITEM item) const
    {
        // Answers -1 for null and for an item hidden under a collapsed one.
        const auto visible = VisibleItems();
        for (size_t i = 0; i < visible.size(); ++i)
            if (visible[i].first == item)
                return static_cast<int>(i);
        return -1;
    }

    int VisibleRows()
    {
        RECT client;
        GetClientRect(m_hwnd, &client);
        // Counts whole rows: a client height of 100 with rows of 17 gives 5. At least 1 is
        // answered, so that paging and scrolling still work in a window lower than a row.
        return std::max(1, static_cast<int>(client.bottom) / RowHeight());
    }

    HTREEITEM Next(HTREEITEM item, UINT relation)
    {
        // Worked out once for the relations that start from an item. Root, caret, drop highlight
        // and first or last visible do not look at the handle at all.
        const bool valid = Valid(item);
        switch (relation) {
        case TVGN_ROOT:
            return m_roots.empty() ? nullptr : m_roots.front().get();
        case TVGN_CARET:
            return m_caret;
        case TVGN_DROPHILITE:
            return m_drop;
        case TVGN_NEXT:
        case TVGN_PREVIOUS: {
            if (!valid)
                return nullptr;
            const auto& siblings = Siblings(item->parent);
            // Stepping before the first sibling gives -1 and past the last gives the size; both
            // end as null.
            const int row = RowOf(item) + (relation == TVGN_NEXT ? 1 : -1);
            return row >= 0 && row < static_cast<int>(siblings.size()) ? siblings[static_cast<size_t>(row)].get()
                                                                       : nullptr;
        }
        case TVGN_PARENT:
            return valid ? item->parent : nullptr;
        case TVGN_CHILD:
            // The child of nothing, or of TVI_ROOT, is the first top-level item, so a walk can
            // start without a handle.
            if (!item || item == TVI_ROOT)
                return Next(nullptr, TVGN_ROOT);
            return valid && !item->children.empty() ? item->children.front().get() : nullptr;
        case TVGN_FIRSTVISIBLE:
        case TVGN_LASTVISIBLE: {
            // The first visible item is the row at m_top, held within the list. The last visible
            // one is the last row of the opened tree, even when it lies below the window's lower
            // edge.
            const auto visible = VisibleItems();
            if (visible.empty())
                return nullptr;
            return relation == TVGN_LASTVISIBLE
                       ? visible.back().first
                       : visible[static_cast<size_t>(std::min<int>(m_top, static_cast<int>(visible.size()) - 1))].first;
        }
        case TVGN_NEXTVISIBLE:
        case TVGN_PREVIOUSVISIBLE: {
            const auto visible = VisibleItems();
            const int at = VisibleIndex(item);
            if (at < 0)
                return nullptr;
            const int to = at + (relation == TVGN_NEXTVISIBLE ? 1 : -1);
            return to >= 0 && to < static_cast<int>(visible.size()) ? visible[static_cast<size_t>(to)].first : nullptr;
        }
        default:
            return nullptr;
        }
    }

    int TextWidth(const std::string& text)
    {
        // An information context is enough for measuring, as nothing is drawn. Without one the
        // width is estimated at 6 pixels a character, so ten characters count as 60.
        CDC dc;
        if (!dc.CreateIC("DISPLAY", nullptr, nullptr, nullptr))
            return static_cast<int>(text.size()) * 6;
        HGDIOBJ old = dc.SelectObject(static_cast<HGDIOBJ>(m_font));
        const CSize extent = dc.GetTextExtent(text.c_str(), static_cast<int>(text.size()));
        dc.SelectObject(old);
        return extent.cx;
    }

    // Where the parts of an item's row lie: the indent ends at the button, then come the picture and the text.
    struct RowLayout {
        // Relative to the client area, so it is negative for a row scrolled off above.
        int top { 0 };
        int buttonLeft { 0 };
        int imageLeft { 0 };
        int textLeft { 0 };
        int textRight { 0 };
    };

    bool Layout(HTREEITEM item, RowLayout& out)
    {
        const auto visible = VisibleItems();
        int at = -1, depth = 0;
        for (size_t i = 0; i < visible.size(); ++i)
            if (visible[i].first == item) {
                // The depth found here decides the indent. An item hidden under a collapsed one is
                // not in the list, leaves at at -1 and has no layout.
                at = static_cast<int>(i);
                depth = visible[i].second;
            }
        if (at < 0)
            return false;
        const int h = RowHeight();
        // With TVS_LINESATROOT the top level gets an indent of its own to hold its button. At an
        // indent of 19, an item of depth 1 then has its picture at 38 and its button from 19;
        // without the style, a top-level button would start at -19, outside the window.
        const int levels = depth + ((Style() & TVS_LINESATROOT) ? 1 : 0);
        out.top = (at - m_top) * h;
        out.imageLeft = levels * m_indent;
        out.buttonLeft = out.imageLeft - m_indent;
        int cx = 0, cy = 0;
        // A picture pushes the text right by its width and a gap of 3: from 38, a picture 16 wide
        // puts the text at 57.
        if (m_images && ImageList_GetIconSize(m_images, &cx, &cy))
            out.textLeft = out.imageLeft + cx + 3;
        else
            out.textLeft = out.imageLeft;
        out.textRight = out.textLeft + TextWidth(LabelOf(item)) + 6;
        return true;
    }

    bool ItemRect(HTREEITEM item, RECT& r, bool textOnly)
    {
        RowLayout l;
        // The rectangle is written only on success. An item that is merely scrolled away still
        // gets one, lying outside the client area.
        if (!Valid(item) || !Layout(item, l))
            return false;
        RECT client;
        GetClientRect(m_hwnd, &client);
        const int h = RowHeight();
        r = textOnly ? RECT { l.textLeft, l.top, l.textRight, l.top + h } : RECT { 0, l.top, client.right, l.top + h };
        return true;
    }

    HTREEITEM HitTest(POINT p, UINT& flags)
    {
        RECT client;
        GetClientRect(m_hwnd, &client);
        // Outside the client area the flags combine, such as above and to the left, and no item is
        // answered.
        flags = 0;
        if (p.y < 0)
            flags |= TVHT_ABOVE;
        if (p.y >= client.bottom)
            flags |= TVHT_BELOW;
        if (p.x < 0)
            flags |= TVHT_TOLEFT;
        if (p.x >= client.right)
            flags |= TVHT_TORIGHT;
        if (flags)
            return nullptr;
        const auto visible = VisibleItems();
        // With m_top at 4 and rows of 17, a point at y = 40 falls on row 4 + 2 = 6.
        const int row = m_top + p.y / RowHeight();
        if (row >= static_cast<int>(visible.size())) {
            flags = TVHT_NOWHERE;
            return nullptr;
        }
        HTREEITEM item = visible[static_cast<size_t>(row)].first;
        RowLayout l;
        Layout(item, l);
        // The parts are tested from right to left, so each needs only its left edge. The button's
        // place counts as a button only if the item has children; otherwise it is indent, and a
        // click there toggles nothing.
        if (p.x >= l.textRight)
            flags = TVHT_ONITEMRIGHT;
        else if (p.x >= l.textLeft)
            flags = TVHT_ONITEMLABEL;
        else if (p.x >= l.imageLeft)
            flags = TVHT_ONITEMICON;
        else if (p.x >= l.buttonLeft && p.x >= 0)
            flags = HasChildren(item) ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
        else
            flags = TVHT_ONITEMINDENT;
        return item;
    }

    /// Showing

    void ShowExpanded(HTREEITEM item)
    {
        if (!m_view || !m_model)
            return;
        // An item that the model does not know gives an invalid index, and the view is left alone.
        const QModelIndex i = m_model->IndexOf(item);
        if (i.isValid())
            m_view->setExpanded(i, (item->state & TVIS_EXPANDED) != 0);
    }

    void ShowCaret()
    {
        if (!m_view || !m_model)
            return;
        // Making a row current may cause the view to scroll by itself. The flag keeps that from
        // reaching m_top, which EnsureVisible and ScrollTo decide.
        m_syncing = true;
        if (m_caret)
            m_view->selectionModel()->setCurrentIndex(m_model->IndexOf(m_caret), QItemSelectionModel::ClearAndSelect);
        else
            m_view->selectionModel()->clear();
        m_syncing = false;
    }

    void ShowScroll()
    {
        if (!m_view)
            return;
        m_syncing = true;
        m_view->verticalScrollBar()->setValue(m_top);
        m_syncing = false;
    }

    // Everything shown again: after a new image list, font or order.
    void Refresh()
    {
        if (!m_view || !m_model)
            return;
        // Without an image list the view's icon size is set to 16 by 16.
        int cx = 16, cy = 16;
        if (m_images)
            ImageList_GetIconSize(m_images, &cx, &cy);
        m_view->setIconSize(QSize(cx, cy));
        // Goes through all items, including those under collapsed ones, so that an inner branch
        // appears as it was left when its ancestor is opened again.
        std::function<void(const std::vector<std::unique_ptr<TreeItemObject>>&)> walk =
            [&](const std::vector<std::unique_ptr<TreeItemObject>>& level) {
                for (const auto& i : level) {
                    ShowExpanded(i.get());
                    walk(i->children);
                }
            };
        walk(m_roots);
        // Caret and scroll come after the expansions, because the scroll bar's range depends on
        // how many rows are open.
        ShowCaret();
        ShowScroll();
        m_view->viewport()->update();
    }

    void ScrollTo(int top)
    {
        const int count = static_cast<int>(VisibleItems().size());
        // Stops where the last row reaches the window's bottom: 20 rows with 5 fitting allow a top
        // of at most 15, and 3 rows allow only 0.
        m_top = std::clamp(top, 0, std::max(0, count - VisibleRows()));
        ShowScroll();
    }

    bool EnsureVisible(HTREEITEM item)
    {
        if (!Valid(item))
            return false;
        // Opens the collapsed ancestors from the nearest one up. Each goes through Expand, so the
        // parent is notified and may refuse.
        for (HTREEITEM p = item->parent; p; p = p->parent)
            if (!(p->state & TVIS_EXPANDED))
                Expand(p, TVE_EXPAND);
        // Those notifications may have deleted the item.
        if (!Valid(item))
            return false;
        const int at = VisibleIndex(item);
        // Scrolls no further than needed: with the top at 0 and 5 rows fitting, row 7 leads to a
        // top of 3, showing rows 3 to 7. A row already in the window moves nothing.
        if (at < m_top)
            ScrollTo(at);
        else if (at >= m_top + VisibleRows())
            ScrollTo(at - VisibleRows() + 1);
        return true;
    }

    bool Expand(HTREEITEM item, UINT action)
    {
        if (!Valid(item))
            return false;
        const bool expanded = (item->state & TVIS_EXPANDED) != 0;
        // The low two bits carry the action itself; TVE_COLLAPSERESET is a flag beside them.
        const UINT kind = action & 0x3;
        const bool expand = kind == TVE_TOGGLE ? !expanded : kind == TVE_EXPAND;
        // Collapsing with reset also deletes the children, last one first, each with its
        // TVN_DELETEITEM. Clearing the "expanded once" mark makes the item look as if it had not
        // been opened before.
        if ((action & TVE_COLLAPSERESET) && !expand) {
            while (!item->children.empty() && Valid(item))
                Delete(item->children.back().get());
            item->state &= ~TVIS_EXPANDEDONCE;
        }
        // Already as asked: this counts as success, and the parent hears nothing.
        if (expand == expanded)
            return true;
        // HasChildren may say yes for an item with no child inserted yet, by flag or callback.
        // That lets the parent add the children while it handles TVN_ITEMEXPANDING below.
        if (expand && !HasChildren(item))
            return false;
        NMTREEVIEW nm;
        nm.action = expand ? TVE_EXPAND : TVE_COLLAPSE;
        Fill(nm.itemNew, item);
        if (SendNotify(nm.hdr, TVN_ITEMEXPANDING))
            return false; // the parent refused
        if (!Valid(item))
            return false;
        if (expand)
            item->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
        else
            item->state &= ~TVIS_EXPANDED;
        ShowExpanded(item);
        // A collapsed item takes over the selection from an item it hides.
        if (!expand && m_caret && m_caret != item && Within(m_caret, item))
            SelectCaret(item, TVC_UNKNOWN);
        // Asks for the same top again only to have it limited anew, since a collapse may leave
        // fewer rows than before.
        ScrollTo(m_top);
        // A second, freshly filled notification, so the parent sees the item's new state and not
        // the one from before.
        NMTREEVIEW done;
        done.action = nm.action;
        Fill(done.itemNew, item);
        SendNotify(done.hdr, TVN_ITEMEXPANDED);
        return true;
    }

    bool SelectCaret(HTREEITEM item, UINT action)
    {
        // Choosing the current item again succeeds without any notification. A null item is
        // allowed and clears the selection.
        if (item == m_caret)
            return true;
        NMTREEVIEW nm;
        nm.action = action;
        Fill(nm.itemOld, m_caret);
        Fill(nm.itemNew, item);
        if (SendNotify(nm.hdr, TVN_SELCHANGING))
            return false;
        // The parent may have deleted the new item while it was being asked.
        if (item && !Valid(item))
            return false;
        HTREEITEM old = Valid(m_caret) ? m_caret : nullptr;
        if (old)
            old->state &= ~TVIS_SELECTED;
        // Set before EnsureVisible and the view are called, so code reached from there already
        // finds the new caret.
        m_caret = item;
        if (item) {
            item->state |= TVIS_SELECTED;
            EnsureVisible(item);
        }
        ShowCaret();
        if (m_model) {
            if (old)
                m_model->Changed(old);
            if (item)
                m_model->Changed(item);
        }
        // Sent last, when the states, m_caret and the view agree, so a parent that asks for the
        // caret in its handler gets the new one.
        NMTREEVIEW done;
        done.action = action;
        Fill(done.itemOld, old);
        Fill(done.itemNew, item);
        SendNotify(done.hdr, TVN_SELCHANGED);
        return true;
    }

    bool Select(HTREEITEM item, UINT relation)
    {
        if (item && !Valid(item))
            return false;
        switch (relation) {
        case TVGN_CARET:
            return SelectCaret(item, TVC_UNKNOWN);
        case TVGN_DROPHILITE: {
            // There is one drop target at a time: the old highlight goes before the new one is
            // set, and a null item just removes it. The caret is not touched and no notification
            // is sent.
            if (Valid(m_drop)) {
                m_drop->state &= ~TVIS_DROPHILITED;
                if (m_model)
                    m_model->Changed(m_drop);
            }
            m_drop = item;
            if (item) {
                item->state |= TVIS_DROPHILITED;
                if (m_model)
                    m_model->Changed(item);
            }
            return true;
        }
        case TVGN_FIRSTVISIBLE:
            if (!EnsureVisible(item))
                return false;
            // ScrollTo limits the top, so an item near the end may come to lie below the first
            // row.
            ScrollTo(VisibleIndex(item));
            return true;
        default:
            return false;
        }
    }

    HIMAGELIST DragImage(HTREEITEM item)
    {
        RECT r;
        if (!ItemRect(item, r, TRUE))
            return nullptr;
        int cx = 0, cy = 0;
        if (m_images)
            ImageList_GetIconSize(m_images, &cx, &cy);
        // Room for the picture, a gap of 3 and the label's rectangle: a picture 16 wide and a
        // label 60 wide make 79. A tree without an image list uses the label's width alone.
        const int width = (r.right - r.left) + (cx ? cx + 3 : 0);
        const int height = std::max<int>(r.bottom - r.top, cy);
        CDC dc;
        if (!dc.CreateCompatibleDC(nullptr))
            return nullptr;
        CBitmap bitmap;
        if (!bitmap.CreateCompatibleBitmap(&dc, width, height))
            return nullptr;
        HGDIOBJ oldBitmap = dc.SelectObject(static_cast<HGDIOBJ>(bitmap.m_hObject));
        RECT all { 0, 0, width, height };
        dc.FillSolidRect(&all, GetSysColor(COLOR_WINDOW));
        // The picture is centred in the height: 16 in a row of 20 starts at 2.
        if (m_images)
            ImageList_Draw(m_images, ImageOf(item, false), dc.m_hDC, 0, (height - cy) / 2, ILD_TRANSPARENT);
        HGDIOBJ oldFont = dc.SelectObject(static_cast<HGDIOBJ>(m_font));
        const std::string label = LabelOf(item);
        dc.SetBkMode(TRANSPARENT);
        dc.TextOut((cx ? cx + 3 : 0) + 3, 1, label.c_str(), static_cast<int>(label.size()));
        dc.SelectObject(oldFont);
        // The bitmap is taken out of the device context before the image list reads it, since GDI
        // wants a bitmap free of any context for that.
        dc.SelectObject(oldBitmap);
        HIMAGELIST list = ImageList_Create(width, height, ILC_COLOR24, 1, 1);
        ImageList_Add(list, static_cast<HBITMAP>(bitmap.m_hObject), nullptr);
        // The list is not kept here; it belongs to whoever asked for it.
        return list;
    }

    /// Label editing

    HWND EditLabel(HTREEITEM item)
    {
        if (!Valid(item))
            return nullptr;
        // A running edit is ended as if Return had been pressed, so its text is still offered to
        // the parent.
        if (m_edit)
            EndEdit(false);
        // Brings the item into the window first, because the editor is placed over its label's
        // rectangle.
        EnsureVisible(item);
        const std::string text = LabelOf(item);
        // The parent gets a copy of the label; what it writes there does not change the text the
        // editor opens with.
        char buffer[kMaxLabel] = {};
        AnsiCopyN(buffer, text.c_str(), kMaxLabel);
        NMTVDISPINFO di;
        Fill(di.item, item);
        di.item.mask |= TVIF_TEXT;
        di.item.pszText = buffer;
        di.item.cchTextMax = kMaxLabel;
        if (SendNotify(di.hdr, TVN_BEGINLABELEDIT) || !Valid(item))
            return nullptr; // the parent keeps the label as it is
        RECT r;
        ItemRect(item, r, TRUE);
        RECT client;
        GetClientRect(m_hwnd, &client);
        // Leaves 40 pixels to type in and at least 80 in all, but stops at the client's right
        // edge. A label from 57 to 100 gives max(140, 137), so 140, or 120 in a client area that
        // wide.
        r.right = std::max<LONG>(r.right + 40, r.left + 80);
        r.right = std::min(r.right, client.right);
        HWND edit = CreateWindowEx(0, kEditClassName, text.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                                   r.left - 2, r.top - 1, r.right - r.left + 2, r.bottom - r.top + 2, m_hwnd, nullptr,
                                   nullptr, nullptr);
        if (!edit)
            return nullptr;
        SendMessage(edit, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
        // One less than the buffer EndEdit reads into, which leaves room for the closing zero.
        SendMessage(edit, EM_LIMITTEXT, kMaxLabel - 1, 0);
        // The entry has to exist before the procedure is replaced on the next line, because
        // LabelEditProc finds the former procedure through it.
        g_editors[edit] = LabelEditor { m_hwnd, reinterpret_cast<WNDPROC>(GetWindowLongPtr(edit, GWLP_WNDPROC)) };
        SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(LabelEditProc));
        m_edit = edit;
        m_editItem = item;
        // Selects the whole text, so that typing replaces it.
        SendMessage(edit, EM_SETSEL, 0, -1);
        SetFocus(edit);
        return edit;
    }

    bool EndEdit(bool cancel)
    {
        // The m_ending flag stops a second end from inside the first: the parent's handler, or the
        // focus change while the window is destroyed, may lead back here.
        if (!m_edit || m_ending)
            return false;
        m_ending = true;
        HWND edit = m_edit;
        HTREEITEM item = m_editItem;
        char buffer[kMaxLabel] = {};
        GetWindowText(edit, buffer, kMaxLabel);
        bool accepted = false;
        if (Valid(item)) {
            NMTVDISPINFO di;
            Fill(di.item, item);
            di.item.mask |= TVIF_TEXT;
            // A null text is how the parent learns that the edit was cancelled; its answer is then
            // ignored.
            di.item.pszText = cancel ? nullptr : buffer;
            di.item.cchTextMax = kMaxLabel;
            accepted = SendNotify(di.hdr, TVN_ENDLABELEDIT) != 0 && !cancel;
            // The text is stored only if the parent agreed and the item survived its handler. A
            // callback label is not stored, since the parent supplies it and LabelOf will ask
            // again.
            if (accepted && Valid(item) && !item->textCallback) {
                item->text = buffer;
                if (m_model)
                    m_model->Changed(item);
            } else if (Valid(item) && m_model) {
                m_model->Changed(item);
            }
        }
        m_edit = nullptr;
        m_editItem = nullptr;
        // Asked while the editor still exists. The tree takes the focus back only if the editor
        // had it, so a focus that the user has already moved elsewhere stays there.
        const bool hadFocus = GetFocus() == edit;
        g_editors.erase(edit);
        if (IsWindow(edit))
            DestroyWindow(edit);
        if (hadFocus && IsWindow(m_hwnd))
            SetFocus(m_hwnd);
        m_ending = false;
        return accepted;
    }

    /// Input

    void ButtonDown(bool doubleClick, POINT p)
    {
        // A press anywhere in the tree completes a running edit before the point is looked at.
        if (m_edit)
            EndEdit(false);
        SetFocus(m_hwnd);
        UINT flags = 0;
        HTREEITEM item = HitTest(p, flags);
        if (!item)
            return;
        // The button opens or closes the item and leaves the selection where it is, unless a
        // collapse hides the caret.
        if (flags & TVHT_ONITEMBUTTON) {
            Expand(item, TVE_TOGGLE);
            return;
        }
        // With TVS_FULLROWSELECT the rest of the row, indent and right side, counts as the item.
        const bool onItem = (flags & TVHT_ONITEM) || (Style() & TVS_FULLROWSELECT);
        if (!onItem)
            return;
        if (doubleClick) {
            NMHDR nm;
            // A nonzero answer to NM_DBLCLK keeps the item from being toggled.
            if (!SendNotify(nm, NM_DBLCLK) && Valid(item))
                Expand(item, TVE_TOGGLE);
            return;
        }
        // A click on the label of the selected item starts editing it when the button comes up without a drag.
        m_editOnRelease = item == m_caret && (flags & TVHT_ONITEMLABEL) && (Style() & TVS_EDITLABELS);
        // The edit flag above has to be settled before this call: afterwards the pressed item is
        // normally the caret, and a first click would start an edit too.
        SelectCaret(item, TVC_BYMOUSE);
        if (!Valid(item))
            return;
        m_pressItem = item;
        m_pressPoint = p;
        // With the capture, the moves and the release reach the tree even when the pointer leaves
        // it.
        SetCapture(m_hwnd);
    }

    void MouseMoved(WPARAM keys, POINT p)
    {
        if (!m_pressItem || !(keys & MK_LBUTTON))
            return;
        // Either direction is enough, and the limit itself still counts as a press: from (50, 20),
        // a move to (54, 20) does nothing and one to (55, 20) starts the drag.
        if (std::abs(p.x - m_pressPoint.x) <= kDragDistance && std::abs(p.y - m_pressPoint.y) <= kDragDistance)
            return;
        HTREEITEM item = m_pressItem;
        // Cleared before the parent is told, so one press starts one drag, and the release after
        // it sends no NM_CLICK and starts no edit.
        m_pressItem = nullptr;
        m_editOnRelease = false;
        if (GetCapture() == m_hwnd)
            ReleaseCapture();
        if (Style() & TVS_DISABLEDRAGDROP)
            return;
        NMTREEVIEW nm;
        nm.action = TVC_BYMOUSE;
        Fill(nm.itemNew, item);
        // The parent gets the point where the button went down, not where the pointer is by now.
        nm.ptDrag = m_pressPoint;
        SendNotify(nm.hdr, TVN_BEGINDRAG);
    }

    void ButtonUp()
    {
        // Noted and cleared before the capture is released. A release without a recorded press, as
        // after a drag, ends quietly below.
        const bool pressed = m_pressItem != nullptr;
        HTREEITEM item = m_pressItem;
        m_pressItem = nullptr;
        if (GetCapture() == m_hwnd)
            ReleaseCapture();
        if (!pressed)
            return;
        NMHDR nm;
        SendNotify(nm, NM_CLICK);
        // The parent's NM_CLICK handler may have deleted the item.
        if (m_editOnRelease && Valid(item)) {
            m_editOnRelease = false;
            EditLabel(item);
        }
    }

    void KeyDown(UINT vk)
    {
        NMTVKEYDOWN nm;
        nm.wVKey = static_cast<WORD>(vk);
        // The parent hears of the key before the tree acts on it, and its answer is not used.
        SendNotify(nm.hdr, TVN_KEYDOWN);
        if (!IsWindow(m_hwnd))
            return;
        // Listed after the notification, so it includes what the parent changed in its handler.
        const auto visible = VisibleItems();
        if (visible.empty())
            return;
        // With no caret, or a hidden one, movement is reckoned from row 0.
        const int at = std::max(0, VisibleIndex(m_caret));
        auto select = [&](int index) {
            // Keys at either end stay on the first or last row; choosing the same item again is
            // silent in SelectCaret.
            index = std::clamp(index, 0, static_cast<int>(visible.size()) - 1);
            SelectCaret(visible[static_cast<size_t>(index)].first, TVC_BYKEYBOARD);
        };
        switch (vk) {
        case VK_UP:
            // Without a caret, Up and Down both select the first row.
            select(m_caret ? at - 1 : 0);
            break;
        case VK_DOWN:
            select(m_caret ? at + 1 : 0);
            break;
        case VK_HOME:
            select(0);
            break;
        case VK_END:
            select(static_cast<int>(visible.size()) - 1);
            break;
        case VK_PRIOR:
            // A page is one row less than the window holds, so one row of the old page stays in
            // sight: with 5 rows fitting, row 10 goes to 6, and to 14 for the next page.
            select(at - VisibleRows() + 1);
            break;
        case VK_NEXT:
            select(at + VisibleRows() - 1);
            break;
        case VK_LEFT:
            // Left closes an open item first; on a closed one it goes to the parent item.
            if (m_caret && (m_caret->state & TVIS_EXPANDED))
                Expand(m_caret, TVE_COLLAPSE);
            else if (m_caret && m_caret->parent)
                SelectCaret(m_caret->parent, TVC_BYKEYBOARD);
            break;
        case VK_RIGHT:
            // Right opens a closed item and, once it is open, goes to its first child. On an item
            // without children Expand just answers false.
            if (m_caret && !(m_caret->state & TVIS_EXPANDED))
                Expand(m_caret, TVE_EXPAND);
            else if (m_caret && !m_caret->children.empty())
                SelectCaret(m_caret->children.front().get(), TVC_BYKEYBOARD);
            break;
        case VK_ADD:
            if (m_caret)
                Expand(m_caret, TVE_EXPAND);
            break;
        case VK_SUBTRACT:
            if (m_caret)
                Expand(m_caret, TVE_COLLAPSE);
            break;
        case VK_F2:
            // The parent may have started the edit itself when it heard of the key.
            if (m_caret && !m_edit && (Style() & TVS_EDITLABELS))
                EditLabel(m_caret);
            break;
        default:
            break;
        }
    }

    // Null until the view is hosted, and for good if hosting fails; users test it first.
    QTreeView* m_view { nullptr };
    TreeModel* m_model { nullptr };
    std::vector<std::unique_ptr<TreeItemObject>> m_roots;
    // All live handles, at every level. It must match the tree of owned items exactly, because
    // Valid relies on it alone.
    std::set<HTREEITEM> m_items;
    HTREEITEM m_caret { nullptr };
    HTREEITEM m_drop { nullptr };
    HIMAGELIST m_images { nullptr };
    HIMAGELIST m_stateImages { nullptr };
    int m_indent { 19 };
    // Number of the first shown row, counted in the list that VisibleItems builds.
    int m_top { 0 };
    int m_rowHeight { 0 };
    // Set while this class moves the view itself, so the scroll bar's signal does not write back
    // to m_top.
    bool m_syncing { false };
    HWND m_edit { nullptr };
    HTREEITEM m_editItem { nullptr };
    // True while EndEdit runs, to keep it from being entered twice.
    bool m_ending { false };
    bool m_editOnRelease { false };
    // Set from a press on an item until the release or the start of a drag; Forget clears it if
    // the item is deleted meanwhile.
    HTREEITEM m_pressItem { nullptr };
    POINT m_pressPoint {};
};

QModelIndex TreeModel::index(int row, int column, const QModelIndex& parent) const
{
    HTREEITEM p = parent.isValid() ? static_cast<HTREEITEM>(parent.internalPointer()) : nullptr;
    const auto& siblings = m_tree->Siblings(p);
    if (column != 0 || row < 0 || row >= static_cast<int>(siblings.size()))
        return QModelIndex();
    // The index carries the item's address, so the other model methods get from an index to its
    // item without a search.
    return createIndex(row, 0, siblings[static_cast<size_t>(row)].get());
}

QModelIndex TreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return QModelIndex();
    HTREEITEM item = static_cast<HTREEITEM>(child.internalPointer());
    return item->parent ? IndexOf(item->parent) : QModelIndex();
}

QModelIndex TreeModel::IndexOf(HTREEITEM item) const
{
    // Checked before RowOf, which follows the handle.
    if (!item || !m_tree->Valid(item))
        return QModelIndex();
    const int row = m_tree->RowOf(item);
    return row < 0 ? QModelIndex() : createIndex(row, 0, item);
}

int TreeModel::rowCount(const QModelIndex& parent) const
{
    HTREEITEM p = parent.isValid() ? static_cast<HTREEITEM>(parent.internalPointer()) : nullptr;
    return static_cast<int>(m_tree->Siblings(p).size());
}

bool TreeModel::hasChildren(const QModelIndex& parent) const
{
    // The invisible root is said to have children even when the tree is empty; rowCount then
    // answers 0.
    if (!parent.isValid())
        return true;
    // Asks the control instead of counting rows, so an item flagged as having children shows as
    // openable before any are inserted.
    return m_tree->HasChildren(static_cast<HTREEITEM>(parent.internalPointer()));
}

QVariant TreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    HTREEITEM item = static_cast<HTREEITEM>(index.internalPointer());
    switch (role) {
    case Qt::DisplayRole:
        // Labels are kept in the ANSI code page, and Qt wants UTF-8 here, so they are converted on
        // the way out.
        return QString::fromStdString(AnsiToUtf8(m_tree->LabelOf(item)));
    case Qt::DecorationRole: {
        QPixmap picture = m_tree->PictureOf(item);
        return picture.isNull() ? QVariant() : QVariant(picture);
    }
    case Qt::SizeHintRole:
        // Only the height is prescribed; it equals the one used by HitTest and Layout, so that
        // clicks fall on the rows as drawn.
        return QSize(-1, m_tree->RowHeight());
    case Qt::FontRole:
        if (item->state & TVIS_BOLD) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return QVariant();
    case Qt::BackgroundRole:
        if (item->state & TVIS_DROPHILITED) {
            const COLORREF c = GetSysColor(COLOR_HIGHLIGHT);
            return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
        }
        return QVariant();
    default:
        return QVariant();
    }
}

LRESULT LabelEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto it = g_editors.find(hwnd);
    if (it == g_editors.end())
        return DefWindowProc(hwnd, message, wParam, lParam);
    // A copy, because ending the edit from the cases below erases the map entry while this call is
    // still running.
    const LabelEditor editor = it->second;
    auto* tree = dynamic_cast<TreeWindow*>(ControlWindow::From(editor.tree));
    switch (message) {
    case WM_GETDLGCODE:
        // Return and Escape belong to the label, not to the dialog's buttons.
        return DLGC_WANTALLKEYS | CallWindowProc(editor.old, hwnd, message, wParam, lParam);
    case WM_KEYDOWN:
        if ((wParam == VK_RETURN || wParam == VK_ESCAPE) && tree) {
            // This destroys the editor, so the message ends here and is not passed on to its
            // former procedure.
            tree->EditKey(hwnd, static_cast<UINT>(wParam));
            return 0;
        }
        break;
    case WM_CHAR:
        // The characters that follow Return and Escape (27) are dropped, along with line feeds, so
        // the edit field does not act on them.
        if (wParam == '\r' || wParam == 27 || wParam == '\n')
            return 0;
        break;
    case WM_KILLFOCUS: {
        // The edit field handles its focus loss first; the tree then only posts the end of the
        // edit, so the window is not destroyed inside its own message.
        LRESULT r = CallWindowProc(editor.old, hwnd, message, wParam, lParam);
        if (tree)
            tree->EditLostFocus(hwnd);
        return r;
    }
    default:
        break;
    }
    return CallWindowProc(editor.old, hwnd, message, wParam, lParam);
}

} // namespace

void RegisterTreeViewClass()
{
    // The class gets a factory that makes one TreeWindow for each window created.
    RegisterControlClass(kTreeViewClassName, [](HWND hwnd) { return std::make_unique<TreeWindow>(hwnd); });
}

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // Registers the control classes before a window of one of them is created.
    RegisterDialogControlClasses();
    return CWnd::Create(kTreeViewClassName, "", style, rect, parent, id);
}

HTREEITEM CTreeCtrl::InsertItem(const TVINSERTSTRUCT* insert)
{
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(insert)));
}

HTREEITEM CTreeCtrl::InsertItem(LPCSTR text, HTREEITEM parent, HTREEITEM after)
{
    TVINSERTSTRUCT in;
    in.hParent = parent;
    in.hInsertAfter = after;
    // Only the text is marked as given, so pictures, value and child flag keep the defaults of a
    // new item.
    in.item.mask = TVIF_TEXT;
    in.item.pszText = const_cast<LPSTR>(text);
    return InsertItem(&in);
}

HTREEITEM CTreeCtrl::InsertItem(LPCSTR text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after)
{
    TVINSERTSTRUCT in;
    in.hParent = parent;
    in.hInsertAfter = after;
    in.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    in.item.pszText = const_cast<LPSTR>(text);
    in.item.iImage = image;
    in.item.iSelectedImage = selectedImage;
    return InsertItem(&in);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM item)
{
    return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item)));
}

BOOL CTreeCtrl::DeleteAllItems()
{
    return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
}

BOOL CTreeCtrl::GetItem(TVITEM* item) const
{
    return static_cast<BOOL>(SendMessage(TVM_GETITEM, 0, reinterpret_cast<LPARAM>(item)));
}

BOOL CTreeCtrl::SetItem(TVITEM* item)
{
    return static_cast<BOOL>(SendMessage(TVM_SETITEM, 0, reinterpret_cast<LPARAM>(item)));
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const
{
    char buffer[kMaxLabel] = {};
    TVITEM tv;
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = buffer;
    tv.cchTextMax = kMaxLabel;
    // If the handle is dead the buffer stays zeroed, and an empty string is returned.
    GetItem(&tv);
    return CString(buffer);
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, LPCSTR text)
{
    TVITEM tv;
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = const_cast<LPSTR>(text);
    return SetItem(&tv);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const
{
    TVITEM tv;
    tv.mask = TVIF_PARAM;
    tv.hItem = item;
    // 0 is answered for a dead handle as well as for a stored 0; the two cannot be told apart
    // here.
    return GetItem(&tv) ? static_cast<DWORD_PTR>(tv.lParam) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data)
{
    TVITEM tv;
    tv.mask = TVIF_PARAM;
    tv.hItem = item;
    tv.lParam = static_cast<LPARAM>(data);
    return SetItem(&tv);
}

UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT mask) const
{
    // Unlike most messages here, this one takes the item in wParam, because lParam carries the
    // mask.
    return static_cast<UINT>(SendMessage(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), static_cast<LPARAM>(mask)));
}

BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask)
{
    TVITEM tv;
    tv.mask = TVIF_STATE;
    tv.hItem = item;
    tv.state = state;
    tv.stateMask = mask;
    return SetItem(&tv);
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const
{
    TVITEM tv;
    tv.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    tv.hItem = item;
    // On a dead handle both outputs are left as the caller had them.
    if (!GetItem(&tv))
        return FALSE;
    image = tv.iImage;
    selectedImage = tv.iSelectedImage;
    return TRUE;
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const
{
    TVITEM tv;
    tv.mask = TVIF_CHILDREN;
    tv.hItem = item;
    return GetItem(&tv) && tv.cChildren != 0;
}

UINT CTreeCtrl::GetCount() const
{
    return static_cast<UINT>(SendMessage(TVM_GETCOUNT));
}

BOOL CTreeCtrl::SortChildrenCB(const TVSORTCB* sort)
{
    // The wParam of 0 means no recursion: only the direct children of the named parent are sorted.
    return static_cast<BOOL>(SendMessage(TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(sort)));
}

BOOL CTreeCtrl::SortChildren(HTREEITEM item)
{
    return static_cast<BOOL>(SendMessage(TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(item)));
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM item, UINT relation) const
{
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

BOOL CTreeCtrl::Expand(HTREEITEM item, UINT action)
{
    return static_cast<BOOL>(SendMessage(TVM_EXPAND, action, reinterpret_cast<LPARAM>(item)));
}

BOOL CTreeCtrl::Select(HTREEITEM item, UINT relation)
{
    return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM item)
{
    return static_cast<BOOL>(SendMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item)));
}

HTREEITEM CTreeCtrl::HitTest(CPoint point, UINT* flags) const
{
    TVHITTESTINFO info;
    info.pt = point;
    HTREEITEM item = HitTest(&info);
    // The flags are optional; the item is answered either way.
    if (flags)
        *flags = info.flags;
    return item;
}

HTREEITEM CTreeCtrl::HitTest(TVHITTESTINFO* info) const
{
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const
{
    if (!rect)
        return FALSE;
    std::memcpy(static_cast<void*>(rect), &item, sizeof item); // the rectangle carries the item in
    return static_cast<BOOL>(
        SendMessage(TVM_GETITEMRECT, static_cast<WPARAM>(textOnly), reinterpret_cast<LPARAM>(rect)));
}

UINT CTreeCtrl::GetIndent() const
{
    return static_cast<UINT>(SendMessage(TVM_GETINDENT));
}

void CTreeCtrl::SetIndent(UINT indent)
{
    SendMessage(TVM_SETINDENT, indent);
}

UINT CTreeCtrl::GetVisibleCount() const
{
    return static_cast<UINT>(SendMessage(TVM_GETVISIBLECOUNT));
}

HIMAGELIST CTreeCtrl::SetImageList(HIMAGELIST list, int kind)
{
    return reinterpret_cast<HIMAGELIST>(
        SendMessage(TVM_SETIMAGELIST, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(list)));
}

HIMAGELIST CTreeCtrl::GetImageList(int kind) const
{
    return reinterpret_cast<HIMAGELIST>(SendMessage(TVM_GETIMAGELIST, static_cast<WPARAM>(kind)));
}

HWND CTreeCtrl::EditLabel(HTREEITEM item)
{
    return reinterpret_cast<HWND>(SendMessage(TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(item)));
}

HWND CTreeCtrl::GetEditControl() const
{
    return reinterpret_cast<HWND>(SendMessage(TVM_GETEDITCONTROL));
}

BOOL CTreeCtrl::EndEditLabelNow(BOOL cancel)
{
    return static_cast<BOOL>(SendMessage(TVM_ENDEDITLABELNOW, static_cast<WPARAM>(cancel)));
}

HIMAGELIST CTreeCtrl::CreateDragImage(HTREEITEM item)
{
    return reinterpret_cast<HIMAGELIST>(SendMessage(TVM_CREATEDRAGIMAGE, 0, reinterpret_cast<LPARAM>(item)));
}
