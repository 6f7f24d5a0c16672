#pragma once
// The click count of the last mouse press (1 a press, 2 a double click), set by panes, pane buttons, palettes and
// dialogs before they act on a click, so that click handlers can tell the two apart.

extern int g_clickCount;
