/*
 * Turns raw record bytes into a live item without allocating: the object is constructed over the
 * record, so both share one address. CreateItem saves the size field, picks the class through
 * BuildKind or falls back on a bare bar item, then writes size and type over the constructor's
 * defaults. UnpackItems calls it once the stored bytes lie behind the object word, and sets the
 * memory size only afterwards.
 */
#include "score/ItemFactory.h"

#include <new>

#include "foundation/ErrorCode.h"
#include "items/CBarNumber.h"
#include "items/CBarre.h"
#include "items/CBeam.h"
#include "items/CBeatChart.h"
#include "items/CBend.h"
#include "items/CChord.h"
#include "items/CClef.h"
#include "items/CCresc.h"
#include "items/CData.h"
#include "items/CDynamic.h"
#include "items/CEnding.h"
#include "items/CExpression.h"
#include "items/CGlissando.h"
#include "items/CGraphic.h"
#include "items/CGroup.h"
#include "items/CHarpPed.h"
#include "items/CJumper.h"
#include "items/CKeySig.h"
#include "items/CLyric.h"
#include "items/CMultiRest.h"
#include "items/CNote.h"
#include "items/COttava.h"
#include "items/CPageText.h"
#include "items/CPedal.h"
#include "items/CPict.h"
#include "items/CRawNote.h"
#include "items/CRest.h"
#include "items/CSlur.h"
#include "items/CSuffix.h"
#include "items/CSymbol.h"
#include "items/CTempo.h"
#include "items/CText.h"
#include "items/CTextJumper.h"
#include "items/CTie.h"
#include "items/CTuplet.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CStaff.h"
#include "score/CTrack.h"

namespace {

// Kinds whose own classes come with their notation items are built as the base they derive from, so their
// records answer every base operation while their classes are still to come.
CScoreItem* BuildKind(BYTE type, void* record)
{
    // Placement new takes no memory: the block stays the caller's, and the returned object must
    // not be deleted.
    switch (type) {
    case kPageItem:
        return new (record) CPage;
    case kLineItem:
        return new (record) CLine;
    case kStaffItem:
        return new (record) CStaff;
    case kTrackItem:
        return new (record) CTrack;
    case kBarItemType:
        return new (record) CBar;
    case kBeatChartItem:
        return new (record) CBeatChart;
    case kBarNumberItem:
        return new (record) CBarNumber;
    case kJumperItem: {
        // The kind decides the class: endings, the repeat, and the text jumps.
        const BYTE kind = LoadU8(StoredPart(record) + BarItemRecord::kSubtype);
        // GetStoredItemSize splits jumpers on the same subtypes 8, 9 and 10, so class and size
        // must change together.
        if (kind == kJumperFirstEnding || kind == kJumperSecondEnding) {
            return new (record) CEnding;
        }
        if (kind == kJumperRepeat) {
            return new (record) CJumper;
        }
        return new (record) CTextJumper;
    }
    case kPageTextItem:
        return new (record) CPageText;
    case kSymbolItem:
        return new (record) CSymbol;
    case kPictItem:
        return new (record) CPict;
    case kGraphicItem:
        switch (LoadU8(StoredPart(record) + BarItemRecord::kSubtype)) {
        case GraphicRecord::kRectangle:
            return new (record) CGrRect;
        case GraphicRecord::kRoundRect:
            return new (record) CGrRndRect;
        case GraphicRecord::kOval:
            return new (record) CGrOval;
        case GraphicRecord::kLine:
            return new (record) CGrLine;
        case GraphicRecord::kCurve:
            return new (record) CGrCurve;
        // A shape without a class of its own still becomes a graphic.
        default:
            return new (record) CGraphic;
        }
    case kTextItem:
        return new (record) CText;
    case kLyricItem:
        return new (record) CLyric;
    case kGlissandoItem:
        return new (record) CGlissando;
    case kTieItem:
        return new (record) CTie;
    case kTupletItem:
        return new (record) CTuplet;
    case kBeamItem:
        return new (record) CBeam;
    case kSlurItem:
        return new (record) CSlur;
    case kBendItem:
        return new (record) CBend;
    case kBarreItem:
        return new (record) CBarre;
    case kPedalItem:
        return new (record) CPedal;
    case kGroupItem:
        return new (record) CGroup;
    case kOttavaItem:
        return new (record) COttava;
    case kTempoItem:
        return new (record) CTempo;
    case kRawNoteItem:
        return new (record) CRawNote;
    case kRestItem:
        return new (record) CRest;
    case kNoteItem:
        return new (record) CNote;
    case kClefItem:
        return new (record) CClef;
    case kKeySigItem:
        return new (record) CKeySig;
    case kChordItem:
        return new (record) CChord;
    case kSuffixItem:
        return new (record) CSuffix;
    case kMultiRestItem:
        return new (record) CMultiRest;
    case kDynamicItem:
        return new (record) CDynamic;
    case kCrescItem:
        return new (record) CCresc;
    case kExpressionItem:
        return new (record) CExpression;
    case kHarpPedalItem:
        return new (record) CHarpPed;
    // These six kinds share one class; the type byte that CreateItem restores still tells them
    // apart.
    case kKeyPressureItem:
    case kControllerItem:
    case kPatchChangeItem:
    case kChannelPressureItem:
    case kPitchBendItem:
    case kMidiDataItem:
        return new (record) CData;
    // Of the codes CreateItem passes on, only the end record, 255, has no case above.
    default:
        return new (record) CBarItem;
    }
}

} // namespace

CScoreItem* CreateItem(int16_t code, void* record)
{
    // Only the low byte selects the kind: 144 and 0x0190 both build a note, and -1 gives 255, the
    // end record.
    const BYTE type = static_cast<BYTE>(code & 0xFF);
    BYTE* stored = StoredPart(record);
    // Must be read before construction overwrites it. A note with extra heads is longer than its
    // default, and a walk that steps by a wrong size would miss the next record.
    const int16_t keptSize = LoadI16(stored + ItemRecord::kSize);
    CScoreItem* item;
    // The table lists the track measure, so IsKnownItemType accepts it and it needs its own test.
    // The fallback still builds an object because UnpackItems ignores the answer and later calls
    // such as Deselect rely on the object word.
    if (type == kTrkBarItem || !IsKnownItemType(type)) {
        // The track measure is built by its own array; any other code has no kind.
        item = new (record) CBarItem;
        DebugTrace("Invalid Item");
    } else {
        item = BuildKind(type, record);
    }
    // The constructors wrote their default size and type: the record keeps its own size.
    StoreI16(stored + ItemRecord::kSize, keptSize);
    // An unknown code such as 200 becomes a bar item but keeps 200 as its type.
    StoreU8(stored + ItemRecord::kType, type);
    return item;
}
