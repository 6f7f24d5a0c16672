#pragma once
// Files of the tests: the folder the test programs (and the program) are built into, a path quoted for a shell
// command line, and a file's whole contents read or written.

#include <filesystem>
#include <string>

std::filesystem::path BuildFolder();
std::string Quoted(const std::filesystem::path& path);
std::string ReadAll(const std::filesystem::path& path);
void WriteAll(const std::filesystem::path& path, const std::string& text);
