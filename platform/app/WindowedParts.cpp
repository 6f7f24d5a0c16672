#include "platform/app/WindowedParts.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/shell/VersionInfo.h"

// The program's forwarders (written by the build beside the program's sources) define these; a program that links
// the windowed parts in has none of them.
extern "C" {
extern const unsigned brevano_windowed_count __attribute__((weak));
extern const char* const brevano_windowed_names[] __attribute__((weak));
extern void* brevano_windowed_slots[] __attribute__((weak));
void brevano_load_windowed_parts();
}

namespace {

constexpr const char* kModuleName = "libbrevano_windowed.so";

std::once_flag g_loadOnce;
bool g_loaded = false;
std::string g_loadError;

bool LinkedIn()
{
    return &brevano_windowed_count == nullptr;
}

void Load()
{
    const std::filesystem::path program = ProgramPath();
    if (program.empty()) {
        g_loadError = std::string("the program's folder is unknown, so its ") + kModuleName + " cannot be found";
        return;
    }
    const std::string path = (program.parent_path() / kModuleName).string();
    // Bound at once: a name missing from a module of another build is found here, not at some later call.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* why = dlerror();
        g_loadError = "cannot load the windows' module: " + std::string(why ? why : path.c_str());
        return;
    }
    std::vector<void*> functions(brevano_windowed_count);
    for (unsigned i = 0; i < brevano_windowed_count; ++i) {
        functions[i] = dlsym(module, brevano_windowed_names[i]);
        if (functions[i] == nullptr) {
            g_loadError = "the windows' module " + path + " is of another build (it lacks " +
                          brevano_windowed_names[i] + ")";
            return;
        }
    }
    std::copy(functions.begin(), functions.end(), brevano_windowed_slots);
    g_loaded = true;
}

} // namespace

bool LoadWindowedParts(std::string* error)
{
    if (LinkedIn())
        return true;
    std::call_once(g_loadOnce, Load);
    if (!g_loaded && error != nullptr)
        *error = g_loadError;
    return g_loaded;
}

bool LoadWindowedPartsOrReport()
{
    std::string error;
    if (LoadWindowedParts(&error))
        return true;
    std::fprintf(stderr, "Brevano: %s\n", error.c_str());
    std::fflush(nullptr);
    return false;
}

bool WindowedPartsPresent()
{
    return LinkedIn() || g_loaded;
}

// Called by a forwarder whose module is not loaded yet. The caller cannot be answered without it: the process ends
// with the reason rather than jump nowhere.
extern "C" void brevano_load_windowed_parts()
{
    if (!LoadWindowedPartsOrReport())
        std::_Exit(1);
}
