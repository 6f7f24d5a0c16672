#pragma once
// The hooks of the floors up to the shell, each set from its own floor's code: what the program's entry point sets
// before the document's own, and all that a program standing on the shell or the views sets.
void ConnectShellFloors();
