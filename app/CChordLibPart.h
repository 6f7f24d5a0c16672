#pragma once
// The chord library as a part of the shell: the library part of its kind, which also tells the chord palette when
// the library changed (a file loaded, the dialog ended with OK) and, after the dialog, has the open scores laid out
// and repainted so that their chord symbols show the new suffixes at their new widths.

#include "app/CLibraryPart.h"
#include "foundation/CommandIds.h"

class CChordLibPart : public CLibraryPart {
public:
    // The chord palette's hint to rebuild what it shows.
    static constexpr int kRebuildHint = Cmd::kRefreshAll;

    CChordLibPart();

    BOOL LoadLibraryFile(const char* path) override;

protected:
    void OnLibraryEdited() override;
};
