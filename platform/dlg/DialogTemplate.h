#pragma once
// Dialog templates: a dialog's caption, font, size and style and, for each control, its kind (window class), id,
// text, rectangle in dialog units and style, with the entries of list and combo boxes. Templates are text in the
// program's resources, registered at start-up and looked up by id.
//
// Text form, one or more templates, '#' starting a comment line:
//   dialog <id> "<caption>" <x> <y> <width> <height>
//       font <points> "<face>"
//       style <word> ...                 window and dialog styles (popup caption sysmenu modalframe center ...)
//       exstyle <word> ...               extended styles (contexthelp toolwindow ...)
//       <kind> <id> <x> <y> <width> <height> "<text>" [<word> ...] [items "<entry>" ...]
//   end
// Kinds: button defbutton checkbox autocheckbox 3state auto3state radio autoradio groupbox ownerbutton, label
// ctext rtext ownerstatic frame, edit, combo, list, scrollbar, spin, progress, tab, tree, richedit, and
// "class:<window class>" for any other class. Each kind has its usual styles; words add styles (see the kind
// tables in DialogTemplate.cpp), "hidden", "notabstop" and "nogroup" take them away, and a number (decimal or
// 0x...) adds its bits. Texts are Windows-1252 with the escapes \n, \t, \" and \\. Rectangles and positions are
// in dialog units: a quarter of the dialog font's average character width, an eighth of its height.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/WinTypes.h"

struct DialogItemTemplate {
    std::string className;
    int id { -1 };
    DWORD style { 0 };
    DWORD exStyle { 0 };
    short x { 0 };
    short y { 0 };
    short cx { 0 };
    short cy { 0 };
    std::string text;
    // Entries a list or combo box is filled with when the dialog is made.
    std::vector<std::string> entries;
};

struct DialogTemplate {
    UINT id { 0 };
    std::string caption;
    DWORD style { 0 };
    DWORD exStyle { 0 };
    short x { 0 };
    short y { 0 };
    short cx { 0 };
    short cy { 0 };
    int pointSize { 8 };
    std::string faceName { "MS Sans Serif" };
    std::vector<DialogItemTemplate> items;
};

// Parses the text into templates. On a fault answers false with the line and what is wrong in error; out is
// then left as it was.
bool ParseDialogTemplates(const char* text, std::vector<DialogTemplate>& out, std::string& error);

// Registers every template of the text, replacing templates of the same ids. All or nothing: a text with a
// fault registers nothing and answers false (the fault in error when given).
bool RegisterDialogResources(const char* text, std::string* error = nullptr);
// Registers one template built in code.
void RegisterDialogTemplate(const DialogTemplate& dialogTemplate);
// A copy of the registered template of the id (or a numbered resource name); nothing when there is none.
std::optional<DialogTemplate> FindDialogTemplate(UINT id);
std::optional<DialogTemplate> FindDialogTemplate(const char* name);
