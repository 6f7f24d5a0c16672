#pragma once
// The Edit Dynamic dialog: the mark's kind (picked from the dynamics pop-up on the glyph button), its playback
// velocity, whether it plays, and whether every dynamic of its old kind changes with it. It edits a copy of the
// mark's record; the change-all choice is the program's, and Cancel puts it back.

#include "edit/CStdDlg.h"

class CDynamic;

class CDynaDlg : public CStdDlg {
public:
    static constexpr UINT kTemplate = 227;
    static constexpr int kGlyph = 3;
    static constexpr int kVelocity = 4;
    static constexpr int kPlay = 5;
    static constexpr int kChangeAll = 6;
    // The dynamics pop-up: one cell per kind, images cut from this bitmap.
    static constexpr UINT kPopupBitmap = 1800;

    CDynaDlg(CDynamic* copy, int16_t* changeAll);

    // Registers the template when needed and runs the dialog; true on OK.
    bool Run();
    // A kind picked in the pop-up: the copy takes it with the preferences' velocity for it.
    void PickKind(int kind);

    void InitItems() override;
    void OnItemHit(int id) override;
    void DrawUserItem(int id) override;

private:
    void ChooseKind();

    CDynamic* m_copy;
    int16_t* m_changeAll;
    int16_t m_savedChangeAll { 0 };
};
