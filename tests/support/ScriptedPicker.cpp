/*
 * Puts a scripted runner in place of the picker menu's and restores the earlier one at the end.
 */
#include "tests/support/ScriptedPicker.h"

#include "InstrMgr/CMenuBox.h"

ScriptedPicker::ScriptedPicker()
{
    // The runner captures this, so the object must stay where it is while installed.
    m_previous = SetPickerMenuRunner([this](CMenuBox& box, int, int, int16_t& item) {
        entries.clear();
        for (int i = 0; i < box.GetCount(); ++i) {
            char text[CMenuBox::kTextSize];
            box.GetItemText(i, text, sizeof text);
            entries.push_back(text);
        }
        preselected = item;
        int chosen = pick;
        // A text that is not found dismisses the box; among equal texts the last wins.
        if (!pickText.empty()) {
            chosen = -1;
            for (size_t i = 0; i < entries.size(); ++i)
                if (entries[i] == pickText)
                    chosen = static_cast<int>(i);
        }
        if (chosen < 0)
            return FALSE;
        item = static_cast<int16_t>(chosen);
        return TRUE;
    });
}

ScriptedPicker::~ScriptedPicker()
{
    SetPickerMenuRunner(m_previous);
}
