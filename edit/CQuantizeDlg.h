#pragma once
// The Quantize dialog: the resolution, triplet and change boxes take effect when clicked (Cancel keeps them), the
// strength, swing, window and offset fields on OK. The dialog keeps its choices while the program runs and opens
// on them.

#include "edit/CStdDlg.h"

struct QuantizeSettings;

class CQuantizeDlg : public CStdDlg {
public:
    static constexpr UINT kTemplate = 209;
    static constexpr int kHalf = 3;
    static constexpr int kThirtySecond = 7;
    static constexpr int kTriplet = 8;
    static constexpr int kStarts = 9;
    static constexpr int kDurations = 10;
    static constexpr int kStrength = 11;
    static constexpr int kSwing = 12;
    static constexpr int kWindow = 13;
    static constexpr int kOffset = 14;

    CQuantizeDlg();

    // The choices as the dialog keeps them: after OK, the ones chosen.
    const QuantizeSettings& GetSettings() const { return Kept(); }
    // What the dialog keeps between its openings (the defaults before the first).
    static QuantizeSettings& Kept();

    void InitItems() override;
    void OnItemHit(int id) override;
};
