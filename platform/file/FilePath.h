#pragma once
// File paths between the program and the disk. Inside, a path is Windows-1252 text like every other text, with
// the letters 1252 lacks kept as stand-ins (Utf8ToAnsiLossless); the file system names files in UTF-8. A path is
// converted where it comes in (command line, file dialog, stored recent files) and where a file is opened.

#include <string>
#include <string_view>

// The file system's bytes for a program path, and the program path of file-system bytes.
std::string NativePath(std::string_view programPath);
std::string ProgramPath(std::string_view nativePath);

// A program path made absolute against the current folder, with "." and ".." worked out; empty stays empty.
std::string FullProgramPath(std::string_view programPath);

// Whether two program paths name one file: the same full path, or (both existing) the same file reached by
// another spelling (a link, a folder of another case on a file system that ignores case).
bool IsSameFile(std::string_view a, std::string_view b);
