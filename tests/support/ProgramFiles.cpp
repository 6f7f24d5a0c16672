/*
 * Finds the running program's folder through Linux's /proc and moves whole files in and out as
 * unconverted bytes.
 */
#include "tests/support/ProgramFiles.h"

#include <fstream>
#include <iterator>

std::filesystem::path BuildFolder()
{
    return std::filesystem::canonical("/proc/self/exe").parent_path();
}

std::string Quoted(const std::filesystem::path& path)
{
    return "'" + path.string() + "'";
}

std::string ReadAll(const std::filesystem::path& path)
{
    // A file that can't be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}
