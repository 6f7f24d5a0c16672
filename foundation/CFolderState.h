#pragma once
// File records and the program's folder state: the start-up directory, the working record that entering
// a sub-folder starts from, and choosing files through the Open and Save As dialogs.

#include <cstddef>

#include "platform/core/WinTypes.h"

// The record that names a document or library file, 522 bytes as the program keeps and copies it:
//   offset 0, 6 bytes   reserved: zero in every record made here and copied along with the record;
//   offset 6, 256 bytes the file title (the name shown to the user), zero-terminated;
//   offset 262, 260 bytes the full path, zero-terminated.
// All fields are bytes, so the in-memory record is the 522-byte form itself.
struct CFileRecord {
    static constexpr size_t kTitleSize = 256;
    static constexpr size_t kPathSize = 260;

    BYTE m_reserved[6] {};
    char m_title[kTitleSize] {};
    char m_path[kPathSize] {};
};
static_assert(sizeof(CFileRecord) == 522, "a file record is 522 bytes");

class CFolderState {
public:
    // startupDir is the start-up directory; null or empty: the current directory now. A directory whose
    // path does not fit a record leaves the start-up path empty.
    explicit CFolderState(const char* startupDir = nullptr);

    const CFileRecord& GetStartupRecord() const { return m_startup; }
    const CFileRecord& GetWorkingRecord() const { return m_working; }

    // Copies the start-up record (its path is the start-up directory) into record.
    void CopyStartupTo(CFileRecord& record) const;
    // Resets the working record from the start-up record and makes the sub-folder `name` of the start-up
    // directory (an absolute name as it is; null or empty: the start-up directory) the current directory.
    // When that fails and create is TRUE, creates the folder and tries again. TRUE on success.
    BOOL EnterSubfolder(const char* name, BOOL create);
    // Makes the working record's path the current directory again. TRUE on success.
    BOOL RestoreDirectory() const;

    // Open File dialog in the current directory (the file must exist, read-only box hidden, Help shown) with
    // the title, filter ("desc|pattern||") and default extension of the given strings (0: none). On a choice
    // the file's name and full path go into record and the answer is TRUE; FALSE on Cancel and when the
    // chosen path does not fit the record, which is then left as it was.
    BOOL ChooseOpenFile(CFileRecord& record, UINT titleId, UINT filterId, UINT extensionId, HWND owner = nullptr);
    // Save As dialog (overwrite prompt, read-only box hidden, current directory unchanged, Help shown)
    // starting from the record's title; otherwise as ChooseOpenFile.
    BOOL ChooseSaveFile(CFileRecord& record, UINT titleId, UINT filterId, UINT extensionId, HWND owner = nullptr);

    // Appends "." and extension to a non-empty path (size bytes) unless it already ends with "." and the
    // extension, case ignored. TRUE when the path now ends with it; FALSE (path unchanged) for an empty
    // path or extension, or when the longer path does not fit.
    static BOOL AddDefaultExtension(char* path, const char* extension, size_t size = MAX_PATH);
    // Cuts path in place before the first occurrence of text (nothing when text does not occur).
    static void CutPathAt(char* path, const char* text);

private:
    BOOL ChooseFile(bool save, CFileRecord& record, UINT titleId, UINT filterId, UINT extensionId, HWND owner);

    CFileRecord m_working;
    CFileRecord m_startup;
};

// The program's one folder state, made on first use with the current directory as start-up directory.
CFolderState& GetFolderState();

// Fills buffer (size bytes) with the path of fileName in the running program's folder, or with the folder
// alone when fileName is null or empty. FALSE, with empty text, when the result does not fit.
BOOL GetProgramFilePath(char* buffer, size_t size, const char* fileName);
