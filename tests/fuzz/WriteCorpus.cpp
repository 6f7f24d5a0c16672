// Writes the seed corpus of every fuzz target, and the inputs rebuilt from faults that fuzzing once found, from the
// test fixtures and the program's own writers. Run it again when a writer or a fixture changes:
//     fuzz_write_corpus <source>/tests/fuzz <source>/resources
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include <sstream>

#include "document/FloorLinks.h"
#include "draw/CFontArray.h"
#include "draw/CPrinterSetup.h"
#include "edit/CClipboard.h"
#include "edit/ClipboardRecord.h"
#include "edit/CopySelection.h"
#include "foundation/Profile.h"
#include "foundation/ResString.h"
#include "items/CSuffix.h"
#include "items/NoteRecord.h"
#include "midi/CMidiFileWriter.h"
#include "platform/core/LittleEndian.h"
#include "platform/file/CFile.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/ImageFile.h"
#include "platform/mem/GlobalMemory.h"
#include "platform/registry/Registry.h"
#include "score/AllotTable.h"
#include "score/CBarItem.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemRecord.h"
#include "tests/fuzz/LibraryKinds.h"
#include "tests/fuzz/RecordArrayKinds.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/ScoreBuilders.h"

namespace fs = std::filesystem;
using fixture::Bytes;

