#pragma once
// The instrument library as a part of the shell: the library part of its kind, which also makes the library's
// pop-up the chooser tracks take instruments from (Setup Track, applying an instrument to a track).

#include "app/CLibraryPart.h"

class CInstLibPart : public CLibraryPart {
public:
    static constexpr const char* kName = "Instrument Library";

    CInstLibPart();

    BOOL Create(CFrameWnd* mainFrame) override;
    // Tracks are offered no instruments once the library is gone.
    void Destroy() override;
};
