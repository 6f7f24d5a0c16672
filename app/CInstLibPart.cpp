/*
 * Sets the instrument chooser only once the library has been created, and clears it before the
 * base class deletes the library.
 */
#include "app/CInstLibPart.h"

#include "InstrMgr/CInstLib.h"
#include "score/InstrumentChoice.h"

CInstLibPart::CInstLibPart()
    : CLibraryPart(LibraryKind::kInstruments, kName, [] { return std::make_unique<CInstLib>(); })
{
}

BOOL CInstLibPart::Create(CFrameWnd* mainFrame)
{
    if (!CLibraryPart::Create(mainFrame))
        return FALSE;
    SetInstrumentChooser(ChooseLibraryInstrument);
    return TRUE;
}

void CInstLibPart::Destroy()
{
    SetInstrumentChooser({});
    CLibraryPart::Destroy();
}
