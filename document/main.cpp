// Brevano: a music-notation editor. Its entry stands on the top floor, which sees every floor: the hooks are set
// before anything of the program runs.
#include "app/RunProgram.h"
#include "document/FloorLinks.h"

int main(int argc, char** argv)
{
    ConnectFloors();
    return RunProgram(argc, argv);
}
