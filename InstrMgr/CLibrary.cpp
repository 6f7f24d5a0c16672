/*
 * Reads and writes library files and keeps each library's entries, optional fonts and header
 * fields in memory. A load goes from a record's path through the user's folder and then the
 * shipped one, into a clone that is swapped in only when complete. A save goes to the user's
 * folder alone, through a safe-save helper, and then clears the modified flag. Failures travel as
 * a global error code plus a reason text, which become the messages shown. Folder overrides and
 * the current library of each kind are held in function-local statics shared by the whole program.
 */
#include "InstrMgr/CLibrary.h"

#include <algorithm>
#include <cerrno>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <typeinfo>
#include <utility>

#include "draw/CFontArray.h"
#include "foundation/CStdArray.h"
#include "foundation/ErrorCode.h"
#include "foundation/Messages.h"
#include "foundation/ResString.h"
#include "foundation/TextCase.h"
#include "platform/commdlg/FileDialog.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/CException.h"
#include "platform/core/LittleEndian.h"
#include "platform/file/CFile.h"
#include "platform/file/SafeSave.h"

namespace fs = std::filesystem;

namespace {

constexpr UINT kLibraryFolderName = 3500;
constexpr UINT kLibraryFilter = 3501;
constexpr UINT kLibraryExtension = 3502;
constexpr UINT kWrongLibraryType = 10011;
constexpr char kEntryTag[] = "ARRY";
// The fonts follow the entries in the file. ReadFrom looks for this tag to learn whether they are
// there.
constexpr char kFontTag[] = "FNTS";

std::string ResText(UINT id)
{
    // The buffer ends with this call, so the text is returned as a string of its own.
    char buffer[kResStringSize];
    return LoadResString(id, buffer, sizeof buffer);
}

// An empty member means no override: the folder is then worked out from the environment or the
// program's place.
struct LibraryFolders {
    std::string user;
    std::string shipped;
};

LibraryFolders& FolderOverride()
{
    static LibraryFolders folders;
    return folders;
}

// Both arrays are indexed by LibraryKind. The library pointers are not owned here: replacing one
// frees nothing.
struct Globals {
    std::array<CLibrary*, kLibraryKinds> libraries {};
    std::array<CFileRecord, kLibraryKinds> records {};
};

Globals& TheGlobals()
{
    static Globals globals;
    return globals;
}

// While a user's copy is read, a file of another kind is not told by itself: the message that names the file and
// the reason says it.
bool& QuietWrongType()
{
    static bool quiet = false;
    return quiet;
}

// Why the last read was refused, when a reader knew better than "damaged".
std::string& RefusalReason()
{
    static std::string reason;
    return reason;
}

// Cuts text to size - 1 bytes and always terminates it, so size must be at least 1. With size 8,
// "Symphonic" is stored as "Symphon".
void CopyField(char* field, size_t size, const std::string& text)
{
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(field, text.data(), n);
    field[n] = 0;
}

} // namespace

CLibrary::CLibrary() : m_entries(std::make_unique<CStdArray>()) {}

CLibrary::~CLibrary() = default;

// A constructor cannot return a failure, so fonts that cannot be cloned are simply left null. Make
// copies through Clone, which checks the result with CopiedWhole.
CLibrary::CLibrary(const CLibrary& other)
    : m_modified(other.m_modified), m_version(other.m_version), m_entrySize(other.m_entrySize),
      m_entries(other.m_entries->Clone())
{
    std::memcpy(m_magic, other.m_magic, kMagicSize);
    if (other.m_fonts) {
        std::unique_ptr<CStdArray> fonts = other.m_fonts->Clone();
        // Clone hands back the base array type. The cast relies on a font array cloning itself as
        // a font array.
        if (fonts)
            m_fonts.reset(static_cast<CFontArray*>(fonts.release()));
    }
}

int CLibrary::GetCount() const
{
    return m_entries->GetCount();
}

