#pragma once
// The score the measure marks stand on (twelve measures on two systems of six, two tracks) and stored clef changes,
// key changes, chord symbols and bar numbers built from a few fields.

#include <cstdint>
#include <vector>

#include "foundation/CurrentTool.h"
#include "items/CBarNumber.h"
#include "items/CChord.h"
#include "items/CClef.h"
#include "items/CKeySig.h"
#include "items/KeyClefTables.h"
#include "items/TextRecord.h"
#include "platform/core/LittleEndian.h"
#include "score/CTrkBar.h"
#include "tests/items/ItemPageTest.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/RecordingArtist.h"

namespace measuremarks {

using fixture::Bytes;

inline Bytes PlacedClefBytes(BYTE kind, uint16_t pos, int16_t xOffset = 0)
{
    Bytes b = fixture::Item({ .type = kClefItem, .pos = pos, .subtype = kind });
    StoreI8(b.data() + ClefRecord::kLine, static_cast<int8_t>(GetClefStaffLine(kind)));
    StoreI16(b.data() + ClefRecord::kXOffset, xOffset);
    return b;
}

inline Bytes KeyBytes(int previous, int key, int clef, int cancellation, BYTE options = 0)
{
    Bytes b = fixture::Item({ .type = kKeySigItem });
    b[KeySigRecord::kKey] = static_cast<BYTE>(key);
    b[KeySigRecord::kPrevious] = static_cast<BYTE>(previous);
    b[KeySigRecord::kSounding] = static_cast<BYTE>(key);
    b[KeySigRecord::kOptions] = static_cast<BYTE>(options | (cancellation << KeySigRecord::kCancelShift));
    b[KeySigRecord::kClef] = static_cast<BYTE>(clef);
    return b;
}

inline Bytes PlacedChordBytes(uint16_t pos, int rootStep, uint16_t code, int bassStep = -1, int16_t yOffset = 0)
{
    Bytes b = fixture::Item({ .type = kChordItem, .pos = pos });
    b[ChordRecord::kRootStep] = static_cast<BYTE>(rootStep);
    StoreI16(b.data() + ChordRecord::kEntry, static_cast<int16_t>(code));
    StoreI16(b.data() + ChordRecord::kYOffset, yOffset);
    if (bassStep >= 0) {
        b[ChordRecord::kBits] = ChordRecord::kHasBass;
        b[ChordRecord::kBassStep] = static_cast<BYTE>(bassStep);
    }
    return b;
}

inline Bytes BarNumberBytes(int mode, BYTE options = 0, int16_t interval = 0, int first = 'A')
{
    Bytes b = fixture::Item({ .type = kBarNumberItem });
    b[BarNumberRecord::kOptions] = options;
    b[BarNumberRecord::kMode] = static_cast<BYTE>(mode);
    b[BarNumberRecord::kFirstLetter] = static_cast<BYTE>(first);
    StoreI16(b.data() + BarNumberRecord::kYOffset, -600);
    StoreI16(b.data() + BarNumberRecord::kInterval, interval);
    StoreI16(b.data() + BarNumberRecord::kFont + FontSpecRecord::kPoints, 10);
    StoreI16(b.data() + BarNumberRecord::kFrame + TextRecord::kFrameMarginX - TextRecord::kFrameReserved, 30);
    StoreI16(b.data() + BarNumberRecord::kFrame + TextRecord::kFrameMarginY - TextRecord::kFrameReserved, 20);
    StoreI16(b.data() + BarNumberRecord::kFrame + TextRecord::kFrameLineWidth - TextRecord::kFrameReserved, 20);
    return b;
}

// Twelve measures on two systems of six, two tracks: the score the measure marks stand on.
class MeasureMarks : public ItemPageTest {
protected:
    void SetUp() override
    {
        ItemPageTest::SetUp();
        ASSERT_EQ(Score().GetLine(1)->GetFirstBar(), kSystemBars);
    }
    void TearDown() override
    {
        CurrentTool().tool = kToolSelect;
        ItemPageTest::TearDown();
    }

    // The first live item of a kind in a track measure.
    template <class T> T* Find(int track, int bar, BYTE type)
    {
        for (CBarItem* rec : TrkBar(track, bar)->LiveItems()) {
            if (rec->GetType() == type) {
                return static_cast<T*>(rec);
            }
        }
        return nullptr;
    }
    // Makes the track measure current and draws the item's own shape through the recorder.
    void DrawIn(CBarItem* item, int track, int bar)
    {
        TrkBar(track, bar)->SetContext();
        Draw(item);
    }
    std::vector<RecordingArtist::Call> Symbols() const { return m_recorder.CallsOf("DrawSymbol"); }
};

} // namespace measuremarks
