#pragma once
// The Engraver Settings dialog over a document's engraving record: layout counts, spacings in staff spaces or
// quarter spaces and line thicknesses in quarter points, each field with a spin control beside it. OK writes back
// only the fields whose shown value was changed (so an unchanged OK leaves values the display rounds untouched),
// each held to its spin range.

#include <cstdint>

#include "edit/CStdDlg.h"
#include "foundation/CommandIds.h"

class CVesDoc;

class CEngraverDlg : public CStdDlg {
public:
    static constexpr UINT kTemplate = 217;
    static constexpr UINT kCommand = Cmd::kEngraver;

    // How a record value is shown.
    enum class Unit { kCount, kSpaces, kQuarterPoints, kQuarterSpaces };
    struct Field {
        int offset; // in the engraving record
        int control;
        Unit unit;
        int16_t min;
        int16_t max;
    };
    static const Field kFields[];
    static const int kFieldCount;

    static int16_t ToDialog(int16_t value, Unit unit);
    static int16_t ToRecord(int16_t value, Unit unit);

    explicit CEngraverDlg(BYTE* record);

    void InitItems() override;
    void OnItemHit(int id) override;

private:
    BYTE* m_record;
    int16_t m_shown[16] {};
};

// Score > Engraver: the dialog on the document's record; OK marks the document modified, lays out every page and
// repaints the panes. Not an undoable step. FALSE when the dialog did not end with OK.
bool RunEngraverCommand(CVesDoc* doc);
