/*
 * Fills a menu with 128 numbered names.
 */
#include "InstrMgr/CGMPopup.h"

#include "midi/PatchNames.h"

BOOL CGMPopup::Fill(BOOL withNone)
{
    const int first = withNone ? 1 : 0;
    if (!AllocItems(128 + first))
        return FALSE;
    if (withNone)
        SetItemText(0, "None");
    for (int program = 0; program < 128; ++program) {
        char text[kTextSize];
        GetGMPatchName(program, text, sizeof text);
        PrefixItemNumber(text, sizeof text, program + 1, kTextSize);
        // A leading None moves the names down: program 0, numbered 1, then stands in row 1 instead
        // of row 0.
        SetItemText(first + program, text);
    }
    return TRUE;
}
