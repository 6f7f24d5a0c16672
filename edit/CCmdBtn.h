#pragma once
// Command buttons drawn as panes: a face with one image of a picture strip in a raised or sunken edge. A plain
// button sends its command at the press; a tracking one follows the mouse until release and sends it only when
// released inside. CDlgBtn posts its own control id to a dialog; CMenuBtn shows a text instead of an image.

#include <cstdint>

#include "edit/CPane.h"
#include "platform/dlg/CImageList.h"

class CCmdBtn : public CPane {
public:
    CCmdBtn() = default;

    virtual BOOL CreateButton(CWnd* owner, const RECT& rect, UINT commandId, int bitmapId, int cellWidth,
                              int cellHeight);
    virtual void DrawFrame();
    virtual void DrawFace();
    virtual void Enable(BOOL flag);
    // Shows image `index` of the strip: the image list keeps exactly that cell.
    virtual void SetImages(int index);
    virtual void TogglePressed();

    void DrawPane(const RECT& update) override;
    void OnClick(int x, int y, UINT flags) override;
    void OnMouseOver(int x, int y, UINT flags) override;

    void SetTracking(int tracking) { m_tracking = tracking; }
    bool IsPressed() const { return m_pressed != 0; }
    int GetImageCount() const { return m_images.GetSafeHandle() ? m_images.GetImageCount() : 0; }
    const CImageList& GetImages() const { return m_images; }

protected:
    // Sends (or, for CDlgBtn, posts) the button's command to its owner.
    virtual void SendCommand();

    CImageList m_images;
    uint8_t m_buttonEnabled { 1 };
    COLORREF m_faceColor { 0 };
    int32_t m_cellWidth { 16 };
    int32_t m_cellHeight { 16 };
    int32_t m_bitmapId { 0 };
    int32_t m_imageIndex { 0 };
    int32_t m_pressed { 0 };
    int32_t m_tracking { 0 };
    UINT m_buttonCommand { 0 };
};

class CDlgBtn : public CCmdBtn {
public:
    void DrawFace() override;

protected:
    void SendCommand() override;
};

class CMenuBtn : public CCmdBtn {
public:
    static constexpr int kTextSize = 64;

    BOOL Create(CWnd* owner, const RECT& rect, UINT commandId);
    void SetText(const char* text);
    void DrawFace() override;

private:
    char m_text[kTextSize] {};
};
