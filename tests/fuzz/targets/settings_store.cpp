// The settings store as the program reads it from the user's settings folder. Whatever the file holds, the
// program's own reads answer, and a setting it writes reads back after the store is read again.
#include <fstream>
#include <string>

#include "foundation/Profile.h"
#include "platform/registry/Registry.h"
#include "tests/fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpProgram();
    const std::string folder = GetRegistryStoreFolder();
    {
        std::ofstream out(folder + "/HKEY_CURRENT_USER.txt", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    ReloadRegistryStore();
    char text[32] = "default";
    ReadProfileText("Settings", "Name", text, sizeof text);
    ReadProfileDword("Settings", "Zoom", 100);
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, 0, &key) == ERROR_SUCCESS) {
        DWORD type = 0;
        BYTE value[64];
        DWORD valueSize = sizeof value;
        RegQueryValueEx(key, nullptr, nullptr, &type, value, &valueSize);
        RegCloseKey(key);
    }
    WriteProfileDword("Fuzz", "Written", 1234);
    ReloadRegistryStore();
    if (ReadProfileDword("Fuzz", "Written", 0) != 1234) {
        fuzz::Fail("a setting written to the store did not read back");
    }
    return 0;
}