// Gives a complete, independent copy or null, never a partial one. CopyTo, ReadFrom and WriteTo
// build on this to leave the library intact when memory is short.
std::unique_ptr<CLibrary> CLibrary::Clone() const
{
    std::unique_ptr<CLibrary> copy(new (std::nothrow) CLibrary(*this));
    if (!copy || !copy->CopiedWhole(*this))
        return nullptr;
    return copy;
}

// Makes the full copy first and only then swaps it in, so a failure leaves other untouched. The
// modified flag travels too: a dialog cancelled with its backup gets back the flag from before the
// edits.
BOOL CLibrary::CopyTo(CLibrary& other) const
{
    if (&other == this)
        return TRUE;
    // The two must be of exactly the same class; a shared base is not enough.
    if (typeid(other) != typeid(*this))
        return FALSE;
    std::unique_ptr<CLibrary> copy = Clone();
    if (!copy)
        return FALSE;
    // The former contents of other are now in copy and are freed on return.
    other.SwapWith(*copy);
    return TRUE;
}

// Exchanges pointers and plain values without allocating, so this last step of a load or copy
// cannot run out of memory halfway.
void CLibrary::SwapWith(CLibrary& other)
{
    std::swap(m_modified, other.m_modified);
    std::swap(m_version, other.m_version);
    std::swap(m_magic, other.m_magic);
    std::swap(m_entrySize, other.m_entrySize);
    std::swap(m_entries, other.m_entries);
    std::swap(m_fonts, other.m_fonts);
}

// Copies exactly kMagicSize bytes and adds no terminator. The caller's text must be at least that
// long.
void CLibrary::SetMagic(const char* magic)
{
    std::memcpy(m_magic, magic, kMagicSize);
}

// The array keeps its record size as a SHORT, so size must fit in one. Both values are set
// together because ReadData compares the file's record size with m_entrySize.
void CLibrary::SetEntrySize(int size)
{
    m_entrySize = size;
    m_entries->SetRecordSize(static_cast<SHORT>(size));
}

// Having a font array is what makes ReadFrom look for fonts and WriteTo map and write them.
void CLibrary::CreateFonts()
{
    m_fonts = std::make_unique<CFontArray>();
}

// Takes ownership; entries must not be null, as the other methods use it unchecked. Size 0
// switches off the record size check in ReadData.
void CLibrary::ReplaceEntries(std::unique_ptr<CStdArray> entries)
{
    m_entries = std::move(entries);
    m_entrySize = 0;
}

/// The file

void CLibrary::ReadHeader(CFile& file)
{
    BYTE raw[kHeaderSize];
    if (file.Read(raw, sizeof raw) != sizeof raw)
        ThrowUserError(kErrNotReadable);
    // The clone being filled carries this library's magic, so only a file of the same kind passes.
    if (std::memcmp(raw, m_magic, kMagicSize) != 0) {
        // Stored before the throw, as the error code alone cannot tell this case from damage.
        // ReadLibraryFile picks it up.
        RefusalReason() = "it is a library of another kind";
        if (!QuietWrongType())
            ShowMessageRes(kMessageExclamation, kWrongLibraryType, MB_OK);
        ThrowUserError(kErrNotReadable);
    }
    // The version stored is read and not used: the library stays at its own.
}

void CLibrary::ReadData(CFile& file)
{
    // The record array takes any record size and a count without data; a library's records have its kind's size
    // and are all there, or the entries would be read or written past their bytes.
    const ULONGLONG start = file.GetPosition();
    BYTE raw[StdArrayChunk::kHeaderSize];
    if (file.Read(raw, sizeof raw) != sizeof raw)
        ThrowUserError(kErrNotReadable);
    const SHORT recordSize = LoadI16(raw + StdArrayChunk::kRecordSizeOffset);
    const SHORT count = LoadI16(raw + StdArrayChunk::kCountOffset);
    const LONG length = LoadI32(raw + StdArrayChunk::kLengthOffset);
    // With an entry size of 40, a file announcing 38 is refused. An entry size of 0 accepts what
    // the file says.
    if (m_entrySize > 0 && recordSize != m_entrySize)
        ThrowUserError(kErrNotReadable);
    // Five records with length 0 are refused, while a count of 0 passes as an empty library.
    if (count > 0 && length <= 0)
        ThrowUserError(kErrNotReadable);
    // The header was only peeked at; the array's own Read needs the chunk from its first byte.
    file.Seek(static_cast<LONGLONG>(start), CFile::begin);
    m_entries->Read(file);
}

