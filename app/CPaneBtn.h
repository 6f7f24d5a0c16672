#pragma once
// An owner-drawn push button that shows one cell of a picture strip (tool, status-bar and header buttons). It
// never shows pushed by itself: the click goes to OnClick, and PressButton and ReleaseButton set the look.

#include <cstdint>

#include "platform/dlg/CButton.h"
#include "platform/dlg/CImageList.h"

class CPaneBtn : public CButton {
public:
    CPaneBtn() = default;

    BOOL CreateButton(CWnd* owner, const RECT& rect, UINT commandId, int bitmapId, int cellWidth, int cellHeight);
    // Shows image `index`: the image list keeps exactly that cell.
    void SetImage(int index);
    void Enable(BOOL flag);
    BOOL IsPressed() const;

    virtual void DrawFace();
    virtual void DrawFrame();
    virtual void OnClick(int x, int y);
    virtual void ReleaseButton();
    virtual void PressButton();
    void DrawItem(LPDRAWITEMSTRUCT drawItem) override;

    int GetImageCount() const { return m_images.GetSafeHandle() ? m_images.GetImageCount() : 0; }
    const CImageList& GetImages() const { return m_images; }

protected:
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;

    CImageList m_images;
    uint16_t m_bitmapId { 0 };
    uint16_t m_imageIndex { 0 };
    uint16_t m_enabled { 1 };
    uint16_t m_cellWidth { 16 };
    uint16_t m_cellHeight { 16 };
    UINT m_commandId { 0 };
};
