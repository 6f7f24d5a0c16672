#include "app/RunProgram.h"

#include <cstdio>
#include <string>

#include "app/CVesApp.h"
#include "foundation/ProgramResources.h"
#include "platform/app/PlatformInfo.h"
#include "platform/kernel/RunPhase.h"
#include "platform/mem/GlobalMemory.h"

int RunProgram(int argc, char** argv)
{
    KeepFreedHeapMemory();
    if (!StartPlatformGui(argc, argv)) {
        std::fprintf(stderr, "Brevano: no window system could be started\n");
        return 1;
    }
    std::string error;
    if (!InstallProgramResources(&error))
        std::fprintf(stderr, "Brevano: %s\n", error.c_str());
    int code = 0;
    {
        CVesApp app;
        code = AfxWinMain(&app, argc, argv);
    }
    StopPlatformGui();
    RunPhase::Report();
    return code;
}
