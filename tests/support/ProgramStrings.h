#pragma once
// Tests that show the program's texts load the string table compiled into the program, as start-up does.

// Registers the program's built-in string table.
void UseProgramStrings();
