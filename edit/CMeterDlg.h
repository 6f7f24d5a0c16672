#pragma once
// The Set Meter dialog: a strip of preset meters, the figures, pulses and display choices, the beam groups and the
// pickup choice. It works on a meter record kept for the program's run; OK checks every field and leaves the
// dialog open on the first bad one.

#include <array>

#include "edit/CStdDlg.h"
#include "score/MeterRecord.h"

class CMeterDlg : public CStdDlg {
public:
    static constexpr UINT kTemplate = 274;
    static constexpr int kPresets = 3;
    static constexpr int kShow = 4;
    static constexpr int kParentheses = 5;
    static constexpr int kNumerator = 6;
    static constexpr int kDenominator = 7;
    static constexpr int kPulses = 8;
    static constexpr int kFirstGroup = 17;
    static constexpr int kLastGroup = 20;
    static constexpr int kBeforeBreaks = 25;
    static constexpr int kPickup = 26;
    static constexpr int kCellSize = 22;
    static constexpr int kStripImages = 108;

    CMeterDlg();

    // Copies the meter into the dialog's record, runs the dialog and on OK copies it and the pickup choice back.
    static BOOL Run(BYTE* meter, int* pickup);
    // The dialog's record, kept between runs.
    static std::array<BYTE, MeterRecord::kSize>& Record();

    void InitItems() override;
    void OnItemHit(int id) override;
    void DrawUserItem(int id) override;
    BOOL OnKey(UINT key, UINT keyData) override;

    int GetPreset() const { return m_preset; }
    int GetPickup() const { return m_pickup; }
    void SetPickup(int on) { m_pickup = on; }

private:
    // Checks the fields; on success stores them and answers 0, else the id of the first bad field.
    int Validate();
    void FillFields();
    // Moves the highlight to a cell, applies its preset and shows it.
    void ChoosePreset(int cell);
    void GetCellRect(int cell, RECT* rect) const;
    void InvertCellFrame(int cell);

    int m_preset { -1 };
    int m_pickup { 0 };
    bool m_filling { false };
};
