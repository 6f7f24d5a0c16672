#pragma once
// The Transpose dialog: diatonic or chromatic, up or down, and the interval from the list of the chosen kind;
// each kind remembers its own interval. OK hands back the choices, Cancel leaves them as they were. The dialog
// opens on the choices last confirmed in it while the program runs.

#include "edit/CStdDlg.h"
#include "edit/CTransposeTask.h"

class CTransposeDlg : public CStdDlg {
public:
    static constexpr UINT kTemplate = 248;
    static constexpr int kDiatonic = 3;
    static constexpr int kChromatic = 4;
    static constexpr int kUp = 5;
    static constexpr int kDown = 6;
    static constexpr int kInterval = 7;

    explicit CTransposeDlg(const TransposeSettings& settings);

    // Runs the dialog on the choices last confirmed; OK keeps the chosen ones for its next opening and hands them
    // to `chosen`. FALSE, and `chosen` as it was, on Cancel.
    static bool Choose(TransposeSettings& chosen);
    // The choices last confirmed with OK in this run of the program (the defaults before the first).
    static TransposeSettings& LastConfirmed();

    void InitItems() override;
    void OnItemHit(int id) override;

    const TransposeSettings& GetSettings() const { return m_settings; }

private:
    void FillIntervals();
    int16_t& CurrentIndex() { return m_settings.diatonic != 0 ? m_settings.diatonicIndex : m_settings.chromaticIndex; }

    TransposeSettings m_settings;
};
