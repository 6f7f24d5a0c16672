// Reference pages: scores that each show one side of engraving (a song with its words, a piano's two hands, a 6/8
// jig, a six-staff band score over several pages, two files of the MIDI corpus), imported as File > Open imports
// them, printed by the print job a person runs into the PDF they get (its fonts, heads and printer drawing), and
// each page of the PDF turned into a picture at 100 dpi by pdftoppm. Each page is compared with the picture kept
// beside this source (tests/reference/pages/); every page, and on a difference a diff picture, is written into the
// build folder's reference-pages/ for a person to look at. A kept picture is replaced only after a person has looked at the new
// page. The same scores are checked for collisions: items of different staves and systems keep clear of each
// other, and tempo marks, tuplets and syllables keep off the notes and off each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "InstrMgr/CChordLib.h"
#include "InstrMgr/CLibrary.h"
#include "app/CLibraryPart.h"
#include "app/CShellPart.h"
#include "app/ProgramParts.h"
#include "app/CScorePrint.h"
#include "document/CScoreWindowDoc.h"
#include "draw/CArtist.h"
#include "draw/CMeasureScope.h"
#include "draw/CurrentContext.h"
#include "draw/DrawDCScope.h"
#include "draw/DrawSettings.h"
#include "edit/CChordTool.h"
#include "edit/CJustifyTask.h"
#include "edit/CLyricTask.h"
#include "edit/CLyricWnd.h"
#include "foundation/CValueScope.h"
#include "foundation/ResString.h"
#include "items/CBeam.h"
#include "items/CEnding.h"
#include "items/CLyric.h"
#include "items/CLyricLine.h"
#include "items/CNote.h"
#include "items/CRawHead.h"
#include "items/CTie.h"
#include "items/CTuplet.h"
#include "items/ChordRecord.h"
#include "items/LyricLineRecord.h"
#include "items/LyricRecord.h"
#include "items/LyricTokens.h"
#include "items/PitchSpelling.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CDialog.h"
#include "platform/gdi/CDC.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CItemArray.h"
#include "score/CLine.h"
#include "score/CLyricArray.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CSelect.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ContextScope.h"
#include "score/ItemFactory.h"
#include "score/ItemList.h"
#include "score/ItemTypes.h"
#include "score/ScorePages.h"
#include "tests/items/RenderedPageTest.h"
#include "tests/platform/WinTestSupport.h"
#include "tests/support/MidiCorpus.h"
#include "tests/support/MidiFileBuilder.h"

namespace fs = std::filesystem;

