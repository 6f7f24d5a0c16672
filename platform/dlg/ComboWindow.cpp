// The combo box window class: its window procedure and the widgets it hosts. Loaded with the windowed parts; the
// CComboBox class the dialogs use is on the program's side (CComboBox.cpp).
#include "platform/dlg/CComboBox.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>

#include "platform/dlg/ControlWindow.h"
#include "platform/dlg/DialogWindow.h"
#include "platform/dlg/EntryList.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "platform/win/WindowTable.h"

namespace winimpl {
// Defined by the window layer's screen side: an event handed to a native widget past the input filter.
bool ScreenDeliverEvent(QObject* receiver, QEvent* event);
// Defined with the controls' common base: the buttons a mouse message's MK_ flags hold down.
Qt::MouseButtons ButtonsOf(WPARAM flags);
} // namespace winimpl

namespace {

class ComboWindow;

// The native combo box, telling its control when its list drops and closes.
class ComboWidget : public QComboBox {
public:
    explicit ComboWidget(ComboWindow* owner) : m_owner(owner) {}
    // Reports the drop to the owner before the popup opens. Both overrides are defined below
    // ComboWindow, because they call its members.
    void showPopup() override;
    // Closes the popup first and then reports it, leaving the owner to wait for a choice that may
    // still follow.
    void hidePopup() override;

private:
    ComboWindow* m_owner;
};

// A combo box. The entries, their data and the selection are kept here and shown by the native widget; the
// user's choices come back from it.
class ComboWindow : public ControlWindow {
public:
    using ControlWindow::ControlWindow;

