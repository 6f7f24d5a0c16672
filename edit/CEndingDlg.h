#pragma once
// The Set Ending dialog: on which passes an ending plays (eight check boxes) and its label, which the boxes
// rewrite ("1,3."). It edits an ending record in place when OK is pressed.

#include <string>

#include "edit/CStdDlg.h"
#include "platform/core/WinTypes.h"

class CEndingDlg : public CStdDlg {
public:
    static constexpr UINT kTemplate = 215;
    static constexpr int kFirstPass = 3; // check boxes 3-10: passes 1-8
    static constexpr int kLabel = 11;
    static constexpr int kFont = 12;

    // record: the stored part of an ending record.
    explicit CEndingDlg(BYTE* record, CWnd* parent = nullptr);

    // The label the checked passes give: their numbers ascending, joined by ",", then "." (empty with none).
    static std::string LabelFor(BYTE passMask);

    void InitItems() override;
    void OnItemHit(int id) override;

private:
    BYTE CheckedMask() const;

    BYTE* m_record;
};
