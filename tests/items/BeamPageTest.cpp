// A page of beams and tuplets drawn with the music font and written to PNG and PDF in the build folder: beams by
// the meter in 4/4 and 6/8, cross-staff beams (one with a far-side secondary), a feathered beam, a tremolo beam, a
// beam over a system break, and tuplets with a bracket, with a blanked-in curve, with the number only and on
// secondary beams.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "draw/CurrentContext.h"
#include "items/BeamEngine.h"
#include "items/CBeam.h"
#include "items/CTuplet.h"
#include "items/NoteRecord.h"
#include "platform/core/LittleEndian.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/MeterRecord.h"
#include "score/ScorePages.h"
#include "tests/items/RenderedPageTest.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/ScoreBuilders.h"

namespace {

using fixture::HeadSpec;
using fixture::Note;

fixture::Bytes BeamedNote(int time, int pos, int value, int line, int staff = 0, BYTE tuplet = 0, int dots = 0,
                          bool up = false)
{
    return Note({ .time = static_cast<int16_t>(time),
                  .pos = static_cast<uint16_t>(pos),
                  .value = static_cast<BYTE>(value),
                  .dots = static_cast<BYTE>(dots),
                  .tupletCount = tuplet,
                  .tupletNormal = static_cast<BYTE>(tuplet ? 2 : 0),
                  .stemUp = up,
                  .heads = { HeadSpec { .line = static_cast<int8_t>(line), .staffOffset = staff } } });
}

std::vector<CBarItem*> NotesOf(CTrkBar* trkBar)
{
    std::vector<CBarItem*> notes;
    for (CBarItem* item : trkBar->LiveItems()) {
        if (item->IsNote()) {
            notes.push_back(item);
        }
    }
    return notes;
}

CBeam* FirstBeam(CTrkBar* trkBar)
{
    for (CBarItem* item : trkBar->LiveItems()) {
        if (item->GetType() == kBeamItem) {
            return static_cast<CBeam*>(item);
        }
    }
    return nullptr;
}

// Beams the notes of a track measure under one manual beam (fixed beam count for a tremolo); with a count, only
// that many of its first notes.
bool BeamAll(CTrkBar* trkBar, int fixedBeams, size_t count = 256)
{
    trkBar->SetContext();
    BeamEngine& engine = GetBeamEngine();
    engine.Begin(trkBar, false, fixedBeams);
    for (CBarItem* note : NotesOf(trkBar)) {
        if (count-- == 0) {
            break;
        }
        engine.AddNote(note, trkBar);
    }
    return engine.MakeBeams(false);
}

// One manual beam from the notes of a track measure after the first `skip` into every note of the next measure.
bool BeamOverTheBarline(CTrkBar* trkBar, CTrkBar* next, size_t skip)
{
    trkBar->SetContext();
    BeamEngine& engine = GetBeamEngine();
    engine.Begin(trkBar, false, 0);
    for (CBarItem* note : NotesOf(trkBar)) {
        if (skip > 0) {
            --skip;
            continue;
        }
        engine.AddNote(note, trkBar);
    }
    for (CBarItem* note : NotesOf(next)) {
        engine.AddNote(note, next);
    }
    return engine.MakeBeams(false);
}

// A tuplet item over positions of a track measure, laid on its notes.
bool AddTuplet(CScore& score, int track, int bar, uint16_t time, uint16_t from, uint16_t to, int style, int first,
               int second)
{
    TupletTemplate tpl;
    tpl.style = static_cast<int16_t>(style);
    tpl.first = static_cast<int16_t>(first);
    tpl.second = static_cast<int16_t>(second);
    tpl.time = time;
    tpl.startPos = from;
    tpl.endPos = to;
    CTrkBar* trkBar = score.GetTrackBar(track, bar);
    trkBar->SetContext();
    if (!trkBar->AddTuplet(tpl)) {
        return false;
    }
    for (CBarItem* item : trkBar->LiveItems()) {
        if (item->GetType() == kTupletItem && item->GetPos() == from) {
            item->Flip(-1);
        }
    }
    return true;
}

std::unique_ptr<CVesDoc> MakeBeamPage()
{
    auto doc = std::make_unique<CVesDoc>();
    doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 2);
    CScore& score = *doc->GetScore();
    if (!score.BuildStructure(6, 2)) {
        return nullptr;
    }
    // 4/4: eight eighths by the meter; below, eighth, two sixteenths, eighth, and a dotted rhythm.
    {
        std::vector<fixture::Bytes> notes;
        const int lines[] = { -4, -2, 0, 2, 3, 1, -1, -3 };
        for (int i = 0; i < 8; ++i) {
            notes.push_back(BeamedNote(i * 240, 60 + i * 115, 4, lines[i]));
        }
        fixture::AddTrackItems(score, 0, 0, notes);
        fixture::AddTrackItems(score, 1, 0,
                               { BeamedNote(0, 60, 4, 2), BeamedNote(240, 290, 5, 3), BeamedNote(360, 405, 5, 4),
                                 BeamedNote(480, 520, 4, 2), BeamedNote(960, 640, 4, 1, 0, 0, 1),
                                 BeamedNote(1320, 840, 5, 3) });
    }
    // 6/8: six eighths by the meter.
    {
        CBar* bar = score.GetBar(1);
        bar->SetMeter(6, 8);
        StoreU8(bar->Meter() + MeterRecord::kGroups, 3);
        StoreU8(bar->Meter() + MeterRecord::kGroups + 1, 3);
        std::vector<fixture::Bytes> notes;
        const int lines[] = { 1, 3, 5, 2, 0, -2 };
        for (int i = 0; i < 6; ++i) {
            notes.push_back(BeamedNote(i * 240, 60 + i * 155, 4, lines[i]));
        }
        fixture::AddTrackItems(score, 0, 1, notes);
        // A triplet of eighths beamed by the meter and a triplet of quarters.
        fixture::AddTrackItems(score, 1, 1,
                               { BeamedNote(0, 60, 4, 1, 0, 3), BeamedNote(160, 200, 4, 2, 0, 3),
                                 BeamedNote(320, 340, 4, 3, 0, 3), BeamedNote(720, 560, 3, -5, 0, 3, 0, true),
                                 BeamedNote(1040, 760, 3, -4, 0, 3, 0, true),
                                 BeamedNote(1360, 940, 3, -3, 0, 3, 0, true) });
    }
    // A cross-staff beam; a tremolo beam between two half notes over a feathered beam.
    fixture::AddTrackItems(score, 0, 2,
                           { BeamedNote(0, 80, 4, -2), BeamedNote(240, 250, 4, 0), BeamedNote(480, 420, 4, 2, 1),
                             BeamedNote(720, 590, 4, 0, 1) });
    fixture::AddTrackItems(score, 0, 3, { BeamedNote(0, 100, 2, -1), BeamedNote(960, 600, 2, 1) });
    fixture::AddTrackItems(score, 1, 3,
                           { BeamedNote(0, 100, 5, 3), BeamedNote(120, 230, 5, 2), BeamedNote(240, 360, 5, 1),
                             BeamedNote(360, 490, 5, 0), BeamedNote(480, 620, 5, -1), BeamedNote(600, 750, 5, -2),
                             BeamedNote(1440, 870, 4, 1), BeamedNote(1680, 960, 4, 2) });
    // Two eighths of the next system under the beam from the measure before; sixteenths between the staves, whose
    // turned stems put the secondary beam on the far side.
    fixture::AddTrackItems(score, 1, 4, { BeamedNote(0, 80, 4, 3), BeamedNote(240, 220, 4, 4) });
    fixture::AddTrackItems(score, 0, 4,
                           { BeamedNote(960, 560, 5, -3), BeamedNote(1080, 660, 5, -1), BeamedNote(1200, 760, 5, 3, 1),
                             BeamedNote(1320, 860, 5, 1, 1) });
    // Two bracketed triplets of sixteenths numbered on their secondary beams; a quarter triplet under a curve with
    // its number blanked in.
    {
        std::vector<fixture::Bytes> notes;
        const int lines[] = { -2, -1, 0, 1, 0, -1 };
        for (int i = 0; i < 6; ++i) {
            notes.push_back(BeamedNote(i * 80, 60 + i * 75, 5, lines[i], 0, 3));
        }
        fixture::AddTrackItems(score, 0, 5, notes);
        fixture::AddTrackItems(
            score, 1, 5,
            { BeamedNote(960, 560, 3, 1, 0, 3), BeamedNote(1280, 720, 3, 2, 0, 3), BeamedNote(1600, 880, 3, 3, 0, 3) });
    }
    // The eighth triplet carries a bracket; the quarter triplet shows its number only.
    if (!AddTuplet(score, 1, 1, 0, 60, 340, 3, 3, 2) || !AddTuplet(score, 1, 1, 720, 560, 940, 0, 3, 2) ||
        !AddTuplet(score, 1, 5, 960, 560, 880, 2, 3, 2)) {
        return nullptr;
    }

