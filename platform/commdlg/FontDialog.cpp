/*
 * Runs font selection between a LOGFONT, whose height is in device pixels, and a FontChoice, which
 * counts tenths of a point. ChooseFont converts the caller's font, gets an answer from the
 * installed responder or the Qt chooser, checks it against the request's limits, and converts it
 * back. The caller's structures are written only after every check has passed. CFontDialog wraps
 * this call, keeping the request and the font together in one object.
 */
#include "platform/commdlg/FontDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include <QFontDialog>

#include "platform/app/CWnd.h"
#include "platform/commdlg/GuiHost.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/Ansi.h"
#include "platform/core/MulDiv.h"
#include "platform/font/FontService.h"
#include "platform/gdi/CDC.h"

namespace {

std::mutex g_fontDialogResponderLock;
FontDialogResponder g_fontDialogResponder;

int PixelsPerInch(HDC dc)
{
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    // A missing or unusable resolution falls back to 96, which also keeps the later division by
    // dpi away from zero.
    return dpi > 0 ? dpi : 96;
}

FontChoice ChoiceOf(const LOGFONT& lf, int dpi)
{
    FontChoice c;
    c.faceName = lf.lfFaceName;
    // There are 720 tenths of a point to the inch: a height of -16 at 96 dpi gives 16 * 720 / 96 =
    // 120, or 12 points. A zero height names no size and becomes 10 points.
    c.pointSizeTenths = lf.lfHeight ? MulDiv(std::abs(static_cast<int>(lf.lfHeight)), 720, dpi) : 100;
    c.bold = lf.lfWeight >= 600;
    c.italic = lf.lfItalic != 0;
    c.underline = lf.lfUnderline != 0;
    c.strikeOut = lf.lfStrikeOut != 0;
    return c;
}

// The native chooser; a family that stands for the face asked about keeps the face's own name.
std::optional<FontChoice> AskUser(const FontDialogRequest& request)
{
    const std::string family = ResolveFontFamily(request.initial.faceName.c_str());
    QFont initial(QString::fromStdString(family));
    // At least a tenth of a point, because Qt requires a point size above zero.
    initial.setPointSizeF(std::max(1, request.initial.pointSizeTenths) / 10.0);
    initial.setBold(request.initial.bold);
    initial.setItalic(request.initial.italic);
    initial.setUnderline(request.initial.underline);
    initial.setStrikeOut(request.initial.strikeOut);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, nullptr, QString());
    if (!ok)
        return std::nullopt;
    FontChoice c;
    const std::string chosenFamily = chosen.family().toStdString();
    // The chooser sees the resolved family, not the face asked for. If that family comes back
    // unchanged, the original face name is restored, so merely accepting the dialog does not
    // replace the name with its substitute.
    c.faceName = chosenFamily == family ? request.initial.faceName : Utf8ToAnsi(chosenFamily);
    c.pointSizeTenths = static_cast<int>(std::lround(chosen.pointSizeF() * 10.0));
    c.bold = chosen.bold();
    c.italic = chosen.italic();
    c.underline = chosen.underline();
    c.strikeOut = chosen.strikeOut();
    // The Qt chooser offers no colour, so the one given is passed through.
    c.color = request.initial.color;
    return c;
}

bool FaceExists(const std::string& face)
{
    for (const FontFaceInfo& f : ListFontFaces())
        if (AnsiCompareNoCase(f.faceName, face) == 0)
            return true;
    return false;
}

} // namespace

FontDialogResponder SetFontDialogResponder(FontDialogResponder responder)
{
    std::lock_guard<std::mutex> lock(g_fontDialogResponderLock);
    std::swap(g_fontDialogResponder, responder);
    return responder;
}

