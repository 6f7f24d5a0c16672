// Tree controls: callback labels asked of the parent, insertion places, expansion and selection with the
// parent's say, hit tests, the user's clicks, keys and drags, label editing, and the deletion notices.
#include "tests/platform/DlgTestSupport.h"

#include <cstring>
#include <map>
#include <set>

#include "platform/dlg/CImageList.h"
#include "platform/dlg/CTreeCtrl.h"
#include "platform/gdi/CDC.h"

using namespace dlgtest;

namespace {

// The tests lean on these styles: editlabels lets EditLabel open an edit box, and hasbuttons with
// linesatroot puts an expand button to the left of even a top-level item, where the tests hit and
// click it.
const char kTreeCtrlTemplate[] = R"(
dialog 60360 "Tree" 0 0 220 160
    tree 360 10 10 150 120 "" hasbuttons haslines linesatroot editlabels showselalways
end
)";

// Fixture whose dialog answers the tree's notifications from the members below. A test steers the
// answers through names, refuse and refuseEdit, acts on the tree, then reads what the handler
// recorded in the other members. Items are identified in the records by lParam or by handle.
class DlgTreeCtrl : public DlgControlTest {
protected:
    void SetUp() override
    {
        DlgControlTest::SetUp();
        // Open comes before Attach because the control's window exists only once the dialog is
        // created. The handler is set after both, so notifications sent during creation do not
        // reach its records.
        Open(kTreeCtrlTemplate, 60360);
        tree.Attach(Item(360));
        dlg.onNotify = [this](NMHDR* header) -> LRESULT {
            codes.push_back(header->code);
            switch (header->code) {
            case TVN_GETDISPINFO: {
                auto* di = reinterpret_cast<NMTVDISPINFO*>(header);
                ++asked;
                // The label is looked up by the item's lParam at the moment of asking, so changing
                // names changes what the tree shows without a call to the tree. An lParam with no
                // entry yields an empty label.
                if (di->item.mask & TVIF_TEXT)
                    std::strncpy(di->item.pszText, names[static_cast<int>(di->item.lParam)].c_str(),
                                 static_cast<size_t>(di->item.cchTextMax) - 1);
                return 0;
            }
            case TVN_ITEMEXPANDING:
            case TVN_SELCHANGING: {
                auto* nm = reinterpret_cast<NMTREEVIEW*>(header);
                // For both notifications TRUE is the veto, and itemNew is the item about to be
                // expanded, collapsed or selected.
                return refuse.count(nm->itemNew.hItem) ? TRUE : FALSE;
            }
            case TVN_SELCHANGED: {
                auto* nm = reinterpret_cast<NMTREEVIEW*>(header);
                // The old handle is null when nothing was selected before.
                changes.emplace_back(nm->itemOld.hItem, nm->itemNew.hItem);
                actions.push_back(nm->action);
                return 0;
            }
            case TVN_DELETEITEM:
                // A deletion notice describes its item in itemOld, not itemNew. The lParam is
                // recorded rather than the handle, because it still names the item after the
                // handle has stopped being valid.
                deleted.push_back(static_cast<int>(reinterpret_cast<NMTREEVIEW*>(header)->itemOld.lParam));
                return 0;
            case TVN_BEGINLABELEDIT:
                return refuseEdit ? TRUE : FALSE;
            case TVN_ENDLABELEDIT: {
                auto* di = reinterpret_cast<NMTVDISPINFO*>(header);
                // A null text pointer is how the control reports a cancelled edit. It has to be
                // told apart here, since a std::string cannot be built from null.
                edited.push_back(di->item.pszText ? di->item.pszText : "<cancelled>");
                // TRUE accepts the new text, so the control stores it as the item's label; a
                // cancelled edit has no text to store.
                return TRUE;
            }
            case TVN_BEGINDRAG:
                dragged = reinterpret_cast<NMTREEVIEW*>(header)->itemNew.hItem;
                return 0;
            default:
                return 0;
            }
        };
    }
    void TearDown() override
    {
        // The wrapper lets go of the handle before the base class destroys the dialog and the tree
        // window with it.
        tree.Detach();
        DlgControlTest::TearDown();
    }

