/*
 * Pages map their text, font and alignment controls to blocks in one shared array of copies, fill
 * the controls when they open, and write texts, alignments and page fields back on OK, while a
 * chosen font goes into the copies at once. EditTitlePageText makes those copies, runs the sheet
 * over them and compares their bytes with the document's afterwards. A difference leads to an undo
 * task, whose first exchange puts the copies in the document. After a cancel the copies are
 * dropped, so the document is as it was.
 */
#include "edit/CTitleTextPage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "draw/AppFontTable.h"
#include "draw/FontSpec.h"
#include "foundation/EmbeddedResources.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CButton.h"
#include "platform/dlg/CComboBox.h"
#include "platform/dlg/CEdit.h"
#include "platform/dlg/DialogTemplate.h"
#include "platform/win/Window.h"
#include "score/CVesDoc.h"

namespace {

constexpr int kTextLines = TitleBlockRecord::kSlotCount;
constexpr int kPageBlocks = 2;
constexpr int kAlignments = 3;

// The kind of block each page edits.
int KindOfPage(int page)
{
    // Page numbers and block kinds run in step. EditTitlePageText relies on the same match when it
    // opens the sheet at a block's kind.
    return page;
}

// Reads the leading number of a field and clamps it while it is still a long, so narrowing can't
// wrap: with a high bound of 32767, "40000" gives 32767. "12abc" gives 12; an empty field, or one
// that starts with no number, gives the kept value.
int16_t TypedNumber(const CDialog& page, int control, long low, long high, int16_t kept)
{
    char text[16] = "";
    page.GetDlgItemText(control, text, sizeof text);
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text) {
        return kept;
    }
    return static_cast<int16_t>(std::clamp(value, low, high));
}

} // namespace

bool RegisterTitleTextTemplates()
{
    // One absent template is enough to register the whole resource text again; later calls find
    // all of them and return early.
    bool all = true;
    for (UINT id : CTitleTextPage::kTemplates) {
        all = all && FindDialogTemplate(id).has_value();
    }
    if (all) {
        return true;
    }
    const EmbeddedResource* resource = FindEmbeddedResource("title-dialogs.txt");
    if (resource == nullptr) {
        return false;
    }
    // The resource is bytes with a size, so the string copy supplies the closing zero that a plain
    // character pointer needs.
    const std::string text(reinterpret_cast<const char*>(resource->data), resource->size);
    return RegisterDialogResources(text.c_str());
}

// The index is clamped twice because the base class is built first, before m_index has a value to
// choose the template with. The page keeps the pointer to the blocks, so the array must outlive
// it.
CTitleTextPage::CTitleTextPage(int index, CTitleTextTask::Blocks* blocks)
    : CPropertyPage(kTemplates[std::clamp(index, 0, kPageCount - 1)]), m_index(std::clamp(index, 0, kPageCount - 1)),
      m_blocks(blocks)
{
    // The search stops after two blocks on the header and footer pages and after one on the
    // others, so further blocks of the same kind are not reached from the sheet.
    const size_t most = IsPageFieldsPage() ? kPageBlocks : 1;
    for (int i = 0; i < TitleBlockRecord::kBlockCount && m_blockIndexes.size() < most; ++i) {
        if ((*m_blocks)[static_cast<size_t>(i)].GetKind() == KindOfPage(m_index)) {
            m_blockIndexes.push_back(i);
        }
    }
}

// Text control 11 means the second block, slot 0, on a header page, but the first block, slot 1,
// on a title page. The outputs are set only when the result is true.
bool CTitleTextPage::SlotOf(int control, int& block, int& slot) const
{
    const int n = control - kFirstText;
    if (IsPageFieldsPage()) {
        if (n < 0 || n >= static_cast<int>(m_blockIndexes.size())) {
            return false;
        }
        block = m_blockIndexes[static_cast<size_t>(n)];
        slot = 0;
        return true;
    }
    if (n < 0 || n >= kTextLines || m_blockIndexes.empty()) {
        return false;
    }
    block = m_blockIndexes.front();
    slot = n;
    return true;
}

