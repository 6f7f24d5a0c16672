// The list box window class: its window procedure and the widget it hosts. Loaded with the windowed parts; the
// CListBox class the dialogs use is on the program's side (CListBox.cpp).
#include "platform/dlg/CListBox.h"

#include <algorithm>
#include <string>
#include <vector>

#include <QListWidget>
#include <QScrollBar>
#include <QSignalBlocker>

#include "platform/dlg/ControlWindow.h"
#include "platform/dlg/DialogWindow.h"
#include "platform/dlg/EntryList.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

namespace {

// A list box. The entries, their data, the selection, the caret and the first shown entry are kept here and
// shown by the native list, whose changes by the user come back here.
class ListWindow : public ControlWindow {
public:
    using ControlWindow::ControlWindow;

    LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Cast through the signed type so that a wParam of -1 arrives as index -1, which the
        // entries take as "at the end" or "from the start".
        const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
        switch (message) {
        case LB_ADDSTRING:
            return Insert(-1, lParam ? reinterpret_cast<LPCSTR>(lParam) : "", (Style() & LBS_SORT) != 0);
        case LB_INSERTSTRING:
            // An explicit position overrides LBS_SORT, so a sorted box can be put out of order by
            // this message.
            return Insert(index, lParam ? reinterpret_cast<LPCSTR>(lParam) : "", false);
        case LB_DELETESTRING:
            if (!m_entries.Erase(index))
                return LB_ERR;
            // The selection stays on the same entry: with 4 selected, deleting 2 makes it 3, while
            // deleting 4 itself leaves nothing selected.
            if (m_sel == index)
                m_sel = -1;
            else if (m_sel > index)
                --m_sel;
            // Deleting the last entry pulls the caret back to the new last one, or to -1 when the
            // box is now empty.
            if (m_caret >= Count())
                m_caret = Count() - 1;
            Rebuild();
            return Count();
        case LB_RESETCONTENT:
            m_entries.Clear();
            m_sel = -1;
            m_caret = m_anchor = -1;
            m_top = 0;
            Rebuild();
            return LB_OKAY;
        case LB_GETCOUNT:
            return Count();
        case LB_GETTEXT:
            return m_entries.CopyText(index, lParam);
        case LB_GETTEXTLEN:
            return m_entries.TextLength(index);
        case LB_FINDSTRING:
        case LB_FINDSTRINGEXACT:
            return m_entries.Find(index, reinterpret_cast<LPCSTR>(lParam), message == LB_FINDSTRINGEXACT);
        case LB_SELECTSTRING: {
            if (Multiple())
                return LB_ERR;
            const int found = m_entries.Find(index, reinterpret_cast<LPCSTR>(lParam), false);
            // Selecting by message sends the parent no LBN_SELCHANGE; that comes from
            // SelectionChangedByUser, which the syncing flag and the blocked signals keep out of
            // this path.
            if (found >= 0)
                SetCurSel(found);
            return found;
        }
        case LB_GETITEMDATA:
            return m_entries.Data(index);
        case LB_SETITEMDATA:
            return m_entries.SetData(index, static_cast<DWORD_PTR>(lParam)) ? LB_OKAY : LB_ERR;
        case LB_GETCURSEL:
            // A box of several selected entries has no single selection in m_sel, so the caret
            // stands in for it.
            return Multiple() ? m_caret : m_sel;
        case LB_SETCURSEL:
            if (Multiple())
                return LB_ERR;
            // An index out of range, such as -1, clears the selection and still answers LB_ERR, so
            // that answer does not mean that nothing changed.
            SetCurSel(Valid(index) ? index : -1);
            return Valid(index) ? index : LB_ERR;
        case LB_GETSEL: {
            const int at = static_cast<int>(static_cast<INT_PTR>(wParam));
            if (!Valid(at))
                return LB_ERR;
            return Multiple() ? (Entry(at).selected ? 1 : 0) : (at == m_sel ? 1 : 0);
        }
        case LB_SETSEL: {
            if (!Multiple())
                return LB_ERR;
            // Here the index is in lParam and the new state in wParam. Index -1 sets every entry
            // and leaves the caret alone, while a single index also moves the caret there.
            const int at = static_cast<int>(lParam);
            if (at != -1 && !Valid(at))
                return LB_ERR;
            for (int i = 0; i < Count(); ++i)
                if (at == -1 || i == at)
                    Entry(i).selected = wParam != 0;
            if (at >= 0)
                m_caret = at;
            ShowSelection();
            return LB_OKAY;
        }
        case LB_GETSELCOUNT: {
            if (!Multiple())
                return LB_ERR;
            return std::count_if(m_entries.begin(), m_entries.end(),
                                 [](const EntryList::Entry& e) { return e.selected; });
        }
        case LB_GETSELITEMS: {
            if (!Multiple())
                return LB_ERR;
            auto* out = reinterpret_cast<int*>(lParam);
            int n = 0;
            // wParam is the room in the caller's array, counted in ints; the loop stops when it is
            // full. Without an array the answer is 0.
            for (int i = 0; i < Count() && n < static_cast<int>(wParam) && out; ++i)
                if (Entry(i).selected)
                    out[n++] = i;
            return n;
        }
        case LB_SELITEMRANGE: {
            if (!Multiple())
                return LB_ERR;
            // Both ends are included and may come in either order. Ends 5 and 2 in a box of 4
            // entries become 2 to 5, then are cut to 2 and 3.
            int first = LOWORD(static_cast<DWORD>(lParam)), last = HIWORD(static_cast<DWORD>(lParam));
            if (first > last)
                std::swap(first, last);
            for (int i = std::max(0, first); i <= std::min(last, Count() - 1); ++i)
                Entry(i).selected = wParam != 0;
            ShowSelection();
            return LB_OKAY;
        }
        case LB_GETCARETINDEX:
            return m_caret;
        case LB_SETCARETINDEX:
            if (!Valid(index))
                return LB_ERR;
            m_caret = index;
            ShowSelection();
            return LB_OKAY;
        case LB_GETANCHORINDEX:
            return m_anchor;
        case LB_SETANCHORINDEX:
            if (!Valid(index))
                return LB_ERR;
            m_anchor = index;
            return LB_OKAY;
        case WM_VSCROLL:
            ScrollTo(LOWORD(static_cast<DWORD>(wParam)), HIWORD(static_cast<DWORD>(wParam)));
            return 0;
        case LB_GETTOPINDEX:
            return m_top;
        case LB_SETTOPINDEX:
            // Index 0 is accepted for an empty box too, so a caller can scroll to the start
            // without checking the count.
            if (!Valid(index) && !(index == 0 && Count() == 0))
                return LB_ERR;
            // The top is held back so that the last page stays full: with 10 entries and 4 visible
            // rows MaxTop is 6, and a request for 8 ends at 6.
            m_top = std::clamp(index, 0, MaxTop());
            ShowTop();
            return LB_OKAY;
        case LB_GETITEMRECT: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (!r || (!Valid(index) && !(index == 0 && Count() == 0)))
                return LB_ERR;
            RECT client;
            GetClientRect(m_hwnd, &client);
            // Rows are measured from the first shown entry: with height 16 and top 3, entry 5
            // spans 32 to 48. Entries above the top get negative coordinates.
            const int h = ItemHeight();
            *r = RECT { 0, (index - m_top) * h, client.right, (index - m_top + 1) * h };
            return LB_OKAY;
        }
        case LB_GETITEMHEIGHT:
            return ItemHeight();
        case LB_SETITEMHEIGHT:
            if (LOWORD(static_cast<DWORD>(lParam)) == 0 || LOWORD(static_cast<DWORD>(lParam)) > 255)
                return LB_ERR;
            m_itemHeight = LOWORD(static_cast<DWORD>(lParam));
            // The row height is stored in the native items as their size hint, so they have to be
            // made again.
            Rebuild();
            return LB_OKAY;
        case LB_ITEMFROMPOINT: {
            RECT client;
            GetClientRect(m_hwnd, &client);
            const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
            bool outside = x < 0 || y < 0 || x >= client.right || y >= client.bottom;
            // With height 16 and top 3, y 40 falls on entry 5. The division needs a row height
            // that is not zero, which is one reason why LB_SETITEMHEIGHT refuses 0.
            int item = m_top + (y < 0 ? 0 : y / ItemHeight());
            if (item >= Count()) {
                item = std::max(0, Count() - 1);
                outside = true;
            }
            // The item is in the low word and the outside flag in the high word. A point below the
            // last entry answers that entry with the flag set; an empty box answers item 0 with
            // the flag set.
            return static_cast<LRESULT>(MAKELONG(item, outside ? 1 : 0));
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS: {
            // Default handling comes first, so the parent gets its notification after the box has
            // dealt with the focus change.
            LRESULT r = Default(message, wParam, lParam);
            if (Style() & LBS_NOTIFY)
                SendCommand(message == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
            return r;
        }
        default:
            return Default(message, wParam, lParam);
        }
    }

protected:
    void OnCreate(const CREATESTRUCT&) override
    {
        auto* list = new QListWidget;
        list->setUniformItemSizes(true);
        // Scrolling by item makes the scroll bar's value an entry index, which is why m_top can be
        // exchanged with it directly, without converting to pixels.
        list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        list->setFrameStyle((Style() & WS_BORDER) ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
        list->setVerticalScrollBarPolicy((Style() & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        const DWORD style = Style();
        // The order of the tests decides when styles are combined: LBS_NOSEL wins over both
        // others, and LBS_EXTENDEDSEL over LBS_MULTIPLESEL.
        list->setSelectionMode((style & LBS_NOSEL)         ? QAbstractItemView::NoSelection
                               : (style & LBS_EXTENDEDSEL) ? QAbstractItemView::ExtendedSelection
                               : (style & LBS_MULTIPLESEL) ? QAbstractItemView::MultiSelection
                                                           : QAbstractItemView::SingleSelection);
        QObject::connect(list, &QListWidget::itemSelectionChanged, [this] { SelectionChangedByUser(); });
        QObject::connect(list, &QListWidget::itemDoubleClicked, [this](QListWidgetItem*) {
            if (Style() & LBS_NOTIFY)
                Notify([this] { SendCommand(LBN_DBLCLK); });
        });
        // The user's scrolling reaches the box's procedure as WM_VSCROLL, as its own scroll bar would send it, so a
        // procedure put in front of the box's hears of it.
        QObject::connect(list->verticalScrollBar(), &QScrollBar::valueChanged, [this](int value) {
            // The signal blockers used elsewhere cover the list and its selection model, not the
            // scroll bar. This flag is what keeps ShowTop from being taken for the user's
            // scrolling and sent round again.
            if (m_syncing)
                return;
            m_top = value;
            // The callback carries the handle and the packed position instead of this, and tests
            // the handle before sending, so it does not touch the box after its window is gone.
            const HWND hwnd = m_hwnd;
            const WPARAM code = MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(value));
            Notify([hwnd, code] {
                if (IsWindow(hwnd))
                    SendMessage(hwnd, WM_VSCROLL, code, 0);
            });
        });
        HostWidget(list);
        // Without a native widget m_list stays null. The methods that update the list then return
        // early, and the messages go on working from the entries and indexes kept here.
        m_list = NativeWidget() ? list : nullptr;
    }

    // The font gives the row height unless LB_SETITEMHEIGHT has set one, so the native items need
    // new size hints.
    void OnFontChanged() override { Rebuild(); }

    UINT DialogCode() const override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }

private:
    int Count() const { return m_entries.Count(); }
    bool Valid(int index) const { return m_entries.Valid(index); }
    EntryList::Entry& Entry(int index) { return m_entries.At(index); }
    bool Multiple() const { return (Style() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

    int ItemHeight() { return m_itemHeight > 0 ? m_itemHeight : FontHeight(); }

    int VisibleRows()
    {
        RECT client;
        GetClientRect(m_hwnd, &client);
        // Counts whole rows, a partly shown one left out: a client height of 70 with rows of 16
        // gives 4. The minimum of 1 keeps paging moving in a very low box.
        return std::max(1, static_cast<int>(client.bottom) / ItemHeight());
    }
    int MaxTop() { return std::max(0, Count() - VisibleRows()); }

    int Insert(int index, const std::string& text, bool sorted)
    {
        const int at = m_entries.Insert(index, text, sorted);
        if (at < 0)
            return LB_ERR;
        // Indexes at or behind the new entry move on with the entries they name: selection 2
        // becomes 3 after an insertion at 2, but stays after one at 3. An index of -1 is never
        // moved, since at is not negative here.
        if (m_sel >= at)
            ++m_sel;
        if (m_caret >= at)
            ++m_caret;
        if (m_anchor >= at)
            ++m_anchor;
        Rebuild();
        return at;
    }

    void SetCurSel(int index)
    {
        m_sel = index;
        // Clearing the selection leaves the caret and the anchor where they were.
        if (index >= 0)
            m_caret = m_anchor = index;
        ShowSelection();
    }

    // The native list follows the entries.
    void Rebuild()
    {
        if (!m_list)
            return;
        // The flag is a plain bool, not a counter: ShowSelection and ShowTop set and clear it
        // themselves. It is therefore cleared before they are called, and nothing that relies on
        // it may follow such a call.
        m_syncing = true;
        QSignalBlocker block(m_list);
        m_list->clear();
        for (const EntryList::Entry& e : m_entries) {
            auto* item = new QListWidgetItem(QString::fromStdString(ToNative(e.text)));
            item->setSizeHint(QSize(0, ItemHeight()));
            m_list->addItem(item);
        }
        m_syncing = false;
        // Clearing the native list lost its selection, current row and scroll position; this puts
        // them back from the fields, the top by way of ShowTop.
        ShowSelection();
    }

    void ShowSelection()
    {
        if (!m_list)
            return;
        m_syncing = true;
        {
            QSignalBlocker block(m_list);
            QSignalBlocker blockModel(m_list->selectionModel());
            for (int i = 0; i < Count(); ++i)
                m_list->item(i)->setSelected(Multiple() ? Entry(i).selected : i == m_sel);
            // NoUpdate moves the native current row without selecting it, so the caret can stand
            // on an entry that is not selected.
            if (Valid(m_caret))
                m_list->setCurrentRow(m_caret, QItemSelectionModel::NoUpdate);
        }
        // The view repaints changed rows when the selection model reports them, which was blocked above.
        m_list->viewport()->update();
        m_syncing = false;
        ShowTop();
    }

    // A scroll request of the box's own scroll bar.
    void ScrollTo(UINT code, int thumb)
    {
        int top = m_top;
        switch (code) {
        case SB_LINEUP:
            --top;
            break;
        case SB_LINEDOWN:
            ++top;
            break;
        case SB_PAGEUP:
            // A page is the number of whole visible rows, so the entry after the last whole row
            // becomes the top one on paging down.
            top -= std::max(1, VisibleRows());
            break;
        case SB_PAGEDOWN:
            top += std::max(1, VisibleRows());
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            top = thumb;
            break;
        case SB_TOP:
            top = 0;
            break;
        case SB_BOTTOM:
            top = MaxTop();
            break;
        // Other codes, such as SB_ENDSCROLL, carry no movement and leave the top as it is.
        default:
            return;
        }
        // The cases above may step out of range, for instance to -1 on a line up from the first
        // entry; the limit is applied here for them all.
        m_top = std::clamp(top, 0, MaxTop());
        ShowTop();
    }

    void ShowTop()
    {
        if (!m_list)
            return;
        m_syncing = true;
        m_list->verticalScrollBar()->setValue(m_top);
        m_syncing = false;
    }

    void SelectionChangedByUser()
    {
        // Changes made by Rebuild and ShowSelection come from the fields already; reading them
        // back halfway would overwrite the fields with a half-filled list.
        if (!m_list || m_syncing)
            return;
        bool changed = false;
        int single = -1;
        for (int i = 0; i < Count() && i < m_list->count(); ++i) {
            const bool on = m_list->item(i)->isSelected();
            // The first selected row becomes the single selection; with no row selected it stays
            // -1.
            if (on && single < 0)
                single = i;
            if (Multiple() && Entry(i).selected != on) {
                Entry(i).selected = on;
                changed = true;
            }
        }
        if (!Multiple() && single != m_sel) {
            m_sel = single;
            changed = true;
        }
        if (m_list->currentRow() >= 0)
            m_caret = m_list->currentRow();
        if (!Multiple() && m_sel >= 0)
            m_anchor = m_sel;
        // The fields are up to date before the parent is told, so a handler that asks for
        // LB_GETCURSEL gets the new selection. A click that changes no selection sends nothing.
        if (changed && (Style() & LBS_NOTIFY))
            Notify([this] { SendCommand(LBN_SELCHANGE); });
    }

    QListWidget* m_list { nullptr };
    EntryList m_entries;
    // The selected entry of a single-selection box, -1 for none. With several selections, the
    // selected flag of the entries counts instead.
    int m_sel { -1 };
    int m_caret { -1 };
    int m_anchor { -1 };
    // Index of the first shown entry, kept equal to the native scroll bar's value.
    int m_top { 0 };
    // Row height set by message; 0 means the height of the font.
    int m_itemHeight { 0 };
    // True while the native list is being changed from the fields, so that its signals are not
    // taken for the user's actions.
    bool m_syncing { false };
};

} // namespace

void RegisterListBoxClass()
{
    RegisterControlClass(kListBoxClassName, [](HWND hwnd) { return std::make_unique<ListWindow>(hwnd); });
}
