/*
 * Makes the loaded library the program's expression source once the base part exists, and puts the
 * earlier source back before the base part is destroyed. The palette is repainted after creation
 * and after each successful load.
 */
#include "app/CExprLibPart.h"

#include "InstrMgr/CExprLib.h"
#include "app/ToolBoxSet.h"

namespace {

void RedrawPalette()
{
    CExprTools& palette = ThePalettes().expressions;
    if (palette.GetSafeHwnd() != nullptr)
        palette.Invalidate();
}

} // namespace

CExprLibPart::CExprLibPart()
    : CLibraryPart(LibraryKind::kExpressions, kName, [] { return std::make_unique<CExprLib>(); })
{
}

BOOL CExprLibPart::Create(CFrameWnd* mainFrame)
{
    if (!CLibraryPart::Create(mainFrame))
        return FALSE;
    auto* library = static_cast<CExprLib*>(GetLibrary(LibraryKind::kExpressions));
    m_previous = SetExpressionSource(library->MakeSource());
    m_installed = true;
    RedrawPalette();
    return TRUE;
}

void CExprLibPart::Destroy()
{
    // The flag keeps a repeated call, or one after a failed Create, from replacing the source.
    if (m_installed) {
        SetExpressionSource(std::move(m_previous));
        m_installed = false;
    }
    CLibraryPart::Destroy();
}

BOOL CExprLibPart::LoadLibraryFile(const char* path)
{
    if (!CLibraryPart::LoadLibraryFile(path))
        return FALSE;
    RedrawPalette();
    return TRUE;
}
