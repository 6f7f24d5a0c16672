#pragma once
// Assign Instruments: gives one or more output port and channel pairs at once the instrument whose names the
// program shows for them. Rows "port: name / channel" for every output port's 16 channels on the left, the
// instruments on the right; a click on an instrument assigns it to every selected row at once, and the line
// between the lists ties the selected rows to their shared instrument. OK keeps the assignments and, with
// "Save Changes for Next Session" checked, writes INSTRMAP.INI; Cancel puts back the map the dialog opened with.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/dlg/CDialog.h"
#include "platform/dlg/CListBox.h"

class CInstrument;
class CListBoxPairLine;

class CAssignInstrumentsDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 953;
    static constexpr int kPortChannels = 8806;
    static constexpr int kInstruments = 8807;
    static constexpr int kSaveChanges = 8808;
    static constexpr int kDefine = 8809;

    // Opens with the row of that port (its index in the output port table) and channel (0-15) selected.
    CAssignInstrumentsDlg(int port, int channel, CWnd* parent = nullptr);
    ~CAssignInstrumentsDlg() override;

    // The template, registered from the program's resources the first time; false when it is missing.
    static bool RegisterTemplate();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // Null until the dialog is shown and after it is gone.
    const CListBoxPairLine* GetPairLine() const { return m_pairLine.get(); }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    void OnDestroy() override;

private:
    // The instrument list shows the selected rows' instrument when they all share one, else no selection.
    void UpdateInstrumentSelection();
    // Gives the chosen instrument to every selected row.
    void AssignChosenInstrument();
    std::vector<int> SelectedRows() const;
    void InvalidatePairLine();
    void FillInstruments();
    // Runs the definitions editor; after a save the instrument list is filled again and Cancel reads "Close".
    void Define();

    BOOL m_saveChanges { TRUE };
    CListBox m_portChannels;
    CListBox m_instruments;
    std::unique_ptr<CListBoxPairLine> m_pairLine;
    int m_port;
    int m_channel;
    // The assignments as the dialog found them, for Cancel: found again by name, else by the instrument itself
    // when the editor renamed it.
    struct OpeningPair {
        uint32_t key;
        CInstrument* instrument;
        std::string name;
    };
    std::vector<OpeningPair> m_openingMap;
};

// Runs the dialog modally over the output port table and the loaded instrument definitions; TRUE when it closed
// with OK, FALSE when it was cancelled, could not be shown or no definitions are loaded.
BOOL RunAssignInstrumentsDlg(int port, int channel, CWnd* parent);
