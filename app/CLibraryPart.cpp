#include "app/CLibraryPart.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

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
    CFileRecord record = GetLibraryRecord(m_kind);
    const std::string title = std::filesystem::path(path).stem().string();
    std::memset(record.m_title, 0, sizeof record.m_title);
    std::memcpy(record.m_title, title.data(), std::min(title.size(), sizeof record.m_title - 1));
    std::memset(record.m_path, 0, sizeof record.m_path);
    std::memcpy(record.m_path, path, std::strlen(path));
    if (!m_library->Load(record))
        return FALSE;
    GetLibraryRecord(m_kind) = record;
    return TRUE;
}
