#include "app/RunProgram.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/CVesApp.h"
#include "foundation/ProgramResources.h"
#include "platform/app/PlatformInfo.h"
#include "platform/kernel/RunPhase.h"
#include "platform/mem/GlobalMemory.h"

int RunProgram(int argc, char** argv)
{
    KeepFreedHeapMemory();
    // A print start makes no window: it needs no display.
    const bool printOnly = CVesApp::IsPrintStart(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    if (!StartPlatformGui(argc, argv, printOnly)) {
        std::fprintf(stderr, "Brevano: no window system could be started\n");
        return 1;
    }
    std::string error;
    if (!InstallProgramResources(&error, !printOnly))
        std::fprintf(stderr, "Brevano: %s\n", error.c_str());
    int code = 0;
    {
        CVesApp app;
        code = AfxWinMain(&app, argc, argv);
    }
    // The application has taken down what it made and a print has written its file; the window system it never
    // showed and the libraries' own clean-up would only add to the run's time.
    if (printOnly) {
        RunPhase::Report();
        EndProcessNow(code);
    }
    StopPlatformGui();
    RunPhase::Report();
    return code;
}