    // Changes from the program go to m_entries, m_sel and m_editText first and are then mirrored
    // into the native widget with its signals blocked. None of the CB_ messages that set a
    // selection or text sends a CBN_ notification for it.
    LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case CB_ADDSTRING:
            // A null text is stored as an empty entry. Only this message honours CBS_SORT;
            // CB_INSERTSTRING passes false and keeps the caller's position.
            return Insert(-1, lParam ? reinterpret_cast<LPCSTR>(lParam) : "", (Style() & CBS_SORT) != 0);
        case CB_INSERTSTRING:
            return Insert(static_cast<int>(static_cast<INT_PTR>(wParam)),
                          lParam ? reinterpret_cast<LPCSTR>(lParam) : "", false);
        case CB_DELETESTRING: {
            const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
            if (!m_entries.Erase(index))
                return CB_ERR;
            // The selection follows its entry: with entry 3 selected, erasing 1 makes it 2,
            // erasing 3 clears it to -1, and erasing 5 leaves it alone.
            if (m_sel == index)
                m_sel = -1;
            else if (m_sel > index)
                --m_sel;
            if (m_combo) {
                QSignalBlocker block(m_combo);
                m_combo->removeItem(index);
                // Removing the current row can make the native widget pick a neighbour, so the
                // index kept here is put back.
                m_combo->setCurrentIndex(m_sel);
            }
            return m_entries.Count();
        }
        case CB_RESETCONTENT:
            m_entries.Clear();
            m_sel = -1;
            if (m_combo) {
                QSignalBlocker block(m_combo);
                m_combo->clear();
            }
            if (!Editable())
                m_editText.clear();
            return CB_OKAY;
        case CB_GETCOUNT:
            return m_entries.Count();
        case CB_GETCURSEL:
            return m_sel;
        case CB_SETCURSEL: {
            // The cast through INT_PTR turns a WPARAM of -1 back into a negative int. Any index
            // out of range clears the selection and answers CB_ERR, so clearing with -1 answers
            // CB_ERR too.
            const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
            Select(Valid(index) ? index : -1);
            return Valid(index) ? index : CB_ERR;
        }
        case CB_GETLBTEXT:
            // No buffer size comes with this message: the caller's buffer must hold the text and
            // its terminator, which CB_GETLBTEXTLEN lets it measure beforehand.
            return m_entries.CopyText(static_cast<int>(static_cast<INT_PTR>(wParam)), lParam);
        case CB_GETLBTEXTLEN:
            return m_entries.TextLength(static_cast<int>(static_cast<INT_PTR>(wParam)));
        case CB_FINDSTRING:
        case CB_FINDSTRINGEXACT:
            return m_entries.Find(static_cast<int>(static_cast<INT_PTR>(wParam)), reinterpret_cast<LPCSTR>(lParam),
                                  message == CB_FINDSTRINGEXACT);
        case CB_SELECTSTRING: {
            const int found =
                m_entries.Find(static_cast<int>(static_cast<INT_PTR>(wParam)), reinterpret_cast<LPCSTR>(lParam), false);
            // A search that finds nothing leaves the current selection as it was and returns the
            // negative result.
            if (found >= 0)
                Select(found);
            return found;
        }
        case CB_GETITEMDATA:
            return m_entries.Data(static_cast<int>(static_cast<INT_PTR>(wParam)));
        case CB_SETITEMDATA:
            return m_entries.SetData(static_cast<int>(static_cast<INT_PTR>(wParam)), static_cast<DWORD_PTR>(lParam))
                       ? CB_OKAY
                       : CB_ERR;
        case CB_GETITEMHEIGHT:
            // A negative index means the field, any other the rows of the list, which all share
            // one height.
            return static_cast<int>(static_cast<INT_PTR>(wParam)) < 0 ? FieldItemHeight() : ListItemHeight();
        case CB_SETITEMHEIGHT:
            if (static_cast<int>(static_cast<INT_PTR>(wParam)) < 0) {
                // Only the low word counts. A height of 0 returns the field to the height derived
                // from the font.
                m_fieldItemHeight = static_cast<int>(LOWORD(static_cast<DWORD>(lParam)));
                FitToField();
            } else {
                m_listItemHeight = static_cast<int>(LOWORD(static_cast<DWORD>(lParam)));
            }
            return CB_OKAY;
        case CB_SHOWDROPDOWN:
            // A request for the state the list is already in does nothing. With a native widget
            // the state changes through its showPopup and hidePopup overrides; without one the
            // same steps are called directly, and closing finishes at once because no late choice
            // can arrive.
            if (wParam && !m_dropped) {
                if (m_combo)
                    m_combo->showPopup();
                else
                    DroppedDown();
            } else if (!wParam && m_dropped) {
                if (m_combo)
                    m_combo->hidePopup();
                else
                    ClosedUp(false);
            }
            return TRUE;
        case CB_GETDROPPEDSTATE:
            return m_dropped ? TRUE : FALSE;
        case CB_GETDROPPEDCONTROLRECT: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (r) {
                GetWindowRect(m_hwnd, r);
                // The window itself is only as tall as the field, so the remembered dropped height
                // supplies the bottom: a 24 pixel box with a dropped height of 200 reports 200.
                r->bottom = r->top + std::max<LONG>(m_droppedHeight, r->bottom - r->top);
            }
            return CB_OKAY;
        }
        case CB_LIMITTEXT:
            // Zero lifts the limit. The native line edit takes at most 32767 characters, hence the
            // clamp, while m_limit keeps the full value for SetEditText.
            m_limit = wParam ? static_cast<int>(wParam) : 0x7FFFFFFE;
            if (m_combo && m_combo->lineEdit())
                m_combo->lineEdit()->setMaxLength(std::min(m_limit, 32767));
            return TRUE;
        case CB_GETEDITSEL: {
            int s = 0, e = 0;
            if (m_combo && m_combo->lineEdit()) {
                QLineEdit* line = m_combo->lineEdit();
                // With nothing selected, start and end are both the caret position. The pointers
                // receive full values; the result packs each into 16 bits.
                s = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
                e = line->hasSelectedText() ? line->selectionEnd() : s;
            }
            if (wParam)
                *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(s);
            if (lParam)
                *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(e);
            return static_cast<LRESULT>(MAKELONG(s, e));
        }
        case CB_SETEDITSEL:
            if (!Editable())
                return CB_ERR;
            if (m_combo && m_combo->lineEdit()) {
                // The words are read as signed, so 0xFFFF is -1. A negative start removes the
                // selection, and a negative or too large end means the end of the text: start 0
                // with end -1 selects everything.
                const int s = static_cast<SHORT>(LOWORD(static_cast<DWORD>(lParam)));
                int e = static_cast<SHORT>(HIWORD(static_cast<DWORD>(lParam)));
                QLineEdit* line = m_combo->lineEdit();
                if (s < 0) {
                    line->deselect();
                } else {
                    if (e < 0 || e > line->text().size())
                        e = static_cast<int>(line->text().size());
                    line->setSelection(s, e - s);
                }
            }
            return TRUE;
        case WM_SETTEXT: {
            const std::string text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
            if (!Editable()) {
                // A drop-down list has no text of its own, so setting it means selecting the entry
                // that matches exactly; without a match nothing changes.
                const int found = m_entries.Find(-1, text.c_str(), true);
                if (found < 0)
                    return CB_ERR;
                Select(found);
                return TRUE;
            }
            SetEditText(text);
            return TRUE;
        }
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<LPSTR>(lParam);
            const int size = static_cast<int>(wParam);
            if (!buffer || size <= 0)
                return 0;
            const std::string text = Text();
            // The size includes the terminator: for "Hello" and a size of 5, four characters and a
            // zero are written and 4 is returned.
            const int n = std::min<int>(size - 1, static_cast<int>(text.size()));
            std::memcpy(buffer, text.data(), static_cast<size_t>(n));
            buffer[n] = 0;
            return n;
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(Text().size());
        case WM_NCCALCSIZE:
            // The scroll bar the style asks for is the dropped list's: the box is all client, its arrow included,
            // as the native widget draws it over the whole window.
            return 0;
        case WM_WINDOWPOSCHANGING: {
            // The height given beyond the field's is the dropped list's.
            auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
            // With a field height of 24, a request for 200 stores 200 as the dropped height and
            // makes the window 24 tall. A request below 24 is raised to 24 and leaves the dropped
            // height alone. FitToField asks for exactly the field height, so its own resizing does
            // not disturb the stored value. A simple combo keeps the size it is given.
            if (pos && !(pos->flags & SWP_NOSIZE) && Kind() != CBS_SIMPLE && pos->cy != FieldHeight()) {
                if (pos->cy > FieldHeight())
                    m_droppedHeight = pos->cy;
                pos->cy = FieldHeight();
            }
            return Default(message, wParam, lParam);
        }
        case WM_SETFOCUS: {
            LRESULT r = Default(message, wParam, lParam);
            SendCommand(CBN_SETFOCUS);
            return r;
        }
        case WM_KILLFOCUS: {
            LRESULT r = Default(message, wParam, lParam);
            // This close goes through ClosedUp(true), so the notifications that end the drop are
            // posted for later and follow CBN_KILLFOCUS.
            if (m_dropped && m_combo)
                m_combo->hidePopup();
            SendCommand(CBN_KILLFOCUS);
            return r;
        }
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP: {
            if (m_dropped && m_combo) {
                MouseWhileDropped(message, wParam, lParam);
                return 0;
            }
            // The message is handled first because it may be the press that drops the list;
            // m_dropped has to be read again afterwards.
            LRESULT r = Default(message, wParam, lParam);
            // The dropped list takes the mouse, as it does for the user: its clicks reach it through this window.
            if (m_dropped && m_combo)
                SetCapture(m_hwnd);
            return r;
        }
        default:
            return Default(message, wParam, lParam);
        }
    }

    // The list dropped (from the native widget or the program).
    void DroppedDown()
    {
        if (m_dropped)
            return;
        m_dropped = true;
        // Forgets any earlier choice, so a drop that ends without one counts as cancelled.
        m_pending = -1;
        SendCommand(CBN_DROPDOWN);
    }

    // The list closed: with the entry chosen in it, or without a choice.
    void ClosedUp(bool deferred)
    {
        // Closing can be reported more than once, and Choose clears m_dropped beforehand to make
        // this return early; each drop is thus finished by one path.
        if (!m_dropped)
            return;
        m_dropped = false;
        if (GetCapture() == m_hwnd)
            ReleaseCapture();
        if (!deferred) {
            FinishDrop();
            return;
        }
        // The native list closes before it says what was chosen: the choice made in it still belongs to this drop,
        // which finishes when the pump gets here.
        m_closing = true;
        // The action keeps the handle and looks the control up again when it runs, since the
        // window may be destroyed in between and a captured pointer would dangle.
        HWND hwnd = m_hwnd;
        winimpl::PostAction([hwnd] {
            if (auto* combo = dynamic_cast<ComboWindow*>(ControlWindow::From(hwnd)))
                combo->FinishDrop();
        });
    }

    // Plays a whole drop and choice for the program, with the notifications a user's choice sends.
    // An invalid index ends the drop as a cancel.
    void Choose(int index)
    {
        // Comes before the index is stored, because it resets m_pending, and before the index is
        // checked, because the parent may fill the list on CBN_DROPDOWN.
        DroppedDown();
        m_pending = Valid(index) ? index : -1;
        // Cleared before hidePopup so that ClosedUp returns at once and posts no second
        // FinishDrop.
        m_dropped = false;
        if (m_combo)
            m_combo->hidePopup();
        FinishDrop();
    }

    // Ends a drop by applying m_pending or restoring the old selection, then tells the parent. The
    // pending state is taken and reset first, since a handler of the notifications may drop the
    // list again.
    void FinishDrop()
    {
        const int chosen = m_pending;
        m_pending = -1;
        m_closing = false;
        if (chosen >= 0) {
            // Compared before Select overwrites m_sel. With entry 2 selected, choosing 2 again
            // sends CBN_SELENDOK and CBN_CLOSEUP only; choosing 4 adds CBN_SELCHANGE.
            const bool changed = chosen != m_sel;
            // Selected before anything is sent, so a parent that asks for the selection in its
            // handler gets the new one.
            Select(chosen);
            SendCommand(CBN_SELENDOK);
            SendCommand(CBN_CLOSEUP);
            if (changed && IsWindow(m_hwnd))
                SendCommand(CBN_SELCHANGE);
        } else {
            if (m_combo) {
                QSignalBlocker block(m_combo);
                // The native widget may already show another row, so a cancelled drop puts the
                // kept selection back.
                m_combo->setCurrentIndex(m_sel);
            }
            SendCommand(CBN_SELENDCANCEL);
            SendCommand(CBN_CLOSEUP);
        }
    }