namespace {

constexpr UINT kSelectAll = 57642;

constexpr int kQuarter = 480;

// Notes of one track in absolute ticks; written as a track chunk in time order (offs before ons at one time).
class Part {
public:
    Part(int channel, const std::string& name, int program) : m_channel(channel)
    {
        m_track.Meta(0, 0x03, name);
        m_track.Event(0, { 0xC0 | channel, program });
    }
    // A run of notes one after another from `at`: key 0 is a rest; a lyric is given to each note in turn.
    int Run(int at, const std::vector<std::pair<int, int>>& notes, const std::vector<std::string>& lyrics = {})
    {
        size_t syllable = 0;
        for (const auto& [key, length] : notes) {
            if (key != 0) {
                Note(at, key, length, syllable < lyrics.size() ? lyrics[syllable] : std::string {});
                ++syllable;
            }
            at += length;
        }
        return at;
    }
    void Note(int at, int key, int length, const std::string& lyric = {})
    {
        m_events.push_back({ at, 1, key, lyric });
        m_events.push_back({ at + length, 0, key, {} });
    }
    MidiTrackBytes Bytes()
    {
        std::stable_sort(m_events.begin(), m_events.end(), [](const Event& a, const Event& b) {
            return a.time != b.time ? a.time < b.time : a.on < b.on;
        });
        int now = 0;
        for (const Event& e : m_events) {
            const auto delta = static_cast<uint32_t>(e.time - now);
            now = e.time;
            if (e.on != 0) {
                if (!e.lyric.empty()) {
                    m_track.Meta(delta, 0x05, e.lyric);
                    m_track.NoteOn(0, m_channel, e.key, 80);
                } else {
                    m_track.NoteOn(delta, m_channel, e.key, 80);
                }
            } else {
                m_track.NoteOff(delta, m_channel, e.key);
            }
        }
        return m_track.End(0);
    }

private:
    struct Event {
        int time;
        int on;
        int key;
        std::string lyric;
    };
    int m_channel;
    MidiTrackBytes m_track;
    std::vector<Event> m_events;
};

MidiTrackBytes TempoTrack(const std::string& title, std::initializer_list<int> meter, int microsPerQuarter)
{
    MidiTrackBytes tempo;
    tempo.Meta(0, 0x03, title);
    tempo.Meta(0, 0x58, meter);
    tempo.Meta(0, 0x51,
               { (microsPerQuarter >> 16) & 0xFF, (microsPerQuarter >> 8) & 0xFF, microsPerQuarter & 0xFF });
    return tempo.End(0);
}

// A tune in G with its words, one syllable a note.
std::vector<uint8_t> LeadSheet()
{
    Part voice(0, "Voice", 52);
    const int e = kQuarter / 2;
    const int q = kQuarter;
    const int h = 2 * kQuarter;
    int at = voice.Run(0,
                       { { 67, q }, { 69, e }, { 71, e }, { 72, q }, { 71, q },
                         { 69, h }, { 67, h },
                         { 74, q }, { 72, e }, { 71, e }, { 69, q }, { 67, q },
                         { 66, h + q }, { 0, q } },
                       { "Ma-", "ny ", "a ", "morn-", "ing ", "by ", "the ", "sea ", "we ", "wan-", "der ", "a-",
                         "long " });
    at = voice.Run(at,
                   { { 67, q }, { 71, q }, { 74, q }, { 76, q },
                     { 74, h }, { 71, h },
                     { 72, q }, { 71, e }, { 69, e }, { 66, q }, { 69, q },
                     { 67, 4 * q } },
                   { "sing-", "ing ", "to-", "geth-", "er ", "home ", "a-", "gain ", "and ", "ev-", "er ", "more" });
    return MidiImage(1, kQuarter, { TempoTrack("Morning Song", { 4, 2, 24, 8 }, 600000), voice.Bytes() });
}

// Two hands of a piano: the right hand's melody over held inner notes, notes held over barlines in both hands.
std::vector<uint8_t> GrandStaff()
{
    Part right(0, "Piano RH", 0);
    Part left(1, "Piano LH", 0);
    const int q = kQuarter;
    const int bar = 4 * q;
    for (int m = 0; m < 8; ++m) {
        const int at = m * bar;
        const int base = (m % 4 == 3) ? 74 : 76 - (m % 4) * 2;
        right.Run(at, { { base, q }, { base - 1, q / 2 }, { base - 3, q / 2 }, { base - 5, q }, { base + 3, q } });
        // The inner voice's long note runs on into the next measure.
        right.Note(at + q, 64 - (m % 2) * 2, 5 * q / 2);
        left.Run(at, { { 43 + (m % 4), q + q / 2 }, { 50, q / 2 }, { 47, 2 * q } });
        if (m % 2 == 1) {
            left.Note(at + 3 * q, 36, 2 * q);
        }
    }
    return MidiImage(1, kQuarter,
                     { TempoTrack("Grand Staff", { 4, 2, 24, 8 }, 500000), right.Bytes(), left.Bytes() });
}

// A jig in 6/8: runs of eighths in threes, triplet sixteenths inside an eighth, dotted quarter rests.
std::vector<uint8_t> Jig()
{
    Part fiddle(0, "Fiddle", 40);
    const int e = kQuarter / 2;
    const int t = e / 3;
    int at = 0;
    for (int round = 0; round < 2; ++round) {
        at = fiddle.Run(at, { { 62, e }, { 64, e }, { 66, e }, { 67, e }, { 69, e }, { 71, e },
                              { 69, 2 * e }, { 66, e }, { 62, 3 * e },
                              { 0, 3 * e }, { 64, e }, { 66, e }, { 67, e },
                              { 69, e }, { 71, t }, { 73, t }, { 71, t }, { 69, e }, { 66, 3 * e },
                              { 67, e }, { 66, e }, { 64, e }, { 62, e }, { 64, e }, { 66, e },
                              { 67, 2 * e }, { 64, e }, { 0, 3 * e },
                              { 66, e }, { 69, e }, { 74, e }, { 73, t }, { 74, t }, { 73, t }, { 71, e }, { 69, e },
                              { 62, 6 * e } });
    }
    return MidiImage(1, kQuarter, { TempoTrack("Jig", { 6, 3, 24, 8 }, 400000), fiddle.Bytes() });
}

// Six staves of a band, long enough for several pages.
std::vector<uint8_t> Band()
{
    struct Player {
        const char* name;
        int program;
        int low;
    };
    const Player players[] = { { "Flute", 73, 76 },    { "Clarinet", 71, 67 }, { "Trumpet", 56, 67 },
                               { "Alto Sax", 65, 62 }, { "Trombone", 57, 50 }, { "Tuba", 58, 38 } };
    std::vector<MidiTrackBytes> tracks { TempoTrack("Band", { 4, 2, 24, 8 }, 500000) };
    const int q = kQuarter;
    const int measures = 24;
    int channel = 0;
    for (const Player& p : players) {
        Part part(channel, p.name, p.program);
        for (int m = 0; m < measures; ++m) {
            const int at = m * 4 * q;
            const int step = (m * 2 + channel) % 5;
            if (channel % 2 == 0) {
                part.Run(at, { { p.low + step, q }, { p.low + step + 2, q }, { p.low + step + 4, q / 2 },
                               { p.low + step + 2, q / 2 }, { p.low + step, q } });
            } else {
                part.Run(at, { { p.low + step, 2 * q }, { 0, q }, { p.low + step + 3, q } });
            }
        }
        tracks.push_back(part.Bytes());
        ++channel;
    }
    return MidiImage(1, kQuarter, tracks);
}

// A piano piece in C whose key turns to D at the start of the measure that opens its second system (the file's key
// signature events), both hands in quarters and halves.
constexpr int kPianoKeyChangeBar = 4;

std::vector<uint8_t> PianoKeyChange()
{
    Part right(0, "Piano RH", 0);
    Part left(1, "Piano LH", 0);
    const int q = kQuarter;
    for (int m = 0; m < 12; ++m) {
        const bool inD = m >= kPianoKeyChangeBar;
        const int tonic = inD ? 62 : 60;
        const int third = tonic + 4;
        right.Run(m * 4 * q, { { tonic + 12, q }, { third + 7, q }, { third + 3, q }, { tonic + 7, q } });
        left.Run(m * 4 * q, { { tonic - 12, 2 * q }, { tonic - 5, 2 * q } });
    }
    MidiTrackBytes tempo;
    tempo.Meta(0, 0x03, std::string("Key Change"));
    tempo.Meta(0, 0x58, { 4, 2, 24, 8 });
    tempo.Meta(0, 0x51, { 0x07, 0xA1, 0x20 });
    tempo.Meta(0, 0x59, { 0, 0 });
    tempo.Meta(static_cast<uint32_t>(kPianoKeyChangeBar * 4 * q), 0x59, { 2, 0 });
    return MidiImage(1, kQuarter, { tempo.End(0), right.Bytes(), left.Bytes() });
}

// A trumpet part with triplet eighths that rest inside their group, and unbeamed eighths followed by their own
// voice's notes and rests.
std::vector<uint8_t> BrassTriplets()
{
    Part trumpet(0, "Trumpet", 56);
    const int q = kQuarter;
    const int e = q / 2;
    const int t = q / 3;
    int at = 0;
    for (int round = 0; round < 4; ++round) {
        at = trumpet.Run(at, { { 72, t }, { 0, t }, { 76, t }, { 79, t }, { 0, t }, { 76, t },
                               { 74, q }, { 0, e }, { 77, e } });
        at = trumpet.Run(at, { { 79, e }, { 0, q }, { 77, e }, { 76, t }, { 74, t }, { 0, t }, { 72, q } });
        at = trumpet.Run(at, { { 67, t }, { 0, t }, { 71, t }, { 74, 3 * q } });
        at = trumpet.Run(at, { { 0, t }, { 72, t }, { 74, t }, { 76, e }, { 0, e }, { 72, 2 * q } });
    }
    return MidiImage(1, kQuarter, { TempoTrack("Fanfare", { 4, 2, 24, 8 }, 500000), trumpet.Bytes() });
}

// A piano's hands close together: while the right hand's melody runs down to middle C and below, its lower voice
// rests over the left hand's chords above the bass staff on ledger lines; a sixteenth tied over each barline to a
// sixteenth, and eighths tied in the middle of a measure.
std::vector<uint8_t> PianoHands()
{
    Part right(0, "Piano RH", 0);
    Part left(1, "Piano LH", 0);
    const int q = kQuarter;
    const int e = q / 2;
    const int s = q / 4;
    for (int m = 0; m < 4; ++m) {
        const int at = m * 4 * q;
        const int lift = (m % 2) * 2;
        if (m == 0) {
            right.Run(at, { { 72 + lift, q }, { 71 + lift, q }, { 60, q }, { 59, e + s } });
        } else {
            // The sixteenth held over from the measure before, then the run down.
            right.Run(at + s, { { 71 + lift, s }, { 72 + lift, e }, { 71 + lift, q }, { 60, q }, { 59, e + s } });
        }
        if (m < 3) {
            right.Note(at + 3 * q + e + s, 62, 2 * s);
        }
        // The inner voice holds a dotted quarter under the melody's first beats, then rests.
        right.Note(at, 64 + lift / 2, q + e);
        left.Run(at, { { 50, e }, { 55, q }, { 52, e } });
        left.Note(at + 2 * q, 60, 2 * q);
        left.Note(at + 2 * q, 64, 2 * q);
    }
    return MidiImage(1, kQuarter,
                     { TempoTrack("Close Hands", { 4, 2, 24, 8 }, 600000), right.Bytes(), left.Bytes() });
}

// A drum part on the percussion channel: bass drum, snare and hi-hat in a rock beat with fills.
std::vector<uint8_t> Drums()
{
    Part kit(9, "Drums", 0);
    const int q = kQuarter;
    const int e = q / 2;
    const int x = q / 4;
    for (int m = 0; m < 8; ++m) {
        const int at = m * 4 * q;
        for (int i = 0; i < 8; ++i) {
            kit.Note(at + i * e, 42, e);
        }
        kit.Note(at, 36, q);
        kit.Note(at + 2 * e, 38, q);
        kit.Note(at + 5 * e, 36, e);
        if (m % 4 == 3) {
            for (int i = 0; i < 4; ++i) {
                kit.Note(at + 3 * q + i * x, i < 2 ? 38 : 45, x);
            }
        } else {
            kit.Note(at + 6 * e, 38, q);
        }
    }
    return MidiImage(1, kQuarter, { TempoTrack("Rock Beat", { 4, 2, 24, 8 }, 500000), kit.Bytes() });
}

// The lead sheet's second verse, typed as the Lyrics window takes a line and applied to the tune's voice from the
// first measure; then the whole score is selected and justified (Measures > Justify) so the measures make room for
// both verses.
void SecondVerse(CVesDoc& doc)
{
    CScore& score = *doc.GetScore();
    ASSERT_EQ(score.GetLyricArray()->GetCount(), 1) << "the file's words";
    LyricLineSpec spec;
    spec.name = "Lyrics 2";
    spec.voice = LoadI8(score.GetLyricLine(0)->Rec() + LyricLineRecord::kVoice);
    spec.verse = 1;
    spec.text = "When the tide is high and the gulls are cry-ing, out to the bay we row and the wind is sigh-ing a-way";
    LyricLineSpec::Run run { 0, {} };
    CLyricWnd::DefaultFont().Store(run.font);
    spec.runs.push_back(run);
    const std::vector<BYTE> stored = BuildLyricLine(spec);
    std::vector<uint64_t> memory((stored.size() + ItemRecord::kObjectWord + 7) / 8, 0);
    UnpackItems(stored.data(), reinterpret_cast<BYTE*>(memory.data()), 1);
    ASSERT_NE(score.GetLyricArray()->Add(memory.data()), nullptr);
    score.GetLyricArray()->ReconstructElements();
    CContextScope context;
    Current().doc = &doc;
    Current().score = &score;
    CLyricTask task;
    ASSERT_TRUE(task.Begin(&doc, 0, 1));
    ASSERT_TRUE(task.PlaceLyrics(1));
    // Every voice worked on, Edit > Select All, then Measures > Justify.
    doc.GetCursor().allVoices = true;
    ASSERT_TRUE(doc.DoCommand(kSelectAll));
    ASSERT_FALSE(doc.GetSelection()->IsEmpty());
    ASSERT_TRUE(doc.DoCommand(CJustifyTask::kCommand));
    ASSERT_TRUE(score.RecalcLayout());
    doc.LayoutAllPages(FALSE);
}

// Chord symbols over the lead sheet's tune, one or two a measure, entered as step entry enters a chord played in
// chord-symbol mode: the library names the chord's pitches, the root and bass are spelled in the key at the symbol,
// and the symbol goes into the tune's track measure at the time of the note it stands over.
void ChordSymbols(CVesDoc& doc)
{
    CScore& score = *doc.GetScore();
    struct Symbol {
        int bar;
        int time;
        std::vector<int> pitches;
    };
    const std::vector<int> g { 55, 59, 62 };
    const std::vector<int> em { 52, 55, 59 };
    const std::vector<int> c { 48, 52, 55 };
    const std::vector<int> bm { 47, 50, 54 };
    const std::vector<int> am7 { 57, 60, 64, 67 };
    const std::vector<int> d7 { 50, 54, 57, 60 };
    const int half = 2 * kQuarter;
    const std::vector<Symbol> symbols {
        { 0, 0, g },    { 0, half, c },  { 1, 0, am7 },   { 1, half, d7 }, { 2, 0, g },     { 2, half, em },
        { 3, 0, d7 },   { 4, 0, g },     { 4, half, em }, { 5, 0, bm },    { 5, half, g },  { 6, 0, am7 },
        { 6, half, d7 }, { 7, 0, g },
    };
    for (const Symbol& symbol : symbols) {
        SCOPED_TRACE(symbol.bar);
        int root = 0;
        int bass = 0;
        uint16_t code = 0;
        ASSERT_GE(GetChordLib().RecognizeChord(symbol.pitches.data(), static_cast<int>(symbol.pitches.size()), &root,
                                               &bass, &code),
                  0);
        CContextScope context;
        CTrkBar* trkBar = score.GetTrackBar(0, symbol.bar);
        ASSERT_NE(trkBar, nullptr);
        trkBar->SetContext();
        CBarItem* note = nullptr;
        for (CBarItem* item : trkBar->LiveItems()) {
            if (item->IsNote() && item->GetTime() == symbol.time && note == nullptr) {
                note = item;
            }
        }
        ASSERT_NE(note, nullptr) << "a note at " << symbol.time;
        int16_t clef = 0;
        int16_t key = 0;
        trkBar->GetClefAndKeyInForce(note->GetPos(), &clef, &key);
        auto spell = [key](int pitch) {
            SpelledNote spelled = SpellPitchInKey(pitch % 12 + 60, key);
            if (spelled.accidental == kAccNatural) {
                spelled.accidental = kAccNone;
            }
            return spelled;
        };
        ChordChoice choice;
        choice.entry = static_cast<int16_t>(code);
        choice.rootStep = static_cast<BYTE>(spell(root).step);
        choice.rootAccidental = static_cast<BYTE>(spell(root).accidental);
        choice.hasBass = root % 12 != bass % 12;
        CScoreCursor cursor = doc.GetCursor();
        cursor.track = 0;
        cursor.bar = static_cast<int16_t>(symbol.bar);
        cursor.voice = 0;
        cursor.time = static_cast<int16_t>(symbol.time);
        cursor.position = note->GetPos();
        alignas(8) BYTE bytes[ChordRecord::kStoredSize + ItemRecord::kObjectWord + 16] {};
        StoreI16(StoredPart(bytes) + ItemRecord::kSize,
                 static_cast<int16_t>(ChordRecord::kStoredSize + ItemRecord::kObjectWord));
        auto* chord = static_cast<CBarItem*>(CreateItem(kChordItem, bytes));
        ASSERT_NE(chord, nullptr);
        StoreChordChoice(chord, choice);
        ASSERT_TRUE(trkBar->InsertFromEvent(cursor, chord));
    }
}

// An ending over one measure, as the endings tool drops it there: the tool's defaults, "1." or "2.", and the
// measure's other jumpers taken away.
void PutEnding(CBar& bar, bool second)
{
    alignas(void*) BYTE buffer[256] {};
    auto* ending = new (buffer) CEnding;
    ending->SetDefaults(second ? kJumperSecondEnding : kJumperFirstEnding);
    if (second) {
        ending->SetPasses(2);
        ending->SetLabel("2.");
    }
    for (BYTE kind : { kJumperFirstEnding, kJumperSecondEnding, kJumperRepeat }) {
        bar.RemoveJumperOfKind(kind);
    }
    ASSERT_NE(bar.AddItem(ending), nullptr);
    ending->~CEnding();
}

// The first four measures repeated, as the barlines palette and the endings tool set them: a start repeat opens
// the first measure, the repeat sign closes the fourth with its end repeat, and the fourth and fifth measures are
// the first and second endings under the chord symbols.
void Repeats(CVesDoc& doc)
{
    CScore& score = *doc.GetScore();
    CBar* first = score.GetBar(0);
    first->SetBarlines(2, static_cast<BYTE>(first->GetBarlines() >> 4));
    PutEnding(*score.GetBar(3), false);
    PutEnding(*score.GetBar(4), true);
    ASSERT_TRUE(score.GetBar(3)->AddRepeat());
    score.LinkRepeats();
}

// What a person does to the imported lead sheet: the chords over the tune, the repeat, then the second verse.
void ChordsAndSecondVerse(CVesDoc& doc)
{
    ChordSymbols(doc);
    Repeats(doc);
    SecondVerse(doc);
}

struct PageSet {
    const char* name;
    std::vector<uint8_t> (*make)(); // null: a corpus file
    const char* corpusFile;
    void (*after)(CVesDoc&) = nullptr; // what a person does to the opened score
};

const std::vector<PageSet>& Sets()
{
    static const std::vector<PageSet> sets {
        { "lead-sheet", LeadSheet, nullptr, ChordsAndSecondVerse },
        { "grand-staff", GrandStaff, nullptr },
        { "jig", Jig, nullptr },
        { "band", Band, nullptr },
        { "piano-key-change", PianoKeyChange, nullptr },
        { "brass-triplets", BrassTriplets, nullptr },
        { "drums", Drums, nullptr },
        { "piano-hands", PianoHands, nullptr },
        { "train-filled-with-cash", nullptr, "train_filled_with_cash.mid" },
        { "coconut-run", nullptr, "coconut_run2.mid" },
    };
    return sets;
}

// Every file of the openmsx corpus that is installed, as a page set.
const std::vector<PageSet>& OpenmsxSets()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> found;
        for (const fs::path& file : CorpusFiles()) {
            if (file.parent_path().filename() == "openmsx") {
                found.push_back(file.filename().string());
            }
        }
        return found;
    }();
    static const std::vector<PageSet> sets = [] {
        std::vector<PageSet> out;
        for (const std::string& name : names) {
            out.push_back(PageSet { name.c_str(), nullptr, name.c_str() });
        }
        return out;
    }();
    return sets;
}

