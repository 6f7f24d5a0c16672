// A file of the drawing floor that calls the top floor above it. Built only by the test that expects its link to be
// refused: the drawing floor's library does not hold it.
#include "document/FloorLinks.h"

int main()
{
    ConnectFloors();
    return 0;
}
