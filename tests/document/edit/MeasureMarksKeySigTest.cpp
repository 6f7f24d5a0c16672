// Editing a key change on the page opens the key signature dialog on its key and sets the chosen key; the dialog's
// preview draws the key.
#include "tests/items/MeasureMarksTestSupport.h"

#include "draw/CArtist.h"
#include "edit/CKeySigDlg.h"
#include "edit/CKeySigTask.h"
#include "items/CKeySig.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CDialog.h"
#include "score/CVesDoc.h"
#include "tests/draw/ArtistTestSupport.h"
#include "tests/platform/WinTestSupport.h"
#include "tests/support/ItemBuilders.h"

namespace {

using measuremarks::KeyBytes;
using measuremarks::MeasureMarks;

TEST_F(MeasureMarks, EditingAKeySignatureRunsSetKeyAndItsPreviewShowsTheKey)
{
    using namespace wintest;
    ASSERT_TRUE(CKeySigDlg::RegisterTemplate());
    CKeySigTask::Choices() = KeySigChoices {};
    fixture::AddTrackItems(Score(), 1, 3, { KeyBytes(0, 9, 0, 0) });
    TrkBar(1, 3)->SetContext();
    CKeySig* sig = Find<CKeySig>(1, 3, kKeySigItem);
    int opened = -1;
    SetDialogResponder([&](const DialogTurn& t) {
        opened = static_cast<int>(SendMessage(GetDlgItem(t.hwnd, CKeySigDlg::kKeyBar), SBM_GETPOS, 0, 0));
        SendMessage(t.hwnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 11),
                    reinterpret_cast<LPARAM>(GetDlgItem(t.hwnd, CKeySigDlg::kKeyBar))); // 4 flats
        PressDialogButton(t.hwnd, IDOK);
    });
    sig->Edit();
    SetDialogResponder({});
    EXPECT_EQ(opened, CKeySigTask::ScrollPosForKey(9)) << "the dialog opens on the edited key";
    CKeySig* placed = Find<CKeySig>(1, 3, kKeySigItem);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->GetKey(), 4);
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 1);
    // Edit Measure Number is the document's own command; with no number to edit it changes nothing.
    EXPECT_TRUE(m_doc->DoCommand(4100));
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 1);

    // The preview: more ink right of its clef with seven sharps than with C.
    auto inkOf = [&](int key) {
        CKeySigTask::Choices().key = key;
        int ink = 0;
        SetDialogResponder([&](const DialogTurn& t) {
            CKeySigDlg* dialog = static_cast<CKeySigDlg*>(CWnd::FromHandle(t.hwnd));
            RECT rect {};
            dialog->GetItemRect(CKeySigDlg::kPreview, &rect);
            TestImage image(rect.right + 4, rect.bottom + 4);
            CArtist artist;
            {
                ArtistScope scope(artist, image.DC());
                dialog->DrawUserItem(CKeySigDlg::kPreview);
            }
            const int mid = (rect.left + rect.right) / 2;
            for (int y = rect.top; y < rect.bottom; ++y) {
                for (int x = rect.left + 40; x < mid; ++x) {
                    ink += image.Inked(x, y) ? 1 : 0;
                }
            }
            PressDialogButton(t.hwnd, IDCANCEL);
        });
        CKeySigDlg dialog(CKeySigTask::Choices());
        dialog.SetKey(key);
        dialog.DoModal();
        SetDialogResponder({});
        return ink;
    };
    const int plain = inkOf(0);
    const int sharps = inkOf(14);
    EXPECT_GT(sharps, plain + 50) << plain << " / " << sharps;
    CKeySigTask::Choices() = KeySigChoices {};
}

} // namespace