void CLibrary::WriteHeader(CFile& file) const
{
    // The magic is followed directly by the version as two little-endian bytes.
    BYTE raw[kHeaderSize];
    std::memcpy(raw, m_magic, kMagicSize);
    StoreU16(raw + kMagicSize, m_version);
    file.Write(raw, sizeof raw);
}

void CLibrary::WriteData(CFile& file) const
{
    m_entries->Write(file, MakeTag(kEntryTag));
}

BOOL CLibrary::ReadFrom(CFile& file)
{
    // Everything is read into a copy, which takes this library's place only once the whole file is in: a refusal
    // half-way leaves neither entries without their fonts nor fonts without their entries.
    try {
        std::unique_ptr<CLibrary> fresh = Clone();
        if (!fresh)
            ThrowMemoryError();
        fresh->ReadHeader(file);
        fresh->ReadData(file);
        if (fresh->m_fonts) {
            BYTE tag[8];
            const ULONGLONG start = file.GetPosition();
            // The font chunk is optional: a file that ends here, or goes on with another tag,
            // still loads.
            if (file.Read(tag, sizeof tag) == sizeof tag && std::memcmp(tag, kFontTag, 4) == 0) {
                file.Seek(static_cast<LONGLONG>(start), CFile::begin);
                fresh->m_fonts->Read(file);
            }
        }
        // Runs after both entries and fonts are in, and before the swap. WriteTo makes the
        // opposite call, with TRUE, before writing.
        fresh->MapFonts(FALSE);
        // A load changes neither the modified flag nor the version.
        fresh->m_modified = m_modified;
        fresh->m_version = m_version;
        SwapWith(*fresh);
        return TRUE;
    } catch (const CUserException&) {
    } catch (const CMemoryException&) {
    } catch (const CException&) {
        // The two handlers above leave the error code alone, since it may already name the cause.
        // Other exceptions count as an unreadable file.
        SetErrorCode(kErrNotReadable);
    }
    // A failed load must not report "no error", so a cause nobody recorded becomes
    // kErrNotReadable.
    if (GetErrorCode() == kErrNone)
        SetErrorCode(kErrNotReadable);
    return FALSE;
}

void CLibrary::WriteTo(CFile& file) const
{
    const CLibrary* source = this;
    std::unique_ptr<CLibrary> mapped;
    // Mapping for the file is done on a clone, so saving leaves the library in memory as it was.
    // Without fonts there is nothing to map and the library is written directly.
    if (m_fonts) {
        mapped = Clone();
        if (!mapped)
            ThrowMemoryError();
        mapped->MapFonts(TRUE);
        source = mapped.get();
    }
    source->WriteHeader(file);
    source->WriteData(file);
    if (source->m_fonts)
        source->m_fonts->Write(file, MakeTag(kFontTag));
}

