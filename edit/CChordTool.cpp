/*
 * Turns the palette's chord choice into a chord symbol at the cursor. The choice is a single
 * shared object, so what the palette last wrote there is what PrepareItem stores in the next
 * prototype.
 */
#include "edit/CChordTool.h"

#include <algorithm>

#include "items/ChordRecord.h"
#include "score/CBarItem.h"
#include "score/ItemTypes.h"

ChordChoice& CurrentChordChoice()
{
    // Lives until the program ends and is returned by reference, so callers change the shared
    // choice itself.
    static ChordChoice choice;
    return choice;
}

void StoreChordChoice(CBarItem* chord, const ChordChoice& choice)
{
    StoreI16(chord->Rec() + ChordRecord::kYOffset, 0);
    StoreI16(chord->Rec() + ChordRecord::kEntry, choice.entry);
    // Letter steps above 6 are held at 6.
    StoreU8(chord->Rec() + ChordRecord::kRootStep, static_cast<BYTE>(std::min<int>(choice.rootStep, 6)));
    StoreU8(chord->Rec() + ChordRecord::kBassStep, static_cast<BYTE>(std::min<int>(choice.bassStep, 6)));
    // Each accidental is masked to three bits before shifting, so a code of 9 is stored as 1 and
    // cannot spill into neighbouring bits.
    StoreU8(chord->Rec() + ChordRecord::kBits,
            static_cast<BYTE>((choice.hasBass ? ChordRecord::kHasBass : 0) |
                              (choice.option ? ChordRecord::kBassHidden : 0) |
                              ((choice.rootAccidental & 7) << ChordRecord::kRootAccShift) |
                              ((choice.bassAccidental & 7) << ChordRecord::kBassAccShift)));
}

void CChordTool::PrepareItem()
{
    const ChordChoice& choice = CurrentChordChoice();
    CBarItem* chord = BuildPrototype(kChordItem, ChordRecord::kStoredSize);
    chord->InitAt(static_cast<uint16_t>(std::clamp<int>(m_cursor->voice, 0, 7)),
                  static_cast<uint16_t>(std::max<int>(m_cursor->time, 0)), m_cursor->position);
    StoreChordChoice(chord, choice);
    m_item = chord;
    m_clickAtPoint = true;
}