protected:
    void OnCreate(const CREATESTRUCT& cs) override
    {
        // The creation height covers field and dropped list together. It is saved before
        // FitToField shrinks the window to the field.
        m_droppedHeight = cs.cy;
        auto* combo = new ComboWidget(this);
        combo->setEditable(Editable());
        // Otherwise Enter in the field could add the typed text as a native row, and the native
        // indexes would no longer match m_entries.
        combo->setInsertPolicy(QComboBox::NoInsert);
        // Focus belongs to the control's window, whose WM_SETFOCUS and WM_KILLFOCUS notify the
        // parent; the native parts must not take it for themselves.
        combo->setFocusPolicy(Qt::NoFocus);
        if (combo->lineEdit()) {
            combo->lineEdit()->setFocusPolicy(Qt::NoFocus);
            combo->lineEdit()->setMaxLength(std::min(m_limit, 32767));
            // textEdited fires for the user's edits only, not for text set by code, so SetEditText
            // and Select cause no edit notifications.
            QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, [this](const QString& text) {
                m_editText = FromNative(text.toStdString());
                Notify([this] {
                    SendCommand(CBN_EDITUPDATE);
                    // The parent may destroy the window while handling CBN_EDITUPDATE.
                    if (IsWindow(m_hwnd))
                        SendCommand(CBN_EDITCHANGE);
                });
            });
        }
        // activated reports the user's choices, also when the same entry is chosen again; index
        // changes made by code do not raise it.
        QObject::connect(combo, qOverload<int>(&QComboBox::activated), [this](int index) {
            // A choice made in the list is only noted here. FinishDrop applies it, which keeps the
            // order of the closing notifications.
            if (m_dropped || m_closing) {
                m_pending = index;
                return;
            }
            // A choice by key on a closed list.
            if (index != m_sel && Valid(index)) {
                // The native widget already shows this entry, so only the state kept here has to
                // catch up before the parent is told.
                m_sel = index;
                if (Editable())
                    m_editText = m_entries.At(index).text;
                Notify([this] { SendCommand(CBN_SELCHANGE); });
            }
        });
        HostWidget(combo);
        // Without a native widget m_combo stays null, and the control works from its own entries,
        // selection and text alone.
        m_combo = NativeWidget() ? combo : nullptr;
        // Runs last because it also sets the visible row count on m_combo.
        FitToField();
    }

    // Heights not set by CB_SETITEMHEIGHT derive from the font, so a new font can change the
    // field's height and the number of rows that fit.
    void OnFontChanged() override { FitToField(); }

    // Arrows and characters are claimed so that the dialog does not use them for its own
    // navigation.
    UINT DialogCode() const override { return DLGC_WANTARROWS | DLGC_WANTCHARS | (Editable() ? DLGC_HASSETSEL : 0); }

