// Entry point of the editing floor's test program: it links nothing above that floor, so it sets only the hooks the
// editing floor itself gives the model (an item's drag task, the trill dialog), as the program does; the model's
// documents it makes carry out no command.
#include "edit/ConnectEditing.h"
#include "tests/support/TestRun.h"

int main(int argc, char** argv)
{
    ConnectEditing();
    return RunTestsHeadless(argc, argv);
}
