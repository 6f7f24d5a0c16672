#pragma once
// What every test program does at its start, whatever floors it links: tests run headless with no sound device, and
// never with the settings of the person running them (ctest names a folder in the build; a test program started by
// hand gets one in the temporary folder). Answers the tests' result.
int RunTestsHeadless(int argc, char** argv);
