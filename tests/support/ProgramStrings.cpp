/*
 * Finds the embedded string table and registers its bytes with their size, ending the program if
 * the lookup gives null.
 */
#include "tests/support/ProgramStrings.h"

#include <cstdlib>

#include "foundation/EmbeddedResources.h"
#include "platform/res/StringTable.h"

void UseProgramStrings()
{
    const EmbeddedResource* strings = FindEmbeddedResource("strings.txt");
    if (!strings)
        std::abort(); // the build always embeds the string table
    SetStringTableText(reinterpret_cast<const char*>(strings->data), strings->size);
}
