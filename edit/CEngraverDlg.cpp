/*
 * Shows sixteen values of an engraving record in display units and writes back those the user
 * changed. The table kFields drives both directions: InitItems converts with ToDialog and
 * remembers the result in m_shown, and at OK the typed number is compared with that before
 * ToRecord converts it. RunEngraverCommand opens the dialog on the document's own record and lays
 * the pages out again after OK.
 */
#include "edit/CEngraverDlg.h"

#include <algorithm>
#include <cstdlib>

#include "edit/MeasureDialogs.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/LittleEndian.h"
#include "platform/dlg/CSpinButtonCtrl.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "score/CEngraverSettings.h"
#include "score/CPreferences.h"
#include "score/CVesDoc.h"

namespace ER = EngravingRecord;

// Each spin control has the number after its field's, which is why the fields take odd numbers.
// The first row gets the focus, and m_shown has room for 16 rows, so a further row needs a larger
// array there.
const CEngraverDlg::Field CEngraverDlg::kFields[] = {
    { ER::kBarsPerSystem, 11, Unit::kCount, 1, 100 },
    { ER::kSystemsPerPage, 9, Unit::kCount, 1, 100 },
    { ER::kStaffSpacing, 3, Unit::kSpaces, 1, 100 },
    { ER::kSystemSpacing, 5, Unit::kSpaces, 1, 100 },
    { ER::kGroupSpacing, 7, Unit::kSpaces, 1, 100 },
    { ER::kBarlineThickness, 25, Unit::kQuarterPoints, 0, 100 },
    { ER::kBeamGap, 33, Unit::kQuarterPoints, 1, 16 },
    { ER::kBeamThickness, 27, Unit::kQuarterPoints, 1, 32 },
    { ER::kStemThickness, 31, Unit::kQuarterPoints, 1, 8 },
    { ER::kStaffLineThickness, 29, Unit::kQuarterPoints, 1, 8 },
    { ER::kBarlineToClef, 13, Unit::kQuarterSpaces, 0, 100 },
    { ER::kBarlineToFirst, 15, Unit::kQuarterSpaces, 0, 100 },
    { ER::kClefToNote, 17, Unit::kQuarterSpaces, 0, 100 },
    { ER::kClefToOther, 19, Unit::kQuarterSpaces, 0, 100 },
    { ER::kKeyToOther, 21, Unit::kQuarterSpaces, 0, 100 },
    { ER::kMeterToOther, 23, Unit::kQuarterSpaces, 0, 100 },
};
const int CEngraverDlg::kFieldCount = static_cast<int>(std::size(kFields));

int16_t CEngraverDlg::ToDialog(int16_t value, Unit unit)
{
    // Integer arithmetic, multiplying first, truncating toward zero.
    switch (unit) {
    // A staff space is 120 record units and a point 20. A thickness of 12 shows as 12 * 4 / 20 = 2
    // quarter points, and a distance of 130 as 4 quarter spaces.
    case Unit::kSpaces:
        return static_cast<int16_t>(value / 120);
    case Unit::kQuarterPoints:
        return static_cast<int16_t>(value * 4 / 20);
    case Unit::kQuarterSpaces:
        return static_cast<int16_t>(value * 4 / 120);
    default:
        return value;
    }
}

int16_t CEngraverDlg::ToRecord(int16_t value, Unit unit)
{
    switch (unit) {
    // One quarter point is 5 record units and one quarter space 30. The largest result the table
    // allows is 100 * 120 = 12000, which fits an int16_t.
    case Unit::kSpaces:
        return static_cast<int16_t>(value * 120);
    case Unit::kQuarterPoints:
        return static_cast<int16_t>(value * 20 / 4);
    case Unit::kQuarterSpaces:
        return static_cast<int16_t>(value * 120 / 4);
    default:
        return value;
    }
}

CEngraverDlg::CEngraverDlg(BYTE* record) : CStdDlg(kTemplate), m_record(record) {}

void CEngraverDlg::InitItems()
{
    for (int i = 0; i < kFieldCount; ++i) {
        const Field& f = kFields[i];
        // UDM_SETRANGE takes the upper limit in the low word, hence max before min.
        HWND spin = ::GetDlgItem(m_hWnd, f.control + 1);
        ::SendMessage(spin, UDM_SETRANGE, 0, MAKELPARAM(f.max, f.min));
        m_shown[i] = ToDialog(LoadI16(m_record + f.offset), f.unit);
        SetItemInt(f.control, m_shown[i]);
    }
    FocusItemSelectAll(kFields[0].control);
}

void CEngraverDlg::OnItemHit(int id)
{
    if (id == IDOK) {
        for (int i = 0; i < kFieldCount; ++i) {
            const Field& f = kFields[i];
            BOOL ok = FALSE;
            const int typed = GetItemInt(f.control, &ok, TRUE);
            // A field that holds no readable number leaves its record value alone, and the other
            // fields are still stored.
            if (!ok) {
                continue;
            }
            // A value left as shown keeps the record's own (which may be finer than the display shows).
            const int16_t value = static_cast<int16_t>(std::clamp<int>(typed, f.min, f.max));
            // A thickness of 12 shows as 2; writing that 2 back would make it 10, so an equal
            // value is not stored.
            if (value != m_shown[i]) {
                StoreI16(m_record + f.offset, ToRecord(value, f.unit));
            }
        }
    }
    CStdDlg::OnItemHit(id);
}

bool RunEngraverCommand(CVesDoc* doc)
{
    if (doc == nullptr || !RegisterMeasureDialogs()) {
        return false;
    }
    // No copy is needed for a cancel, because the dialog writes to the record only in its OK
    // branch.
    CEngraverDlg dialog(doc->GetEngraving().Bytes());
    if (dialog.DoModal() != IDOK) {
        return false;
    }
    doc->SetModified();
    // The layout has to come before the repaint, or the panes would show the old positions.
    doc->LayoutAllPages(FALSE);
    doc->RedrawPanes();
    return true;
}
