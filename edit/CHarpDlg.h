#pragma once
// The Harp Pedal Settings dialog: the diagram drawn large in its control, where a click sets the pedal nearest
// the pointer up, in the middle or down by the pointer's height. It works on a copy of the diagram's state bytes;
// OK writes them back, Cancel leaves them as they were.

#include "edit/CStdDlg.h"
#include "items/HarpPedalRecord.h"
#include "platform/core/WinTypes.h"

class CHarpDlg : public CStdDlg {
public:
    static constexpr UINT kTemplate = 223;
    static constexpr int kDiagram = 4;
    // The diagram in the control, in pixels: pedal spacing, half the spacing, and the first pedal's x from the
    // control's left.
    static constexpr int kSpacing = 12;
    static constexpr int kHalf = 6;
    static constexpr int kFirstPedal = 16;

    explicit CHarpDlg(BYTE* states, CWnd* parent = nullptr);

    // Registers the dialog's template from the program's resources, once; false when it is missing or faulty.
    static bool RegisterTemplate();

    // The x of pedal i's stroke in a control; the pedal a click picks and the state its height gives.
    static int PedalX(const RECT& control, int i);
    static int PedalAt(const RECT& control, POINT point);
    static int StateAt(const RECT& control, POINT point);
    // Sets the pedal a click at a point of the control picks.
    void ClickAt(POINT point);
    const BYTE* GetWorkingStates() const { return m_working; }

    void InitItems() override;
    // A click in the diagram sets a pedal; OK takes the states.
    void OnItemHit(int id) override;
    void DrawUserItem(int id) override;

private:
    BYTE* m_states;
    BYTE m_working[HarpPedalRecord::kStateBytes];
};