fs::path KeptFolder()
{
    const fs::path beside = fs::path(__FILE__).parent_path() / "pages";
    if (beside.is_absolute() && fs::exists(beside)) {
        return beside;
    }
    for (fs::path dir = fs::current_path(); !dir.empty(); dir = dir.parent_path()) {
        if (fs::exists(dir / "tests" / "reference" / "pages")) {
            return dir / "tests" / "reference" / "pages";
        }
        if (dir == dir.parent_path()) {
            break;
        }
    }
    return beside;
}

// The program's own library files (resources/libraries of the source tree).
fs::path ShippedLibraries()
{
    for (fs::path dir = KeptFolder(); !dir.empty(); dir = dir.parent_path()) {
        if (fs::is_directory(dir / "resources" / "libraries")) {
            return dir / "resources" / "libraries";
        }
        if (dir == dir.parent_path()) {
            break;
        }
    }
    return {};
}

struct Placed {
    RECT rect;
    BYTE type;
    int staff;
    int system;
};

// The measures of a system: first and one past the last.
std::pair<int, int> SystemBars(const CScore& score, const CLine& line)
{
    const int first = std::max<int>(line.GetFirstBar(), 0);
    return { first, std::min<int>(first + std::max<int>(line.GetBarCount(), 0), score.GetBarCount()) };
}

