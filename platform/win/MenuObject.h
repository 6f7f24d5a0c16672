#pragma once
// What a menu handle stands for: its items, each a command, a separator or a popup of its own.

#include <string>
#include <vector>

#include "platform/win/WinDefs.h"

struct MenuObject {
    struct Item {
        UINT flags { 0 };
        UINT id { 0 };
        HMENU popup { nullptr };
        std::string text;
    };
    bool isPopup { false };
    std::vector<Item> items;
};
