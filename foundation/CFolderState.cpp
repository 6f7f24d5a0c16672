/*
 * Remembers the start-up directory and uses it as the base for entering sub-folders, and runs the
 * Open and Save As dialogs that fill file records. The working record is only ever a copy of the
 * start-up record, so RestoreDirectory leads back to the start-up directory even after a
 * sub-folder was entered. The current directory belongs to the whole process, so changing it here
 * affects every relative path in the program.
 */
#include "foundation/CFolderState.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "foundation/ResString.h"
#include "platform/commdlg/FileDialog.h"
#include "platform/core/Ansi.h"
#include "platform/shell/VersionInfo.h"

namespace fs = std::filesystem;

namespace {

// Copies text into a field of size bytes when it fits whole with its terminator.
bool StoreField(const std::string& text, char* field, size_t size)
{
    // The extra byte is the terminator: a 260-byte field takes at most 259 characters.
    if (text.size() + 1 > size)
        return false;
    std::memcpy(field, text.c_str(), text.size() + 1);
    return true;
}

bool ChangeDirectory(const fs::path& path)
{
    // The error_code form reports a failure as a value where the plain call would throw.
    std::error_code error;
    fs::current_path(path, error);
    return !error;
}

std::string CurrentDirectory()
{
    std::error_code error;
    fs::path path = fs::current_path(error);
    return error ? std::string() : path.string();
}

} // namespace

CFolderState::CFolderState(const char* startupDir)
{
    const std::string dir = startupDir && *startupDir ? std::string(startupDir) : CurrentDirectory();
    // When the path does not fit, the field stays empty, and EnterSubfolder and RestoreDirectory
    // then answer FALSE.
    StoreField(dir, m_startup.m_path, CFileRecord::kPathSize);
    m_working = m_startup;
}

void CFolderState::CopyStartupTo(CFileRecord& record) const
{
    record = m_startup;
}

BOOL CFolderState::EnterSubfolder(const char* name, BOOL create)
{
    // Reset before any check, so the working record equals the start-up record even when the call
    // fails.
    m_working = m_startup;
    if (!m_startup.m_path[0])
        return FALSE;
    // Taken from the start-up directory, not from wherever the current directory happens to be.
    fs::path target(m_startup.m_path);
    // The /= operator replaces the whole path when name is absolute and extends it otherwise.
    if (name && *name)
        target /= name;
    if (ChangeDirectory(target))
        return TRUE;
    if (!create)
        return FALSE;
    std::error_code error;
    // Makes missing parent folders as well.
    fs::create_directories(target, error);
    return !error && ChangeDirectory(target) ? TRUE : FALSE;
}

BOOL CFolderState::RestoreDirectory() const
{
    return m_working.m_path[0] && ChangeDirectory(m_working.m_path) ? TRUE : FALSE;
}

BOOL CFolderState::ChooseOpenFile(CFileRecord& record, UINT titleId, UINT filterId, UINT extensionId, HWND owner)
{
    return ChooseFile(false, record, titleId, filterId, extensionId, owner);
}

BOOL CFolderState::ChooseSaveFile(CFileRecord& record, UINT titleId, UINT filterId, UINT extensionId, HWND owner)
{
    return ChooseFile(true, record, titleId, filterId, extensionId, owner);
}

BOOL CFolderState::ChooseFile(bool save, CFileRecord& record, UINT titleId, UINT filterId, UINT extensionId, HWND owner)
{
    FileDialogRequest request;
    request.save = save;
    request.owner = owner;
    request.title = titleId ? LoadCachedString(titleId) : "";
    request.filter = filterId ? LoadCachedString(filterId) : "";
    request.defaultExt = extensionId ? LoadCachedString(extensionId) : "";
    request.initialDir = CurrentDirectory();
    request.flags = OFN_HIDEREADONLY | OFN_SHOWHELP | OFN_EXPLORER;
    if (save) {
        request.flags |= OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR;
        // The length is bounded by the field, so a title without a terminator is not read past its
        // end.
        request.fileName.assign(record.m_title, strnlen(record.m_title, CFileRecord::kTitleSize));
    } else {
        request.flags |= OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    }
    std::string path;
    if (!RunFileDialog(request, path))
        return FALSE;
    // Both texts are checked before either is stored, so a path too long leaves the record as it was.
    const std::string title = fs::path(path).filename().string();
    // Starting from a copy carries the reserved bytes over unchanged.
    CFileRecord chosen = record;
    if (!StoreField(title, chosen.m_title, CFileRecord::kTitleSize) ||
        !StoreField(path, chosen.m_path, CFileRecord::kPathSize))
        return FALSE;
    record = chosen;
    return TRUE;
}

BOOL CFolderState::AddDefaultExtension(char* path, const char* extension, size_t size)
{
    if (!path || !extension || !*extension || size == 0)
        return FALSE;
    const size_t pathLen = strnlen(path, size);
    // A length equal to size means that no terminator was found within the buffer.
    if (pathLen == 0 || pathLen == size)
        return FALSE;
    const std::string suffix = std::string(".") + extension;
    // Compares only the tail: "SONG.TXT" with extension "txt" already matches and stays as it is.
    if (pathLen >= suffix.size() && AnsiCompareNoCase(std::string_view(path + pathLen - suffix.size()), suffix) == 0)
        return TRUE;
    // With a size of 260 and the suffix ".txt", a path of 255 characters just fits and one of 256
    // does not.
    if (pathLen + suffix.size() + 1 > size)
        return FALSE;
    std::memcpy(path + pathLen, suffix.c_str(), suffix.size() + 1);
    return TRUE;
}

void CFolderState::CutPathAt(char* path, const char* text)
{
    if (!path || !text || !*text)
        return;
    // The first match counts, wherever in the path it lies: cutting "a.b.c" at "." leaves "a".
    if (char* found = std::strstr(path, text))
        *found = '\0';
}

CFolderState& GetFolderState()
{
    // The first call fixes the start-up directory, so it has to come before anything changes the
    // current directory.
    static CFolderState state;
    return state;
}

BOOL GetProgramFilePath(char* buffer, size_t size, const char* fileName)
{
    if (!buffer || size == 0)
        return FALSE;
    // Emptied first, so that each failure below leaves empty text.
    buffer[0] = '\0';
    const std::string program = ProgramPath();
    if (program.empty())
        return FALSE;
    fs::path result = fs::path(program).parent_path();
    if (fileName && *fileName)
        result /= fileName;
    return StoreField(result.string(), buffer, size) ? TRUE : FALSE;
}
