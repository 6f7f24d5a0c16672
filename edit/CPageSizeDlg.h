#pragma once
// The Page Dimensions dialog: the paper's size and margins as numbers (inches, or centimetres with the metric
// preference; a click on a unit label switches and keeps the choice) and as a picture of the page at 80 twips a
// pixel, whose margin corners and page corner can be dragged. Every value stays inside its field's range, dragged
// or typed: a margin never passes half the page.

#include <cstdint>

#include "edit/CStdDlg.h"
#include "platform/core/CRect.h"

class CVesDoc;

class CPageSizeDlg : public CStdDlg {
public:
    static constexpr UINT kTemplate = 243;
    static constexpr int kWidth = 3;
    static constexpr int kHeight = 4;
    static constexpr int kLeft = 5;
    static constexpr int kTop = 6;
    static constexpr int kRight = 7;
    static constexpr int kBottom = 8;
    static constexpr int kPicture = 12;
    static constexpr int kFirstUnit = 19;
    static constexpr int kLastUnit = 24;
    static constexpr int32_t kMinSide = 1440;
    static constexpr int32_t kMaxWidth = 48960;
    static constexpr int32_t kMaxHeight = 63360;
    static constexpr int kTwipsPerPixel = 80;
    static constexpr int kDragTwipsPerPixel = 20;
    static constexpr int kHandle = 10;
    static constexpr int kMoveCursor = 511;

    explicit CPageSizeDlg(CVesDoc* doc);

    void InitItems() override;
    void OnItemHit(int id) override;
    void DrawUserItem(int id) override;
    void OnItemKillFocus(int id) override;

    // What the dialog holds now, in twips.
    int32_t GetPageWidth() const { return m_page.right - m_page.left; }
    int32_t GetPageHeight() const { return m_page.bottom - m_page.top; }
    const RECT& GetMargins() const { return m_margins; }

    // The picture's rectangles in dialog pixels: the page and the printable area inside its margins.
    RECT PagePicture() const;
    RECT MarginPicture() const;

private:
    void ShowFields();
    void ShowUnits();
    void ReadFields();
    // The margins kept between 0 and half the page.
    void ClampMargins();
    bool CheckOk();
    bool TypedOutside(int id, int16_t low, int16_t high) const;
    void Drag();
    void Redraw();

    CVesDoc* m_doc;
    BYTE m_headerByte { 0 };
    RECT m_preview {};
    RECT m_page {};
    RECT m_margins {};
    bool m_showing { false };
};