BOOL CLibrary::Load(CFileRecord& record)
{
    // Cleared first, because ReadFrom sets a code only on failure and would otherwise keep one
    // from an earlier operation.
    SetErrorCode(kErrNone);
    const std::string path = FindLibraryFile(record.m_path);
    const std::string shipped = ShippedLibraryFile(record.m_path);
    // A user's copy that does not read (damaged, foreign, unreadable) while the shipped folder has a file of that
    // name is told with its name and reason, and the shipped file is read in its place: a bad copy never hides a
    // good shipped library.
    std::error_code error;
    // The paths differ only when the user's folder supplied the file. An absolute path gives an
    // empty shipped path, so a file picked in a dialog has no fallback.
    if (!path.empty() && !shipped.empty() && path != shipped && fs::is_regular_file(shipped, error)) {
        std::string reason;
        QuietWrongType() = true;
        const BOOL read = ReadLibraryFile(path, &reason);
        QuietWrongType() = false;
        if (read)
            return TRUE;
        ShowMessage(kMessageExclamation, ("The library file \"" + path + "\" was not read: " + reason
                                          + ". The library shipped with the program is used.")
                                             .c_str());
        // The failure of the user's copy has been told; its code must not outlive a successful
        // read of the shipped file.
        SetErrorCode(kErrNone);
        return ReadLibraryFile(shipped, nullptr);
    }
    return ReadLibraryFile(path, nullptr);
}

// Fills reason, which may be null, only on failure. The library itself changes only when the whole
// file was read.
BOOL CLibrary::ReadLibraryFile(const std::string& path, std::string* reason)
{
    CFile file;
    if (path.empty() || !file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite)) {
        // Taken at once, before later calls can change errno.
        const int osError = errno;
        SetErrorCode(kErrLibraryNotFound);
        if (reason)
            *reason = osError > 0 ? std::strerror(osError) : "it cannot be opened";
        return FALSE;
    }
    // Drops the reason of an earlier read, which would otherwise be reported for this file.
    RefusalReason().clear();
    if (ReadFrom(file))
        return TRUE;
    if (reason) {
        if (!RefusalReason().empty())
            *reason = RefusalReason();
        else if (GetErrorCode() == kErrOutOfMemory)
            *reason = "memory ran out";
        else if (GetErrorCode() == kErrNewerVersion)
            *reason = "it was written by a newer version";
        else
            *reason = "it is damaged";
    }
    return FALSE;
}

BOOL CLibrary::Open(CFileRecord& record, const char* name)
{
    const std::string given = name ? name : "";
    const std::string extension = ResText(kLibraryExtension);
    std::string path = given;
    // With the extension "xyz", "Chords" becomes "Chords.xyz" while "Chords.XYZ" stays as it is.
    // The title keeps the name as given.
    if (!path.empty() && !EndsWithNoCase(path, "." + extension))
        path += "." + extension;
    CopyField(record.m_title, CFileRecord::kTitleSize, given);
    CopyField(record.m_path, CFileRecord::kPathSize, path);
    if (Load(record))
        return TRUE;
    // An empty title marks a record without a file: Save then asks for a name, and CLibDlg
    // disables its Save button.
    record.m_title[0] = 0;
    return FALSE;
}

BOOL CLibrary::Save(CFileRecord& record, BOOL ask, std::string* failure)
{
    if (failure)
        failure->clear();
    if (record.m_title[0] == 0 || ask) {
        std::error_code error;
        // Created before the dialog opens so that it can start there. An error is ignored here, as
        // the write itself will show it.
        fs::create_directories(UserLibraryFolder(), error);
        FileDialogRequest request;
        request.save = true;
        request.filter = ResText(kLibraryFilter);
        request.defaultExt = ResText(kLibraryExtension);
        request.initialDir = UserLibraryFolder();
        request.fileName = record.m_title;
        request.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
        std::string chosen;
        // Cancelled: no failure to tell, the person knows.
        if (!RunFileDialog(request, chosen) || fs::path(chosen).filename().string().empty())
            return FALSE;
        const std::string name = fs::path(chosen).filename().string();
        // CopyField would cut a longer name and the library would land in a different file, so it
        // is refused.
        if (name.size() >= CFileRecord::kPathSize) {
            if (failure)
                *failure = SaveFailureText(record.m_title, name, "the name is too long");
            return FALSE;
        }
        // The record changes before the write is tried and keeps the new name if that fails.
        // CLibDlg therefore passes a copy and adopts it only on TRUE.
        CopyField(record.m_title, CFileRecord::kTitleSize, fs::path(chosen).stem().string());
        CopyField(record.m_path, CFileRecord::kPathSize, name);
    }
    const std::string path = LibraryWritePath(record.m_path);
    if (path.empty()) {
        if (failure)
            *failure = SaveFailureText(record.m_title, {}, "the library has no file name");
        return FALSE;
    }
    std::error_code folderError;
    fs::create_directories(fs::path(path).parent_path(), folderError);
    CFileException cause;
    if (!SaveFileSafely(path.c_str(), [this](CFile& file) { WriteTo(file); }, &cause)) {
        if (failure) {
            // The write's own system error comes first, then the one from creating the folder.
            // When both are 0 the general wording is used.
            const int osError = cause.m_lOsError > 0 ? static_cast<int>(cause.m_lOsError) : folderError.value();
            *failure = SaveFailureText(record.m_title, path,
                                       osError > 0 ? std::strerror(osError) : "the file could not be written");
        }
        return FALSE;
    }
    // From now on the record names the user's copy, which is looked in first: a file loaded from elsewhere (the
    // shipped folder, a path chosen in a dialog) is read from where it was saved.
    CopyField(record.m_path, CFileRecord::kPathSize, fs::path(path).filename().string());
    // Cleared only once the file is written; after a failure the edits still count as unsaved.
    m_modified = 0;
    return TRUE;
}

