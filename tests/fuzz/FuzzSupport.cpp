#include "tests/fuzz/FuzzTarget.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/ResString.h"
#include "midi/CDevices.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/CException.h"
#include "platform/file/CFile.h"
#include "platform/registry/Registry.h"

namespace fuzz {

namespace {

std::string g_scratch;

void RemoveScratch()
{
    std::error_code ignored;
    std::filesystem::remove_all(g_scratch, ignored);
}

} // namespace

const char* ScratchFolder()
{
    if (g_scratch.empty()) {
        // Memory-backed where there is such a place: targets may write a file for every input.
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/brevano-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            Fail("no scratch folder");
        }
        g_scratch = pattern;
        std::atexit(RemoveScratch);
    }
    return g_scratch.c_str();
}

Bytes Written(const std::function<void(CFile&)>& write)
{
    CMemFile file;
    write(file);
    return file.Data();
}

bool ReadOrRefuse(const Bytes& bytes, const std::function<void(CFile&)>& read)
{
    CMemFile file(bytes);
    try {
        read(file);
    } catch (const CUserException&) {
        return false;
    } catch (const CMemoryException&) {
        return false;
    } catch (const CFileException&) {
        return false;
    }
    return true;
}

void SetUpProgram()
{
    static const bool done = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        RegisterStringTable();
        SetMessageBoxResponder([](const MessageBoxRequest&) { return IDOK; });
        const std::string settings = std::string(ScratchFolder()) + "/settings";
        std::filesystem::create_directories(settings);
        SetRegistryStoreFolder(settings);
        CDevices& ports = MidiOutPorts();
        ports.RemoveAll();
        ports.AddPort(1, 0, 0xFFFF, "Synth A");
        ports.AddPort(2, 0, 0xFFFF, "Synth B");
        return true;
    }();
    (void)done;
}

void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz target: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

} // namespace fuzz