    // An item whose label is asked of the dialog: names[param].
    HTREEITEM Callback(int param, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST)
    {
        TVINSERTSTRUCT in;
        in.hParent = parent;
        in.hInsertAfter = after;
        in.item.mask = TVIF_TEXT | TVIF_PARAM;
        // With this marker the control keeps no text of its own and sends TVN_GETDISPINFO when it
        // needs the label, passing the lParam stored here.
        in.item.pszText = LPSTR_TEXTCALLBACK;
        in.item.lParam = param;
        return tree.InsertItem(&in);
    }
    // Same insertion as Callback, but the control holds the text itself. The cast is needed
    // because the structure's text field is not const.
    HTREEITEM Plain(const char* text, int param, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST)
    {
        TVINSERTSTRUCT in;
        in.hParent = parent;
        in.hInsertAfter = after;
        in.item.mask = TVIF_TEXT | TVIF_PARAM;
        in.item.pszText = const_cast<LPSTR>(text);
        in.item.lParam = param;
        return tree.InsertItem(&in);
    }
    // Centre of the label in client coordinates, ready for Click. An item inside a collapsed
    // parent has no rectangle, so its ancestors must be expanded first or the expectation fails.
    POINT LabelMiddle(HTREEITEM item)
    {
        RECT r;
        EXPECT_TRUE(tree.GetItemRect(item, &r, TRUE));
        return POINT { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
    }
    // Labels of the direct children in display order. TVI_ROOT is a marker and not a real item, so
    // the top level is walked from GetRootItem instead of GetChildItem.
    std::vector<std::string> Children(HTREEITEM parent)
    {
        std::vector<std::string> out;
        for (HTREEITEM i = parent == TVI_ROOT ? tree.GetRootItem() : tree.GetChildItem(parent); i;
             i = tree.GetNextSiblingItem(i))
            out.push_back(tree.GetItemText(i).GetString());
        return out;
    }

    CTreeCtrl tree;
    std::map<int, std::string> names { { 0, "Instruments" }, { 1, "Piano" }, { 2, "Organ" }, { 3, "Lists" } };
    // Codes of the notifications in order of arrival; tests clear it when the notices of their own
    // setup would get in the way.
    std::vector<UINT> codes;
    int asked { 0 };
    // Items for which the handler vetoes expanding, collapsing and selecting.
    std::set<HTREEITEM> refuse;
    std::vector<std::pair<HTREEITEM, HTREEITEM>> changes;
    std::vector<UINT> actions;
    std::vector<int> deleted;
    bool refuseEdit { false };
    std::vector<std::string> edited;
    HTREEITEM dragged { nullptr };
};

TEST_F(DlgTreeCtrl, CallbackLabelsAreAskedEveryTimeAndInsertionPlacesHold)
{
    HTREEITEM root = Callback(0);
    Callback(2, root);
    // Piano is inserted after Organ but placed before it by TVI_FIRST, so the order checked next
    // differs from the order of insertion.
    Callback(1, root, TVI_FIRST);
    EXPECT_EQ(Children(root), (std::vector<std::string> { "Piano", "Organ" }));
    // Only the map changes between this count and the next read, so the new label can reach the
    // caller only if the control asks again instead of keeping the earlier answer.
    const int before = asked;
    names[1] = "Grand Piano";
    EXPECT_EQ(tree.GetItemText(tree.GetChildItem(root)), CString("Grand Piano"));
    EXPECT_GT(asked, before);

    HTREEITEM list = Plain("Lists", 3);
    Plain("b", 10, list);
    // TVI_SORT places the new item by its text among its siblings: "a" goes before the existing
    // "b", then "c" goes after it.
    Plain("a", 11, list, TVI_SORT);
    Plain("c", 12, list, TVI_SORT);
    EXPECT_EQ(Children(list), (std::vector<std::string> { "a", "b", "c" }));
    // The item to insert after is Piano, a child of root and not of list, so the insertion fails
    // with null and adds nothing.
    EXPECT_EQ(tree.InsertItem("x", list, tree.GetChildItem(root)), nullptr) << "after an item of another parent";
    // Root, Organ and Piano make three, Lists with b, a and c makes four more; the refused "x" is
    // not counted.
    EXPECT_EQ(tree.GetCount(), 7u);
    EXPECT_EQ(tree.GetParentItem(tree.GetChildItem(list)), list);
    EXPECT_TRUE(tree.ItemHasChildren(list));
    EXPECT_FALSE(tree.ItemHasChildren(tree.GetChildItem(list)));
    EXPECT_EQ(tree.GetItemData(list), 3u);
    tree.SetItemText(list, "Name lists");
    EXPECT_EQ(tree.GetItemText(list), CString("Name lists"));
}

TEST_F(DlgTreeCtrl, ExpansionAndSelectionAskTheParentFirst)
{
    HTREEITEM root = Callback(0);
    HTREEITEM piano = Callback(1, root);
    HTREEITEM lone = Callback(3);
    codes.clear();
    // An item without children fails at once, without asking the parent; the list of codes checked
    // below has no entry for this call.
    EXPECT_FALSE(tree.Expand(lone, TVE_EXPAND)) << "nothing to show";
    refuse.insert(root);
    EXPECT_FALSE(tree.Expand(root, TVE_EXPAND));
    EXPECT_FALSE(tree.GetItemState(root, TVIS_EXPANDED));
    refuse.clear();
    EXPECT_TRUE(tree.Expand(root, TVE_EXPAND));
    EXPECT_TRUE(tree.GetItemState(root, TVIS_EXPANDED));
    std::vector<UINT> expandCodes;
    for (UINT c : codes)
        if (c == TVN_ITEMEXPANDING || c == TVN_ITEMEXPANDED)
            expandCodes.push_back(c);
    // The first ITEMEXPANDING is the refused try, which gets no ITEMEXPANDED; the second pair
    // belongs to the allowed one.
    EXPECT_EQ(expandCodes, (std::vector<UINT> { TVN_ITEMEXPANDING, TVN_ITEMEXPANDING, TVN_ITEMEXPANDED }));

    EXPECT_TRUE(tree.SelectItem(piano));
    refuse.insert(lone);
    EXPECT_FALSE(tree.SelectItem(lone));
    EXPECT_EQ(tree.GetSelectedItem(), piano);
    // Collapsing hands the selection to the collapsed item.
    EXPECT_TRUE(tree.Expand(root, TVE_COLLAPSE));
    // Piano would be hidden by the collapse, so the selection moves up to root and is reported as
    // an ordinary change.
    EXPECT_EQ(tree.GetSelectedItem(), root);
    // The refused selection of lone left no entry, since TVN_SELCHANGED follows only a change that
    // took place.
    EXPECT_EQ(changes, (std::vector<std::pair<HTREEITEM, HTREEITEM>> { { nullptr, piano }, { piano, root } }));
    // Selecting an item inside a collapsed one shows it.
    EXPECT_TRUE(tree.SelectItem(piano));
    EXPECT_TRUE(tree.GetItemState(root, TVIS_EXPANDED));
    EXPECT_TRUE(tree.GetItemState(piano, TVIS_SELECTED));
    EXPECT_FALSE(tree.GetItemState(root, TVIS_SELECTED));
    // lone is still in refuse, yet it becomes the drop target: the drop highlight is a state apart
    // from the selection and does not go through TVN_SELCHANGING.
    tree.SelectDropTarget(lone);
    EXPECT_EQ(tree.GetDropHilightItem(), lone);
    EXPECT_TRUE(tree.GetItemState(lone, TVIS_DROPHILITED));
}

TEST_F(DlgTreeCtrl, HitTestsNameThePartsOfARow)
{
    HTREEITEM root = Callback(0);
    Callback(1, root);
    RECT text;
    tree.GetItemRect(root, &text, TRUE);
    const int mid = (text.top + text.bottom) / 2;
    RECT client;
    tree.GetClientRect(&client);
    // The points are measured from the label's rectangle, so they do not depend on the font. Root
    // is still collapsed and fills a single row, which leaves the bottom of the client area empty
    // for the "below" case.
    const struct {
        const char* name;
        POINT p;
        HTREEITEM item;
        UINT flags;
    } cases[] = {
        { "label", { text.left + 2, mid }, root, TVHT_ONITEMLABEL },
        { "button", { text.left - 5, mid }, root, TVHT_ONITEMBUTTON },
        { "right of the text", { text.right + 5, mid }, root, TVHT_ONITEMRIGHT },
        { "below the items", { 5, client.bottom - 2 }, nullptr, TVHT_NOWHERE },
        { "above", { 5, -3 }, nullptr, TVHT_ABOVE },
    };
    for (const auto& c : cases) {
        UINT flags = 0;
        EXPECT_EQ(tree.HitTest(c.p, &flags), c.item) << c.name;
        EXPECT_EQ(flags, c.flags) << c.name;
    }
    // Integer division counts whole rows only: a client 100 pixels high with 16 pixel rows would
    // give 6, not 7.
    EXPECT_EQ(tree.GetVisibleCount(), static_cast<UINT>(client.bottom / (text.bottom - text.top)));
    RECT row;
    // With FALSE the rectangle covers the full row, from the left edge to the client's width, and
    // not just the label.
    EXPECT_TRUE(tree.GetItemRect(root, &row, FALSE));
    EXPECT_EQ(row.left, 0);
    EXPECT_EQ(row.right, client.right);
    EXPECT_FALSE(tree.GetItemRect(tree.GetChildItem(root), &row, FALSE)) << "hidden in a collapsed item";
}

TEST_F(DlgTreeCtrl, TheUsersClicksKeysAndDragsGoThroughTheParent)
{
    HTREEITEM root = Callback(0);
    HTREEITEM piano = Callback(1, root);
    HTREEITEM organ = Callback(2, root);
    HTREEITEM lists = Callback(3);
    const POINT rootLabel = LabelMiddle(root);
    Click(360, rootLabel.x, rootLabel.y);
    EXPECT_EQ(tree.GetSelectedItem(), root);
    RECT text;
    tree.GetItemRect(root, &text, TRUE);
    Click(360, text.left - 5, (text.top + text.bottom) / 2); // the button
    EXPECT_TRUE(tree.GetItemState(root, TVIS_EXPANDED));
    // Organ's label can be measured only now, because it had no rectangle while root was
    // collapsed.
    const POINT organLabel = LabelMiddle(organ);
    Click(360, organLabel.x, organLabel.y);
    EXPECT_EQ(tree.GetSelectedItem(), organ);
    // Pump offers the key to IsDialogMessage first; the arrow must still reach the tree instead of
    // moving the focus to another control.
    ScriptedInput().Key(VK_UP);
    Pump();
    EXPECT_EQ(tree.GetSelectedItem(), piano);
    // The first Left goes from childless piano to its parent root, the second collapses root, and
    // End jumps to the last visible item, lists.
    ScriptedInput().Key(VK_LEFT).Key(VK_LEFT).Key(VK_END);
    Pump();
    EXPECT_FALSE(tree.GetItemState(root, TVIS_EXPANDED));
    EXPECT_EQ(tree.GetSelectedItem(), lists);
    // Five selection changes: root and organ by mouse, then piano, root and lists by keyboard. The
    // click on the button and the Left that collapses root change no selection and add nothing.
    EXPECT_EQ(actions,
              (std::vector<UINT> { TVC_BYMOUSE, TVC_BYMOUSE, TVC_BYKEYBOARD, TVC_BYKEYBOARD, TVC_BYKEYBOARD }));
    EXPECT_NE(std::find(codes.begin(), codes.end(), TVN_KEYDOWN), codes.end());

    const POINT from = LabelMiddle(root);
    ScriptedInput().Drag(Item(360), from, POINT { from.x + 5, from.y + 30 }, 4);
    Pump();
    EXPECT_EQ(dragged, root);
}

TEST_F(DlgTreeCtrl, LabelsAreEditedAcceptedCancelledOrRefused)
{
    HTREEITEM piano = Plain("Piano", 1);
    HWND edit = tree.EditLabel(piano);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(tree.GetEditControl(), edit);
    EXPECT_EQ(::GetFocus(), edit);
    // The typed text replaces "Piano" instead of being added to it, so the edit box must open with
    // its whole text selected.
    ScriptedInput().Type("Harpsichord").Key(VK_RETURN);
    Pump();
    EXPECT_EQ(edited, (std::vector<std::string> { "Harpsichord" }));
    EXPECT_EQ(tree.GetItemText(piano), CString("Harpsichord"));
    EXPECT_EQ(tree.GetEditControl(), nullptr);
    EXPECT_FALSE(IsWindow(edit));
    // Ending the edit destroys the edit box, which held the focus, so the tree has to take the
    // focus back or later keys would miss it.
    EXPECT_EQ(::GetFocus(), Item(360));

    tree.EditLabel(piano);
    ScriptedInput().Type("Spinet").Key(VK_ESCAPE);
    Pump();
    EXPECT_EQ(edited.back(), "<cancelled>");
    EXPECT_EQ(tree.GetItemText(piano), CString("Harpsichord"));

    refuseEdit = true;
    // The parent's TRUE to TVN_BEGINLABELEDIT shows up as a null handle, the same value
    // GetEditControl gives when no edit is open.
    EXPECT_EQ(tree.EditLabel(piano), nullptr);
    refuseEdit = false;
    // A click on the selected item's label starts editing; a click elsewhere ends it, keeping the text.
    tree.SelectItem(piano);
    const POINT label = LabelMiddle(piano);
    // The item must already be selected for its click to mean editing. Click also waits and pumps
    // before it returns, so the edit box can be open by the next line.
    Click(360, label.x, label.y);
    ASSERT_NE(tree.GetEditControl(), nullptr);
    ::SetWindowText(tree.GetEditControl(), "Virginal");
    // FALSE means do not cancel: the text set in the box is sent in TVN_ENDLABELEDIT, and the
    // handler's TRUE stores it.
    tree.EndEditLabelNow(FALSE);
    EXPECT_EQ(tree.GetItemText(piano), CString("Virginal"));
}

TEST_F(DlgTreeCtrl, EveryItemThatGoesIsNoticedChildrenFirst)
{
    HTREEITEM root = Callback(0);
    Callback(1, root);
    Callback(2, root);
    Callback(3);
    // The selection is put on a child of the item to be deleted, so the deletion has to find it a
    // new place.
    tree.SelectItem(tree.GetChildItem(root));
    EXPECT_TRUE(tree.DeleteItem(root));
    // Both children go in their order, 1 then 2, before their parent 0, so the parent of a deleted
    // item still exists when its notice arrives.
    EXPECT_EQ(deleted, (std::vector<int> { 1, 2, 0 }));
    EXPECT_EQ(tree.GetCount(), 1u);
    // The deleted caret hands the selection on.
    EXPECT_EQ(tree.GetSelectedItem(), tree.GetRootItem());
    EXPECT_FALSE(tree.DeleteItem(root)) << "a deleted item is no item";
    Callback(1, tree.GetRootItem());
    deleted.clear();
    // The notices of the destruction still arrive after this, because the handler belongs to dlg
    // and not to the wrapper.
    tree.Detach();
    dlg.DestroyWindow();
    EXPECT_EQ(deleted, (std::vector<int> { 1, 3 }));
}

TEST_F(DlgTreeCtrl, ImagesAreAskedWithTheItemsStateAndDragImagesShowTheRow)
{
    // Two 8 x 8 pictures: red for a closed folder, blue for an open one.
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap strip;
    strip.CreateCompatibleBitmap(&dc, 16, 8);
    HGDIOBJ old = dc.SelectObject(static_cast<HGDIOBJ>(strip.m_hObject));
    dc.FillSolidRect(0, 0, 8, 8, RGB(255, 0, 0));
    dc.FillSolidRect(8, 0, 8, 8, RGB(0, 0, 255));
    // The strip must be out of the device context before the image list reads it, as a bitmap
    // selected into one is not free for other use.
    dc.SelectObject(old);
    CImageList images;
    ASSERT_TRUE(images.Create(8, 8, ILC_COLOR24, 2, 1));
    // The 16 pixel strip is cut into 8 pixel pictures, 0 and 1; Add returns the index of the
    // first.
    ASSERT_EQ(images.Add(&strip, static_cast<CBitmap*>(nullptr)), 0);
    tree.SetImageList(images, TVSIL_NORMAL);

    std::vector<UINT> statesAsked;
    // This takes the place of the fixture's handler, so names, codes and the other records stay
    // unused in this test.
    dlg.onNotify = [&](NMHDR* header) -> LRESULT {
        if (header->code != TVN_GETDISPINFO)
            return 0;
        auto* di = reinterpret_cast<NMTVDISPINFO*>(header);
        if (di->item.mask & TVIF_TEXT)
            std::strncpy(di->item.pszText, "Strings", static_cast<size_t>(di->item.cchTextMax) - 1);
        if (di->item.mask & (TVIF_IMAGE | TVIF_SELECTEDIMAGE)) {
            statesAsked.push_back(di->item.state);
            // Both pictures get the same index, so whether the item is selected has no effect on
            // the colour checked below.
            di->item.iImage = di->item.iSelectedImage = (di->item.state & TVIS_EXPANDED) ? 1 : 0;
        }
        return 0;
    };
    TVINSERTSTRUCT in;
    in.hParent = TVI_ROOT;
    in.hInsertAfter = TVI_LAST;
    in.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    in.item.pszText = LPSTR_TEXTCALLBACK;
    in.item.iImage = in.item.iSelectedImage = I_IMAGECALLBACK;
    HTREEITEM folder = tree.InsertItem(&in);
    // Without a child the folder could not be expanded later in the test.
    tree.InsertItem("Violin", folder);

    // The drag image is the row's picture and label; its picture follows the state the parent was told.
    const auto iconColour = [&]() -> uint32_t {
        HIMAGELIST drag = tree.CreateDragImage(folder);
        EXPECT_NE(drag, nullptr);
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        EXPECT_TRUE(ImageList_GetPixels(drag, 0, pixels, w, h));
        RECT text;
        tree.GetItemRect(folder, &text, TRUE);
        EXPECT_GE(w, 8 + (text.right - text.left)) << "picture and label";
        EXPECT_GE(h, 8);
        // Samples column 2 of the middle row, which lies inside the 8 pixel picture at the left.
        // With w 60 and h 16 the index is 8 * 60 + 2 = 482. The mask drops the top byte and leaves
        // the colour.
        const uint32_t colour = pixels[static_cast<size_t>((h / 2) * w + 2)] & 0xFFFFFF;
        ImageList_Destroy(drag);
        return colour;
    };
    // These pixels hold red in the high byte, unlike a COLORREF, where RGB(255, 0, 0) is 0x0000FF.
    EXPECT_EQ(iconColour(), 0xFF0000u);
    tree.Expand(folder, TVE_EXPAND);
    EXPECT_EQ(iconColour(), 0x0000FFu);
    ASSERT_FALSE(statesAsked.empty());
    EXPECT_TRUE(statesAsked.back() & TVIS_EXPANDED);
    EXPECT_EQ(tree.CreateDragImage(nullptr), nullptr);
    // The tree must drop the list while images still exists, since the tree's window lives on
    // until TearDown.
    tree.SetImageList(nullptr, TVSIL_NORMAL);
}

TEST_F(DlgTreeCtrl, EnsureVisibleScrollsAnItemIntoView)
{
    HTREEITEM first = Plain("first", 0);
    HTREEITEM last = first;
    for (int i = 1; i < 40; ++i)
        last = Plain("entry", i);
    RECT client, row;
    tree.GetClientRect(&client);
    // Being out of view may show either as a failed call or as a row whose bottom lies below the
    // client area; both are accepted.
    EXPECT_FALSE(tree.GetItemRect(last, &row, FALSE) && row.bottom <= client.bottom) << "out of view at first";
    EXPECT_TRUE(tree.EnsureVisible(last));
    ASSERT_TRUE(tree.GetItemRect(last, &row, FALSE));
    EXPECT_GE(row.top, client.top);
    EXPECT_LE(row.bottom, client.bottom);
    EXPECT_NE(tree.GetFirstVisibleItem(), first);
    EXPECT_TRUE(tree.EnsureVisible(first));
    EXPECT_EQ(tree.GetFirstVisibleItem(), first);
}

// A modal dialog whose Enter and Escape end a label edit in progress before they may end the dialog.
class CDefineDlg : public CDialog {
public:
    CDefineDlg() : CDialog(60361) {}
    std::vector<std::string> ended;
    // True from TVN_BEGINLABELEDIT to TVN_ENDLABELEDIT; OnOK and OnCancel read it to decide
    // whether the key belongs to the edit or to the dialog.
    bool editing { false };
    CTreeCtrl tree;

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        tree.Attach(::GetDlgItem(m_hWnd, 361));
        // The selected item is what the test's responder later passes to EditLabel.
        tree.SelectItem(tree.InsertItem("Piano"));
        return TRUE;
    }
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->code == TVN_BEGINLABELEDIT) {
            editing = true;
            *result = FALSE;
            return TRUE;
        }
        if (header->code == TVN_ENDLABELEDIT) {
            auto* di = reinterpret_cast<NMTVDISPINFO*>(header);
            ended.push_back(di->item.pszText ? di->item.pszText : "<cancelled>");
            // EndEditLabelNow leads here, so the flag is already down when the next Enter or
            // Escape arrives and that one can close the dialog.
            editing = false;
            *result = FALSE;
            return TRUE;
        }
        return CDialog::OnNotify(wParam, lParam, result);
    }
    void OnOK() override
    {
        if (editing) {
            // FALSE keeps the typed text, and returning without the base call leaves the dialog
            // open. OnCancel does the same with TRUE, which throws the text away.
            tree.EndEditLabelNow(FALSE);
            return;
        }
        CDialog::OnOK();
    }
    void OnCancel() override
    {
        if (editing) {
            tree.EndEditLabelNow(TRUE);
            return;
        }
        CDialog::OnCancel();
    }
    // The window is gone by now, so the wrapper gives up its handle before the dialog object is
    // destroyed.
    void PostNcDestroy() override { tree.Detach(); }
};