BOOL CTitleTextPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    const int texts = IsPageFieldsPage() ? kPageBlocks : kTextLines;
    for (int i = 0; i < texts; ++i) {
        const int control = kFirstText + i;
        int block = 0;
        int slot = 0;
        const bool shown = SlotOf(control, block, slot);
        SendDlgItemMessage(control, EM_LIMITTEXT, TitleBlockRecord::kMaxTextLength, 0);
        if (shown) {
            SetDlgItemText(control, (*m_blocks)[static_cast<size_t>(block)].GetText(slot).c_str());
        }
        // A document whose file lacks a block of the kind has nothing to edit there.
        ::EnableWindow(::GetDlgItem(m_hWnd, control), shown ? TRUE : FALSE);
        ::EnableWindow(::GetDlgItem(m_hWnd, kFirstFont + i), shown ? TRUE : FALSE);
    }
    const int alignments = IsPageFieldsPage() ? kPageBlocks : 1;
    for (int i = 0; i < alignments; ++i) {
        const bool shown = i < static_cast<int>(m_blockIndexes.size());
        // The stored value is clamped so that the box always has one of its three entries
        // selected, even for a value outside 0 to 2.
        const int16_t alignment =
            shown ? (*m_blocks)[static_cast<size_t>(m_blockIndexes[static_cast<size_t>(i)])].GetAlignment() : 0;
        SendDlgItemMessage(kFirstAlignment + i, CB_SETCURSEL,
                           static_cast<WPARAM>(std::clamp<int>(alignment, 0, kAlignments - 1)), 0);
        ::EnableWindow(::GetDlgItem(m_hWnd, kFirstAlignment + i), shown ? TRUE : FALSE);
    }
    if (IsPageFieldsPage()) {
        // The page fields are shown from the page's first block; OK gives them to both.
        const bool any = !m_blockIndexes.empty();
        const CTitleBlock* first = any ? &(*m_blocks)[static_cast<size_t>(m_blockIndexes.front())] : nullptr;
        CheckDlgButton(kAlternate, first != nullptr && first->GetAlternatePages() ? 1 : 0);
        // The cast to UINT keeps the bits of a negative number and the TRUE has them read as
        // signed, so an offset of -3 shows as "-3".
        SetDlgItemInt(kFirstPageShown, static_cast<UINT>(first != nullptr ? first->GetFirstPage() : 0), TRUE);
        SetDlgItemInt(kNumberOffset, static_cast<UINT>(first != nullptr ? first->GetPageNumberOffset() : 0), TRUE);
        for (int control : { kAlternate, kFirstPageShown, kNumberOffset }) {
            ::EnableWindow(::GetDlgItem(m_hWnd, control), any ? TRUE : FALSE);
        }
    }
    return TRUE;
}

void CTitleTextPage::OnOK()
{
    const int texts = IsPageFieldsPage() ? kPageBlocks : kTextLines;
    for (int i = 0; i < texts; ++i) {
        int block = 0;
        int slot = 0;
        if (!SlotOf(kFirstText + i, block, slot)) {
            continue;
        }
        char text[TitleBlockRecord::kTextCapacity + 1] = "";
        GetDlgItemText(kFirstText + i, text, sizeof text);
        CTitleBlock& edited = (*m_blocks)[static_cast<size_t>(block)];
        // An unchanged text is not set again, which leaves the slot's bytes alone for the byte
        // comparison in EditTitlePageText.
        if (edited.GetText(slot) != text) {
            edited.SetText(slot, text);
        }
    }
    for (size_t i = 0; i < m_blockIndexes.size(); ++i) {
        const int control = kFirstAlignment + (IsPageFieldsPage() ? static_cast<int>(i) : 0);
        const auto sel = static_cast<int>(SendDlgItemMessage(control, CB_GETCURSEL, 0, 0));
        // With nothing selected the box answers -1, and the block then keeps its alignment.
        if (sel >= 0 && sel < kAlignments) {
            StoreI16((*m_blocks)[static_cast<size_t>(m_blockIndexes[i])].Bytes() + TitleBlockRecord::kAlignment,
                     static_cast<int16_t>(sel));
        }
    }
    if (IsPageFieldsPage()) {
        // Both blocks take the same typed numbers, but a field without a number falls back to each
        // block's own value, so the two may still differ after OK.
        for (int index : m_blockIndexes) {
            CTitleBlock& edited = (*m_blocks)[static_cast<size_t>(index)];
            const int16_t firstPage = TypedNumber(*this, kFirstPageShown, 0, 32767, edited.GetFirstPage());
            const int16_t offset = TypedNumber(*this, kNumberOffset, -32767, 32767, edited.GetPageNumberOffset());
            const bool alternate = IsDlgButtonChecked(kAlternate) != 0;
            if (alternate != edited.GetAlternatePages() || firstPage != edited.GetFirstPage() ||
                offset != edited.GetPageNumberOffset()) {
                edited.SetPageFields(alternate, firstPage, offset);
            }
        }
    }
    CPropertyPage::OnOK();
}

