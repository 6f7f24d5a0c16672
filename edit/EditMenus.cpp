/*
 * Returns two constant strings in the menu resource text form, where indentation marks nesting:
 * the Delete pop-up starts four spaces in, its commands eight.
 */
#include "edit/EditMenus.h"

const char* GetEditMenuText()
{
    return "POPUP &Edit\n"
           "    57643 &Undo\\tCtrl+Z\n"
           "    57644 &Redo\\tCtrl+Shift+Z\n"
           "    SEPARATOR\n"
           "    57635 Cu&t\\tCtrl+X\n"
           "    57634 &Copy\\tCtrl+C\n"
           "    57632 Clea&r\\tDelete\n";
}

const char* GetNotesDeleteMenuText()
{
    return "    POPUP &Delete\n"
           "        35100 &Articulations/Ornaments\n"
           "        35101 &Beams\n";
}
