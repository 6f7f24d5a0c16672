#pragma once
// The Set Measure Number dialog on a bar-number record: the number the measure starts with, its enclosure and
// font, which measures show a number, and where the number stands, set by dragging a sample inside a picker (left,
// centred or right of the measure, higher or lower).

#include <cstdint>

#include "edit/CStdDlg.h"

class CBarNumber;

class CBarNumDlg : public CStdDlg {
public:
    static constexpr UINT kTemplate = 282;
    static constexpr int kStart = 3;
    static constexpr int kEnclosure = 4;
    static constexpr int kPage = 5;
    static constexpr int kSystem = 6;
    static constexpr int kEveryN = 7;
    static constexpr int kNone = 8;
    static constexpr int kInterval = 9;
    static constexpr int kSample = 10;
    static constexpr int kPicker = 11;
    static constexpr int kFont = 20;

    // base: the measure's own number less one, added to the record's start for display. track: the cursor's.
    CBarNumDlg(CBarNumber* item, int16_t base, int track);

    void InitItems() override;
    void OnItemHit(int id) override;
    void DrawUserItem(int id) override;

private:
    struct Picker {
        int leftAnchor { 0 };
        int leftLimit { 0 };
        int rightLimit { 0 };
        int centre { 0 };
        int middleY { 0 };
    };
    void PlaceSample();
    void DragSample();
    Picker GetPicker() const;

    CBarNumber* m_item;
    int16_t m_base;
    int m_track;
};
