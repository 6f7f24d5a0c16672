#pragma once
// The MIDI Ports dialog: which driver devices are the program's input and output ports. Chosen ports are listed
// first and selected, the other devices after them; Move to Top brings the selected outputs to the head of
// their list in order. OK asks about an empty list before changing anything, then opens the chosen devices,
// saves both lists and makes the first output the remapping port.

#include <string>
#include <vector>

#include "edit/CStdDlg.h"

class CMidiPortsDlg : public CStdDlg {
public:
    static constexpr int kInputs = 3;
    static constexpr int kOutputs = 4;
    static constexpr int kMoveToTop = 5;
    // Shown in place of the lists when the system offers no MIDI port at all.
    static constexpr int kNoPorts = 6;
    static constexpr int kInputsLabel = 7;
    static constexpr int kOutputsLabel = 8;
    static constexpr unsigned kNoPortsText = 10043;
    static constexpr unsigned kNothingSoundsText = 10044;

    CMidiPortsDlg();

    void InitItems() override;
    void OnItemHit(int id) override;

    // Rebuilds the port tables from the selected entries; FALSE (nothing changed) when the user went back to
    // choosing from a no-ports warning. With no port at all to choose from nothing is asked or changed.
    BOOL ApplyPorts();
    // Whether the last ApplyPorts chose other ports, or the same in another order, than the tables held.
    bool PortsChanged() const { return m_changed; }

private:
    bool m_noPorts { false };
    bool m_changed { false };
    std::vector<std::string> SelectedNames(int list) const;
    void MoveSelectedToTop(int list);
};

// A no-ports warning (279 outputs, 280 inputs): TRUE for "Continue ...", FALSE for "Choose MIDI Ports Now...".
BOOL RunNoPortsDialog(unsigned templateId);

// Runs the MIDI Ports dialog. TRUE when it was cancelled (the port tables are as they were); after OK, FALSE,
// with command 4309 sent to the main window when the second thru flag is set and the chosen ports changed.
BOOL RunMidiPortsDialog();