// Calls visit(staff, measure, trkBar) for each track measure of each shown staff of system l, in its context.
template <class Visit>
void ForEachShownTrackMeasure(CScore& score, int l, Visit visit)
{
    CLine* line = score.GetLine(l);
    const auto [first, end] = SystemBars(score, *line);
    for (int s = 0; s < line->GetStaffArray()->GetCount(); ++s) {
        CStaff* staff = line->GetStaff(s);
        if (!staff->IsVisible()) {
            continue;
        }
        for (int b = first; b < end; ++b) {
            CTrkBar* trkBar = score.GetTrackBar(staff->GetTrack(), b);
            if (trkBar != nullptr) {
                trkBar->SetContext();
                visit(s, b, trkBar);
            }
        }
    }
}

class ReferencePages : public wintest::WinTest {
protected:
    void SetUp() override
    {
        wintest::WinTest::SetUp();
        RegisterStringTable();
        GetPreferences().SetDefaults();
        StartDrawingTest();
        SetMessageBoxResponder([](const MessageBoxRequest& r) { return MessageBoxDefaultResult(r.type); });
        m_folder = fs::temp_directory_path() / ("brevano-reference-" + std::to_string(getpid()));
        fs::create_directories(m_folder);
        // As the program starts to print: the text styles in the program's default faces, and every library it
        // reads at start-up (the chord library names and spells the chord symbols, the drum map gives the drums
        // their lines and heads, the instrument library the percussion instruments, the font map the glyphs).
        GetPreferences().SetDefaultFonts(GetDefaultFonts().text.face, GetDefaultFonts().music.face);
        for (int kind = 0; kind < kLibraryKinds; ++kind) {
            char library[256];
            GetPreferences().SetLibraryName(
                kind, LoadResString(CPreferences::kLibraryNameStrings + static_cast<UINT>(kind), library, sizeof library));
        }
        fs::create_directories(m_folder / "user-libraries");
        SetLibraryFolders((m_folder / "user-libraries").string(), ShippedLibraries().string());
        AddProgramParts(m_libraries);
        m_libraries.KeepOnly([](const CShellPart& part) { return dynamic_cast<const CLibraryPart*>(&part) != nullptr; });
        ASSERT_TRUE(m_libraries.CreateAll(nullptr));
    }
    void TearDown() override
    {
        SetDialogResponder({});
        SetMessageBoxResponder({});
        m_doc.reset();
        m_libraries.DestroyAll();
        SetLibraryFolders({}, {});
        Current() = CurrentContext {};
        GetDrawMetrics() = DrawMetrics {};
        std::error_code error;
        fs::remove_all(m_folder, error);
        wintest::WinTest::TearDown();
    }

    // Opens the set's score as File > Open does, the import dialog taken as proposed; false when the corpus file
    // is not installed.
    bool Open(const PageSet& set)
    {
        fs::path file;
        if (set.make != nullptr) {
            file = m_folder / (std::string(set.name) + ".mid");
            WriteBytes(file, set.make());
        } else {
            for (const fs::path& f : CorpusFiles()) {
                if (f.filename() == set.corpusFile) {
                    file = f;
                }
            }
            if (file.empty()) {
                return false;
            }
        }
        m_doc = std::make_unique<CScoreWindowDoc>();
        SetDialogResponder([](const DialogTurn& t) { PressDialogButton(t.hwnd, IDOK); });
        const BOOL opened = m_doc->OnOpenDocument(file.string().c_str());
        SetDialogResponder({});
        EXPECT_TRUE(opened) << file;
        if (opened) {
            m_doc->SetPathName(file.string().c_str());
            if (set.after != nullptr) {
                set.after(*m_doc);
            }
        }
        return opened != FALSE;
    }

    // Opens each set in turn (those whose corpus file is installed), lays it out at 100 % and checks it.
    template <class Check> void ForEachLaidOut(const std::vector<PageSet>& sets, Check check)
    {
        for (const PageSet& set : sets) {
            SCOPED_TRACE(set.name);
            if (Open(set)) {
                LayOutForZoom(*m_doc, 100);
                check();
            }
        }
    }

    // Every item of every staff and system with its drawn rectangle.
    std::vector<Placed> PlacedItems()
    {
        std::vector<Placed> placed;
        CScore& score = *m_doc->GetScore();
        CContextScope context;
        CMeasureScope measuring(m_doc->GetZoom());
        for (int l = 0; l < score.GetLineCount(); ++l) {
            CLine* line = score.GetLine(l);
            line->SetContext();
            const auto [first, end] = SystemBars(score, *line);
            // The measures' own items (tempo marks among them) stand above the system's first staff.
            for (int b = first; b < end; ++b) {
                CBar* bar = score.GetBar(b);
                CItemArray* items = bar != nullptr ? bar->GetItems() : nullptr;
                for (int i = 0; items != nullptr && i < items->GetCount(); ++i) {
                    bar->SetContext();
                    Current().track = nullptr;
                    Current().trkBar = nullptr;
                    auto* item = static_cast<CBarItem*>(items->GetAt(i));
                    // As the measure draws it: on its system's first shown staff, from the music font.
                    Current().artist->SelectDorirFont(line->GetPenWidth());
                    item->PrepareDraw();
                    CRect rect;
                    item->GetRect(&rect);
                    rect.NormalizeRect();
                    if (!item->IsRemoved() && !rect.IsRectEmpty()) {
                        placed.push_back({ rect, item->GetType(), Current().staff->GetTrack(), l });
                    }
                }
            }
            ForEachShownTrackMeasure(score, l, [&](int s, int, CTrkBar* trkBar) {
                // The page draws a staff's items from the music font at the staff's size.
                Current().artist->SelectDorirFont(line->GetStaff(s)->GetPenWidth());
                for (CBarItem* item : trkBar->LiveItems()) {
                    CRect rect;
                    item->GetRect(&rect);
                    rect.NormalizeRect();
                    if (!rect.IsRectEmpty()) {
                        placed.push_back({ rect, item->GetType(), s, l });
                    }
                    // A beam's tuplet numbers are checked as tuplets are.
                    if (item->GetType() == kBeamItem) {
                        std::vector<CRect> numbers;
                        static_cast<CBeam*>(item)->GetTupletNumberRects(&numbers);
                        for (const CRect& n : numbers) {
                            placed.push_back({ n, kTupletItem, s, l });
                        }
                    }
                }
            });
        }
        return placed;
    }

    std::unique_ptr<CVesDoc> m_doc;
    CShellParts m_libraries;
    fs::path m_folder;
};

// Page `page` (from 1) of a PDF written as a PNG picture at 100 dpi, as a person's PDF viewer shows it.
bool RasterisePdfPage(const fs::path& pdf, int page, const fs::path& png)
{
    fs::remove(png);
    fs::path stem = png;
    stem.replace_extension();
    const std::string command = "pdftoppm -r 100 -png -singlefile -f " + std::to_string(page) + " -l " +
                                std::to_string(page) + " '" + pdf.string() + "' '" + stem.string() + "'";
    return std::system(command.c_str()) == 0 && fs::exists(png);
}

TEST_F(ReferencePages, EveryPageMatchesItsKeptPicture)
{
    const fs::path out = fs::current_path() / "reference-pages";
    fs::create_directories(out);
    const fs::path kept = KeptFolder();
    for (const PageSet& set : Sets()) {
        SCOPED_TRACE(set.name);
        if (!Open(set)) {
            continue;
        }
        LayOutForZoom(*m_doc, 100);
        const fs::path pdf = out / (std::string(set.name) + ".pdf");
        fs::remove(pdf);
        ASSERT_TRUE(CScorePrint::PrintToPdf(*m_doc, pdf.string().c_str())) << pdf;
        const int pages = m_doc->GetScore()->GetPageCount();
        ASSERT_GT(pages, 0);
        // Corpus files run to many pages: their first two show enough.
        const int shown = set.make != nullptr ? pages : std::min(pages, 2);
        for (int p = 0; p < shown; ++p) {
            const std::string name = std::string(set.name) + "-" + std::to_string(p + 1) + ".png";
            const fs::path page = out / name;
            const fs::path diff = out / (std::string(set.name) + "-" + std::to_string(p + 1) + "-diff.png");
            fs::remove(diff);
            ASSERT_TRUE(RasterisePdfPage(pdf, p + 1, page)) << page;
            const fs::path reference = kept / name;
            if (!fs::exists(reference)) {
                ADD_FAILURE() << "no kept picture " << reference << "; look at " << page << " before keeping it";
                continue;
            }
            // Antialiased glyph edges may differ by a few pixels; a moved item differs by many more.
            const int differing = ComparePictures(page, reference, diff);
            EXPECT_GE(differing, 0) << page << " and " << reference << " differ in size";
            EXPECT_LE(differing, 60) << "see " << page << " and " << diff;
        }
        // No page is left unkept: a score that now takes fewer pages shows it here.
        if (set.make != nullptr) {
            EXPECT_FALSE(fs::exists(kept / (std::string(set.name) + "-" + std::to_string(pages + 1) + ".png")))
                << "the score takes " << pages << " pages";
        }
    }
}