private:
    // The low two bits hold the kind as a number, not as flags: CBS_DROPDOWNLIST is 3 and contains
    // the bits of both other kinds, so it must be compared whole.
    DWORD Kind() const { return Style() & 0x3; }
    bool Editable() const { return Kind() != CBS_DROPDOWNLIST; }
    bool Valid(int index) const { return m_entries.Valid(index); }

    int ListItemHeight() { return m_listItemHeight > 0 ? m_listItemHeight : FontHeight(); }
    // An unset height is the font's plus 2, and FieldHeight adds 6 more: a font height of 14 gives
    // 16 and then 22.
    int FieldItemHeight() { return m_fieldItemHeight > 0 ? m_fieldItemHeight : FontHeight() + 2; }
    int FieldHeight() { return FieldItemHeight() + 6; }

    // Brings the window to the field's height and works out how many rows the list may show. A
    // simple combo is left alone.
    void FitToField()
    {
        if (Kind() == CBS_SIMPLE)
            return;
        RECT r;
        GetWindowRect(m_hwnd, &r);
        if (r.bottom - r.top != FieldHeight())
            SetWindowPos(m_hwnd, nullptr, 0, 0, r.right - r.left, FieldHeight(),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The rows share what the field leaves of the dropped height: 200 with a field of 22 and
        // rows of 14 gives 178 / 14 = 12. The two lower bounds prevent a division by zero and a
        // list without rows.
        if (m_combo)
            m_combo->setMaxVisibleItems(std::max(1, (m_droppedHeight - FieldHeight()) / std::max(1, ListItemHeight())));
    }

    // Returns the position the entry got, or CB_ERR. m_entries decides the position, also for
    // sorted insertion, and the native row goes to the same place so that the indexes stay equal.
    int Insert(int index, const std::string& text, bool sorted)
    {
        const int at = m_entries.Insert(index, text, sorted);
        if (at < 0)
            return CB_ERR;
        // An entry inserted at or before the selected one pushes it down: with 2 selected,
        // inserting at 2 gives 3 and inserting at 3 changes nothing. A selection of -1 stays, as
        // the position is never negative here.
        if (m_sel >= at)
            ++m_sel;
        if (m_combo) {
            QSignalBlocker block(m_combo);
            m_combo->insertItem(at, QString::fromStdString(ToNative(text)));
            // The native widget makes the first row added to an empty list current, which is
            // undone here. Setting the index also rewrites the field's text, so an editable combo
            // gets its own text back afterwards.
            m_combo->setCurrentIndex(m_sel);
            if (Editable())
                m_combo->setEditText(QString::fromStdString(ToNative(m_editText)));
        }
        return at;
    }

    // Sets the selection without telling the parent. The index must be valid or -1; -1 also
    // empties the text of an editable combo.
    void Select(int index)
    {
        m_sel = index;
        if (Editable())
            m_editText = index >= 0 ? m_entries.At(index).text : std::string();
        if (m_combo) {
            QSignalBlocker block(m_combo);
            m_combo->setCurrentIndex(index);
            if (Editable())
                m_combo->setEditText(QString::fromStdString(ToNative(m_editText)));
        }
    }

    void SetEditText(const std::string& text)
    {
        // Text beyond the limit is cut off: with a limit of 3, "abcd" becomes "abc".
        m_editText = text.substr(0, static_cast<size_t>(m_limit));
        if (m_combo) {
            QSignalBlocker block(m_combo);
            m_combo->setEditText(QString::fromStdString(ToNative(m_editText)));
        }
    }

    std::string Text() const
    {
        if (!Editable())
            return m_sel >= 0 ? m_entries.At(m_sel).text : std::string();
        // The native field is the first source for an editable combo; m_editText answers only when
        // there is none.
        if (m_combo && m_combo->lineEdit())
            return FromNative(m_combo->lineEdit()->text().toStdString());
        return m_editText;
    }

    // Mouse input while the list is dropped: over the list it goes to the list, a press anywhere else closes the
    // list without a choice (the press that dropped it ends outside and changes nothing).
    void MouseWhileDropped(UINT message, WPARAM wParam, LPARAM lParam)
    {
        // The coordinates are relative to the box, and the list is a window of its own, so the
        // point goes through screen coordinates into the list's.
        POINT screen { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
        ClientToScreen(m_hwnd, &screen);
        QAbstractItemView* view = m_combo->view();
        QWidget* list = view ? view->viewport() : nullptr;
        const QPoint global(screen.x, screen.y);
        const bool overList = list && list->isVisible() && list->rect().contains(list->mapFromGlobal(global));
        const bool press = message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDOWN ||
                           message == WM_MBUTTONDOWN;
        if (!overList) {
            if (press)
                m_combo->hidePopup();
            return;
        }
        // These values stand for WM_MOUSEMOVE, which takes the default branch below and carries no
        // button of its own.
        QEvent::Type type = QEvent::MouseMove;
        Qt::MouseButton button = Qt::NoButton;
        switch (message) {
        case WM_LBUTTONDOWN:
        // The second press of a quick pair is passed on as an ordinary press.
        case WM_LBUTTONDBLCLK:
            type = QEvent::MouseButtonPress;
            button = Qt::LeftButton;
            break;
        case WM_LBUTTONUP:
            type = QEvent::MouseButtonRelease;
            button = Qt::LeftButton;
            break;
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            return; // only the left button chooses
        default:
            break;
        }
        QMouseEvent event(type, QPointF(list->mapFromGlobal(global)), QPointF(global), button,
                          winimpl::ButtonsOf(wParam), Qt::NoModifier);
        winimpl::ScreenDeliverEvent(list, &event);
    }

public:
    // Where the dropped list shows an entry, in screen coordinates; false while the list is not shown.
    bool EntryScreenRect(int index, RECT& rect) const
    {
        if (!m_dropped || !m_combo || !Valid(index))
            return false;
        QAbstractItemView* view = m_combo->view();
        if (!view || !view->viewport()->isVisible())
            return false;
        // The rectangle is relative to the list's viewport. An entry scrolled out of view gives
        // false; one partly in view gives its full rectangle, unclipped.
        const QRect r = view->visualRect(view->model()->index(index, m_combo->modelColumn()));
        if (!r.isValid() || !view->viewport()->rect().intersects(r))
            return false;
        const QPoint topLeft = view->viewport()->mapToGlobal(r.topLeft());
        // RECT excludes its right and bottom edges, so they are origin plus size: left 10 and
        // width 50 give 60, where QRect::right() would give 59.
        rect = RECT { topLeft.x(), topLeft.y(), topLeft.x() + r.width(), topLeft.y() + r.height() };
        return true;
    }

private:
    ComboWidget* m_combo { nullptr };
    EntryList m_entries;
    // Index of the selected entry in m_entries, or -1. It changes only when a choice is applied,
    // not while the user moves through the dropped list.
    int m_sel { -1 };
    // The choice made during the current drop, or -1; FinishDrop consumes it.
    int m_pending { -1 };
    // Text of an editable combo in the program's encoding; ToNative and FromNative convert at the
    // widget's edge.
    std::string m_editText;
    bool m_dropped { false };
    // True from the native list's closing until the posted FinishDrop runs, so that a choice
    // reported in between still counts for that drop.
    bool m_closing { false };
    // Height of field and dropped list together, from the creation size or a later resize.
    int m_droppedHeight { 0 };
    // Zero in either item height means that it is derived from the font.
    int m_listItemHeight { 0 };
    int m_fieldItemHeight { 0 };
    int m_limit { 0x7FFFFFFE };
};

void ComboWidget::showPopup()
{
    // Told first, so entries the parent adds on CBN_DROPDOWN are counted in the width below.
    m_owner->DroppedDown();
    // The dropped list is at least as wide as its entries' rows: under a narrow box a row reached past the list's
    // edge, and a click on the middle of an entry landed outside the list and closed it without a choice.
    if (QAbstractItemView* list = view()) {
        int rows = list->sizeHintForColumn(modelColumn()) + 2 * list->frameWidth();
        // The scroll bar takes its width from the rows: entries 120 wide with a frame of 1 need
        // 122, and 138 with a bar of 16.
        if (count() > maxVisibleItems() && list->verticalScrollBar())
            rows += list->verticalScrollBar()->sizeHint().width();
        list->setMinimumWidth(rows);
    }
    QComboBox::showPopup();
}

void ComboWidget::hidePopup()
{
    QComboBox::hidePopup();
    m_owner->ClosedUp(true);
}

} // namespace

void RegisterComboBoxClass()
{
    RegisterControlClass(kComboBoxClassName, [](HWND hwnd) { return std::make_unique<ComboWindow>(hwnd); });
}

// Gives false, leaving the rectangle untouched, when the handle is not a combo box of this class,
// rect is null or the entry is not in view.
bool GetComboEntryScreenRect(HWND combo, int index, RECT* rect)
{
    auto* c = dynamic_cast<ComboWindow*>(ControlWindow::From(combo));
    return c && rect && c->EntryScreenRect(index, *rect);
}

// A handle that does not belong to a combo box of this class is ignored.
void ChooseComboEntry(HWND combo, int index)
{
    if (auto* c = dynamic_cast<ComboWindow*>(ControlWindow::From(combo)))
        c->Choose(index);
}