    for (int track = 0; track < 2; ++track) {
        for (int bar : { 0, 1, 5 }) {
            if (!score.GetTrackBar(track, bar)->AutoBeamVoice(0)) {
                return nullptr;
            }
        }
    }
    if (!BeamAll(score.GetTrackBar(0, 2), 0) || !BeamAll(score.GetTrackBar(1, 3), 0, 6) ||
        !BeamAll(score.GetTrackBar(0, 3), 3) ||
        !BeamOverTheBarline(score.GetTrackBar(1, 3), score.GetTrackBar(1, 4), 6) ||
        !BeamAll(score.GetTrackBar(0, 4), 0)) {
        return nullptr;
    }
    CTrkBar* feathered = score.GetTrackBar(1, 3);
    feathered->SetContext();
    if (CBeam* beam = FirstBeam(feathered)) {
        beam->ToggleFeather(false);
    }
    Current() = CurrentContext {};
    return doc;
}

class BeamPage : public RenderedPageTest {
protected:
    std::unique_ptr<CVesDoc> MakePage() override { return MakeBeamPage(); }
};

TEST_F(BeamPage, RendersToPngAndPdf)
{
    for (int zoom : { 100, 200 }) {
        LayOutForZoom(*m_doc, zoom);
        const auto file = RenderFile("beams-page-" + std::to_string(zoom) + ".png");
        ASSERT_TRUE(SavePageImage(*m_doc, 0, file.string().c_str())) << file;
        EXPECT_GT(std::filesystem::file_size(file), 1000u);
    }
    const auto pdf = RenderFile("beams-page.pdf");
    EXPECT_EQ(PrintScoreToPdf(*m_doc, pdf.string().c_str()), 1);
    EXPECT_GT(std::filesystem::file_size(pdf), 1000u);
}

