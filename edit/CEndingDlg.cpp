/*
 * Edits the pass mask, label and label font in the record its caller supplies. InitItems shows
 * mask and label, a click on a pass box rewrites the label from the boxes, and OK stores both. The
 * label can be typed over after the last click, so it need not agree with the mask.
 */
#include "edit/CEndingDlg.h"

#include "draw/FontSpec.h"
#include "items/CJumper.h"
#include "items/JumperRecord.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/win/WinDefs.h"

namespace {
constexpr int kPasses = 8;
}

CEndingDlg::CEndingDlg(BYTE* record, CWnd* parent) : CStdDlg(kTemplate, parent), m_record(record) {}

std::string CEndingDlg::LabelFor(BYTE passMask)
{
    // Mask 5 has bits 0 and 2 set and gives "1,3."; one character per number is enough because
    // passes stop at 8.
    std::string label;
    for (int n = 0; n < kPasses; ++n) {
        if (passMask & (1 << n)) {
            if (!label.empty()) {
                label += ',';
            }
            label += static_cast<char>('1' + n);
        }
    }
    return label.empty() ? label : label + '.';
}

BYTE CEndingDlg::CheckedMask() const
{
    BYTE mask = 0;
    for (int n = 0; n < kPasses; ++n) {
        if (IsItemChecked(kFirstPass + n)) {
            mask = static_cast<BYTE>(mask | (1 << n));
        }
    }
    return mask;
}

void CEndingDlg::InitItems()
{
    const BYTE mask = LoadU8(m_record + JumperRecord::kPasses);
    for (int n = 0; n < kPasses; ++n) {
        CheckItem(kFirstPass + n, (mask & (1 << n)) != 0);
    }
    SetItemText(kLabel, CJumper::ReadText(m_record + EndingRecord::kLabel).c_str());
    FocusItemSelectAll(kLabel);
}

void CEndingDlg::OnItemHit(int id)
{
    CStdDlg::OnItemHit(id);
    if (id >= kFirstPass && id < kFirstPass + kPasses) {
        ToggleItemCheck(id);
        SetItemText(kLabel, LabelFor(CheckedMask()).c_str());
    } else if (id == kFont) {
        // A chosen font enters the record at once, before OK; CEndingTask passes a copy, so a
        // later cancel leaves the score's ending alone.
        FontSpec font = FontSpec::Load(m_record + EndingRecord::kLabelFont);
        if (ChooseFont(font)) {
            font.Store(m_record + EndingRecord::kLabelFont);
        }
    } else if (id == IDOK) {
        StoreU8(m_record + JumperRecord::kPasses, CheckedMask());
        char text[JumperRecord::kTextSize] {};
        GetItemText(kLabel, text, JumperRecord::kTextSize - 1);
        CJumper::WriteText(m_record + EndingRecord::kLabel, text);
    }
}