// The collision pass's own measure: no staff meets the staves above it, no system the system above it.
void ExpectStavesAndSystemsKeepClear(CVesDoc& doc)
{
    CScore& score = *doc.GetScore();
    CContextScope context;
    CMeasureScope measuring(doc.GetZoom());
    for (int l = 0; l < score.GetLineCount(); ++l) {
        CLine* line = score.GetLine(l);
        line->SetContext();
        for (int s = line->GetFirstVisibleStaff() + 1; s < line->GetStaffArray()->GetCount(); ++s) {
            if (!line->GetStaff(s)->IsVisible()) {
                continue;
            }
            std::vector<RECT> own;
            std::vector<RECT> above;
            line->CollectRects(s, &own, &above);
            EXPECT_EQ(CLine::LargestOverlap(own, above, 0, line->StaffBottomAbove(s)), 0)
                << "system " << l << " staff " << s << " meets the staves above it";
        }
        // Systems of one page.
        if (l > 0 && score.GetLine(l - 1)->GetPage() == line->GetPage()) {
            std::vector<RECT> upper;
            score.GetLine(l - 1)->CollectRectsBelow(&upper);
            std::vector<RECT> lower;
            line->CollectRects(line->GetFirstVisibleStaff(), &lower, nullptr);
            EXPECT_EQ(CLine::LargestOverlap(lower, upper, 0, score.GetLine(l - 1)->StaffBottomAbove(-1)), 0)
                << "system " << l << " meets the system above it";
        }
    }
}

TEST_F(ReferencePages, ItemsOfDifferentStavesAndSystemsKeepClear)
{
    for (const PageSet& set : Sets()) {
        SCOPED_TRACE(set.name);
        if (!Open(set)) {
            continue;
        }
        LayOutForZoom(*m_doc, 100);
        ExpectStavesAndSystemsKeepClear(*m_doc);
    }
}

// The spacing measures a staff's items as the page draws them, from the music font at the staff's size, whatever
// font the artist measuring them had selected last, or none at all (a measuring artist of a layout with nothing on
// screen): heads measured in another font came out narrower than drawn, and parted staves too little.
TEST_F(ReferencePages, ItemsAreMeasuredForSpacingAsTheyAreDrawn)
{
    ASSERT_TRUE(Open(Sets()[1]));
    LayOutForZoom(*m_doc, 100);
    CScore& score = *m_doc->GetScore();
    auto measure = [&](void (*prepare)(CArtist&, int)) {
        CContextScope context;
        CArtist artist;
        CValueScope<CArtist*> current(Current().artist, &artist);
        artist.SetZoom(m_doc->GetZoom());
        CDC info;
        EXPECT_TRUE(info.CreateIC("DISPLAY", nullptr, nullptr, nullptr));
        CDrawDCScope dc(&info);
        CLine* line = score.GetLine(0);
        line->SetContext();
        prepare(artist, line->GetPenWidth());
        std::vector<RECT> rects;
        line->CollectRects(1, &rects, &rects);
        return rects;
    };
    const std::vector<RECT> drawn = measure([](CArtist& artist, int pen) { artist.SelectDorirFont(pen); });
    const std::vector<RECT> fresh = measure([](CArtist&, int) {});
    const std::vector<RECT> afterText = measure([](CArtist& artist, int) {
        artist.SetFont(GetDefaultFonts().text.face, 36, 0);
    });
    ASSERT_GT(drawn.size(), 10u);
    for (const auto& [what, rects] : { std::pair { "with no font selected", &fresh },
                                       std::pair { "after a text font", &afterText } }) {
        SCOPED_TRACE(what);
        ASSERT_EQ(rects->size(), drawn.size());
        for (size_t i = 0; i < drawn.size(); ++i) {
            const RECT& a = (*rects)[i];
            const RECT& b = drawn[i];
            EXPECT_TRUE(a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom)
                << "item " << i << " measured (" << a.left << "," << a.top << ")-(" << a.right << "," << a.bottom
                << "), drawn (" << b.left << "," << b.top << ")-(" << b.right << "," << b.bottom << ")";
        }
    }
}

// Two hands that cross between their staves, long enough to fill pages to their foot: the pages run past the room
// the justification leaves them and draw their staves closer, yet the staves the crossing hands parted stay apart.
std::vector<uint8_t> CrossingHands()
{
    Part right(0, "Right", 0);
    Part left(1, "Left", 0);
    const int e = kQuarter / 2;
    for (int m = 0; m < 48; ++m) {
        const int at = m * 4 * kQuarter;
        // The right hand runs down to the middle of the bass staff, the left up into the treble staff.
        right.Run(at, { { 72, e }, { 60, e }, { 50, e }, { 45, e }, { 79, e }, { 67, e }, { 55, e }, { 48, e } });
        left.Run(at, { { 36, e }, { 48, e }, { 62, e }, { 69, e }, { 40, e }, { 55, e }, { 67, e }, { 74, e } });
    }
    return MidiImage(1, kQuarter, { TempoTrack("Crossing", { 4, 2, 24, 8 }, 500000), right.Bytes(), left.Bytes() });
}

TEST_F(ReferencePages, StavesPartedByTheirItemsStayApartOnPagesThatRunLong)
{
    ASSERT_TRUE(Open(PageSet { "crossing-hands", CrossingHands, nullptr }));
    LayOutForZoom(*m_doc, 100);
    EXPECT_GT(m_doc->GetScore()->GetPageCount(), 1);
    ExpectStavesAndSystemsKeepClear(*m_doc);
}

// Where two drawn items of different staves or systems of one page meet: each is given with its kind, system and
// staff. A staff's lines count as an item of kind kStaffItem.
std::vector<std::string> MeetingsAcrossStaves(CVesDoc& doc, const std::vector<Placed>& items)
{
    CScore& score = *doc.GetScore();
    std::vector<Placed> placed = items;
    {
        CContextScope context;
        for (int l = 0; l < score.GetLineCount(); ++l) {
            CLine* line = score.GetLine(l);
            line->SetContext();
            for (int s = 0; s < line->GetStaffArray()->GetCount(); ++s) {
                if (line->GetStaff(s)->IsVisible()) {
                    RECT rect;
                    line->GetStaff(s)->GetStaffRect(rect);
                    placed.push_back({ rect, kStaffItem, s, l });
                }
            }
        }
    }
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.rect.top < b.rect.top; });
    std::vector<std::string> meetings;
    for (size_t i = 0; i < placed.size(); ++i) {
        const Placed& a = placed[i];
        for (size_t j = i + 1; j < placed.size() && placed[j].rect.top < a.rect.bottom; ++j) {
            const Placed& b = placed[j];
            if ((a.system == b.system && a.staff == b.staff) ||
                score.GetLine(a.system)->GetPageIndex() != score.GetLine(b.system)->GetPageIndex() ||
                a.rect.left >= b.rect.right || b.rect.left >= a.rect.right) {
                continue;
            }
            auto describe = [](const Placed& p) {
                return "kind " + std::to_string(p.type) + " of system " + std::to_string(p.system) + " staff " +
                       std::to_string(p.staff) + " at (" + std::to_string(p.rect.left) + "," +
                       std::to_string(p.rect.top) + ")-(" + std::to_string(p.rect.right) + "," +
                       std::to_string(p.rect.bottom) + ")";
            };
            meetings.push_back(describe(a) + " meets " + describe(b));
        }
    }
    return meetings;
}

