#include "app/FloorLinks.h"

void ConnectFloors()
{
}
