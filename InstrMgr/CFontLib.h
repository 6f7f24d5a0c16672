#pragma once
// The music-font map library: files of one map's 256 code entries ("FMAP", 10-byte records laid out as a map's
// entries, and a fonts table for the faces the entries name). The Font Map dialog exchanges whole maps with it:
// Load copies the entries into the map it edits, Save and Save As take them from that map first. A map's own font
// and size are not part of the file; a loaded map keeps its own.

#include <memory>

#include "InstrMgr/CLibrary.h"

class CFontMap;

class CFontLib : public CLibrary {
public:
    // 256 entries, each not redirected, character 0, the default music font, no offsets.
    CFontLib();

    std::unique_ptr<CLibrary> Clone() const override;
    // A file holds exactly one entry per code: any other count is refused.
    void ReadData(CFile& file) override;
    // The font numbers of entries 32-255 (the codes a map redirects) between the file's table and the program's.
    void MapFonts(BOOL beforeSave) override;

    // Copies the entries into map (its font and size stay).
    void CopyToMap(CFontMap& map) const;
    // Takes map's entries; the library is marked modified when they differ from its own.
    void TakeFromMap(const CFontMap& map);

private:
    CFontLib(const CFontLib& other) = default;
};
