#pragma once
// The font chooser: the user picks a face, a size in points and a style, starting from a LOGFONT; on OK the
// LOGFONT is filled in (height for the screen's or the given context's pixels per inch) and the size in tenths of
// a point is given back; on Cancel nothing given changes. Tests install a responder that answers in place of the
// user; headless runs without one cancel at once. The framework's CFontDialog over it.

#include <functional>
#include <optional>
#include <string>

#include "platform/core/CString.h"
#include "platform/core/WinTypes.h"
#include "platform/gdi/GdiTypes.h"

class CWnd;
class CDC;

// Behaviour flags.
constexpr DWORD CF_SCREENFONTS = 0x00000001;
constexpr DWORD CF_PRINTERFONTS = 0x00000002;
constexpr DWORD CF_BOTH = CF_SCREENFONTS | CF_PRINTERFONTS;
constexpr DWORD CF_SHOWHELP = 0x00000004;
constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;
constexpr DWORD CF_EFFECTS = 0x00000100;        // underline, strike-out and colour can be chosen
constexpr DWORD CF_LIMITSIZE = 0x00002000;      // only sizes within nSizeMin..nSizeMax are taken
constexpr DWORD CF_FORCEFONTEXIST = 0x00010000; // only a face the program can draw is taken
constexpr DWORD CF_SCALABLEONLY = 0x00020000;
constexpr DWORD CF_TTONLY = 0x00040000;
constexpr DWORD CF_NOFACESEL = 0x00080000;
constexpr DWORD CF_NOSTYLESEL = 0x00100000;
constexpr DWORD CF_NOSIZESEL = 0x00200000;

// nFontType bits of the answer.
constexpr WORD BOLD_FONTTYPE = 0x0100;
constexpr WORD ITALIC_FONTTYPE = 0x0200;
constexpr WORD REGULAR_FONTTYPE = 0x0400;
constexpr WORD SCREEN_FONTTYPE = 0x2000;

struct CHOOSEFONT {
    DWORD lStructSize { sizeof(CHOOSEFONT) };
    HWND hwndOwner { nullptr };
    HDC hDC { nullptr };
    LOGFONT* lpLogFont { nullptr };
    int iPointSize { 0 }; // tenths of a point, given back
    DWORD Flags { 0 };
    COLORREF rgbColors { 0 };
    LPARAM lCustData { 0 };
    WORD nFontType { 0 };
    int nSizeMin { 0 };
    int nSizeMax { 0 };
};

// Runs the chooser: TRUE with the LOGFONT, size and colour filled in; FALSE with nothing changed on Cancel, for
// a request without a LOGFONT, and for an answer the flags do not allow (a size outside the limits, a face the
// program cannot draw where one must exist).
BOOL ChooseFont(CHOOSEFONT* request);

// What a responder is shown and answers: a face, a size in tenths of a point and a style.
struct FontChoice {
    std::string faceName;
    int pointSizeTenths { 0 };
    bool bold { false };
    bool italic { false };
    bool underline { false };
    bool strikeOut { false };
    COLORREF color { 0 };
};
struct FontDialogRequest {
    HWND owner { nullptr };
    FontChoice initial;
    DWORD flags { 0 };
    int sizeMin { 0 };
    int sizeMax { 0 };
};
// Test support: the responder answers every chooser in place of the user (nothing for Cancel). Installs it (empty
// to remove) and answers the one it replaces.
using FontDialogResponder = std::function<std::optional<FontChoice>(const FontDialogRequest&)>;
FontDialogResponder SetFontDialogResponder(FontDialogResponder responder);

// The framework's font chooser.
class CFontDialog {
public:
    explicit CFontDialog(const LOGFONT* initial = nullptr, DWORD flags = CF_EFFECTS | CF_SCREENFONTS,
                         CDC* printerDC = nullptr, CWnd* parent = nullptr);
    CFontDialog(const CFontDialog&) = delete;
    CFontDialog& operator=(const CFontDialog&) = delete;

    CHOOSEFONT m_cf;

    // IDOK or IDCANCEL.
    INT_PTR DoModal();
    void GetCurrentFont(LOGFONT* logFont) const;
    CString GetFaceName() const;
    int GetSize() const { return m_cf.iPointSize; }
    COLORREF GetColor() const { return m_cf.rgbColors; }
    int GetWeight() const { return m_logFont.lfWeight; }
    BOOL IsBold() const { return m_logFont.lfWeight >= 600; }
    BOOL IsItalic() const { return m_logFont.lfItalic != 0; }
    BOOL IsUnderline() const { return m_logFont.lfUnderline != 0; }
    BOOL IsStrikeOut() const { return m_logFont.lfStrikeOut != 0; }

private:
    LOGFONT m_logFont;
};