BOOL ChooseFont(CHOOSEFONT* request)
{
    if (!request || !request->lpLogFont)
        return FALSE;
    const int dpi = PixelsPerInch(request->hDC);
    FontDialogRequest asked;
    asked.owner = request->hwndOwner;
    asked.flags = request->Flags;
    asked.sizeMin = request->nSizeMin;
    asked.sizeMax = request->nSizeMax;
    if (request->Flags & CF_INITTOLOGFONTSTRUCT)
        asked.initial = ChoiceOf(*request->lpLogFont, dpi);
    else
        asked.initial.pointSizeTenths = 100;
    if (asked.initial.faceName.empty())
        asked.initial.faceName = "MS Sans Serif";
    // Set after the conversion above, which builds a fresh choice and carries no colour from the
    // LOGFONT.
    asked.initial.color = request->rgbColors;

    FontDialogResponder responder;
    {
        std::lock_guard<std::mutex> lock(g_fontDialogResponderLock);
        // The copy lets the responder run without the lock held, so it can replace itself.
        responder = g_fontDialogResponder;
    }
    std::optional<FontChoice> answer;
    if (responder) {
        answer = responder(asked);
    } else if (CanShowDialogs()) {
        RunOnGuiThread([&] {
            answer = AskUser(asked);
            return 0;
        });
    }
    // A cancel, an empty face and a size of zero or less all end the same way, with the request
    // untouched.
    if (!answer || answer->faceName.empty() || answer->pointSizeTenths <= 0)
        return FALSE;
    // An answer the request does not allow is no answer: what was given stays as it was.
    if ((request->Flags & CF_LIMITSIZE) &&
        (answer->pointSizeTenths < request->nSizeMin * 10 || answer->pointSizeTenths > request->nSizeMax * 10))
        return FALSE;
    // Runs on the answered face, ignoring case.
    if ((request->Flags & CF_FORCEFONTEXIST) && !FaceExists(answer->faceName))
        return FALSE;
    const bool effects = (request->Flags & CF_EFFECTS) != 0;
    // Starting from the caller's font keeps the fields not set below, such as the escapement.
    LOGFONT lf = *request->lpLogFont;
    // The inverse of the conversion in ChoiceOf: 120 tenths at 96 dpi give -16. The negative sign
    // asks for character height rather than cell height.
    lf.lfHeight = -MulDiv(answer->pointSizeTenths, dpi, 720);
    // Zero lets the width follow from the new height; the old width would distort the chosen face.
    lf.lfWidth = 0;
    lf.lfWeight = answer->bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = answer->italic ? 1 : 0;
    lf.lfUnderline = effects && answer->underline ? 1 : 0;
    lf.lfStrikeOut = effects && answer->strikeOut ? 1 : 0;
    lf.lfCharSet = ANSI_CHARSET;
    AnsiCopyN(lf.lfFaceName, answer->faceName.c_str(), LF_FACESIZE);
    *request->lpLogFont = lf;
    request->iPointSize = answer->pointSizeTenths;
    if (effects)
        request->rgbColors = answer->color;
    request->nFontType = static_cast<WORD>(SCREEN_FONTTYPE | (answer->bold ? BOLD_FONTTYPE : REGULAR_FONTTYPE) |
                                           (answer->italic ? ITALIC_FONTTYPE : 0));
    return TRUE;
}

// Giving an initial font also sets the flag that makes ChooseFont read it; without one, the
// selection starts from the default face and size.
CFontDialog::CFontDialog(const LOGFONT* initial, DWORD flags, CDC* printerDC, CWnd* parent)
{
    if (initial) {
        m_logFont = *initial;
        flags |= CF_INITTOLOGFONTSTRUCT;
    }
    m_cf.Flags = flags;
    m_cf.lpLogFont = &m_logFont;
    m_cf.hDC = printerDC ? printerDC->m_hDC : nullptr;
    m_cf.hwndOwner = parent ? parent->m_hWnd : nullptr;
}

INT_PTR CFontDialog::DoModal()
{
    // Set again on each run so that the result lands in this object's own font, whatever the
    // pointer held before.
    m_cf.lpLogFont = &m_logFont;
    return ChooseFont(&m_cf) ? IDOK : IDCANCEL;
}

// After a cancel this is still the font from before the run, since ChooseFont writes only on
// success.
void CFontDialog::GetCurrentFont(LOGFONT* logFont) const
{
    if (logFont)
        *logFont = m_logFont;
}

CString CFontDialog::GetFaceName() const
{
    return CString(m_logFont.lfFaceName);
}
