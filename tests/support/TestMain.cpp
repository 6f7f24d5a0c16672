// Entry point of the test programs that link the top floor: the hooks are set as the program sets them.
#include "document/FloorLinks.h"
#include "tests/support/TestRun.h"

int main(int argc, char** argv)
{
    ConnectFloors();
    return RunTestsHeadless(argc, argv);
}
