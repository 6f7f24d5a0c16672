#pragma once
// Answers the program's pop-up pickers for its life: each box shown has its entries and preselected item kept, and
// the scripted pick is chosen: the entry whose text is `pickText` when that is set, else row `pick` (-1 dismisses).

#include <string>
#include <vector>

#include "InstrMgr/MidiPickers.h"

class ScriptedPicker {
public:
    ScriptedPicker();
    ~ScriptedPicker();
    ScriptedPicker(const ScriptedPicker&) = delete;
    ScriptedPicker& operator=(const ScriptedPicker&) = delete;

    std::vector<std::string> entries;
    int preselected { -2 };
    int pick { -1 };
    std::string pickText;

private:
    PickerMenuRunner m_previous;
};
