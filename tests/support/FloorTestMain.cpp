// Entry point of the test programs that link only their own floor and those below: there is no top floor to set
// the hooks, and nothing these floors hold needs one.
#include "tests/support/TestRun.h"

int main(int argc, char** argv)
{
    return RunTestsHeadless(argc, argv);
}
