#pragma once
// Screenshot tests run twice: the headless run starts this test program again under xvfb-run, where the
// second run draws the real windows and saves its picture into the build folder.

#include <filesystem>
#include <string>

// True inside the run under the X server.
bool InsideXServerRun();

// From the headless run: runs the tests matching filter under xvfb-run and checks that the picture at shot was
// written. Skips the test when xvfb-run is not installed. The caller returns after it. The screen is given as
// width x height x depth.
void RunUnderXServer(const std::string& filter, const std::filesystem::path& shot,
                     const std::string& screen = "1024x768x24");
