#pragma once
// "Set Tuplet": the numbers, bracket style and options of new tuplets, kept in the tuplet settings the tuplet
// commands and tool share. The two check boxes take effect when clicked; the numbers on OK.

#include "edit/CStdDlg.h"

struct CTupletSettings;

class CTupletDlg : public CStdDlg {
public:
    static constexpr UINT kTemplate = 234;
    static constexpr int kNumber = 3;
    static constexpr int kRatio = 4;
    static constexpr int kStyles = 5;
    static constexpr int kShowSecond = 6;
    static constexpr int kChangePlayback = 7;
    static constexpr int kStyleCount = 5;
    static constexpr int kCellSize = 22;

    explicit CTupletDlg(CTupletSettings& settings);

    void InitItems() override;
    void OnItemHit(int id) override;
    void DrawUserItem(int id) override;

private:
    void GetCellRect(int cell, RECT* rect) const;
    void InvertCellFrame(int cell);

    CTupletSettings& m_settings;
};
