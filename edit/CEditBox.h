#pragma once
// The edit field laid over a grid cell while its text is edited in place. It stays on its cell as the grid
// scrolls: out of view it is parked far off to the upper left, and it comes back with its selection.

#include <cstddef>

#include "platform/dlg/CEdit.h"

class CEditBox : public CEdit {
public:
    static constexpr int kParkDistance = 9000;
    static constexpr int kTextSize = 32;

    // Creates the field over the cell (id 0), on top of its siblings, with the drawing context's font and the
    // focus; limits is the area in which it may show (dialog client coordinates).
    BOOL CreateBox(CWnd* parent, const RECT& cell, const RECT& limits);
    void SetText(const char* text);
    // At most 31 characters and the terminator.
    void GetText(char* buffer);
    // Ends the edit: the field is hidden and deleted (it was made with new).
    void Close();
    // Typing on a selected cell starts the edit with that character.
    void ForwardChar(UINT character, UINT keyData);
    void ScrollBy(int dy);

    bool IsParked() const;

private:
    RECT m_limits {};
};
