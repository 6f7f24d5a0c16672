#include "app/FloorLinks.h"

#include "edit/ConnectEditing.h"

void ConnectFloors()
{
    ConnectEditing();
}
