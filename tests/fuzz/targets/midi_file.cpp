// A Standard MIDI File as File > Open imports it: the scan, the rows the Import File dialog offers (as OK takes
// them, and again with the channels mapped the other way), the conversion into a new score, and that score shown,
// saved, opened again and saved to the same bytes. A refused file makes no score; rows never name a track the
// scan did not find.
#include <algorithm>

#include "document/CScoreWindowDoc.h"
#include "midi/CMidiFile.h"
#include "midi/CMidiImport.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

constexpr int32_t kMostMeasures = 1000;

void CheckRows(const ImportState& state)
{
    if (state.rows.size() > static_cast<size_t>(ImportState::kMaxRows)) {
        fuzz::Fail("more rows than the dialog holds");
    }
    for (const ImportRow& row : state.rows) {
        const bool scanned = std::any_of(state.tracks.begin(), state.tracks.end(),
                                         [&row](const ImportRow& track) { return track.fileTrack == row.fileTrack; });
        if (!scanned || row.clef >= ImportRow::kClefCount || row.channel > 15) {
            fuzz::Fail("a row names a track, clef or channel the scan did not give");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpProgram();
    CMidiFile file;
    file.SetImage(data, size);
    ImportState state;
    if (CMidiImport::Scan(file, &state) != 0) {
        return 0;
    }
    CheckRows(state);
    // Building a score grows its arrays a record at a time and renumbers them at each, so a file whose last event
    // lies thousands of measures on takes minutes under the sanitizers: such files are scanned, not converted.
    if (state.measureCount > kMostMeasures) {
        return 0;
    }
    // The other choice of the dialog's channel option makes rows of its own; they must hold as well.
    ImportState mapped = state;
    mapped.mapChannels = !mapped.mapChannels;
    CMidiImport::BuildRows(&mapped);
    CheckRows(mapped);

    CScoreWindowDoc doc;
    if (CMidiImport::Convert(file, state, &doc) != 0) {
        return 0;
    }
    if (doc.GetScore()->GetTrackCount() <= 0 || doc.GetScore()->GetBarCount() <= 0) {
        fuzz::Fail("an import answered success without a score");
    }
    fuzz::ShowScore(doc);
    fuzz::CheckSavedFileReopens(doc);
    return 0;
}