namespace {

fs::path g_root;

void Put(const char* folder, const std::string& target, const std::string& name, const Bytes& bytes)
{
    const fs::path dir = g_root / folder / target;
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::printf("%s/%s/%s: %zu bytes\n", folder, target.c_str(), name.c_str(), bytes.size());
}

Bytes FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A chunk of a document file, the first byte choosing its record-array class.
Bytes ArrayInput(fuzz::RecordArrayKind kind, const Bytes& file, const fixture::ChunkSpan& span)
{
    Bytes input { static_cast<BYTE>(kind) };
    input.insert(input.end(), file.begin() + static_cast<long>(span.offset),
                 file.begin() + static_cast<long>(span.offset + span.size));
    return input;
}

const fixture::ChunkSpan* FindSpan(const std::vector<fixture::ChunkSpan>& spans, const std::string& tag)
{
    for (const fixture::ChunkSpan& s : spans) {
        if (s.tag == tag) {
            return &s;
        }
    }
    return nullptr;
}

// The file with one stored record added at the end of an item-array chunk (its count and length grown to match).
Bytes WithRecordAppended(const Bytes& file, const fixture::ChunkSpan& chunk, const Bytes& record)
{
    Bytes out = file;
    BYTE* head = out.data() + chunk.offset;
    const size_t end = chunk.offset + 12 + static_cast<size_t>(LoadI32(head + 8));
    StoreI16(head + 6, static_cast<int16_t>(LoadI16(head + 6) + 1));
    StoreI32(head + 8, LoadI32(head + 8) + static_cast<int32_t>(record.size()));
    out.insert(out.begin() + static_cast<long>(end), record.begin(), record.end());
    return out;
}

void WriteDocuments()
{
    Put("corpus", "document", "fixture.brv", fixture::SaveToBytes(*fixture::MakeFixtureDocument()));
    CVesDoc empty;
    Put("corpus", "document", "new-document.brv", fixture::SaveToBytes(empty));

    // A page record among a measure's own items, which was built as a page and then drawn as a bar item; a
    // 16-byte dynamic among the page texts, which was built as a page text whose text lay past the record. Both
    // are put into the file by hand: the program no longer holds such records.
    const Bytes fixtureFile = fixture::SaveToBytes(*fixture::MakeFixtureDocument());
    const std::vector<fixture::ChunkSpan> spans = fixture::WalkDocument(fixtureFile);
    Put("regressions", "document", "page-record-in-measure-items.brv",
        WithRecordAppended(fixtureFile, *FindSpan(spans, "BDAT"), fixture::Item({ .type = kPageItem })));
    Put("regressions", "document", "dynamic-record-in-page-texts.brv",
        WithRecordAppended(fixtureFile, *FindSpan(spans, "PGTX"), fixture::Item({ .type = kDynamicItem })));
}

void WriteRecordArrays()
{
    const Bytes file = fixture::SaveToBytes(*fixture::MakeFixtureDocument());
    const std::vector<fixture::ChunkSpan> spans = fixture::WalkDocument(file);
    for (int kind = 0; kind < fuzz::kRecordArrayKindCount; ++kind) {
        const std::string tag = fuzz::kRecordArrayTags[kind];
        if (const fixture::ChunkSpan* span = FindSpan(spans, tag)) {
            Put("corpus", "record_arrays", tag + ".chunk",
                ArrayInput(static_cast<fuzz::RecordArrayKind>(kind), file, *span));
        }
    }
    CSelect selection;
    CMemFile selectionChunk;
    selection.Write(selectionChunk, MakeTag("SELE"));
    Bytes input { fuzz::kSelection };
    input.insert(input.end(), selectionChunk.Data().begin(), selectionChunk.Data().end());
    Put("corpus", "record_arrays", "SELE.chunk", input);

    // The two item arrays over records of kinds that do not live there.
    auto arrayInput = [](fuzz::RecordArrayKind kind, const char* tag, const Bytes& record) {
        Bytes input { static_cast<BYTE>(kind), 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0 };
        std::copy(tag, tag + 4, input.begin() + 1);
        StoreI32(input.data() + 9, static_cast<int32_t>(record.size()));
        input.insert(input.end(), record.begin(), record.end());
        return input;
    };
    Put("regressions", "record_arrays", "page-record-in-measure-items.chunk",
        arrayInput(fuzz::kMeasureItems, "BDAT", fixture::Item({ .type = kPageItem })));
    Put("regressions", "record_arrays", "dynamic-record-in-page-texts.chunk",
        arrayInput(fuzz::kPageTexts, "PGTX", fixture::Item({ .type = kDynamicItem })));
}

void WriteDocumentChunks()
{
    const Bytes file = fixture::SaveToBytes(*fixture::MakeFixtureDocument());
    const std::vector<fixture::ChunkSpan> spans = fixture::WalkDocument(file);
    auto chunk = [&](const char* tag) {
        const fixture::ChunkSpan* span = FindSpan(spans, tag);
        return span ? Bytes(file.begin() + static_cast<long>(span->offset),
                            file.begin() + static_cast<long>(span->offset + span->size))
                    : Bytes {};
    };
    Put("corpus", "font_map", "fixture.chunk", chunk("FMAP"));
    Put("corpus", "printer_chunk", "fixture.chunk", chunk("RPNT"));
    CPrinterSetup setup;
    CMemFile current;
    setup.WriteChunk(current);
    Put("corpus", "printer_chunk", "current-printer.chunk", current.Data());
    // Settings long enough to apply, naming the program's printer and one that is not installed.
    for (const char* printer : { CPrinterSetup::kPdfPrinterName, "Elsewhere" }) {
        Bytes settings(8 + 220, 0);
        std::copy(std::begin("RPNT"), std::end("RPNT") - 1, settings.begin());
        StoreU32(settings.data() + 4, 220);
        std::copy(printer, printer + std::char_traits<char>::length(printer), settings.begin() + 8);
        Put("corpus", "printer_chunk", std::string("settings-") + printer + ".chunk", settings);
    }
}

void WriteSettings()
{
    const fs::path folder = fs::temp_directory_path() / "brevano-corpus-settings";
    fs::remove_all(folder);
    fs::create_directories(folder);
    SetRegistryStoreFolder(folder.string());
    ReloadRegistryStore();
    WriteProfileDword("Settings", "Zoom", 150);
    WriteProfileText("Settings", "Name", "Score \"one\"\t\\ two");
    WriteProfileText("Recent File List", "File1", "/home/user/scores/a.brv");
    Put("corpus", "settings_store", "program-written.txt", FileBytes(folder / "HKEY_CURRENT_USER.txt"));
    SetRegistryStoreFolder("");
    fs::remove_all(folder);
}

void WriteResources(const fs::path& resources)
{
    for (const char* name : { "dialogs.txt", "keysig-dialog.txt", "fontmap.txt" }) {
        Put("corpus", "dialog_templates", name, FileBytes(resources / name));
    }
    Put("corpus", "resource_texts", "strings.txt", FileBytes(resources / "strings.txt"));

    const fs::path png = fs::temp_directory_path() / "brevano-corpus-picture.png";
    for (int width : { 1, 4, 17 }) {
        HBITMAP bitmap = CreateImageBitmap(width, 3);
        const BitmapPixels px = GetBitmapPixels(bitmap);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < width; ++x) {
                px.bits[y * px.stride + x] = 0xFF000000u | static_cast<uint32_t>(x * 0x102030 + y * 0x40);
            }
        }
        SaveBitmapAsPng(bitmap, png.c_str());
        DeleteObject(bitmap);
        Put("corpus", "png_pictures", "picture-" + std::to_string(width) + "x3.png", FileBytes(png));
    }
    fs::remove(png);
}

