#pragma once
// The expression library: files of ready-made expression marks ("VEEL", 128-byte records, a fonts table). An entry
// is the whole expression record an expression item is made from: its text, font, size, style and what it does
// when played (items/ExpressionDefRecord.h). The expression palette lists the entries by index and the expression
// tool places them.

#include <memory>

#include "InstrMgr/CLibrary.h"
#include "InstrMgr/ExpressionSource.h"

class CExprLib : public CLibrary {
public:
    static constexpr int kEntrySize = 128;
    static constexpr int kBuiltInCount = 32;
    static constexpr UINT kBuiltInTexts = 3900;
    static constexpr int16_t kNewEntrySize = 12;

    // No entries, an empty fonts table.
    CExprLib();

    // Opens the default expression library the preferences name; when that leaves no entry, the built-in texts.
    void LoadDefault() override;
    // Font numbers in the entries between the program's font table and the library's: before a save the table
    // is rebuilt to list each font the entries use once with its face; after a load each entry gets this
    // machine's number of its stored face (the default text font for a face the machine lacks).
    void MapFonts(BOOL beforeSave) override;
    std::unique_ptr<CLibrary> Clone() const override;
    // The Expression Library dialog on this library and the kind's file record.
    BOOL Edit() override;
    bool CanEdit() const override { return true; }

    // Appends an entry for each non-empty text of strings 3900-3931, in order.
    void AddBuiltInEntries();
    // A new entry: all bytes 0 but the default text font at size 12.
    static void MakeNewEntry(BYTE* record);
    // Edits entry index in the "Expression" dialog; OK writes it back, marks the library changed and, with
    // "Auto&Save Changed Libraries" on, saves it to the kind's file record without asking, changed or not. TRUE
    // on OK; Cancel changes and saves nothing.
    BOOL EditEntry(int index);

    // The palette's and the expression tool's view of this library (valid while the library lives).
    ExpressionSource MakeSource();

private:
    CExprLib(const CExprLib& other) = default;
};
