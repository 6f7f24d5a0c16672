#include "app/CChordLibPart.h"

#include "InstrMgr/CChordLib.h"
#include "app/CVesApp.h"
#include "app/ProgramParts.h"
#include "score/CVesDoc.h"

CChordLibPart::CChordLibPart()
    : CLibraryPart(LibraryKind::kChord, kChordPartName, [] { return std::make_unique<CChordLib>(); })
{
}

BOOL CChordLibPart::LoadLibraryFile(const char* path)
{
    if (!CLibraryPart::LoadLibraryFile(path))
        return FALSE;
    // The open scores' chord symbols take the new library's suffixes, spellings and widths at once.
    OnLibraryEdited();
    return TRUE;
}

void CChordLibPart::OnLibraryEdited()
{
    CVesDoc::NotifyToolWindow(CVesDoc::kChordWindow, kRebuildHint);
    // A chord symbol draws its entry's suffix and is spaced by its width.
    if (CVesApp* app = GetVesApp())
        app->RelayoutOpenScores();
}