// Blocks Copy writes: everything of the fixture's tracks, and one note.
void WriteClipboardBlocks()
{
    auto doc = fixture::MakeFixtureDocument();
    auto copied = [&doc]() {
        if (!CopySelectionToClipboard(doc.get())) {
            return Bytes {};
        }
        HGLOBAL block = TheClipboard().GetBlock();
        const BYTE* bytes = static_cast<const BYTE*>(GlobalLock(block));
        Bytes out(bytes, bytes + GlobalSize(block));
        GlobalUnlock(block);
        return out;
    };
    doc->GetSelection()->SelectTracks(0, doc->GetScore()->GetTrackCount() - 1, FALSE);
    Put("corpus", "clipboard_block", "all-tracks.vecb", copied());
    doc->GetSelection()->Clear();
    CTrkBar* trkBar = doc->GetScore()->GetTrackBar(0, 0);
    for (CBarItem* rec : fixture::Records(*trkBar)) {
        if (rec->GetType() == kNoteItem) {
            doc->GetSelection()->SelectItem(rec, CSelect::kWholeItem, trkBar);
            break;
        }
    }
    Put("corpus", "clipboard_block", "one-note.vecb", copied());
    TheClipboard().Clear();

    // The same blocks pasted: Paste at the first measure of the first track, Merge at the second measure of the
    // second track.
    doc->GetSelection()->Clear();
    doc->GetSelection()->SelectTracks(0, doc->GetScore()->GetTrackCount() - 1, FALSE);
    const Bytes all = copied();
    doc->GetSelection()->Clear();
    for (BYTE choice : { BYTE { 0x00 }, BYTE { 0x07 } }) {
        Bytes input { choice };
        input.insert(input.end(), all.begin(), all.end());
        Put("corpus", "clipboard_paste", choice == 0 ? "paste-all-tracks.input" : "merge-all-tracks.input", input);
    }
    // A copied note that claims 130 heads in a record of one: pasted, it made a score whose file was refused.
    {
        using namespace ClipboardRecord;
        Bytes input { 0x02 };
        input.insert(input.end(), all.begin(), all.end());
        BYTE* block = input.data() + 1;
        BYTE* at = block + kSize + LoadU32(block + kBarsLength);
        BYTE* const end = at + LoadU32(block + kTracksLength);
        BYTE* note = nullptr;
        while (note == nullptr && at < end) {
            BYTE* const itemsEnd = at + kTrkBarSize + LoadU32(at + kObjectWord + 8);
            for (BYTE* item = at + kTrkBarSize; note == nullptr && item < itemsEnd;
                 item += LoadI16(item + kObjectWord + ItemRecord::kSize)) {
                if (item[kObjectWord + ItemRecord::kType] == kNoteItem) {
                    note = item + kObjectWord;
                }
            }
            at = itemsEnd;
        }
        if (note != nullptr) {
            note[NoteRecord::kHeadCount] = 130;
            Put("regressions", "clipboard_paste", "note-heads-past-record.input", input);
        }
    }
    TheClipboard().Clear();
}

// Standard MIDI Files: the fixture score as Export writes it, and small files of format 0 and 1 made by hand with
// a track name, a tempo, a meter, a key, notes on two channels and a lyric.
void WriteMidiFiles()
{
    auto doc = fixture::MakeFixtureDocument();
    std::ostringstream exported;
    if (CMidiFileWriter().Write(exported, doc->GetScore(), false) == CMidiFileWriter::kDone) {
        const std::string bytes = exported.str();
        Put("corpus", "midi_file", "fixture-exported.mid", Bytes(bytes.begin(), bytes.end()));
    }
    const Bytes events = {
        0x00, 0xFF, 0x03, 0x05, 'P', 'i', 'a', 'n', 'o',             // track name
        0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,                     // 120 a minute
        0x00, 0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08,               // 3/4
        0x00, 0xFF, 0x59, 0x02, 0x02, 0x00,                           // D major
        0x00, 0x90, 0x3C, 0x60, 0x00, 0x91, 0x30, 0x50,               // notes on channels 1 and 2
        0x00, 0xFF, 0x05, 0x02, 'l', 'a',                             // lyric
        0x83, 0x60, 0x80, 0x3C, 0x00, 0x00, 0x81, 0x30, 0x00,         // a quarter later, off
        0x00, 0x90, 0x48, 0x60, 0x87, 0x40, 0x90, 0x48, 0x00,         // a half note
        0x00, 0xFF, 0x2F, 0x00,
    };
    auto track = [](const Bytes& data) {
        Bytes chunk { 'M', 'T', 'r', 'k', 0, 0, 0, 0 };
        chunk[4] = static_cast<BYTE>(data.size() >> 24);
        chunk[5] = static_cast<BYTE>(data.size() >> 16);
        chunk[6] = static_cast<BYTE>(data.size() >> 8);
        chunk[7] = static_cast<BYTE>(data.size());
        chunk.insert(chunk.end(), data.begin(), data.end());
        return chunk;
    };
    for (int format : { 0, 1 }) {
        const int tracks = format == 0 ? 1 : 2;
        Bytes file { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, static_cast<BYTE>(format), 0, static_cast<BYTE>(tracks),
                     0x01, 0xE0 };
        for (int t = 0; t < tracks; ++t) {
            const Bytes chunk = track(events);
            file.insert(file.end(), chunk.begin(), chunk.end());
        }
        Put("corpus", "midi_file", "format-" + std::to_string(format) + ".mid", file);
    }
}

