/*
 * Checks that, once the program's resources are installed, the platform's file lookup answers from
 * the files compiled into the program.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/EmbeddedResources.h"
#include "foundation/ProgramResources.h"
#include "platform/dlg/ResourceFiles.h"

TEST(ProgramResources, ThePlatformFindsTheCompiledInFiles)
{
    std::string error;
    ASSERT_TRUE(InstallProgramResources(&error)) << error;
    for (const char* name : { kDialogResourceFile, "strings.txt", "cursors.txt" }) {
        const ResourceFile file = FindResourceFile(name);
        const EmbeddedResource* embedded = FindEmbeddedResource(name);
        ASSERT_NE(embedded, nullptr) << name;
        // Compares addresses, not contents: the platform must hand out the embedded bytes
        // themselves, without a copy.
        EXPECT_EQ(file.data, embedded->data) << name;
        EXPECT_EQ(file.size, embedded->size) << name;
    }
    EXPECT_EQ(FindResourceFile("no-such-file.txt").data, nullptr);
    // The finder is process-wide, so it is cleared for later tests.
    SetResourceFileFinder({});
}
