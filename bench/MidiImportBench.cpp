// How long the import of a Standard MIDI File takes: the scan and the conversion (notes placed, transcribed, beat
// charts, page layout) into a new document, the rows taken as the dialog's OK would. A generated file of 20 tracks
// and 10,000 notes (chords, ties over barlines, triplets, a drum track, tempo and meter changes), the corpus file
// music009.mid, and the whole program printing music009.mid from the command line. The corpus cases are skipped
// where the corpus packages are not installed.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <tuple>
#include <vector>

#include "bench/PrintRun.h"
#include "document/CScoreWindowDoc.h"
#include "foundation/ErrorCode.h"
#include "midi/CMidiFile.h"
#include "midi/CMidiImport.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"
#include "tests/support/MidiCorpus.h"
#include "tests/support/MidiFileBuilder.h"

namespace {

namespace fs = std::filesystem;

fs::path CorpusFile(const char* name)
{
    for (const fs::path& file : CorpusFiles()) {
        if (file.filename() == name) {
            return file;
        }
    }
    return {};
}

/// The generated file

struct Section {
    int measures;
    int numerator;
    int denominator;
    int bpm;
};
// Sections of the tempo track, repeated until the notes end: the meter and tempo change with each.
constexpr Section kSections[] = { { 8, 4, 4, 120 }, { 4, 3, 4, 96 }, { 4, 6, 8, 132 }, { 2, 2, 4, 150 } };
constexpr int kTracks = 20;
constexpr int kNotesPerTrack = 500;
constexpr int kDrumTrack = 9;

struct Measure {
    int64_t start;
    int64_t length;
};

std::vector<Measure> Measures(int count)
{
    std::vector<Measure> measures;
    int64_t start = 0;
    for (size_t s = 0; static_cast<int>(measures.size()) < count; s = (s + 1) % std::size(kSections)) {
        const Section& section = kSections[s];
        for (int m = 0; m < section.measures; ++m) {
            const int64_t length = int64_t { 1920 } * section.numerator / section.denominator;
            measures.push_back({ start, length });
            start += length;
        }
    }
    return measures;
}

MidiTrackBytes TempoTrack(const std::vector<Measure>& measures)
{
    MidiTrackBytes track;
    track.Meta(0, 0x03, "Generated");
    int64_t last = 0;
    size_t m = 0;
    for (size_t s = 0; m < measures.size(); s = (s + 1) % std::size(kSections)) {
        const Section& section = kSections[s];
        int power = 0;
        while ((1 << power) < section.denominator) {
            ++power;
        }
        const int clocks = section.denominator == 8 ? 36 : 24;
        const uint32_t micro = 60000000u / static_cast<uint32_t>(section.bpm);
        const auto delta = static_cast<uint32_t>(measures[m].start - last);
        track.Meta(delta, 0x58, { section.numerator, power, clocks, 8 });
        track.Meta(
            0, 0x51,
            { static_cast<int>(micro >> 16), static_cast<int>((micro >> 8) & 0xFF), static_cast<int>(micro & 0xFF) });
        last = measures[m].start;
        m += static_cast<size_t>(section.measures);
    }
    return track.End(static_cast<uint32_t>(measures.back().start + measures.back().length - last));
}

struct GeneratedNote {
    int64_t time;
    bool on;
    int key;
};

// One instrument's part: each measure takes one of four figures by its number and the track's: three-note chords
// on the beats, quarter-note triplets, a long note tied over the barline into the next measure, running eighths.
// The drum track plays bass drum and snare in eighths.
MidiTrackBytes Part(int t, const std::vector<Measure>& measures)
{
    const int channel = t == kDrumTrack ? 9 : t % 16 == 9 ? 15 : t % 16;
    const int base = 36 + (t * 7) % 40;
    std::vector<GeneratedNote> events;
    int notes = 0;
    auto add = [&](int64_t start, int64_t length, int key) {
        if (notes < kNotesPerTrack) {
            events.push_back({ start, true, key });
            events.push_back({ start + length, false, key });
            ++notes;
        }
    };
    for (size_t m = 0; m < measures.size() && notes < kNotesPerTrack; ++m) {
        const int64_t start = measures[m].start;
        const int64_t length = measures[m].length;
        if (t == kDrumTrack) {
            for (int64_t at = 0; at < length; at += 240) {
                add(start + at, 120, at % 480 == 0 ? 36 : 38);
            }
            continue;
        }
        switch ((static_cast<int>(m) + t) % 4) {
        case 0:
            for (int64_t at = 0; at < length; at += 480) {
                for (int k : { 0, 4, 7 }) {
                    add(start + at, 440, base + k + static_cast<int>(at / 480) % 3);
                }
            }
            break;
        case 1:
            for (int64_t at = 0; at + 960 <= length; at += 960) {
                for (int i = 0; i < 3; ++i) {
                    add(start + at + 320 * i, 300, base + 2 * i);
                }
            }
            break;
        case 2:
            // From the measure's last beat on over the barline.
            add(start, length - 480, base + 5);
            add(start + length - 480, 960, base + 7);
            break;
        default:
            for (int64_t at = 0; at < length; at += 240) {
                add(start + at, 220, base + static_cast<int>(at / 240) % 8);
            }
            break;
        }
    }
    // In time order, a note's end before another's start at the same tick.
    std::stable_sort(events.begin(), events.end(), [](const GeneratedNote& a, const GeneratedNote& b) {
        return std::make_tuple(a.time, a.on) < std::make_tuple(b.time, b.on);
    });
    MidiTrackBytes track;
    track.Meta(0, 0x03,
               t == kDrumTrack ? "Drums"
               : t % 3 == 0    ? "Piano " + std::to_string(t + 1)
                               : "Part " + std::to_string(t + 1));
    track.Event(0, { 0xC0 | channel, (t * 5) % 128 });
    int64_t last = 0;
    for (const GeneratedNote& e : events) {
        const auto delta = static_cast<uint32_t>(e.time - last);
        if (e.on) {
            track.NoteOn(delta, channel, e.key, 64 + (e.key % 5) * 10);
        } else {
            track.NoteOff(delta, channel, e.key);
        }
        last = e.time;
    }
    return track.End();
}

std::vector<uint8_t> GeneratedFile()
{
    // Enough measures for the busiest figures to reach 500 notes a track.
    const std::vector<Measure> measures = Measures(200);
    std::vector<MidiTrackBytes> tracks { TempoTrack(measures) };
    for (int t = 0; t < kTracks; ++t) {
        tracks.push_back(Part(t, measures));
    }
    return MidiImage(1, 480, tracks);
}

void Import(benchmark::State& state, const std::vector<uint8_t>& image)
{
    int measures = 0;
    int notes = 0;
    int staves = 0;
    for (auto _ : state) {
        CMidiFile file;
        file.SetImage(image.data(), image.size());
        ImportState rows;
        CScoreWindowDoc doc;
        if (CMidiImport::Scan(file, &rows) != kErrNone || CMidiImport::Convert(file, rows, &doc) != kErrNone) {
            state.SkipWithError("the import failed");
            return;
        }
        measures = doc.GetScore()->GetBarCount();
        staves = doc.GetScore()->GetTrackCount();
        notes = 0;
        for (const ImportRow& row : rows.rows) {
            notes += row.import ? row.total.notes : 0;
        }
    }
    state.counters["measures"] = measures;
    state.counters["notes"] = notes;
    state.counters["staves"] = staves;
}

void ImportGeneratedFile(benchmark::State& state)
{
    Import(state, GeneratedFile());
}
BENCHMARK(ImportGeneratedFile)->Unit(benchmark::kMillisecond);

void ImportCorpusFile(benchmark::State& state)
{
    const fs::path path = CorpusFile("music009.mid");
    if (path.empty()) {
        state.SkipWithError("the MIDI corpus is not installed");
        return;
    }
    Import(state, ReadBytes(path));
}
BENCHMARK(ImportCorpusFile)->Unit(benchmark::kMillisecond);

// `brevano /p music009.mid` as a whole process, from the program's start to the PDF beside the file and its exit.
void PrintCorpusFile(benchmark::State& state)
{
    const fs::path source = CorpusFile("music009.mid");
    if (source.empty()) {
        state.SkipWithError("the MIDI corpus is not installed");
        return;
    }
    const fs::path dir = fs::temp_directory_path() / ("brevano-midi-print-bench-" + std::to_string(getpid()));
    fs::create_directories(dir / "config");
    const fs::path copy = dir / source.filename();
    fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
    for (auto _ : state) {
        if (!RunPrintCommand(dir / "config", copy)) {
            state.SkipWithError("the print run failed");
            break;
        }
    }
    state.counters["pdf_kB"] =
        fs::exists(dir / "music009.pdf") ? static_cast<double>(fs::file_size(dir / "music009.pdf")) / 1024.0 : 0.0;
    fs::remove_all(dir);
}
BENCHMARK(PrintCorpusFile)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
