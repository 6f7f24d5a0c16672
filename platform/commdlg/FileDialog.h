#pragma once
// Open and Save As file selection. A request names the title, the file filter, the default extension,
// the starting folder and file and the behaviour flags; the answer is the chosen full path or cancel.
// Tests install a responder that answers in place of the user; headless runs without one cancel at once.
// Paths in the request and the answer are the program's text (platform/file/FilePath.h), whatever the disk calls
// the files.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/WinTypes.h"

// Behaviour flags.
constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002; // Save: ask before replacing an existing file
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008; // the current directory is never changed here anyway
constexpr DWORD OFN_SHOWHELP = 0x00000010;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000; // Open: only an existing file can be chosen
constexpr DWORD OFN_EXPLORER = 0x00080000;

struct FileDialogRequest {
    bool save { false };
    HWND owner { nullptr };
    // Empty: the standard "Open" or "Save As".
    std::string title;
    // Pairs of description and pattern, each field ended by '|' (or by a NUL), the list by an empty field:
    // "Library Files (*.lib)|*.lib||". A pattern may list several patterns separated by ';'.
    std::string filter;
    // Without the dot; added to a chosen name that has no extension.
    std::string defaultExt;
    // Empty: the current directory.
    std::string initialDir;
    // The file name the dialog proposes.
    std::string fileName;
    DWORD flags { 0 };
};

// Runs the dialog. TRUE with the chosen file's full path in path; FALSE (path untouched) on cancel, and when
// the request asks for an existing file and the answer names none.
BOOL RunFileDialog(const FileDialogRequest& request, std::string& path);

// The (description, pattern) pairs of a filter, in order; a description without a pattern is dropped.
std::vector<std::pair<std::string, std::string>> ParseFileFilter(const std::string& filter);

// Test support. The responder answers every dialog in place of the user: a path (absolute, or relative to
// the request's folder) or nothing for cancel. Installs it (empty to remove) and answers the one it replaces.
using FileDialogResponder = std::function<std::optional<std::string>(const FileDialogRequest&)>;
FileDialogResponder SetFileDialogResponder(FileDialogResponder responder);
