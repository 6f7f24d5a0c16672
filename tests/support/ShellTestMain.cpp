// Entry point of the test programs of the shell's and the views' floors: the hooks of every floor up to the shell
// are set as the program sets them, from their own floors' code. The document's own are not (its code stands above
// these programs), so a document made through CVesDoc::Make here is the model's.
#include "app/ShellLinks.h"
#include "tests/support/TestRun.h"

int main(int argc, char** argv)
{
    ConnectShellFloors();
    return RunTestsHeadless(argc, argv);
}