// Tempo marks, tuplets, chord symbols and syllables (only syllables with `wordsOnly`) keep off the notes of their
// staff (a tempo mark also off beams and rests, a chord symbol off beams), and syllables and chord symbols off each
// other.
void ExpectMarksKeepOffNotes(const std::vector<Placed>& placed, bool wordsOnly = false)
{
    auto meets = [](const RECT& a, const RECT& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    for (const Placed& a : placed) {
        const bool marked = a.type == kLyricItem ||
                            (!wordsOnly && (a.type == kTempoItem || a.type == kTupletItem || a.type == kChordItem));
        if (!marked) {
            continue;
        }
        for (const Placed& b : placed) {
            if (&a == &b || a.system != b.system || a.staff != b.staff) {
                continue;
            }
            // A tempo mark also keeps off the beams and rests over which it stands, a chord symbol off the beams
            // (a note's box holds its stem).
            const bool note = b.type == kNoteItem || b.type == kRawNoteItem ||
                              (a.type == kTempoItem && (b.type == kBeamItem || b.type == kRestItem)) ||
                              (a.type == kChordItem && b.type == kBeamItem);
            const bool otherSyllable = (a.type == kLyricItem || a.type == kChordItem) && b.type == a.type;
            if ((note || otherSyllable) && meets(a.rect, b.rect)) {
                ADD_FAILURE() << "item of type " << int(a.type) << " at (" << a.rect.left << "," << a.rect.top
                              << ")-(" << a.rect.right << "," << a.rect.bottom << ") meets item of type "
                              << int(b.type) << " at (" << b.rect.left << "," << b.rect.top << ")-("
                              << b.rect.right << "," << b.rect.bottom << ") on system " << a.system << " staff "
                              << a.staff;
            }
        }
    }
}

TEST_F(ReferencePages, TempoMarksTupletsAndSyllablesKeepOffNotesAndEachOther)
{
    for (const PageSet& set : Sets()) {
        SCOPED_TRACE(set.name);
        if (!Open(set)) {
            continue;
        }
        LayOutForZoom(*m_doc, 100);
        const std::vector<Placed> placed = PlacedItems();
        if (set.after == ChordsAndSecondVerse) {
            EXPECT_EQ(std::count_if(placed.begin(), placed.end(), [](const Placed& p) { return p.type == kChordItem; }),
                      14)
                << "every chord symbol over the tune is drawn";
        }
        ExpectMarksKeepOffNotes(placed);
    }
}

// Words and chord symbols stand in rows across their system: a row of one system never reaches the height of a
// row of the next on the same page (the lead sheet's last chord symbol stood at the height of the second verse of
// the system above it, beside its syllables rather than on them), nor a row of one staff that of the staff below.
TEST_F(ReferencePages, RowsOfWordsAndChordSymbolsStandClearOfTheRowsOfTheNextSystemOrStaff)
{
    for (const PageSet& set : Sets()) {
        SCOPED_TRACE(set.name);
        if (!Open(set)) {
            continue;
        }
        LayOutForZoom(*m_doc, 100);
        const CScore& score = *m_doc->GetScore();
        std::vector<Placed> rows;
        for (const Placed& p : PlacedItems()) {
            if (p.type == kLyricItem || p.type == kChordItem) {
                rows.push_back(p);
            }
        }
        // (system, staff) in reading order: what stands below comes later.
        auto order = [](const Placed& p) { return std::pair<int, int> { p.system, p.staff }; };
        for (const Placed& upper : rows) {
            for (const Placed& lower : rows) {
                const bool samePage = score.GetLine(upper.system)->GetPageIndex() ==
                                      score.GetLine(lower.system)->GetPageIndex();
                if (!samePage || order(upper) >= order(lower)) {
                    continue;
                }
                EXPECT_LE(upper.rect.bottom, lower.rect.top)
                    << "a row item of type " << int(upper.type) << " on system " << upper.system << " staff "
                    << upper.staff << " reaches down to " << upper.rect.bottom << ", below the top "
                    << lower.rect.top << " of a row item of type " << int(lower.type) << " on system "
                    << lower.system << " staff " << lower.staff;
            }
        }
    }
}

// An ending's bracket and label stand above what its measures hold on the top staff: the lead sheet's "1." and
// "2." stood on its chord symbols at their stored heights.
TEST_F(ReferencePages, EndingsStandClearAboveTheChordSymbolsAndNotesOfTheirMeasures)
{
    for (const PageSet& set : Sets()) {
        SCOPED_TRACE(set.name);
        if (!Open(set)) {
            continue;
        }
        LayOutForZoom(*m_doc, 100);
        const std::vector<Placed> placed = PlacedItems();
        int endings = 0;
        for (const Placed& jumper : placed) {
            if (jumper.type != kJumperItem) {
                continue;
            }
            ++endings;
            for (const Placed& item : placed) {
                if (item.system != jumper.system || item.type == kJumperItem || item.type == kTempoItem) {
                    continue;
                }
                CRect common;
                EXPECT_FALSE(common.IntersectRect(&jumper.rect, &item.rect))
                    << "the ending at (" << jumper.rect.left << "," << jumper.rect.top << ")-(" << jumper.rect.right
                    << "," << jumper.rect.bottom << ") meets an item of type " << int(item.type) << " at ("
                    << item.rect.left << "," << item.rect.top << ")-(" << item.rect.right << "," << item.rect.bottom
                    << ") on system " << jumper.system;
            }
        }
        if (set.after == ChordsAndSecondVerse) {
            EXPECT_EQ(endings, 2) << "the lead sheet's two endings take room on the page";
        }
    }
}

// Files of the corpus that carry words: every syllable is placed, and keeps off the notes and the other syllables.
TEST_F(ReferencePages, TheWordsOfCorpusFilesKeepOffNotesAndEachOther)
{
    for (const char* file : { "city_blues_redfarn.mid", "moo_redfarn.mid", "slow_neasy_redfarn.mid" }) {
        SCOPED_TRACE(file);
        if (!Open(PageSet { file, nullptr, file })) {
            continue;
        }
        LayOutForZoom(*m_doc, 100);
        const std::vector<Placed> placed = PlacedItems();
        EXPECT_TRUE(std::any_of(placed.begin(), placed.end(), [](const Placed& p) { return p.type == kLyricItem; }))
            << "the file's words are shown";
        ExpectMarksKeepOffNotes(placed, true);
    }
}

} // namespace

namespace {

// Each syllable of a score with its centre and the centre of the head of the note it is sung on.
struct SungSyllable {
    int system;
    int bar;
    int verse;
    int32_t centre;
    int32_t head;
};

std::vector<SungSyllable> SyllablesUnderNotes(CVesDoc& doc)
{
    std::vector<SungSyllable> out;
    CScore& score = *doc.GetScore();
    CContextScope context;
    CMeasureScope measuring(doc.GetZoom());
    for (int l = 0; l < score.GetLineCount(); ++l) {
        score.GetLine(l)->SetContext();
        ForEachShownTrackMeasure(score, l, [&](int, int b, CTrkBar* trkBar) {
            std::vector<CBarItem*> items;
            for (CBarItem* item : trkBar->LiveItems()) {
                items.push_back(item);
            }
            for (CBarItem* item : items) {
                if (item->GetType() != kLyricItem ||
                    (static_cast<CLyric*>(item)->GetLyricFlags() & LyricRecord::kHyphen) != 0) {
                    continue;
                }
                auto note = std::find_if(items.begin(), items.end(), [&](CBarItem* n) {
                    return n->IsNote() && n->GetVoice() == item->GetVoice() && n->GetTime() == item->GetTime();
                });
                if (note == items.end()) {
                    continue;
                }
                CRect syllable;
                item->GetRect(&syllable);
                CRect head;
                (*note)->GetPartRect(&head, 0);
                out.push_back({ l, b, static_cast<CLyric*>(item)->GetVerse(), (syllable.left + syllable.right) / 2,
                                (head.left + head.right) / 2 });
            }
        });
    }
    return out;
}

} // namespace

// The engraver's rule: a syllable stands centred under the head of its note, after the measures made room for the
// words as well as before.
TEST_F(ReferencePages, EverySyllableIsCentredUnderItsNote)
{
    std::vector<PageSet> sets = Sets();
    for (const char* file : { "city_blues_redfarn.mid", "moo_redfarn.mid", "slow_neasy_redfarn.mid" }) {
        sets.push_back(PageSet { file, nullptr, file });
    }
    for (const PageSet& set : sets) {
        SCOPED_TRACE(set.name);
        if (!Open(set)) {
            continue;
        }
        for (const int zoom : { 100, 200, 75 }) {
            SCOPED_TRACE(zoom);
            LayOutForZoom(*m_doc, zoom);
            // A pixel or two of rounding between the text's and the glyph's measures, twice that at 200 %.
            const int tolerance = zoom > 100 ? 4 : 2;
            const std::vector<SungSyllable> sung = SyllablesUnderNotes(*m_doc);
            if (set.after == ChordsAndSecondVerse) {
                EXPECT_EQ(sung.size(), 50u) << "both verses of the lead sheet under their notes";
            }
            for (const SungSyllable& s : sung) {
                EXPECT_LE(std::abs(s.centre - s.head), tolerance)
                    << "system " << s.system << " measure " << s.bar + 1 << " verse " << s.verse + 1
                    << ": syllable at " << s.centre << ", its note's head at " << s.head;
            }
        }
    }
}

