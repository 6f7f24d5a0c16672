/*
 * Edits one settings record that every instance shares, so a dialog opens on what the last one
 * left there. Clicks on the buttons and boxes write to it at once, whereas the four number fields
 * are read together on OK.
 */
#include "edit/CQuantizeDlg.h"

#include <algorithm>

#include "edit/CQuantizeTask.h"
#include "platform/commdlg/MessageBox.h"

namespace {

// Ties an edit field to the member it shows and to its limits, so that filling the field and
// reading it back use the same range.
struct QuantizeDlgField {
    int id;
    int16_t QuantizeSettings::*value;
    int16_t low;
    int16_t high;
};

constexpr QuantizeDlgField kFields[] = {
    { CQuantizeDlg::kStrength, &QuantizeSettings::strength, 0, 100 },
    { CQuantizeDlg::kSwing, &QuantizeSettings::swing, 50, 100 },
    { CQuantizeDlg::kWindow, &QuantizeSettings::window, 0, 100 },
    { CQuantizeDlg::kOffset, &QuantizeSettings::offset, 0, 100 },
};

} // namespace

CQuantizeDlg::CQuantizeDlg() : CStdDlg(kTemplate) {}

QuantizeSettings& CQuantizeDlg::Kept()
{
    static QuantizeSettings settings;
    return settings;
}

void CQuantizeDlg::InitItems()
{
    const QuantizeSettings& s = Kept();
    // The button ids run on in the order of the resolutions: resolution 3 checks id 3 + 3 = 6.
    CheckRadioButton(kHalf, kThirtySecond, kHalf + std::clamp<int>(s.resolution, 0, 4));
    CheckItem(kTriplet, s.triplet != 0 ? TRUE : FALSE);
    CheckItem(kStarts, s.changeStarts != 0 ? TRUE : FALSE);
    CheckItem(kDurations, s.changeDurations != 0 ? TRUE : FALSE);
    for (const QuantizeDlgField& f : kFields) {
        SetItemValue(f.id, 0, s.*f.value, f.low, f.high, FALSE);
    }
    FocusItemSelectAll(kStrength);
}

void CQuantizeDlg::OnItemHit(int id)
{
    QuantizeSettings& s = Kept();
    if (id >= kHalf && id <= kThirtySecond) {
        s.resolution = static_cast<int16_t>(id - kHalf);
        CheckRadioButton(kHalf, kThirtySecond, id);
    } else if (id == kTriplet) {
        s.triplet = IsItemChecked(kTriplet) ? 1 : 0;
    } else if (id == kStarts) {
        s.changeStarts = IsItemChecked(kStarts) ? 1 : 0;
    } else if (id == kDurations) {
        s.changeDurations = IsItemChecked(kDurations) ? 1 : 0;
    } else if (id == IDOK) {
        for (const QuantizeDlgField& f : kFields) {
            // A field that does not read as a number keeps its earlier value; the others are
            // clamped, so a swing of 30 becomes 50.
            BOOL ok = FALSE;
            const int value = GetItemInt(f.id, &ok, TRUE);
            if (ok) {
                s.*f.value = static_cast<int16_t>(std::clamp<int>(value, f.low, f.high));
            }
        }
    }
    CStdDlg::OnItemHit(id);
}
