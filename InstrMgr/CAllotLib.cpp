/*
 * Makes entry 0 of a library file the spacing table in use and lets the user edit it. A new
 * library starts with the built-in table, so entry 0 exists before a file is read. Load and
 * LoadDefault both end in MakeCurrent, which copies the entry over the shared table.
 */
#include "InstrMgr/CAllotLib.h"

#include <cstring>

#include "InstrMgr/CAllotDlg.h"
#include "foundation/CStdArray.h"
#include "foundation/ErrorCode.h"
#include "score/AllotTable.h"
#include "score/CPreferences.h"

CAllotLib::CAllotLib()
{
    SetMagic("VATL");
    SetEntrySize(kAllotTableSize);
    BYTE table[kAllotTableSize];
    SetBuiltInAllotTable(table);
    AddEntry(table);
}

std::unique_ptr<CLibrary> CAllotLib::Clone() const
{
    std::unique_ptr<CAllotLib> copy(new (std::nothrow) CAllotLib(*this));
    // A copy that is not whole is dropped, and the caller gets null.
    if (!copy || !copy->CopiedWhole(*this))
        return nullptr;
    return copy;
}

void CAllotLib::ReadData(CFile& file)
{
    CLibrary::ReadData(file);
    if (GetCount() < 1)
        ThrowUserError(kErrNotReadable);
}

BOOL CAllotLib::Load(CFileRecord& record)
{
    if (!CLibrary::Load(record))
        return FALSE;
    MakeCurrent();
    return TRUE;
}

void CAllotLib::LoadDefault()
{
    const std::string name = GetPreferences().GetLibraryName(static_cast<int>(LibraryKind::kAllotment));
    // Without a file entry 0 is still the table this library was made with.
    Open(GetLibraryRecord(LibraryKind::kAllotment), name.c_str());
    MakeCurrent();
}

void CAllotLib::MakeCurrent() const
{
    if (const BYTE* table = GetEntry(0))
        std::memcpy(GetCurrentAllotTable(), table, kAllotTableSize);
}

BOOL CAllotLib::EditTable(BYTE* table)
{
    BYTE* edited = table != nullptr ? table : GetCurrentAllotTable();
    // The table goes into entry 0 for the dialog to work on. It is copied back to the caller's
    // bytes only after OK.
    if (!SetEntry(0, edited))
        return FALSE;
    CAllotDlg dialog;
    if (!dialog.EditLibrary(*this, CAllotDlg::kTemplateId, GetLibraryRecord(LibraryKind::kAllotment)))
        return FALSE;
    GetEntryCopy(0, edited);
    return TRUE;
}