// A page drawn again with nothing changed in between shows the same pixels, also the first time and also where a
// beam reaches over the barline into the next measure: its end points stand over the stems of its end notes, whose
// directions a stored beam may not hold yet.
TEST(BeamPageRedraw, ABeamOverTheBarlineDrawsTheSameEveryTime)
{
    StartDrawingTest();
    CValueScope<bool> noBoxes(CBarItem::s_suppressPlaceholders, true);
    CVesDoc doc;
    doc.GetEngraving().Set(EngravingRecord::kBarsPerSystem, 2);
    CScore& score = *doc.GetScore();
    ASSERT_TRUE(score.BuildStructure(2, 1));
    doc.LayoutAllPages(FALSE);
    // An eighth at the end of the first measure and one at the start of the second under one stored beam whose
    // end directions are not set.
    fixture::AddTrackItems(score, 0, 0, { Note({ .time = 1440, .pos = 800, .value = 4, .beamed = true }) });
    fixture::Bytes beam = fixture::Item({ .type = kBeamItem, .time = 1440, .pos = 800, .storedSize = 40 });
    BYTE* primary = beam.data() + BeamRecord::kSegments;
    beam[BeamRecord::kSegmentCount] = 1;
    primary[BeamSegment::kEndBar] = 1;
    StoreU16(primary + BeamSegment::kStartPos, 800);
    StoreU16(primary + BeamSegment::kEndPos, 100);
    fixture::AddTrackItems(score, 0, 0, { beam });
    fixture::AddTrackItems(score, 0, 1, { Note({ .time = 0, .pos = 100, .value = 4, .beamed = true }) });
    for (CBarItem* item : score.GetTrackBar(0, 1)->LiveItems()) {
        if (item->IsNote()) {
            BYTE* shape = item->Rec() + NoteRecord::kShape;
            StoreU8(shape, static_cast<BYTE>(LoadU8(shape) | NoteRecord::kBeamContinues));
        }
    }
    const std::filesystem::path dir = std::filesystem::current_path() / "render";
    std::filesystem::create_directories(dir);
    auto render = [&](const char* name) {
        Current() = CurrentContext {};
        LayOutForZoom(doc, 100);
        const auto file = dir / name;
        std::filesystem::remove(file);
        EXPECT_TRUE(SavePageImage(doc, 0, file.string().c_str()));
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string first = render("beam-over-barline-1.png");
    const std::string second = render("beam-over-barline-2.png");
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == second) << "the second drawing differs from the first";
    Current() = CurrentContext {};
    GetDrawMetrics() = DrawMetrics {};
}

} // namespace
