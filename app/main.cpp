// Brevano: a music-notation editor.
#include "app/RunProgram.h"

int main(int argc, char** argv)
{
    return RunProgram(argc, argv);
}