TEST_F(DlgTreeCtrl, EnterAndEscapeEndALabelEditAndKeepTheDialogOpen)
{
    ASSERT_TRUE(RegisterDialogResources(R"(
dialog 60361 "Define" 0 0 200 140
    tree 361 10 10 120 100 "" hasbuttons haslines editlabels
    defbutton 1 140 10 50 14 "&Close"
    button 2 140 30 50 14 "Cancel"
end
)"));
    std::vector<bool> openAtTurn;
    CDefineDlg define;
    // The responder is called once per turn of the modal loop with a rising turn number. It notes
    // whether the dialog is still visible, then scripts that turn's keys: Enter in an edit, Escape
    // in an edit, and Escape with no edit open.
    SetDialogResponder([&](const DialogTurn& t) {
        openAtTurn.push_back(::IsWindowVisible(t.hwnd) != FALSE);
        switch (t.turn) {
        case 0:
            define.tree.EditLabel(define.tree.GetSelectedItem());
            ScriptedInput().Type("Cello").Key(VK_RETURN);
            break;
        case 1:
            define.tree.EditLabel(define.tree.GetSelectedItem());
            ScriptedInput().Type("Viola").Key(VK_ESCAPE);
            break;
        default:
            ScriptedInput().Key(VK_ESCAPE);
            break;
        }
    });
    EXPECT_EQ(define.DoModal(), IDCANCEL);
    // The responder refers to locals of this test, so it is removed before they go out of scope.
    SetDialogResponder({});
    EXPECT_EQ(define.ended, (std::vector<std::string> { "Cello", "<cancelled>" }));
    EXPECT_EQ(openAtTurn, (std::vector<bool> { true, true, true })) << "only the last Escape ends the dialog";
}

} // namespace