// The MIDI settings as the target takes them: the block stored at its own size, two inputs and three outputs
// chosen, one of them a device the machine does not have and one named twice.
void WriteMidiSettings()
{
    CPreferences prefs;
    prefs.SetDefaults();
    Bytes input { 0, 2, 0, 4, 0 };
    input.insert(input.end(), prefs.GetBlock(), prefs.GetBlock() + CPreferences::kBlockSize);
    const char* names = "Keys\nSynth B\nPads\nMissing\nKeys\nSynth A\n\nSynth B";
    input.insert(input.end(), names, names + std::char_traits<char>::length(names));
    Put("corpus", "midi_settings", "chosen-ports.input", input);
    Bytes damaged { 40, 0xFF, 0xFF, 1, 0 };
    damaged.insert(damaged.end(), prefs.GetBlock(), prefs.GetBlock() + CPreferences::kBlockSize - 40);
    Put("corpus", "midi_settings", "short-block-long-count.input", damaged);
}

} // namespace

// Library files as the classes write them, each after the byte that picks the library they are read into.
void WriteLibraryFiles(const fs::path& resources)
{
    auto put = [](int kind, const char* name, const CLibrary& library) {
        CMemFile file;
        library.WriteTo(file);
        Bytes bytes { static_cast<unsigned char>(kind) };
        bytes.insert(bytes.end(), file.Data().begin(), file.Data().end());
        Put("corpus", "library_files", name, bytes);
    };
    put(0, "base-empty.lib", *fuzz::MakeLibrary(0));
    CAllotLib allotments;
    put(1, "medium-allotments.lib", allotments);
    BYTE wide[kAllotTableSize];
    SetBuiltInAllotTable(wide);
    StoreI16(wide, 240);
    allotments.AddEntry(wide);
    put(1, "two-allotments.lib", allotments);
    auto fonted = fuzz::MakeLibrary(2);
    const BYTE entry[4] = { 1, 0, 2, 0 };
    fonted->AddEntry(entry);
    fonted->GetFonts()->AddFont(1, "Serif");
    fonted->GetFonts()->AddFont(2, "Sans");
    put(2, "fonted.lib", *fonted);

    // Chord libraries: the built-in triad alone, a minor seventh of two elements after it, and suffix records
    // damaged in each field the reader checks (the record of the triad file starts at byte 44, its size word).
    CChordLib chords;
    put(3, "chord-triad.lib", chords);
    alignas(8) BYTE memory[ItemRecord::kObjectWord + SuffixRecord::kElements + 2 * SuffixRecord::Element::kSize] {};
    auto* m7 = new (memory) CSuffix;
    const int tones[] = { 0, 3, 7, 10 };
    m7->SetChord(0, 4, tones);
    m7->SetSize(static_cast<int16_t>(ItemRecord::kObjectWord + SuffixRecord::kElements));
    for (BYTE piece : { 1, 16 }) {
        BYTE* element = m7->AddElement();
        FontSpec { 0, 12, 0, 0 }.Store(element + SuffixRecord::Element::kFont);
        element[SuffixRecord::Element::kPiece] = piece;
    }
    chords.AddEntry(m7);
    put(3, "chord-minor-seventh.lib", chords);
    CMemFile file;
    CChordLib().WriteTo(file);
    const Bytes triad(file.Data().begin(), file.Data().end());
    constexpr size_t kRecord = 44;
    auto damaged = [&](const char* name, const std::function<void(Bytes&)>& change) {
        Bytes bytes = triad;
        change(bytes);
        bytes.insert(bytes.begin(), 3);
        Put("corpus", "library_files", name, bytes);
    };
    damaged("chord-suffix-size-0.lib", [](Bytes& b) { StoreI16(b.data() + kRecord, 0); });
    damaged("chord-suffix-size-43.lib", [](Bytes& b) {
        StoreI16(b.data() + kRecord, 43);
        StoreI32(b.data() + kRecord - 4, 43);
        b.erase(b.begin() + kRecord + 43);
    });
    damaged("chord-suffix-size-58-with-2-elements.lib", [](Bytes& b) {
        StoreI16(b.data() + kRecord, 58);
        StoreI32(b.data() + kRecord - 4, 58);
        b[kRecord + SuffixRecord::kElementCount] = 2;
        b.insert(b.begin() + kRecord + 44, 14, 0);
    });
    damaged("chord-suffix-13-tones.lib", [](Bytes& b) { b[kRecord + SuffixRecord::kToneCount] = 13; });
    damaged("chord-suffix-root-offset-12.lib", [](Bytes& b) { b[kRecord + SuffixRecord::kRootOffset] = 12; });

    CExprLib expressions;
    expressions.AddBuiltInEntries();
    put(4, "expressions.lib", expressions);

    // A music-font map library with one code redirected to a character of a named font.
    CFontLib maps;
    const BYTE redirected[10] = { 1, 0, 'x', 0, 2, 0, 5, 0, 0xF9, 0xFF };
    maps.SetEntry(65, redirected);
    put(5, "font-map.lib", maps);

    // The shipped drum map and instruments, as the library classes wrote them.
    for (const auto& [kind, name, shipped] : { std::tuple { 6, "gm-drum-map.lib", "GM Drum Map.lib" },
                                               std::tuple { 7, "orchestra.lib", "Orchestra.lib" } }) {
        std::ifstream in(resources / "libraries" / shipped, std::ios::binary);
        Bytes bytes { static_cast<unsigned char>(kind) };
        bytes.insert(bytes.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        Put("corpus", "library_files", name, bytes);
    }
}

void WriteInstrumentFiles(const fs::path& resources)
{
    // Byte 0: 0 reads the whole file; odd imports the instruments its bits 1-7 pick; 2 reads an instrument map.
    const auto put = [](const std::string& name, char mode, const std::string& text) {
        Bytes bytes { static_cast<unsigned char>(mode) };
        bytes.insert(bytes.end(), text.begin(), text.end());
        Put("corpus", "instrument_definitions", name, bytes);
    };
    const Bytes master = FileBytes(resources / "MASTER.INS");
    const std::string shipped(master.begin(), master.end());
    put("master.input", 0, shipped);
    put("master-import-drums.input", 5, shipped);
    const std::string three = ".Patch Names\r\n[General MIDI]\r\n0=Grand\r\n[Alpha Patches]\r\nBasedOn=Beta Patches\r\n"
                              "0=Alpha grand\r\n200=Past the end\r\n[Beta Patches]\r\n5=Beta lead\r\n"
                              ".Note Names\n[Alpha Drums]\n36=Kick\n[0..127]\n1=None\n"
                              ".Controller Names\n[Standard]\n7=Volume\n[Beta Controls]\n1=Wobble\n"
                              ".RPN Names\n[Standard]\n0=Bend range\n.NRPN Names\n[Beta NRPN]\n300=Cutoff\n"
                              ".Instrument Definitions\n[<default>]\nPatch[*]=Alpha Patches\n"
                              "[Alpha]\nPatch[*]=Alpha Patches\nKey[0,*]=Alpha Drums\nDrum[*,*]=y\nDrum[0,3]=0\n"
                              "[Beta]\nBankSelMethod=2\nControl=Beta Controls\nNRPN=Beta NRPN\nPatch[16383]=Beta Patches\n"
                              "Patch[70000]=Beta Patches\n[Gamma ]\nUsesNotesAsControllers=1\nPatch[1]=General MIDI \n";
    put("three-instruments.input", 0, three);
    put("three-instruments-import-two.input", 7, three);
    put("instrument-map.input", 2,
        "; Brevano Instrument Assignments.\r\n513=Beta\r\n9=General MIDI\n10=beta\n-1=Beta\n16=Beta\n"
        "2147483647=Beta\n8388367=Beta\n");
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <tests/fuzz folder> <resources folder>\n", argv[0]);
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    g_root = argv[1];
    ConnectFloors();
    RegisterStringTable();
    fixture::PortListScope ports(fixture::FixturePorts());
    WriteDocuments();
    WriteRecordArrays();
    WriteDocumentChunks();
    WriteSettings();
    WriteResources(argv[2]);
    WriteClipboardBlocks();
    WriteMidiFiles();
    WriteMidiSettings();
    WriteLibraryFiles(argv[2]);
    WriteInstrumentFiles(argv[2]);
    return 0;
}
