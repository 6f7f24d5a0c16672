// A page with a played phrase twice: the upper staff keeps it as raw notes, the lower staff shows the same measures
// after transcription. Written to render/transcribed-page.png in the build folder for looking at.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "draw/CurrentContext.h"
#include "foundation/CValueScope.h"
#include "items/CRawNote.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CTranscriber.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ScorePages.h"
#include "tests/draw/ArtistTestSupport.h"
#include "tests/support/ScoreBuilders.h"

namespace {

// Both tracks receive identical raw notes and only track 1 is then transcribed. The order matters:
// notes are added, placed and spelled, transcribed, and only then laid out and saved.
TEST(TranscribedPage, RawNotesAndTheirTranscriptionWrittenToPng)
{
    StartDrawingTest();
    auto doc = std::make_unique<CVesDoc>();
    doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 3);
    CScore& score = *doc->GetScore();
    ASSERT_TRUE(score.BuildStructure(6, 2));
    Current() = CurrentContext {};
    Current().doc = doc.get();
    Current().score = &score;
    // Measures count from 0, and start is in ticks from the measure's beginning. The played length
    // may run over the barline: the note at 960 lasting 1400 ends at 2360, which is 440 ticks into
    // the next measure of 1920.
    const struct {
        int bar;
        int start;
        BYTE key;
        int32_t play;
    } played[] = {
        { 0, 5, 60, 470 },    { 0, 12, 64, 455 },    { 0, 20, 67, 430 },   { 0, 490, 62, 220 },  { 0, 718, 64, 250 },
        { 0, 960, 65, 1400 }, { 1, 480, 67, 150 },   { 1, 640, 69, 150 },  { 1, 800, 71, 150 },  { 1, 955, 72, 90 },
        { 1, 1210, 71, 95 },  { 1, 1440, 69, 1900 }, { 2, 1450, 60, 440 }, { 2, 1458, 65, 420 }, { 3, 0, 64, 3000 },
        { 4, 1200, 62, 700 }, { 5, 0, 60, 1900 },
    };
    for (int track = 0; track < 2; ++track) {
        for (const auto& p : played) {
            fixture::AddTrackItems(score, track, p.bar,
                                   { fixture::Note({ .type = kRawNoteItem,
                                                     .time = static_cast<int16_t>(p.start),
                                                     .value = 0,
                                                     .heads = { { .key = p.key, .playLength = p.play } } }) });
        }
        // Each raw note placed and spelled where it was played.
        for (int b = 0; b < 6; ++b) {
            CTrkBar* trkBar = score.GetTrackBar(track, b);
            // Makes this track measure the current one before its notes are placed and spelled.
            trkBar->SetContext();
            for (CBarItem* item : trkBar->LiveItems()) {
                // The cast holds because raw notes are the only items this test has added.
                auto* note = static_cast<CRawNote*>(item);
                // The position comes first, since the clef and key below are looked up at it. The
                // head's line is then derived from the pitch under that clef and key.
                note->SetPos(static_cast<uint16_t>(score.GetBar(b)->TimeToPos(note->GetSignedTime())));
                int16_t clef = 0;
                int16_t key = 0;
                trkBar->GetClefAndKeyInForce(note->GetPos(), &clef, &key);
                note->SetHeadFromPitch(0, clef, key);
            }
        }
    }
    CTranscriber& transcriber = GetTranscriber();
    transcriber.Init(&score, 120, 1, 1, 0);
    // Covers track 1 from measure 0 to measure 5, leaving track 0 raw for comparison. Any result
    // but kDone stops the test before a picture is written.
    ASSERT_EQ(transcriber.Transcribe(1, 0, 5, 0), CTranscriber::kDone);

    // The loop above left the context on single measures, so it is set afresh for the whole page.
    Current() = CurrentContext {};
    Current().doc = doc.get();
    Current().score = &score;
    for (int p = 0; p < score.GetPageCount(); ++p) {
        // Done after the transcription, so that the gaps are taken from the items finally shown.
        score.GetPage(p)->CalcStaffGaps(false);
    }
    LayOutForZoom(*doc, 100);
    const std::filesystem::path dir = std::filesystem::current_path() / "render";
    std::filesystem::create_directories(dir);
    const auto png = dir / "transcribed-page.png";
    std::filesystem::remove(png);
    CValueScope<bool> noBoxes(CBarItem::s_suppressPlaceholders, true);
    ASSERT_TRUE(SavePageImage(*doc, 0, png.string().c_str()));
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    // Cleared while the document is still alive, so no global pointer outlasts it.
    Current() = CurrentContext {};
    GetDrawMetrics() = DrawMetrics {};
}

} // namespace
