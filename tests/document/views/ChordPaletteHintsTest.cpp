// The hints the document's track setting commands send reach the track list, not the chord palette.
#include "tests/views/ChordPaletteFixture.h"

namespace chordpalette {

TEST_F(ChordPalette, TrackSettingHintsGoToTheTrackListNotThePalette)
{
    doc = CVesDoc::Make();
    ASSERT_TRUE(doc->GetScore()->BuildStructure(2, 2));
    hints.clear();
    doc->DoCommand(4321);
    bool toTrackList = false;
    for (const auto& [kind, hint] : hints) {
        EXPECT_NE(kind, CVesDoc::kChordWindow) << hint;
        toTrackList = toTrackList || (kind == CVesDoc::kTrackWindow && hint == 4321);
    }
    EXPECT_TRUE(toTrackList);
}

} // namespace chordpalette