BOOL CLibrary::ChooseAndLoad(CFileRecord& record)
{
    FileDialogRequest request;
    request.filter = ResText(kLibraryFilter);
    request.defaultExt = ResText(kLibraryExtension);
    request.initialDir = LibraryDialogFolder();
    request.flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    std::string chosen;
    // A path too long for the record is refused, since a cut one would name another file.
    if (!RunFileDialog(request, chosen) || chosen.size() >= CFileRecord::kPathSize)
        return FALSE;
    CopyField(record.m_title, CFileRecord::kTitleSize, fs::path(chosen).stem().string());
    // Keeps the full path, unlike Save, so that Load reads exactly the chosen file. The record is
    // changed even when that load fails.
    CopyField(record.m_path, CFileRecord::kPathSize, chosen);
    return Load(record);
}

/// Entries

BYTE* CLibrary::GetEntry(int index) const
{
    // Only this method checks the index itself; the others hand theirs to the array.
    if (index < 0 || index >= m_entries->GetCount())
        return nullptr;
    return static_cast<BYTE*>(m_entries->GetAt(index));
}

void CLibrary::GetEntryCopy(int index, void* destination) const
{
    m_entries->GetCopy(index, destination);
}

BOOL CLibrary::SetEntry(int index, const void* source)
{
    return m_entries->SetAt(index, source);
}

// Like the other entry methods, this leaves m_modified alone. The flag has to be set separately,
// or the automatic save on OK skips the change.
BOOL CLibrary::AddEntry(const void* source)
{
    return m_entries->Add(source) != nullptr;
}

BOOL CLibrary::InsertEntry(int index, const void* source)
{
    return m_entries->InsertCopyAt(index, source) != nullptr;
}

BYTE* CLibrary::InsertBlankEntry(int index)
{
    return static_cast<BYTE*>(m_entries->InsertAt(index));
}

void CLibrary::RemoveEntry(int index)
{
    m_entries->RemoveAt(index);
}

void CLibrary::RemoveAllEntries()
{
    m_entries->RemoveAll();
}

/// Folders

std::string UserLibraryFolder()
{
    if (!FolderOverride().user.empty())
        return FolderOverride().user;
    const std::string name = ResText(kLibraryFolderName);
    // A relative XDG_DATA_HOME is ignored, as the base directory convention asks.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
        return (fs::path(data) / "brevano" / name).string();
    const char* home = std::getenv("HOME");
    // Without a HOME the path starts at the current folder.
    return (fs::path(home && home[0] ? home : ".") / ".local" / "share" / "brevano" / name).string();
}

