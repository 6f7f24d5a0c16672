#pragma once
// Builders for score fixtures: a score's structure made through its own arrays (tracks, pages, systems with one staff
// per track, measures laid out across their systems, a track measure per track and measure), item records put into
// measures and track measures, the full document fixture the file tests use, the MIDI port list of the machine, and
// a walker that finds every chunk of a written document file.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/WinTypes.h"
#include "tests/support/ItemBuilders.h"

class CBar;
class CLine;
class CPage;
class CScore;
class CTrack;
class CVesDoc;

namespace fixture {

// Builds the structure of an empty score; Finish numbers and links it as a read score would be.
class ScoreBuilder {
public:
    explicit ScoreBuilder(CScore& score) : m_score(score) {}

    // A track with a name and every voice on one port, channel and patch. Tracks come before systems.
    CTrack* AddTrack(const char* name, int16_t port = 0, int16_t channel = 0, int32_t patch = -1);
    // A page with the document's page geometry; its index.
    int AddPage();
    // A system at the end of the score on the page, holding `bars` new measures of equal width across
    // left..left+width, one staff per track; its index.
    int AddLine(int page, int bars, int32_t left = 40, int32_t width = 600, int16_t space = 6);
    // Counts, numbering, links and margins.
    void Finish();

private:
    CScore& m_score;
};

// Puts a stored item record into a measure's own item array (memory form made here).
void AddBarItem(CBar& bar, const Bytes& stored);
// Puts stored item records into the track measure of a track and measure, each at the place for its time.
void AddTrackItems(CScore& score, int track, int bar, const std::vector<Bytes>& stored);

/// Records of particular kinds
// A tempo mark at a time showing the number.
Bytes Tempo(int16_t time, int16_t number);
// An ending (jumper kind 9) at time 0.
Bytes Ending();
// A page text on a page with a short text and one font.
Bytes PageText(int16_t page, const char* text, int16_t font);
// Adds a page text from its stored record to the score.
void AddPageText(CScore& score, const Bytes& stored);
// A lyric line of a track with a text in one font run and `syllables` syllables.
Bytes LyricLine(BYTE track, const char* text, int16_t font, int syllables);
// A patch-change expression of a voice with a patch value.
Bytes PatchExpression(int16_t time, BYTE voice, uint32_t patch);

// The machine's output ports for the life of the scope: {id, name} with every channel enabled; the old list comes
// back afterwards.
class PortListScope {
public:
    struct Port {
        int16_t id;
        const char* name;
        uint16_t mask { 0xFFFF };
    };
    explicit PortListScope(const std::vector<Port>& ports);
    ~PortListScope();
    PortListScope(const PortListScope&) = delete;
    PortListScope& operator=(const PortListScope&) = delete;
    // Replaces the list while the scope lasts.
    void Set(const std::vector<Port>& ports);

private:
    std::vector<BYTE> m_saved;
};

// The document of the file tests: 2 tracks on ports 1 and 2, 2 pages, 3 systems (2 + 1 measures... see the source),
// beat charts, a tempo mark and an ending, notes, rests and a patch-change expression, page texts, a lyric line, fonts,
// device and patch tables, title texts, changed engraving settings and allotment table, a font map and printer
// bytes. Expects ports 1 "Synth A" and 2 "Synth B" on the machine (FixturePorts). Made through CVesDoc::Make: the
// editor's document where the floors are connected, the model's in the model's tests.
std::unique_ptr<CVesDoc> MakeFixtureDocument();
std::vector<PortListScope::Port> FixturePorts();
// Counts of the fixture.
constexpr int kFixtureTracks = 2;
constexpr int kFixturePages = 2;
constexpr int kFixtureLines = 3;
constexpr int kFixtureBars = 7;

// The bytes a document writes.
Bytes SaveToBytes(CVesDoc& doc);
// Reads bytes into the document (raising what the reader raises).
void ReadFromBytes(CVesDoc& doc, const Bytes& bytes);

// One chunk of a written document file: its tag, where it starts, its size (nested data included) and how deep it
// is nested (0 for the chunks of the file, 1 for the staves of a system and the items of a measure).
struct ChunkSpan {
    std::string tag;
    size_t offset { 0 };
    size_t size { 0 };
    int depth { 0 };
};
// Every chunk of a document file in file order, found from the layout alone (not by the reader under test).
std::vector<ChunkSpan> WalkDocument(const Bytes& file);

} // namespace fixture
