#pragma once
// The allotment library: files of allotment tables ("VATL", 64-byte records). Its entry 0 is the table that matters:
// loading a file makes it the program's current table, which new documents copy.

#include <memory>

#include "InstrMgr/CLibrary.h"

class CAllotLib : public CLibrary {
public:
    // One entry: the built-in table.
    CAllotLib();

    // Opens the default allotment library the preferences name, then makes entry 0 the current table (the
    // built-in table when nothing was read).
    void LoadDefault() override;
    // The base load; on success entry 0 becomes the current table.
    BOOL Load(CFileRecord& record) override;
    // A file without entries has no table to give: refused.
    void ReadData(CFile& file) override;
    std::unique_ptr<CLibrary> Clone() const override;
    // Edits the current table.
    BOOL Edit() override { return EditTable(nullptr); }
    bool CanEdit() const override { return true; }
    // Runs the Allotment Table dialog on a 64-byte table (the current table when null): the table goes into
    // entry 0, and comes back from it when the dialog ends with OK. TRUE on OK.
    BOOL EditTable(BYTE* table);

private:
    CAllotLib(const CAllotLib& other) = default;
    // Copies entry 0 into the current table.
    void MakeCurrent() const;
};
