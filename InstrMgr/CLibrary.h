#pragma once
// The library base: reusable tables kept outside the score (instruments, expressions, chord symbols, drum maps,
// allotment tables, music-font maps), one subclass per kind and one global object of each kind while the program
// runs. A library file holds one library: the 4-byte magic of its kind, a 16-bit version, the entry chunk ("ARRY",
// a record-array chunk) and, for kinds whose entries name text fonts, the font chunk ("FNTS").
//
// Library files are looked for in two "Libraries" folders: the user's own ($XDG_DATA_HOME/brevano/Libraries, or
// ~/.local/share/brevano/Libraries) first, then the one shipped beside the program. Saves go to the user's folder
// only, under the file's own name. A file record's path holds a name relative to those folders, or an absolute
// path as the Open File dialog chose it (a save then makes it the name of the user's copy).

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/CFolderState.h"
#include "platform/core/WinTypes.h"

class CFile;
class CFontArray;
class CStdArray;

// The kinds, in the order their default libraries are read at start-up.
enum class LibraryKind : int { kAllotment = 0, kChord, kDrumMap, kExpressions, kInstruments, kFontMap };
constexpr int kLibraryKinds = 6;

// Error code of a library file that cannot be opened.
constexpr WORD kErrLibraryNotFound = static_cast<WORD>(-43);

class CLibrary {
public:
    static constexpr uint16_t kVersion = 16;
    static constexpr int kMagicSize = 4;
    static constexpr int kHeaderSize = kMagicSize + 2;

    // Magic "VELB", version 16, not modified, no fonts table, an empty entry array without a record size.
    CLibrary();
    virtual ~CLibrary();
    CLibrary& operator=(const CLibrary&) = delete;

    /// The kind's operations
    virtual int GetCount() const;
    // Loads the file the name gives (".lib" appended unless it ends so) into record and the library; on failure
    // the record's title is emptied. No message for a file that is not there.
    virtual BOOL Open(CFileRecord& record, const char* name);
    // Reads the file that record names. The library changes only when the whole file was read; FALSE on any
    // failure with the error code set (the wrong kind of library: message 10011 and 101; a damaged file: 101; a
    // file that cannot be opened: kErrLibraryNotFound). A name found in the user's folder that does not read is
    // told (the file and the reason) and the shipped file of that name is read instead. The modified flag stays.
    virtual BOOL Load(CFileRecord& record);
    // Start-up load of the kind's default library; the base has none.
    virtual void LoadDefault() {}
    // Translates the font numbers in the entries: TRUE before saving, FALSE after loading.
    virtual void MapFonts(BOOL beforeSave) { (void)beforeSave; }
    // Runs the kind's library dialog; the base has none.
    virtual BOOL Edit() { return FALSE; }
    // Whether the kind has a library dialog for Edit to run.
    virtual bool CanEdit() const { return false; }
    // Makes other (a library of the same class) a copy of this one; FALSE, other unchanged, when it is another
    // class or memory runs out.
    virtual BOOL CopyTo(CLibrary& other) const;
    // A deep copy of the same class; null when memory runs out.
    virtual std::unique_ptr<CLibrary> Clone() const;

    /// The file, in the order it is read and written. Readers raise CUserException (101) for what they refuse.
    // Magic and version; a magic other than the library's is refused with message 10011.
    virtual void ReadHeader(CFile& file);
    // The entry chunk: a record size other than the kind's, or records counted without data, are refused.
    virtual void ReadData(CFile& file);
    virtual void WriteHeader(CFile& file) const;
    virtual void WriteData(CFile& file) const;

    // Reads a whole library file into this library: header, entries, the font chunk when there is one (without it
    // the fonts stay), fonts mapped. TRUE on success; FALSE with the error code set and this library unchanged.
    BOOL ReadFrom(CFile& file);
    // Writes the whole library file (fonts mapped for saving in a copy; this library is not changed).
    void WriteTo(CFile& file) const;
    // Writes the library to the user's folder under the file name record names, asking for a name (Save As) when
    // its title is empty or ask is TRUE. The old file is replaced only by a complete new one. TRUE on success,
    // which clears the modified flag and leaves record naming the user's copy; FALSE when the save failed or the
    // name was not given, with the message that says why (file and reason) in *failure when given; *failure stays
    // empty when the person cancelled the Save As dialog.
    BOOL Save(CFileRecord& record, BOOL ask, std::string* failure = nullptr);
    // Open File dialog in the library folder; the chosen file goes into record and is loaded. FALSE on Cancel.
    BOOL ChooseAndLoad(CFileRecord& record);

