#pragma once
// Gives the items their drag tasks and the trill dialog, which live on this floor.
void ConnectEditing();
