#pragma once
// The Set Key Signature dialog: the key chosen on a scroll bar and named below it, whether it goes on every staff,
// whether the notes are transposed (up or down) or re-spelt, how the previous key is cancelled, on which side of
// the barline the change shows and whether systems broken before it warn of it. Its choices are kept program-wide.

#include "edit/CKeySigTask.h"
#include "edit/CStdDlg.h"

class CKeySigDlg : public CStdDlg {
public:
    static constexpr UINT kTemplate = 238;
    /// Control ids
    static constexpr int kAllStaves = 3;
    static constexpr int kTranspose = 4;
    static constexpr int kUp = 5;
    static constexpr int kDown = 6;
    static constexpr int kCancelNone = 7;
    static constexpr int kCancelAll = 8;
    static constexpr int kCancelChanged = 9;
    static constexpr int kBefore = 10;
    static constexpr int kAfter = 11;
    static constexpr int kWarning = 12;
    static constexpr int kPreview = 13;
    static constexpr int kKeyBar = 14;
    static constexpr int kKeyName = 15;

    // Works on a copy of the choices; OK writes it back, Cancel leaves them as they were.
    explicit CKeySigDlg(KeySigChoices& choices, CWnd* parent = nullptr);

    // Registers the dialog's template from the program's resources, once; false when it is missing or faulty.
    static bool RegisterTemplate();

    int GetKey() const { return m_working.key; }
    // The key the dialog opens with.
    void SetKey(int key) { m_working.key = key; }

    void InitItems() override;
    // OK takes the choices; Transpose enables the direction.
    void OnItemHit(int id) override;
    int GetScrollPage(int id) override;
    // The preview: a short treble staff at music size 24 with the working key's signature, drawn by the staff.
    void DrawUserItem(int id) override;
    // The key bar's position is the key.
    void SetScrollPos(int id, int16_t pos) override;

protected:
    // The ends of the bar (top and bottom) are keys too.
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;

private:
    // Shows the working key on the scroll bar, in the names and in the preview.
    void ShowKey();
    void EnableDirection();

    KeySigChoices& m_choices;
    KeySigChoices m_working;
};