    /// Fields
    bool IsModified() const { return m_modified != 0; }
    void SetModified(bool modified) { m_modified = modified ? 1 : 0; }
    uint16_t GetVersion() const { return m_version; }
    std::string GetMagic() const { return std::string(m_magic, kMagicSize); }
    // The record size of the kind's entries (0 for a kind of variable-size records).
    int GetEntrySize() const { return m_entrySize; }
    CFontArray* GetFonts() const { return m_fonts.get(); }

    /// Entries, by index from 0, handed to the entry array
    BYTE* GetEntry(int index) const;
    void GetEntryCopy(int index, void* destination) const;
    BOOL SetEntry(int index, const void* source);
    BOOL AddEntry(const void* source);
    BOOL InsertEntry(int index, const void* source);
    BYTE* InsertBlankEntry(int index);
    void RemoveEntry(int index);
    void RemoveAllEntries();
    CStdArray& GetEntries() const { return *m_entries; }

protected:
    // Copies the base fields and deep-copies entries and fonts; the copy is not modified-linked to the original.
    CLibrary(const CLibrary& other);
    // Whether a copy made by the copy constructor got its own entries (and fonts, where original has them).
    bool CopiedWhole(const CLibrary& original) const { return m_entries && (!original.m_fonts || m_fonts); }
    void SetMagic(const char* magic);
    // Reads the library file at path; FALSE with the error code set and, in *reason when given, why.
    BOOL ReadLibraryFile(const std::string& path, std::string* reason);
    void SetEntrySize(int size);
    // Gives the library a fonts table (kinds whose entries name text fonts).
    void CreateFonts();
    // Puts another array class in place of the entries (kinds of variable-size records).
    void ReplaceEntries(std::unique_ptr<CStdArray> entries);
    // Exchanges everything with other, a library of the same class that was read from a file; a subclass with
    // fields of its own exchanges them too.
    virtual void SwapWith(CLibrary& other);

    BYTE m_modified { 0 };
    uint16_t m_version { kVersion };
    char m_magic[kMagicSize] { 'V', 'E', 'L', 'B' };

private:
    int m_entrySize { 0 };
    std::unique_ptr<CStdArray> m_entries;
    std::unique_ptr<CFontArray> m_fonts;
};

/// The "Libraries" folders
// The user's folder, where saves go and which is looked in first.
std::string UserLibraryFolder();
// The folder shipped beside the program.
std::string ShippedLibraryFolder();
// Where a file record's path is read from: an absolute path as it stands; a name in the user's folder when it is
// there, else in the shipped folder; empty for an empty name.
std::string FindLibraryFile(const char* path);
// The shipped file of a name (empty for an absolute path or an empty name), there or not.
std::string ShippedLibraryFile(const char* path);
// Where the Open File dialog for libraries starts: the user's folder when it exists, else the shipped one.
std::string LibraryDialogFolder();
// Where it is written: always in the user's folder, under the file's own name (the last part of path).
std::string LibraryWritePath(const char* path);
// The message of a save that did not happen: the library's title, the file (when known) and the reason.
std::string SaveFailureText(const std::string& title, const std::string& path, const std::string& reason);
// Test support: other folders in place of both (empty: the usual ones again).
void SetLibraryFolders(const std::string& user, const std::string& shipped);

/// The program's libraries: one object and one file record per kind, made by the application shell.
// The kind's library, or null while none is made.
CLibrary* GetLibrary(LibraryKind kind);
// Installs (or, with null, removes) the kind's library; the caller keeps ownership.
void SetLibrary(LibraryKind kind, CLibrary* library);
CFileRecord& GetLibraryRecord(LibraryKind kind);
// The magic of the kind's files, and the kind whose files carry a magic (-1 for none).
const char* LibraryMagic(LibraryKind kind);
int LibraryKindOfMagic(const std::string& magic);
