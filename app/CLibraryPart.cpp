/*
 * Owns one library of a given kind and registers it under that kind from Create until Destroy. It
 * also loads library files into it, lists the files of a kind by the magic at their start, and
 * answers the kind's edit command. Loading and editing need the library Create makes; without it
 * they refuse.
 */
#include "app/CLibraryPart.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <strings.h>

#include "foundation/CommandIds.h"

CLibraryPart::CLibraryPart(LibraryKind kind, const char* name, Maker make)
    : m_kind(kind), m_name(name), m_make(std::move(make))
{
}

BOOL CLibraryPart::Create(CFrameWnd*)
{
    m_library = m_make();
    if (!m_library)
        return FALSE;
    SetLibrary(m_kind, m_library.get());
    m_library->LoadDefault();
    return TRUE;
}

void CLibraryPart::Destroy()
{
    // Another library may have been registered for the kind since Create, and that one is left in
    // place. The registered pointer must go before the library is deleted.
    if (GetLibrary(m_kind) == m_library.get())
        SetLibrary(m_kind, nullptr);
    m_library.reset();
}

std::string CLibraryPart::GetLibraryMagic() const
{
    return LibraryMagic(m_kind);
}

BOOL CLibraryPart::LoadLibraryFile(const char* path)
{
    if (!m_library || !path || std::strlen(path) >= CFileRecord::kPathSize)
        return FALSE;
    // Changed as a copy and stored only after Load succeeds, so a file that fails leaves the
    // kind's record as it was.
    CFileRecord record = GetLibraryRecord(m_kind);
    const std::string title = std::filesystem::path(path).stem().string();
    std::memset(record.m_title, 0, sizeof record.m_title);
    // A long title is cut, and the zeroed last byte ends it; "/a/Jazz.lib" gives "Jazz".
    std::memcpy(record.m_title, title.data(), std::min(title.size(), sizeof record.m_title - 1));
    std::memset(record.m_path, 0, sizeof record.m_path);
    std::memcpy(record.m_path, path, std::strlen(path));
    if (!m_library->Load(record))
        return FALSE;
    GetLibraryRecord(m_kind) = record;
    return TRUE;
}

namespace {

bool EndsInLib(const std::string& name)
{
    return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".lib") == 0;
}

std::string MagicOf(const std::filesystem::path& file)
{
    char magic[CLibrary::kMagicSize] {};
    std::ifstream in(file, std::ios::binary);
    // A file shorter than the magic gives an empty string.
    if (!in.read(magic, sizeof magic))
        return {};
    return std::string(magic, sizeof magic);
}

} // namespace

std::vector<std::string> CLibraryPart::FindLibraryNames(LibraryKind kind)
{
    namespace fs = std::filesystem;
    const std::string wanted = LibraryMagic(kind);
    std::vector<std::string> names;
    std::set<std::string> taken;
    // The user folder comes first and each folder is sorted by itself, so user names stand before
    // shipped ones.
    for (const std::string& folder : { UserLibraryFolder(), ShippedLibraryFolder() }) {
        std::vector<std::pair<std::string, fs::path>> files;
        std::error_code error;
        // A folder that cannot be opened sets error and adds no names.
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            const std::string fileName = it->path().filename().string();
            // A name is stored without ".lib"; another spelling of it keeps it, as opening appends ".lib" to
            // names that do not end so.
            if (EndsInLib(fileName) && it->is_regular_file(error))
                files.emplace_back(fileName.ends_with(".lib") ? fileName.substr(0, fileName.size() - 4) : fileName,
                                   it->path());
        }
        std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
            const int order = strcasecmp(a.first.c_str(), b.first.c_str());
            return order != 0 ? order < 0 : a.first < b.first;
        });
        for (const auto& [name, path] : files) {
            // The name is taken before the magic is read, so a user file hides a shipped one of
            // the same name even when it is of another kind.
            if (!taken.insert(name).second)
                continue;
            if (MagicOf(path) == wanted)
                names.push_back(name);
        }
    }
    return names;
}

UINT CLibraryPart::EditCommand() const
{
    switch (m_kind) {
    case LibraryKind::kAllotment:
        return Cmd::kEditAllotment;
    case LibraryKind::kChord:
        return Cmd::kEditChordLibrary;
    case LibraryKind::kDrumMap:
        return Cmd::kEditDrumMap;
    case LibraryKind::kExpressions:
        return Cmd::kEditExpressions;
    case LibraryKind::kInstruments:
        return Cmd::kEditInstruments;
    default:
        return 0;
    }
}

BOOL CLibraryPart::OnCommand(UINT id)
{
    if (!m_library || !m_library->CanEdit() || id != EditCommand())
        return FALSE;
    if (m_library->Edit())
        OnLibraryEdited();
    // The command counts as handled even when Edit returns false.
    return TRUE;
}

// Tests the same conditions as OnCommand, so the command is offered just when it would be carried
// out.
int CLibraryPart::IsCommandChecked(UINT id) const
{
    // Answering (unchecked) is what makes the command available.
    return m_library && m_library->CanEdit() && id == EditCommand() ? 0 : -1;
}