// The reference scores and every file of the openmsx corpus: no drawn item of one staff meets an item or the lines
// of another staff or system of its page.
TEST_F(ReferencePages, DrawnItemsOfDifferentStavesAndSystemsDoNotMeet)
{
    std::vector<PageSet> sets;
    for (const PageSet& set : Sets()) {
        if (set.make != nullptr) {
            sets.push_back(set);
        }
    }
    sets.insert(sets.end(), OpenmsxSets().begin(), OpenmsxSets().end());
    ForEachLaidOut(sets, [&] {
        for (const std::string& meeting : MeetingsAcrossStaves(*m_doc, PlacedItems())) {
            ADD_FAILURE() << meeting;
        }
    });
}

namespace {

// The syllables of one verse of a staff, as drawn, from left to right on each system: words and hyphens in a row.
std::vector<std::vector<CRect>> VerseRows(CVesDoc& doc)
{
    CScore& score = *doc.GetScore();
    CContextScope context;
    CMeasureScope measuring(doc.GetZoom());
    std::vector<std::vector<CRect>> rows;
    for (int l = 0; l < score.GetLineCount(); ++l) {
        score.GetLine(l)->SetContext();
        std::map<std::pair<int, int>, std::vector<CRect>> verses;
        ForEachShownTrackMeasure(score, l, [&](int s, int, CTrkBar* trkBar) {
            for (CBarItem* item : trkBar->LiveItems()) {
                if (item->GetType() != kLyricItem) {
                    continue;
                }
                CRect rect;
                item->GetRect(&rect);
                rect.NormalizeRect();
                if (!rect.IsRectEmpty()) {
                    verses[{ s, static_cast<CLyric*>(item)->GetVerse() }].push_back(rect);
                }
            }
        });
        for (auto& [key, rects] : verses) {
            std::sort(rects.begin(), rects.end(), [](const CRect& a, const CRect& b) { return a.left < b.left; });
            rows.push_back(std::move(rects));
        }
    }
    return rows;
}

} // namespace

// However the measures break into systems, the words of a verse read apart: no syllable or hyphen touches the next
// one, on the reference scores and on every file of the corpus that carries words.
TEST_F(ReferencePages, SyllablesOfAVerseNeverTouch)
{
    std::vector<PageSet> sets = Sets();
    sets.insert(sets.end(), OpenmsxSets().begin(), OpenmsxSets().end());
    ForEachLaidOut(sets, [&] {
        for (const std::vector<CRect>& row : VerseRows(*m_doc)) {
            for (size_t i = 1; i < row.size(); ++i) {
                EXPECT_GT(row[i].left, row[i - 1].right)
                    << "syllable at (" << row[i].left << "," << row[i].top << ")-(" << row[i].right << ","
                    << row[i].bottom << ") touches the one before it, ending at " << row[i - 1].right;
            }
        }
    });
}

