#pragma once
// The libraries the library_files target reads into, chosen by the input's first byte (modulo the count): the base
// as it stands, the allotment kind, the base with a fonts table (a kind of 4-byte records whose entries name
// fonts), so the font chunk is read too, the chord kind (suffix records of their own lengths), the expression
// kind, the music-font map kind (exactly 256 entries), the drum-map kind (one 5136-byte entry) and the instrument
// kind (358-byte records). The rest of the input is the library file.

#include <memory>

#include "InstrMgr/CAllotLib.h"
#include "InstrMgr/CChordLib.h"
#include "InstrMgr/CDrumLib.h"
#include "InstrMgr/CExprLib.h"
#include "InstrMgr/CFontLib.h"
#include "InstrMgr/CInstLib.h"
#include "InstrMgr/CLibrary.h"

namespace fuzz {

class FontedLibrary : public CLibrary {
public:
    FontedLibrary()
    {
        SetMagic("VFNT");
        SetEntrySize(4);
        CreateFonts();
    }
    std::unique_ptr<CLibrary> Clone() const override
    {
        std::unique_ptr<FontedLibrary> copy(new FontedLibrary(*this));
        if (!copy->CopiedWhole(*this))
            return nullptr;
        return copy;
    }

private:
    FontedLibrary(const FontedLibrary&) = default;
};

constexpr int kLibraryKindCount = 8;

inline std::unique_ptr<CLibrary> MakeLibrary(int kind)
{
    switch (kind % kLibraryKindCount) {
    case 1:
        return std::make_unique<CAllotLib>();
    case 2:
        return std::make_unique<FontedLibrary>();
    case 3:
        return std::make_unique<CChordLib>();
    case 4:
        return std::make_unique<CExprLib>();
    case 5:
        return std::make_unique<CFontLib>();
    case 6:
        return std::make_unique<CDrumLib>();
    case 7:
        return std::make_unique<CInstLib>();
    default:
        return std::make_unique<CLibrary>();
    }
}

} // namespace fuzz