std::string ShippedLibraryFolder()
{
    if (!FolderOverride().shipped.empty())
        return FolderOverride().shipped;
    char buffer[MAX_PATH];
    const std::string name = ResText(kLibraryFolderName);
    // When the program's folder cannot be found, the bare folder name is used, relative to the
    // current folder.
    if (!GetProgramFilePath(buffer, sizeof buffer, name.c_str()))
        return name;
    return buffer;
}

std::string FindLibraryFile(const char* path)
{
    if (!path || !path[0])
        return {};
    const fs::path name(path);
    // Returned without checking that it exists; opening it reports a missing file.
    if (name.is_absolute())
        return name.string();
    std::error_code error;
    const fs::path user = fs::path(UserLibraryFolder()) / name;
    if (fs::is_regular_file(user, error))
        return user.string();
    // Also the answer when neither folder has the file, so the result is a place to try and no
    // proof of a file.
    return (fs::path(ShippedLibraryFolder()) / name).string();
}

std::string ShippedLibraryFile(const char* path)
{
    // An absolute path names one exact file and has no shipped counterpart; the empty result turns
    // off the fallback in Load.
    if (!path || !path[0] || fs::path(path).is_absolute())
        return {};
    return (fs::path(ShippedLibraryFolder()) / path).string();
}

std::string LibraryDialogFolder()
{
    std::error_code error;
    // The user's folder may not exist before a first save; the dialog then starts among the
    // shipped libraries.
    return fs::is_directory(UserLibraryFolder(), error) ? UserLibraryFolder() : ShippedLibraryFolder();
}

std::string LibraryWritePath(const char* path)
{
    if (!path || !path[0])
        return {};
    // Only the user's folder is written, under the file's own name: a file read from the shipped folder or from
    // anywhere else is never written over.
    const fs::path name = fs::path(path).filename();
    if (name.empty())
        return {};
    return (fs::path(UserLibraryFolder()) / name).string();
}

// Empty parts are left out: title "Chords", no path and "the name is too long" give: The library
// "Chords" was not saved: the name is too long. The reason comes without its full stop.
std::string SaveFailureText(const std::string& title, const std::string& path, const std::string& reason)
{
    std::string text = "The library";
    if (!title.empty())
        text += " \"" + title + "\"";
    text += " was not saved";
    if (!path.empty())
        text += " to \"" + path + "\"";
    return text + ": " + reason + ".";
}

// Replaces both overrides at once; an empty string brings back the usual folder.
void SetLibraryFolders(const std::string& user, const std::string& shipped)
{
    FolderOverride() = { user, shipped };
}

/// Globals

CLibrary* GetLibrary(LibraryKind kind)
{
    // Null until SetLibrary has been called for that kind. The index is not checked, so kind must
    // be a real library kind.
    return TheGlobals().libraries[static_cast<size_t>(kind)];
}

// Neither the old nor the new library changes owner, so the caller must keep the new one alive
// while it is registered.
void SetLibrary(LibraryKind kind, CLibrary* library)
{
    TheGlobals().libraries[static_cast<size_t>(kind)] = library;
}

// A reference to the shared record itself: changes made through it are seen by later callers.
CFileRecord& GetLibraryRecord(LibraryKind kind)
{
    return TheGlobals().records[static_cast<size_t>(kind)];
}

const char* LibraryMagic(LibraryKind kind)
{
    // Indexed by LibraryKind, so the order must follow that enum; LibraryKindOfMagic searches the
    // same table.
    static const char* const kMagics[kLibraryKinds] = { "VATL", "VCSL", "VDML", "VEEL", "VEIL", "FMAP" };
    return kMagics[static_cast<size_t>(kind)];
}

// The match is exact, including case: "VDML" gives 2, "vdml" gives -1.
int LibraryKindOfMagic(const std::string& magic)
{
    for (int kind = 0; kind < kLibraryKinds; ++kind)
        if (magic == LibraryMagic(static_cast<LibraryKind>(kind)))
            return kind;
    return -1;
}
