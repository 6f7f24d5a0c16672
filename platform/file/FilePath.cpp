/*
 * Converts paths between the program's text and the file system's UTF-8, and builds full paths and
 * file comparison on those conversions.
 */
#include "platform/file/FilePath.h"

#include <filesystem>
#include <system_error>

#include "platform/core/Ansi.h"

std::string NativePath(std::string_view programPath)
{
    return AnsiToUtf8Lossless(programPath);
}

std::string ProgramPath(std::string_view nativePath)
{
    return Utf8ToAnsiLossless(nativePath);
}

std::string FullProgramPath(std::string_view programPath)
{
    if (programPath.empty())
        return std::string();
    namespace fs = std::filesystem;
    fs::path path(NativePath(programPath));
    if (path.is_relative()) {
        std::error_code error;
        const fs::path folder = fs::current_path(error);
        // When the current folder cannot be found out, the path stays relative instead of failing.
        if (!error)
            path = folder / path;
    }
    return ProgramPath(path.lexically_normal().string());
}

bool IsSameFile(std::string_view a, std::string_view b)
{
    const std::string fullA = FullProgramPath(a);
    const std::string fullB = FullProgramPath(b);
    // Two empty paths give equal strings but name no file, so they do not count as the same.
    if (fullA == fullB)
        return !fullA.empty();
    std::error_code error;
    return std::filesystem::equivalent(NativePath(fullA), NativePath(fullB), error) && !error;
}
