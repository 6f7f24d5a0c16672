/*
 * Writes a library instrument's staff look and drum map into a track through its setters.
 */
#include "score/InstrumentChoice.h"

#include "score/CTrack.h"
#include "score/TrackRecord.h"

void TakeStaffKindLook(CTrack& track, BYTE kind, bool kindChanged)
{
    constexpr BYTE kKindChangeBits = 0x1F; // display bits 0-4
    constexpr BYTE kBit5 = 0x20;
    constexpr uint16_t kSixLines = 0x7E0;
    constexpr int kTablatureSize = 125;
    // With the kind unchanged, a staff other than tablature keeps its display flags.
    if (kindChanged) {
        track.SetDisplayFlags(static_cast<BYTE>((track.GetDisplayFlags() | kKindChangeBits) & ~TrackRecord::kFlatBeams));
    }
    if (kind != TrackRecord::kTablatureStaff) {
        track.SetLineMask(TrackRecord::kDefaultLineMask);
        return;
    }
    // 0x7E0 sets bits 5 to 10, one for each of the six lines.
    track.SetLineMask(kSixLines);
    track.SetDisplayFlags(static_cast<BYTE>(
        (track.GetDisplayFlags() & ~(TrackRecord::kShowKeySignature | TrackRecord::kShowTimeSignature | kBit5)) |
        TrackRecord::kHideStaffClefs));
    track.SetStaffSize(kTablatureSize);
}

// Entries of pitch 0 are copied too, so nothing of the track's former map remains.
void TakeDrumEntries(CTrack& track, const InstrumentChoice& instrument)
{
    for (int e = 0; e < TrackRecord::kDrumEntries; ++e) {
        const InstrumentChoice::DrumEntry& d = instrument.drums[e];
        track.SetDrumEntry(e, d.staffPos, d.head, d.pitch, d.voice);
    }
}
