// Library files as Load reads them from the Libraries folder: the base library, the allotment kind, a kind with
// fonts, the chord kind, the expression kind, the music-font map kind, the drum-map kind and the instrument kind
// (tests/fuzz/LibraryKinds.h). A refused
// file leaves the library and the current allotment table as they were; a file that loaded saves to bytes that
// load and save to the same bytes.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file/CFile.h"
#include "score/AllotTable.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/LibraryKinds.h"

namespace {

fuzz::Bytes Saved(const CLibrary& library)
{
    return fuzz::Written([&library](CFile& file) { library.WriteTo(file); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpProgram();
    if (size < 1)
        return 0;
    std::unique_ptr<CLibrary> library = fuzz::MakeLibrary(data[0]);
    const std::string path = (std::filesystem::path(fuzz::ScratchFolder()) / "input.lib").string();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));

    BYTE current[kAllotTableSize];
    SetBuiltInAllotTable(GetCurrentAllotTable());
    std::memcpy(current, GetCurrentAllotTable(), kAllotTableSize);
    const fuzz::Bytes before = Saved(*library);
    CFileRecord record;
    std::memcpy(record.m_path, path.c_str(), path.size() + 1);
    if (!library->Load(record)) {
        if (Saved(*library) != before)
            fuzz::Fail("a refused library file changed the library");
        if (std::memcmp(current, GetCurrentAllotTable(), kAllotTableSize) != 0)
            fuzz::Fail("a refused library file changed the current allotment table");
        return 0;
    }
    const fuzz::Bytes saved = Saved(*library);
    std::unique_ptr<CLibrary> again = fuzz::MakeLibrary(data[0]);
    CMemFile back(saved);
    if (!again->ReadFrom(back))
        fuzz::Fail("a library the program saved does not load");
    if (Saved(*again) != saved)
        fuzz::Fail("a library saved, loaded and saved again differs");
    return 0;
}
