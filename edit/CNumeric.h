#pragma once
// The number editor behind every number of the interface: a 16-bit value with a range, shown in a rectangle as an
// integer, a fixed-point number, a pitch name or a text at the minimum, dragged up and down with the mouse (faster
// the longer the drag runs) or typed. It owns no window: its variants say where it draws and who hears the end.

#include <cstddef>
#include <cstdint>

#include "draw/FontSpec.h"
#include "platform/core/CRect.h"
#include "platform/core/WinTypes.h"

class CStdDlg;
class CNumericPane;

class CNumeric {
public:
    static constexpr int kMinTextSize = 32;

    CNumeric() = default;
    virtual ~CNumeric();
    CNumeric(const CNumeric&) = delete;
    CNumeric& operator=(const CNumeric&) = delete;

    // Value, range and rectangle; every flag cleared, centred, the default face at 9 points. A min text (or an
    // empty one) is shown in place of the minimum.
    virtual void Init(int16_t value, int16_t min, int16_t max, const RECT& rect, const char* minText = nullptr);
    virtual void Draw();
    // Drags the value while a mouse button is held; answers the value reached.
    virtual int16_t Track();
    // One typed key; FALSE for the keys that end the entry (Return, keypad Return 3, Tab, Escape), so that the
    // window also acts on them.
    virtual BOOL OnChar(UINT key, UINT keyData);
    virtual void EndEdit();
    virtual int16_t GetClampedValue() const;
    // The value's text; the value shown becomes the one typing falls back to.
    virtual void FormatValue(char* buffer, size_t size);
    virtual void SetValue(int16_t value);
    virtual void SetRange(int16_t value, int16_t min, int16_t max);
    void SetFont(const FontSpec& font) { m_font = font; }

    bool m_doubling { false };
    bool m_pitchNames { false };
    bool m_tracking { false };
    bool m_moved { false };
    bool m_hasMinText { false };
    int16_t m_decimals { 0 };
    int16_t m_value { 0 };
    int16_t m_min { 0 };
    int16_t m_max { 0 };
    int16_t m_original { 0 };
    int16_t m_entryState { 0 };
    int16_t m_leftMargin { 2 };
    int16_t m_baseline { 3 };
    int16_t m_align { 1 };
    char m_minText[kMinTextSize] {};
    RECT m_rect {};
    FontSpec m_font { -1, 9, 0, 0 };

protected:
    // What a typed key makes of the value (32-bit, so that no digit wraps it); the value itself when refused.
    int32_t TypedValue(UINT key);
    int32_t TypedPitch(UINT key);
    int Scale() const { return m_decimals == 1 ? 10 : m_decimals == 2 ? 100 : 1; }
};

// The editor that receives typed keys now; null when none. Only one entry runs in the whole program at a time.
extern CNumeric* g_activeNumeric;
// Ends the entry under way, if any (every click in a pane, button, view or dialog does so first).
void EndActiveNumeric();

// A number edited in place inside a dialog (over a grid cell): the end hands the value to the dialog's ApplyValue
// and the editor deletes itself, so it is made with new.
class CDlgNumeric : public CNumeric {
public:
    CDlgNumeric(CStdDlg* dialog, int16_t id) : m_dialog(dialog), m_id(id) {}
    ~CDlgNumeric() override;
    void EndEdit() override;

    CStdDlg* m_dialog;
    int16_t m_id;
};

// Drags a dialog's numeric edit field: the value is written into the field, selected, as it changes. The dialog
// owns it; the end hands nothing on.
class CEditNumeric : public CDlgNumeric {
public:
    using CDlgNumeric::CDlgNumeric;
    void Draw() override;
    void EndEdit() override;
};

// A patch number shown with the patch's name on the dialog's port and channel.
class CPNumeric : public CDlgNumeric {
public:
    CPNumeric(CStdDlg* dialog, int16_t id, int16_t port, int16_t channel)
        : CDlgNumeric(dialog, id), m_port(port), m_channel(channel)
    {
    }
    void FormatValue(char* buffer, size_t size) override;

    int16_t m_port;
    int16_t m_channel;
};

// The editor of a number pane: drawing, changes and the end go through the pane.
class CPaneNumeric : public CNumeric {
public:
    explicit CPaneNumeric(CNumericPane* pane) : m_pane(pane) {}
    void Draw() override;
    int16_t Track() override;
    void SetValue(int16_t value) override;
    void EndEdit() override;

    CNumericPane* m_pane;
};
