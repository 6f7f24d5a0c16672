#pragma once
// The Repeats dialog: the kind of a text jump mark (segno, coda, To Coda, D.S. and D.C. marks, Fine) and its text,
// for the measure the document's cursor is in. Choosing another kind puts in that kind's default text; OK stays
// disabled while the text is empty. It edits a text jumper record in place when OK is pressed.

#include "edit/CStdDlg.h"
#include "platform/core/WinTypes.h"

class CVesDoc;

class CJumperDlg : public CStdDlg {
public:
    static constexpr UINT kTemplate = 264;
    static constexpr int kMeasure = 3;
    static constexpr int kFirstKind = 4; // radio buttons 4-11: kinds 0-7
    static constexpr int kLastKind = 11;
    static constexpr int kText = 12;
    static constexpr int kFont = 13;
    // Pictures that choose a kind when clicked.
    static constexpr int kSegnoPicture = 14;
    static constexpr int kCodaPicture = 15;
    static constexpr int kCodaHintPicture = 16;
    static constexpr int kToCodaPicture = 17;
    static constexpr int kSegnoHintPicture = 18;
    static constexpr int kDefaultTextId = 3610;

    // record: the stored part of a text jumper record.
    CJumperDlg(BYTE* record, CVesDoc* doc, CWnd* parent = nullptr);

    // The radio button a control chooses: the button itself, or the one a picture stands for; 0 for others.
    static int KindButtonFor(int id);
    int GetCheckedKind() const { return m_checked - kFirstKind; }

    void InitItems() override;
    void OnItemHit(int id) override;

private:
    void UpdateOk();

    BYTE* m_record;
    CVesDoc* m_doc;
    int m_checked { kFirstKind };
};