BOOL CTitleTextPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int texts = IsPageFieldsPage() ? kPageBlocks : kTextLines;
    if (HIWORD(wParam) == BN_CLICKED && id >= kFirstFont && id < kFirstFont + texts) {
        int block = 0;
        int slot = 0;
        // Font button 21 becomes text control 11, so SlotOf serves both rows of controls.
        if (SlotOf(kFirstText + id - kFirstFont, block, slot)) {
            // The pointer leads into the copies, so the choice is stored without waiting for OnOK
            // and still goes away if the sheet is cancelled.
            BYTE* stored = (*m_blocks)[static_cast<size_t>(block)].Font(slot);
            FontSpec font = FontSpec::Load(stored);
            if (ChooseFontSpec(font)) {
                font.Store(stored);
            }
        }
        return TRUE;
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

BOOL EditTitlePageText(CVesDoc* doc, int block)
{
    if (doc == nullptr || !RegisterTitleTextTemplates()) {
        return FALSE;
    }
    CTitleTextTask::Blocks edited;
    for (int i = 0; i < TitleBlockRecord::kBlockCount; ++i) {
        edited[static_cast<size_t>(i)] = doc->GetTitleBlock(i);
    }
    int start = 0;
    if (block >= 0 && block < TitleBlockRecord::kBlockCount) {
        start = std::clamp<int>(edited[static_cast<size_t>(block)].GetKind(), 0, CTitleTextPage::kPageCount - 1);
    }
    // The pages share one array of copies, and the sheet is given their addresses; both must stay
    // in place until DoModal returns.
    std::array<CTitleTextPage, CTitleTextPage::kPageCount> pages {
        CTitleTextPage(0, &edited), CTitleTextPage(1, &edited), CTitleTextPage(2, &edited),
        CTitleTextPage(3, &edited), CTitleTextPage(4, &edited), CTitleTextPage(5, &edited),
    };
    CPropertySheet sheet(CTitleTextPage::kSheetTitleString, nullptr, static_cast<UINT>(start));
    for (CTitleTextPage& page : pages) {
        sheet.AddPage(&page);
    }
    if (sheet.DoModal() != IDOK) {
        return FALSE;
    }
    // An OK without any change adds no undo step. The loop ends at the first block that differs.
    bool changed = false;
    for (int i = 0; i < TitleBlockRecord::kBlockCount && !changed; ++i) {
        changed = std::memcmp(edited[static_cast<size_t>(i)].Bytes(), doc->GetTitleBlock(i).Bytes(),
                              TitleBlockRecord::kSize) != 0;
    }
    if (!changed) {
        return FALSE;
    }
    auto task = std::unique_ptr<CTitleTextTask>(new (std::nothrow) CTitleTextTask);
    if (!task) {
        return FALSE;
    }
    // The exchange must come before the task is handed over: it leaves the old blocks in the task
    // for Undo, and after the move this pointer is empty.
    task->BeginBlocks(doc, edited);
    task->Exchange();
    doc->AddUndoTask(std::move(task));
    return TRUE;
}