// Corpus files with several voices and with tuplets over notes without a beam: a tuplet's number stands clear of
// the heads and stems of its staff; a rest keeps off the notes of the other voices, and stands beyond its staff only
// where another voice's notes in its measure reach out there too (in a measure of two voices).
TEST_F(ReferencePages, RestsAndTupletNumbersOfCorpusFilesKeepOffTheNotes)
{
    auto meets = [](const RECT& a, const RECT& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    // Each file with how many rests of its measures of three voices may stand beyond the staff: a middle voice's
    // rest goes out only where it has no room inside, the upper and lower voices' where the others push them.
    const std::pair<const char*, int> files[] = {
        { "moo_redfarn.mid", 0 },
        { "the_fast_route.mid", 17 },
        { "train_filled_with_cash.mid", 0 },
        { "city_blues_redfarn.mid", 0 },
    };
    for (const auto& [file, outsideFigure] : files) {
        SCOPED_TRACE(file);
        if (!Open(PageSet { file, nullptr, file })) {
            continue;
        }
        LayOutForZoom(*m_doc, 100);
        if (std::getenv("DIAG_PDF")) {
            ASSERT_TRUE(CScorePrint::PrintToPdf(*m_doc, std::getenv("DIAG_PDF")));
        }
        CScore& score = *m_doc->GetScore();
        CContextScope context;
        CMeasureScope measuring(m_doc->GetZoom());
        int numbers = 0;
        int outsideAmongThree = 0;
        for (int l = 0; l < score.GetLineCount(); ++l) {
            score.GetLine(l)->SetContext();
            ForEachShownTrackMeasure(score, l, [&](int s, int b, CTrkBar* trkBar) {
                RECT staff;
                Current().staff->GetStaffRect(staff);
                const int32_t space = Current().staff->GetSpace();
                std::vector<std::pair<CRect, BYTE>> notes; // rectangle, voice
                for (CBarItem* item : trkBar->LiveItems()) {
                    if (item->IsNote()) {
                        CRect r;
                        item->GetRect(&r);
                        r.NormalizeRect();
                        notes.push_back({ r, item->GetVoice() });
                    }
                }
                // Three voices may cross, and a rest then keeps clear of a stem that crosses its side.
                BYTE voices = 0;
                for (const auto& note : notes) {
                    voices = static_cast<BYTE>(voices | (1 << note.second));
                }
                const bool twoVoices = std::popcount(voices) <= 2;
                // What reaches out of the staff: notes, and the beams over their stems.
                std::vector<std::pair<CRect, BYTE>> reach = notes;
                for (CBarItem* item : trkBar->LiveItems()) {
                    if (item->GetType() == kBeamItem) {
                        CRect r;
                        item->GetRect(&r);
                        r.NormalizeRect();
                        reach.push_back({ r, item->GetVoice() });
                    }
                }
                for (CBarItem* item : trkBar->LiveItems()) {
                    std::vector<CRect> shown;
                    if (item->GetType() == kTupletItem) {
                        CRect r;
                        static_cast<CTuplet*>(item)->GetNumberRect(&r);
                        shown.push_back(r);
                    } else if (item->GetType() == kBeamItem) {
                        static_cast<CBeam*>(item)->GetTupletNumberRects(&shown);
                    }
                    for (const CRect& n : shown) {
                        ++numbers;
                        for (const auto& [note, voice] : notes) {
                            EXPECT_FALSE(meets(n, note)) << "system " << l << " staff " << s << " measure " << b + 1
                                                         << ": a tuplet number at (" << n.left << "," << n.top
                                                         << ") meets a note at (" << note.left << "," << note.top
                                                         << ")";
                        }
                    }
                    if (item->GetType() != kRestItem) {
                        continue;
                    }
                    CRect rest;
                    item->GetRect(&rest);
                    rest.NormalizeRect();
                    bool below = false;
                    bool above = false;
                    for (const auto& [note, voice] : notes) {
                        EXPECT_FALSE(voice != item->GetVoice() && meets(rest, note))
                            << "system " << l << " staff " << s << " measure " << b + 1 << ": a rest of voice "
                            << int(item->GetVoice()) << " meets a note of voice " << int(voice);
                    }
                    for (const auto& [r, voice] : reach) {
                        below = below || (voice != item->GetVoice() && r.bottom > staff.bottom + space);
                        above = above || (voice != item->GetVoice() && r.top < staff.top - space);
                    }
                    outsideAmongThree +=
                        !twoVoices && (rest.top > staff.bottom + space || rest.bottom < staff.top - space) ? 1 : 0;
                    EXPECT_FALSE(twoVoices && rest.top > staff.bottom + space && !below)
                        << "system " << l << " staff " << s << " measure " << b + 1 << ": a rest of voice "
                        << int(item->GetVoice()) << " stands below its staff with nothing there";
                    EXPECT_FALSE(twoVoices && rest.bottom < staff.top - space && !above)
                        << "system " << l << " staff " << s << " measure " << b + 1 << ": a rest of voice "
                        << int(item->GetVoice()) << " stands above its staff with nothing there";
                }
            });
        }
        if (std::string(file) == "moo_redfarn.mid") {
            EXPECT_GT(numbers, 0) << "the file's tuplets are shown";
        }
        EXPECT_LE(outsideAmongThree, outsideFigure) << "rests of measures of three voices beyond the staff";
    }
}

namespace {

// Where the items of one voice meet each other: an unbeamed note's flag or dots the next note or rest of its voice,
// a rest inside a beam of its voice that beam's line (a band of half a space either side of it at the rest).
std::vector<std::string> MeetingsInsideVoices(CVesDoc& doc)
{
    std::vector<std::string> out;
    CScore& score = *doc.GetScore();
    CContextScope context;
    CMeasureScope measuring(doc.GetZoom());
    auto meets = [](const RECT& a, const RECT& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    for (int l = 0; l < score.GetLineCount(); ++l) {
        score.GetLine(l)->SetContext();
        ForEachShownTrackMeasure(score, l, [&](int s, int b, CTrkBar* trkBar) {
            Current().artist->SelectDorirFont(score.GetLine(l)->GetStaff(s)->GetPenWidth());
            const int32_t space = Current().staff->GetSpace();
            const std::string where = "system " + std::to_string(l) + " staff " + std::to_string(s) + " measure " +
                                      std::to_string(b + 1);
            std::vector<CBarItem*> rhythm;
            std::vector<CBeam*> beams;
            for (CBarItem* item : trkBar->LiveItems()) {
                // What the page does not show meets nothing.
                if ((item->GetType() == kNoteItem || item->GetType() == kRestItem) && !item->IsHidden() &&
                    !static_cast<CRawHead*>(item)->IsGrace()) {
                    rhythm.push_back(item);
                } else if (item->GetType() == kBeamItem) {
                    beams.push_back(static_cast<CBeam*>(item));
                } else if (item->GetType() == kTieItem && !item->IsHidden()) {
                    // A tie reads as an arc between its heads: at least a space and a half long (from beside a
                    // chord's head set right of the stem, or past a dotted chord's dots), and no higher than a
                    // third of its length (a short tie drawn at a full tie's height is a peaked cap).
                    POINT points[3];
                    if (static_cast<CTie*>(item)->GetPoints(points) == 3) {
                        const int32_t length = points[2].x - points[0].x;
                        const int32_t rise = std::abs(points[1].y - points[2].y);
                        if (length * 2 < space * 3 || rise * 3 > length + 2) {
                            out.push_back(where + ": a tie at time " + std::to_string(item->GetSignedTime()) +
                                          " is " + std::to_string(length) + " pixels long and rises " +
                                          std::to_string(rise) + " (a space is " + std::to_string(space) + ")");
                        }
                    }
                }
            }
            std::stable_sort(rhythm.begin(), rhythm.end(),
                             [](CBarItem* a, CBarItem* c) { return a->GetSignedTime() < c->GetSignedTime(); });
            for (size_t i = 0; i < rhythm.size(); ++i) {
                CBarItem* item = rhythm[i];
                CRect rect;
                item->GetRect(&rect);
                rect.NormalizeRect();
                if (item->GetType() == kNoteItem && static_cast<CNote*>(item)->GetTrailingSpaces() > 0) {
                    for (size_t j = i + 1; j < rhythm.size(); ++j) {
                        CBarItem* next = rhythm[j];
                        if (next->GetVoice() != item->GetVoice() || next->GetSignedTime() == item->GetSignedTime()) {
                            continue;
                        }
                        CRect other;
                        next->GetRect(&other);
                        other.NormalizeRect();
                        // The box holds a space for each dot and the flag, of which the glyph takes the first half;
                        // the spacing keeps the columns that far, a head and a small gap apart, which rounding to
                        // pixels at 100 % may shorten by up to two.
                        other.left += 2;
                        if (meets(rect, other)) {
                            out.push_back(where + ": the flag or dots of a note of voice " +
                                          std::to_string(item->GetVoice()) + " ending at " +
                                          std::to_string(rect.right) + " meet its next item from " +
                                          std::to_string(other.left) + " (type " +
                                          std::to_string(next->GetType()) + ")");
                        }
                        break;
                    }
                }
                if (item->GetType() != kRestItem) {
                    continue;
                }
                for (CBeam* beam : beams) {
                    if (!beam->CoversNote(item, 0)) {
                        continue;
                    }
                    CPoint start;
                    CPoint end;
                    beam->GetEndPoints(&start, &end);
                    const int32_t x = (rect.left + rect.right) / 2;
                    const int32_t y = end.x == start.x ? start.y
                                                       : start.y + static_cast<int32_t>(static_cast<int64_t>(end.y - start.y) *
                                                                                            (x - start.x) / (end.x - start.x));
                    if (rect.top < y + space / 2 && y - space / 2 < rect.bottom) {
                        out.push_back(where + ": a rest of voice " + std::to_string(item->GetVoice()) +
                                      " lies on its beam at y " + std::to_string(y));
                    }
                }
            }
        });
    }
    return out;
}

} // namespace

// A flag or dots keep clear of the next note or rest of their own voice, a rest inside a beamed group (a
// triplet's rest) off its beam, and a tie between close heads is still an arc of a tie's shape: on the reference
// scores and every file of the corpus.
TEST_F(ReferencePages, FlagsAndRestsKeepClearOfTheirOwnVoice)
{
    std::vector<PageSet> sets = Sets();
    sets.insert(sets.end(), OpenmsxSets().begin(), OpenmsxSets().end());
    ForEachLaidOut(sets, [&] {
        for (const std::string& meeting : MeetingsInsideVoices(*m_doc)) {
            ADD_FAILURE() << meeting;
        }
    });
}

// A rest pushed out past its staff by its other voice (a right hand's lower voice under a melody that runs down to
// middle C) keeps a whole space from the next staff's items (the left hand's chord on ledger lines above its staff),
// where it would read as part of that chord.
TEST_F(ReferencePages, ARestPastItsStaffKeepsASpaceFromTheOtherStaffsItems)
{
    std::vector<PageSet> sets;
    for (const PageSet& set : Sets()) {
        if (std::string(set.name) == "piano-hands" || std::string(set.name) == "grand-staff") {
            sets.push_back(set);
        }
    }
    ASSERT_EQ(sets.size(), 2u);
    ForEachLaidOut(sets, [&] {
        const std::vector<Placed> placed = PlacedItems();
        int outside = 0;
        for (const Placed& rest : placed) {
            if (rest.type != kRestItem) {
                continue;
            }
            CLine* line = m_doc->GetScore()->GetLine(rest.system);
            const int32_t space = line->GetStaff(rest.staff)->GetSpace();
            RECT lines;
            line->GetStaff(rest.staff)->GetStaffRect(lines);
            outside += rest.rect.top < lines.top || rest.rect.bottom > lines.bottom ? 1 : 0;
            for (const Placed& other : placed) {
                if (other.system != rest.system || other.staff == rest.staff || other.rect.left >= rest.rect.right ||
                    rest.rect.left >= other.rect.right) {
                    continue;
                }
                const int32_t gap = std::max(other.rect.top - rest.rect.bottom, rest.rect.top - other.rect.bottom);
                EXPECT_GE(gap, space) << "a rest of system " << rest.system << " staff " << rest.staff << " at ("
                                      << rest.rect.left << "," << rest.rect.top << ") and kind " << int(other.type)
                                      << " of staff " << other.staff << " at (" << other.rect.left << ","
                                      << other.rect.top << ")";
            }
        }
        EXPECT_GT(outside, 0) << "rests stand past their staves";
    });
}

// A key change at the start of a system's first measure is the key the system starts in: its staves' start shows
// it (never the old key followed by the new one).
TEST_F(ReferencePages, ASystemStartsInTheKeyItsFirstMeasureSets)
{
    ASSERT_TRUE(Open(PageSet { "piano-key-change", PianoKeyChange, nullptr }));
    LayOutForZoom(*m_doc, 100);
    CScore& score = *m_doc->GetScore();
    ASSERT_GT(score.GetLineCount(), 1);
    int changesAtStarts = 0;
    for (int l = 1; l < score.GetLineCount(); ++l) {
        const int first = score.GetLine(l)->GetFirstBar();
        for (int t = 0; t < score.GetTrackCount(); ++t) {
            int16_t key = -1;
            score.GetTrackBar(t, first)->GetClefAndKeyAt(0, nullptr, &key);
            if (key >= 0) {
                ++changesAtStarts;
                EXPECT_EQ(score.GetLine(l)->GetStaff(t)->GetKey(), key) << "system " << l << " track " << t;
            }
        }
    }
    EXPECT_GT(changesAtStarts, 0) << "the key change opens a system";
}
