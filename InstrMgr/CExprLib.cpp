/*
 * Keeps expression records in the generic library storage and adds what is particular to them:
 * built-in texts to fall back on, font numbers translated around loading and saving, and editing
 * of single entries. Records are handled as raw bytes at the ExpressionDefRecord offsets. The
 * palette reaches them through the callbacks of MakeSource, whose edit callback ends in EditEntry,
 * while Edit opens the whole library as a table.
 */
#include "InstrMgr/CExprLib.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "InstrMgr/CExpLibDlg.h"
#include "draw/CFontArray.h"
#include "draw/DrawSettings.h"
#include "draw/FontSpec.h"
#include "edit/CExprDlg.h"
#include "foundation/ResString.h"
#include "items/ExpressionDefRecord.h"
#include "platform/core/LittleEndian.h"
#include "score/CPreferences.h"

CExprLib::CExprLib()
{
    SetMagic("VEEL");
    SetEntrySize(kEntrySize);
    CreateFonts();
}

std::unique_ptr<CLibrary> CExprLib::Clone() const
{
    std::unique_ptr<CExprLib> copy(new (std::nothrow) CExprLib(*this));
    // A copy that did not come out whole is dropped here, so the caller gets a full library or
    // null.
    if (!copy || !copy->CopiedWhole(*this))
        return nullptr;
    return copy;
}

BOOL CExprLib::Edit()
{
    CExpLibDlg dialog;
    return dialog.EditLibrary(*this, CExpLibDlg::kTemplateId, GetLibraryRecord(LibraryKind::kExpressions));
}

// The record has to have room for kEntrySize bytes, all of which are overwritten.
void CExprLib::MakeNewEntry(BYTE* record)
{
    std::memset(record, 0, kEntrySize);
    const FontSpec font { GetDefaultFonts().text.face, kNewEntrySize, 0, 0 };
    font.Store(record + ExpressionDefRecord::kFont);
}

void CExprLib::AddBuiltInEntries()
{
    for (int i = 0; i < kBuiltInCount; ++i) {
        const char* text = LoadCachedString(kBuiltInTexts + static_cast<UINT>(i));
        // Empty texts are skipped, so an entry's index can be lower than its string's offset from
        // 3900.
        if (text == nullptr || *text == '\0')
            continue;
        BYTE record[kEntrySize];
        MakeNewEntry(record);
        std::snprintf(reinterpret_cast<char*>(record + ExpressionDefRecord::kText), ExpressionDefRecord::kTextMax + 1,
                      "%s", text);
        AddEntry(record);
    }
}

void CExprLib::LoadDefault()
{
    const std::string name = GetPreferences().GetLibraryName(static_cast<int>(LibraryKind::kExpressions));
    Open(GetLibraryRecord(LibraryKind::kExpressions), name.c_str());
    // The count decides, not the result of Open, so a file that opens but holds no entries also
    // brings in the built-in texts.
    if (GetCount() == 0)
        AddBuiltInEntries();
}

void CExprLib::MapFonts(BOOL beforeSave)
{
    CFontArray* fonts = GetFonts();
    // Without a fonts table the entries keep their numbers as they are.
    if (fonts == nullptr)
        return;
    // A face this machine lacks reads as the default text font, whatever an earlier pass left switched on.
    const bool keep = CFontArray::GetKeepMissingFaces();
    CFontArray::SetKeepMissingFaces(false);
    // A save lists only the fonts the entries use now.
    if (beforeSave)
        fonts->RemoveAll();
    // On a load the table still holds the file's fonts at this point, since the numbers in the
    // entries refer to it. Each number is rewritten in place.
    for (int i = 0; i < GetCount(); ++i) {
        BYTE* number = GetEntry(i) + ExpressionDefRecord::kFont + FontSpec::kFaceOffset;
        int16_t font = LoadI16(number);
        CFontArray::ResolveFont(fonts, &font);
        StoreI16(number, font);
    }
    // The switch is shared by all users of CFontArray, so the caller's setting is put back.
    CFontArray::SetKeepMissingFaces(keep);
}

BOOL CExprLib::EditEntry(int index)
{
    if (index < 0 || index >= GetCount())
        return FALSE;
    // The dialog edits a copy, so the library's entry changes only through SetEntry after OK.
    BYTE record[kEntrySize];
    GetEntryCopy(index, record);
    CExprDlg dialog;
    if (!dialog.Edit(record, 0, 0, 0))
        return FALSE;
    if (!SetEntry(index, record))
        return FALSE;
    SetModified(true);
    if (GetPreferences().GetAutoSaveLibraries())
        Save(GetLibraryRecord(LibraryKind::kExpressions), FALSE);
    return TRUE;
}

ExpressionSource CExprLib::MakeSource()
{
    ExpressionSource source;
    source.count = [this] { return GetCount(); };
    source.name = [this](int index) {
        const BYTE* entry = GetEntry(index);
        if (entry == nullptr)
            return std::string();
        const char* text = reinterpret_cast<const char*>(entry + ExpressionDefRecord::kText);
        return std::string(text, strnlen(text, ExpressionDefRecord::kTextMax + 1));
    };
    source.edit = [this](int index) { return EditEntry(index) != FALSE; };
    // The caller's buffer needs room for kEntrySize bytes; for an index without an entry it stays
    // untouched and the result is false.
    source.entry = [this](int index, uint8_t* record) {
        const BYTE* entry = GetEntry(index);
        if (entry == nullptr)
            return false;
        std::memcpy(record, entry, kEntrySize);
        return true;
    };
    return source;
}
