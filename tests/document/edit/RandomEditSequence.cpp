#include "tests/document/edit/RandomEditSequence.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "app/CPagePane.h"
#include "app/CVesWnd.h"
#include "document/CScoreWindowDoc.h"
#include "draw/CurrentContext.h"
#include "draw/DrawSettings.h"
#include "edit/CAddAcciTask.h"
#include "edit/CAddBarTask.h"
#include "edit/CAddBeamTask.h"
#include "edit/CAddTieTask.h"
#include "edit/CAddTupletTask.h"
#include "edit/CChordTool.h"
#include "edit/CClipboard.h"
#include "edit/CDurationTask.h"
#include "edit/CEnharmonicTask.h"
#include "edit/CFlipTask.h"
#include "edit/CGraceTask.h"
#include "edit/CLyricTask.h"
#include "edit/CMoveTrackTask.h"
#include "edit/CMultiBarTask.h"
#include "edit/CNotateAsTask.h"
#include "edit/CNudgeTask.h"
#include "edit/CPasteDlg.h"
#include "edit/CPasteTask.h"
#include "edit/CStemTask.h"
#include "edit/CSymbolDlg.h"
#include "edit/CVisibleTask.h"
#include "edit/CWrapBarTask.h"
#include "edit/CWrapLineTask.h"
#include "foundation/CommandIds.h"
#include "foundation/CurrentTool.h"
#include "foundation/ModifierKeys.h"
#include "InstrMgr/ExpressionSource.h"
#include "items/CRawHead.h"
#include "items/CRawNote.h"
#include "items/LyricTokens.h"
#include "platform/app/CDocTemplate.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CDialog.h"
#include "platform/dlg/CEdit.h"
#include "platform/win/ScriptedInput.h"
#include "platform/win/Window.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CItemArray.h"
#include "score/CLine.h"
#include "score/CLyricArray.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemList.h"
#include "score/ScoreHeader.h"
#include "tests/platform/WinTestSupport.h"
#include "tests/support/MessageLog.h"
#include "tests/support/ScoreBuilders.h"
#include "tests/support/ScoreInvariants.h"

namespace fixture {

namespace {

constexpr int kTracks = 3;
constexpr int kBars = 11;
constexpr int kEmptyBars = 3; // at the end, for a multi-measure rest
constexpr int16_t kQuarter = 480;

constexpr UINT kCopy = Cmd::kCopy;
constexpr UINT kPaste = Cmd::kPaste;
constexpr UINT kClear = Cmd::kClear;
constexpr UINT kCut = Cmd::kCut;
constexpr UINT kDeleteBeams = Cmd::kDeleteBeams;
constexpr UINT kVoice1 = Cmd::kVoice1;
constexpr UINT kVoice2 = Cmd::kVoice2;

// Heads of the C major scale around the middle line: {line, key}.
constexpr std::pair<int8_t, BYTE> kScale[] = { { -6, 60 }, { -5, 62 }, { -4, 64 }, { -3, 65 }, { -2, 67 }, { -1, 69 },
                                               { 0, 71 },  { 1, 72 },  { 2, 74 },  { 3, 76 },  { 4, 77 } };

// Where two files first differ: the innermost chunk holding the first differing byte, with how many chunks of
// its tag come before it.
std::string WhereDiffers(const Bytes& expected, const Bytes& actual)
{
    size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) {
        ++at;
    }
    std::string where = "at byte " + std::to_string(at);
    std::map<std::string, int> seen;
    size_t inner = 0;
    for (const ChunkSpan& chunk : WalkDocument(expected)) {
        if (chunk.offset <= at && at < chunk.offset + chunk.size) {
            where += ", in " + chunk.tag + " #" + std::to_string(seen[chunk.tag]);
            inner = chunk.offset;
        }
        ++seen[chunk.tag];
    }
    if (at < expected.size() && at < actual.size()) {
        where += " at +" + std::to_string(at - inner) + ": " + std::to_string(expected[at]) + " became " +
                 std::to_string(actual[at]);
    }
    return where;
}

std::string CommandName(UINT id)
{
    return "command " + std::to_string(id);
}

} // namespace

const std::vector<UINT>& RandomEditSequence::AllCommands()
{
    // Every command that can make an Undo step: the Edit, Score, Measures and Notes menus, the palettes' cells, the
    // track commands and the item menus of the page. Those with a dialog are answered by the sequence's own person,
    // who types a drawn number into some of its fields.
    static const std::vector<UINT> commands = [] {
        std::vector<UINT> ids {
            // Edit
            kCopy, kPaste, CPasteTask::kMergeCommand, kClear, kCut, Cmd::kMakeInvisible, Cmd::kMakeVisible,
            // Score
            Cmd::kInsertPage, Cmd::kDeletePage, Cmd::kLayoutPage, Cmd::kPageDimensions, Cmd::kIncreaseSystems,
            Cmd::kDecreaseSystems, Cmd::kHideShowStaves, Cmd::kSetupTrack, Cmd::kRespaceStaves, Cmd::kRecalcLayout,
            // Measures
            Cmd::kInsertMeasures, Cmd::kDeleteMeasures, Cmd::kWrapLeft, Cmd::kWrapRight, Cmd::kSetKey, Cmd::kSetMeter,
            Cmd::kSetTempo, Cmd::kSetRepeats, Cmd::kSetNumbers, Cmd::kRebar, Cmd::kMultiMeasureRest, Cmd::kFillInRests,
            Cmd::kJustify,
            // Notes (one past Stem Down a number no menu carries, which the document passes by)
            Cmd::kTranspose, Cmd::kModify, Cmd::kQuantize, Cmd::kDeleteMarks, kDeleteBeams, Cmd::kBeamByMeter,
            Cmd::kBeamManually, Cmd::kTremolo8ths, Cmd::kTremolo16ths, Cmd::kTremolo32nds, Cmd::kTremolo64ths,
            Cmd::kTie, Cmd::kSlur, Cmd::kInsertOttava, Cmd::kTuplet, Cmd::kGlissando, Cmd::kGlissandoWavy,
            Cmd::kTriplet, Cmd::kQuintuplet, Cmd::kSeptuplet, Cmd::kFlipDirection, Cmd::kEnharmonic,
            Cmd::kSharpsToFlats, Cmd::kFlatsToSharps, Cmd::kStemUp, Cmd::kStemDown, Cmd::kStemDown + 1, Cmd::kHideStem,
            Cmd::kShowStem, Cmd::kSetStemHeight, Cmd::kResetStemHeight, Cmd::kDisplayOnPrevStaff,
            Cmd::kDisplayOnNextStaff, Cmd::kMoveToPrevTrack, Cmd::kMoveToNextTrack, Cmd::kTranscribe, Cmd::kNotesToRaw,
            Cmd::kNotesToTablature,
            // The palettes' cells and the tracks
            CAddTupletTask::kPaletteCommand, Cmd::kAddDot, Cmd::kDottedSlur, Cmd::kAddMark, Cmd::kDeleteTrack,
            Cmd::kAddFullPedal, Cmd::kAddHalfPedal, Cmd::kInsertTrack, Cmd::kScaleItem, Cmd::kAddParentheses,
            Cmd::kAddBrace, Cmd::kAddBracket, Cmd::kAddOttavaUp, Cmd::kAddOttavaDown, Cmd::kScaleStaff,
            Cmd::kSetNoteHead, Cmd::kSetTablatureHead, CDurationTask::kToRestCommand, CDurationTask::kToTupletCommand,
            // The item menus of the page
            Cmd::kEditMeasureNumber, Cmd::kEditBarre, Cmd::kEditDynamic, Cmd::kEditEnding, Cmd::kEditExpression,
            Cmd::kEditHarpPedals, Cmd::kEditJump, Cmd::kEditOttava, Cmd::kEditRepeat, Cmd::kEditSymbol,
            Cmd::kDeleteMeasurePart, Cmd::kDeleteEnding, Cmd::kDeletePageText, Cmd::kEraseItem,
        };
        for (UINT id = Cmd::kNotateArpeggio; id <= Cmd::kNotateGraceNotes; ++id) {
            ids.push_back(id);
        }
        for (UINT id = Cmd::kVoice1; id <= Cmd::kVoice8; ++id) {
            ids.push_back(id);
        }
        for (UINT id = Cmd::kDoubleWholeNote; id <= Cmd::kOneTwentyEighthNote; ++id) {
            ids.push_back(id);
        }
        for (UINT id = Cmd::kPenLineStyle; id < Cmd::kPenLineStyle + 3; ++id) {
            ids.push_back(id);
        }
        for (UINT id = Cmd::kPenWidth; id < Cmd::kPenWidth + 12; ++id) {
            ids.push_back(id);
        }
        for (UINT id = Cmd::kPenOpaque; id <= Cmd::kPenLast; ++id) {
            ids.push_back(id);
        }
        // The notate-as and accidental commands of the Notes menu's submenus and the grace note.
        for (UINT id : { Cmd::kNotateSingleNote, Cmd::kNotateTwoTiedNotes,
                         Cmd::kNotateTriplets, Cmd::kNotateCueNotes, Cmd::kNotateTrill,
                         Cmd::kNotateTurn, Cmd::kNotateArpeggio,
                         Cmd::kNotateSwingEighths, Cmd::kNotateReducedRests,
                         CAddAcciTask::kSharpCommand, CAddAcciTask::kFlatCommand, CAddAcciTask::kNaturalCommand,
                         CAddAcciTask::kAddCommand, CAddAcciTask::kDeleteCommand, CGraceTask::kNotateAsCommand,
                         CGraceTask::kPaletteCommand, CWrapBarTask::kWrapLeftCommand, CWrapBarTask::kWrapRightCommand,
                         CWrapLineTask::kIncreaseCommand, CWrapLineTask::kDecreaseCommand, CNudgeTask::kUpCommand,
                         CNudgeTask::kDownCommand, CNudgeTask::kLeftCommand, CNudgeTask::kRightCommand }) {
            ids.push_back(id);
        }
        // The dialogs of Paste Special, MIDI Data and Title Page Text, which joined later.
        for (UINT id : { Cmd::kPasteSpecial, Cmd::kMidiData, Cmd::kTitlePage }) {
            ids.push_back(id);
        }
        // Each once, in a fixed order.
        std::vector<UINT> once;
        for (UINT id : ids) {
            if (std::find(once.begin(), once.end(), id) == once.end()) {
                once.push_back(id);
            }
        }
        return once;
    }();
    return commands;
}

const std::vector<UINT>& RandomEditSequence::FirstCommands()
{
    static const std::vector<UINT> commands {
        CFlipTask::kFlipCommand,
        CFlipTask::kStemUpCommand,
        CFlipTask::kStemDownCommand,
        CEnharmonicTask::kEnharmonicCommand,
        CEnharmonicTask::kSharpsToFlatsCommand,
        CEnharmonicTask::kFlatsToSharpsCommand,
        CNudgeTask::kUpCommand,
        CNudgeTask::kDownCommand,
        CNudgeTask::kLeftCommand,
        CNudgeTask::kRightCommand,
        CStemTask::kHideCommand,
        CStemTask::kShowCommand,
        CVisibleTask::kHideCommand,
        CVisibleTask::kShowCommand,
        CDurationTask::kFirstValueCommand + 3,
        CDurationTask::kFirstValueCommand + 4,
        CDurationTask::kFirstValueCommand + 5,
        CAddTieTask::kTieCommand,
        CAddTupletTask::kTripletCommand,
        CAddBeamTask::kManualCommand,
        kDeleteBeams,
        kCopy,
        kPaste,
        kClear,
        kCut,
        CAddBarTask::kInsertCommand,
        CAddBarTask::kDeleteCommand,
        kVoice1,
        kVoice2,
        CMoveTrackTask::kPrevCommand,
        CMoveTrackTask::kNextCommand,
        CDurationTask::kToRestCommand,
        Cmd::kNotateSingleNote,
        Cmd::kNotateTwoTiedNotes,
        Cmd::kNotateTriplets,
        Cmd::kNotateCueNotes,
        Cmd::kNotateTrill,
        Cmd::kNotateTurn,
        Cmd::kNotateArpeggio,
        Cmd::kNotateSwingEighths,
        CAddAcciTask::kSharpCommand,
        CAddAcciTask::kNaturalCommand,
        CGraceTask::kNotateAsCommand,
        CWrapBarTask::kWrapLeftCommand,
        CWrapBarTask::kWrapRightCommand,
        CWrapLineTask::kIncreaseCommand,
        CWrapLineTask::kDecreaseCommand,
    };
    return commands;
}

const std::vector<UINT>& RandomEditSequence::FaultyCommands()
{
    // None today. The last ones rejoined with their faults mended, their seeds replayed in RandomEditSequenceTest:
    // Paste Special (seed 508; its person now ticks the dialog's boxes, and with every box off the step that
    // counts as an edit is allowed) and Delete Accidental (seed 228: it saves the measures of the tracks whose heads
    // share a staff with the note's).
    static const std::vector<UINT> commands {};
    return commands;
}

const std::vector<UINT>& RandomEditSequence::DefaultCommands()
{
    static const std::vector<UINT> commands = [] {
        std::vector<UINT> kept;
        for (UINT id : AllCommands()) {
            if (std::find(FaultyCommands().begin(), FaultyCommands().end(), id) == FaultyCommands().end()) {
                kept.push_back(id);
            }
        }
        return kept;
    }();
    return commands;
}

const std::vector<RandomEditSequence::Mouse>& RandomEditSequence::AllMouseEdits()
{
    static const std::vector<Mouse> kinds { Mouse::NoteClick,  Mouse::EraserClick, Mouse::DragSideways,
                                            Mouse::DragUpDown, Mouse::CopyDrag,    Mouse::DynamicDrag,
                                            Mouse::GroupsTool, Mouse::DynamicsTool, Mouse::ItemDrag,
                                            Mouse::TextTool,   Mouse::ExpressionTool, Mouse::SymbolTool,
                                            Mouse::MarksTool,  Mouse::HeadsTool,   Mouse::ChordTool,
                                            Mouse::ClefsTool,  Mouse::BarlinesTool, Mouse::EndingTool,
                                            Mouse::BarItemDrag, Mouse::HarpTool,    Mouse::GuitarTool,
                                            Mouse::TablatureTool, Mouse::StavesTool };
    return kinds;
}

const std::vector<RandomEditSequence::Mouse>& RandomEditSequence::FaultyMouseEdits()
{
    // None today. The clef tool rejoined when a clef placed by a click came to update the later systems' starts
    // (seed 1 of the clef tool alone, replayed in RandomEditSequenceTest).
    static const std::vector<Mouse> kinds {};
    return kinds;
}

const std::vector<RandomEditSequence::Mouse>& RandomEditSequence::DefaultMouseEdits()
{
    static const std::vector<Mouse> kinds = [] {
        std::vector<Mouse> kept;
        for (Mouse kind : AllMouseEdits()) {
            if (std::find(FaultyMouseEdits().begin(), FaultyMouseEdits().end(), kind) == FaultyMouseEdits().end()) {
                kept.push_back(kind);
            }
        }
        return kept;
    }();
    return kinds;
}

std::string RandomEditSequence::Name(Mouse kind)
{
    switch (kind) {
    case Mouse::NoteClick:
        return "note-tool click";
    case Mouse::EraserClick:
        return "eraser click";
    case Mouse::DragSideways:
        return "sideways drag";
    case Mouse::DragUpDown:
        return "up/down drag";
    case Mouse::CopyDrag:
        return "Ctrl copy drag";
    case Mouse::DynamicDrag:
        return "dynamic drag";
    case Mouse::GroupsTool:
        return "groups-tool drag";
    case Mouse::DynamicsTool:
        return "dynamics-tool click or drag";
    case Mouse::ItemDrag:
        return "item drag";
    case Mouse::TextTool:
        return "text tool";
    case Mouse::ExpressionTool:
        return "expression tool";
    case Mouse::SymbolTool:
        return "symbol tool";
    case Mouse::MarksTool:
        return "marks tool";
    case Mouse::HeadsTool:
        return "heads tool";
    case Mouse::ChordTool:
        return "chord tool";
    case Mouse::ClefsTool:
        return "clefs tool";
    case Mouse::BarlinesTool:
        return "barlines tool";
    case Mouse::EndingTool:
        return "ending tool";
    case Mouse::BarItemDrag:
        return "measure item drag";
    case Mouse::HarpTool:
        return "harp pedal tool";
    case Mouse::GuitarTool:
        return "guitar tool";
    case Mouse::TablatureTool:
        return "tablature tool";
    case Mouse::StavesTool:
        return "staves tool";
    }
    return "mouse edit";
}

RandomEditSequence::RandomEditSequence(uint32_t seed, std::vector<UINT> commands, CDocTemplate* window,
                                       std::vector<Mouse> mouse)
    : m_seed(seed),
      m_commands(std::move(commands)),
      m_rng(seed),
      m_sideRng(seed ^ 0x9e3779b9U),
      m_window(window),
      m_mouse(std::move(mouse))
{
}

RandomEditSequence::~RandomEditSequence()
{
    // The other windows let go of the score before it closes.
    m_tools.reset();
    if (m_doc != nullptr && m_own == nullptr) {
        m_doc->OnCloseDocument();
    }
}

void RandomEditSequence::Log(const std::string& line)
{
    m_log.push_back(m_stepPrefix + line);
}

int RandomEditSequence::Pick(int count)
{
    return std::uniform_int_distribution<int>(0, count - 1)(m_rng);
}

void RandomEditSequence::BuildScore()
{
    // The keys held are read from the input's messages: an edit of a sequence run before this one in the process
    // may have left Alt recorded as held, which turned this score's triplets into tuplets of the last dialog's
    // numbers (seed 12 of the every-window mix after seed 11). Each sequence starts with no key held, as it does
    // alone.
    GetModifierKeys() = ModifierKeys {};
    m_own = std::make_unique<CScoreWindowDoc>();
    m_doc = m_own.get();
    m_doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 3);
    m_doc->GetEngraving().Set(EngravingRecord::kSystemsPerPage, 2);
    CScore& score = *m_doc->GetScore();
    if (!score.BuildStructure(kBars, kTracks)) {
        throw std::runtime_error("the score's structure could not be built");
    }
    m_doc->LayoutAllPages(FALSE);
    // Voice 1 carries eighths or quarters in every measure; some measures of the first track hold a second voice
    // of half notes with their stems down; some hold a dynamic or start a slur to the next measure. The last
    // measures stay empty.
    for (int t = 0; t < kTracks; ++t) {
        std::pair<int8_t, BYTE> last = kScale[6];
        for (int b = 0; b + kEmptyBars < kBars; ++b) {
            std::vector<Bytes> items;
            const bool eighths = Pick(3) != 0;
            const int16_t step = eighths ? kQuarter / 2 : kQuarter;
            for (int16_t time = 0; time < 4 * kQuarter; time = static_cast<int16_t>(time + step)) {
                // Repeated pitches give ties their pairs, across barlines too.
                if (Pick(3) != 0) {
                    last = kScale[Pick(static_cast<int>(std::size(kScale)))];
                }
                const auto [line, key] = last;
                NoteSpec note { .time = time,
                                .pos = static_cast<uint16_t>(80 + time / 4),
                                .value = static_cast<BYTE>(eighths ? 4 : 3),
                                .stemUp = line < 0 };
                note.heads = { HeadSpec { .line = line, .key = key, .playLength = step } };
                if (Pick(8) == 0) {
                    note.heads[0].accidental = Pick(2) == 0 ? 1 : 3;
                    note.heads[0].accShown = true;
                }
                items.push_back(Note(note));
            }
            if (t == 0 && Pick(2) == 0) {
                for (int16_t time : { int16_t(0), int16_t(2 * kQuarter) }) {
                    NoteSpec low { .time = time, .pos = static_cast<uint16_t>(80 + time / 4), .voice = 1, .value = 2 };
                    low.heads = { HeadSpec { .line = -8, .key = 57, .playLength = 2 * kQuarter } };
                    items.push_back(Note(low));
                }
            }
            if (Pick(3) == 0) {
                const auto time = static_cast<int16_t>(kQuarter * Pick(4));
                items.push_back(
                    Item({ .type = kDynamicItem, .time = time, .pos = static_cast<uint16_t>(80 + time / 4) }));
            }
            if (b + kEmptyBars + 1 < kBars && Pick(3) == 0) {
                const auto time = static_cast<int16_t>(kQuarter * (2 + Pick(2)));
                items.push_back(Span({ .type = kSlurItem,
                                       .time = time,
                                       .pos = static_cast<uint16_t>(80 + time / 4),
                                       .endBar = 1,
                                       .endPos = 80 }));
            }
            AddTrackItems(score, t, b, items);
        }
    }
    m_doc->LayoutAllPages(FALSE);
    // Beams (some across barlines), ties and triplets, made by the program's own commands.
    for (int i = 0; i < 12; ++i) {
        SelectNotes(3);
        m_doc->DoCommand(i % 2 == 0 ? CAddBeamTask::kManualCommand : CAddTupletTask::kTripletCommand);
        SelectRange();
        m_doc->DoCommand(i % 2 == 0 ? CAddTieTask::kTieCommand : CAddBeamTask::kManualCommand);
    }
    // A triplet needs two notes of one voice side by side; a seed whose picks never gave them tries again.
    for (int i = 0; i < 20 && !HasItem(kTupletItem); ++i) {
        SelectNotes(3);
        m_doc->DoCommand(CAddTupletTask::kTripletCommand);
    }
    // Likewise a tie needs two equal heads side by side in the range picked.
    for (int i = 0; i < 20 && !HasItem(kTieItem); ++i) {
        SelectRange();
        m_doc->DoCommand(CAddTieTask::kTieCommand);
    }
    // Some notes with their stems hidden, so that Show Stem has something to show. Picked without drawing from the
    // seed: the first note of a measure in each track.
    for (int t = 0; m_hiddenStems && t < kTracks; ++t) {
        const int bar = 2 * t + 1;
        CTrkBar* trkBar = score.GetTrackBar(t, bar);
        m_doc->GetSelection()->Clear();
        for (CBarItem* item : Records(*trkBar)) {
            if (item->IsNote()) {
                m_doc->GetSelection()->SelectItem(item, CSelect::kWholeItem, trkBar);
                break;
            }
        }
        m_doc->DoCommand(CStemTask::kHideCommand);
    }
    if (m_lyrics) {
        AddLyrics();
    }
    // A multi-measure rest over the empty measures at the end.
    m_doc->GetSelection()->Clear();
    m_doc->SetCursorBar(kBars - kEmptyBars, TRUE);
    const DialogResponder answer = SetDialogResponder([](const DialogTurn& turn) {
        SetDlgItemText(turn.hwnd, 3, std::to_string(kEmptyBars).c_str());
        PressDialogButton(turn.hwnd, IDOK);
    });
    m_doc->DoCommand(CMultiBarTask::kCommand);
    SetDialogResponder(answer);
    m_doc->GetSelection()->Clear();
    m_doc->GetHistory().Clear();
    bool multiRest = false;
    for (int b = 0; b < score.GetBarCount(); ++b) {
        multiRest = multiRest || score.GetBar(b)->GetMultiSpan() > 1;
    }
    if (!multiRest) {
        throw std::runtime_error("the seeded score has no multi-measure rest");
    }
    // The shapes the sequence is meant to meet must be there.
    std::map<int, int> kinds;
    for (int t = 0; t < score.GetTrackCount(); ++t) {
        for (int b = 0; b < score.GetBarCount(); ++b) {
            for (CBarItem* item : Records(*score.GetTrackBar(t, b))) {
                ++kinds[item->GetType()];
            }
        }
    }
    if (m_lyrics && kinds[kLyricItem] == 0) {
        throw std::runtime_error("the seeded score has no lyric");
    }
    for (const auto& [kind, name] : { std::pair { int(kBeamItem), "beam" }, std::pair { int(kTieItem), "tie" },
                                      std::pair { int(kTupletItem), "tuplet" }, std::pair { int(kSlurItem), "slur" },
                                      std::pair { int(kDynamicItem), "dynamic" } }) {
        if (kinds[kind] == 0) {
            throw std::runtime_error(std::string("the seeded score has no ") + name);
        }
    }
    if (m_window != nullptr) {
        OpenInWindow();
    }
}

void RandomEditSequence::AddLyrics()
{
    CScore& score = *m_doc->GetScore();
    const char* const texts[] = { "Hel-lo world, long_ _ song to sing a-gain and a-gain, la la_ la-la-la end",
                                  "one two three four five six sev-en eight nine ten e-lev-en twelve" };
    for (int t = 0; t < 2; ++t) {
        LyricLineSpec spec;
        spec.track = t;
        spec.name = "Lyrics " + std::to_string(t + 1);
        spec.text = texts[t];
        LyricLineSpec::Run run { 0, {} };
        StoreI16(run.font, GetDefaultFonts().text.face);
        StoreI16(run.font + 2, 11);
        spec.runs.push_back(run);
        const std::vector<BYTE> stored = BuildLyricLine(spec);
        std::vector<uint64_t> memory((stored.size() + ItemRecord::kObjectWord + 7) / 8, 0);
        UnpackItems(stored.data(), reinterpret_cast<BYTE*>(memory.data()), 1);
        if (score.GetLyricArray()->Add(memory.data()) == nullptr) {
            throw std::runtime_error("the seeded score's lyric line could not be added");
        }
        score.GetLyricArray()->ReconstructElements();
        const int line = score.GetLyricArray()->GetCount() - 1;
        CLyricTask task;
        if (!task.Begin(m_doc, t, line) || !task.PlaceLyrics(line)) {
            throw std::runtime_error("the seeded score's lyrics could not be placed");
        }
    }
}

void RandomEditSequence::OpenInWindow()
{
    const Bytes bytes = SaveToBytes(*m_doc);
    // Test programs run side by side share the temporary folder.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("random-edits-" + std::to_string(getpid()) + "-" + std::to_string(m_seed) + ".brv");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    CDocument* opened = m_window->OpenDocumentFile(path.c_str());
    std::filesystem::remove(path);
    auto* doc = dynamic_cast<CScoreWindowDoc*>(opened);
    if (doc == nullptr || doc->GetFrame() == nullptr) {
        throw std::runtime_error("the seeded score does not open in a score window");
    }
    m_own.reset();
    m_doc = doc;
    doc->GetFrame()->MoveWindow(0, 0, 900, 700);
    doc->GetFrame()->RecalcLayout();
    if (doc->GetZoom() != 100) {
        doc->SetZoom(100, TRUE);
    }
    doc->SetCursorBar(0, FALSE);
    doc->SetCurrentPane();
    wintest::PumpPending();
    if (!m_toolEdits.empty()) {
        OpenToolWindows();
    }
}

bool RandomEditSequence::HasItem(int type) const
{
    const CScore& score = *m_doc->GetScore();
    for (int t = 0; t < score.GetTrackCount(); ++t) {
        for (int b = 0; b < score.GetBarCount(); ++b) {
            for (CBarItem* item : Records(*score.GetTrackBar(t, b))) {
                if (item->GetType() == type) {
                    return true;
                }
            }
        }
    }
    return false;
}

void RandomEditSequence::SelectNotes(int count)
{
    CSelect& selection = *m_doc->GetSelection();
    selection.Clear();
    CScore& score = *m_doc->GetScore();
    const int track = Pick(score.GetTrackCount());
    const int bar = Pick(score.GetBarCount());
    CTrkBar* trkBar = score.GetTrackBar(track, bar);
    std::vector<CBarItem*> notes;
    for (CBarItem* item : Records(*trkBar)) {
        if (item->IsNoteRestOrRaw()) {
            notes.push_back(item);
        }
    }
    if (notes.empty()) {
        Log("select nothing in track " + std::to_string(track) + " measure " + std::to_string(bar));
        return;
    }
    const int first = Pick(std::max(1, static_cast<int>(notes.size()) - count + 1));
    if (count == 0) {
        count = 1 + Pick(3);
    }
    for (int i = first; i < first + count && i < static_cast<int>(notes.size()); ++i) {
        selection.SelectItem(notes[static_cast<size_t>(i)], CSelect::kWholeItem, trkBar);
    }
    Log("select notes " + std::to_string(first) + "+" + std::to_string(count) + " of track " + std::to_string(track) +
        " measure " + std::to_string(bar));
}

void RandomEditSequence::SelectRange()
{
    CScore& score = *m_doc->GetScore();
    const int firstTrack = Pick(score.GetTrackCount());
    const int lastTrack = firstTrack + Pick(score.GetTrackCount() - firstTrack);
    const int firstBar = Pick(score.GetBarCount());
    const int lastBar = std::min<int>(firstBar + Pick(2), score.GetBarCount() - 1);
    const int firstPos = Pick(2) == 0 ? 0 : 300;
    const int lastPos = Pick(2) == 0 ? 1023 : 200;
    m_doc->GetSelection()->Clear();
    m_doc->GetSelection()->ExtendRange(firstTrack, lastTrack, firstBar, firstPos, lastBar, lastPos);
    std::ostringstream line;
    line << "select range tracks " << firstTrack << ".." << lastTrack << " measures " << firstBar << ":" << firstPos
         << ".." << lastBar << ":" << lastPos;
    Log(line.str());
}

void RandomEditSequence::MoveCursor()
{
    const int bar = Pick(m_doc->GetScore()->GetBarCount());
    const int staff = Pick(m_doc->GetScore()->GetTrackCount());
    m_doc->SetCursorBar(bar, TRUE);
    m_doc->SetCursorStaff(staff);
    Log("cursor to measure " + std::to_string(bar) + " staff " + std::to_string(staff));
}

Bytes RandomEditSequence::Unselected()
{
    m_doc->GetSelection()->Clear();
    return SaveToBytes(*m_doc);
}

namespace {

// Every note and rest of a voice starts where the ones before it end (grace notes take no time, raw notes keep their
// performed times and the room they were made from): the times the program re-derives after an edit.
std::string CheckVoiceTimes(CScore& score)
{
    for (int t = 0; t < score.GetTrackCount(); ++t) {
        for (int b = 0; b < score.GetBarCount(); ++b) {
            CTrkBar* trkBar = score.GetTrackBar(t, b);
            // The whole-measure value lasts its own measure.
            trkBar->SetContext();
            for (int voice = 0; voice < 8; ++voice) {
                int32_t running = 0;
                bool afterRaw = false;
                for (CBarItem* item : trkBar->LiveItems()) {
                    if (item->GetVoice() != voice) {
                        continue;
                    }
                    if (item->GetType() == kRawNoteItem) {
                        afterRaw = true;
                        continue;
                    }
                    if (!item->IsNoteOrRest()) {
                        continue;
                    }
                    // A raw note holds the room of the notes it was made from: what follows it may start later.
                    if (afterRaw && item->GetSignedTime() > running) {
                        running = item->GetSignedTime();
                    }
                    afterRaw = false;
                    if (item->GetTime() != static_cast<uint16_t>(running)) {
                        std::ostringstream out;
                        out << "track " << t << " measure " << b << " voice " << voice << ": an item at time "
                            << item->GetTime() << " where the voice's earlier items end at " << running
                            << " (the voice: ";
                        for (CBarItem* each : trkBar->LiveItems()) {
                            if (each->IsNoteOrRest() && each->GetVoice() == voice) {
                                out << each->GetTime() << "+" << static_cast<CRawHead*>(each)->GetDuration()
                                    << (static_cast<CRawHead*>(each)->IsGrace() ? "g" : "") << " ";
                            }
                        }
                        out << ")";
                        return out.str();
                    }
                    if (!static_cast<CRawHead*>(item)->IsGrace()) {
                        running += static_cast<int32_t>(static_cast<CRawHead*>(item)->GetDuration());
                    }
                }
            }
        }
    }
    return "";
}

} // namespace

std::string RandomEditSequence::CheckNow()
{
    std::string broken = CheckScoreInvariants(*m_doc->GetScore());
    if (broken.empty() && m_checkTimes) {
        broken = CheckVoiceTimes(*m_doc->GetScore());
    }
    if (!broken.empty()) {
        return "invariant broken: " + broken;
    }
    const Bytes saved = SaveToBytes(*m_doc);
    CScoreWindowDoc reopened;
    try {
        ReadFromBytes(reopened, saved);
    } catch (const std::exception& e) {
        return std::string("the saved file does not open: ") + e.what();
    }
    if (const Bytes again = SaveToBytes(reopened); again != saved) {
        return "the saved file opens to a score that saves other bytes (" + WhereDiffers(saved, again) + ")";
    }
    return "";
}

void RandomEditSequence::Save()
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("random-edits-saved-" + std::to_string(getpid()) + "-" + std::to_string(m_seed) + ".brv");
    const BOOL saved = m_doc->OnSaveDocument(path.c_str());
    std::filesystem::remove(path);
    if (!saved || !m_doc->ContentBytes(&m_savedContent)) {
        throw std::runtime_error("the score could not be saved");
    }
    // The items' selection flags are part of the bytes but no edit: the mark is judged only between unselected
    // states.
    m_savedUnselected = m_doc->GetSelection()->IsEmpty() != FALSE;
    m_markedWithoutChange = false;
    Log("save");
}

std::string RandomEditSequence::CheckModified()
{
    if (!m_savedUnselected || !m_doc->GetSelection()->IsEmpty()) {
        return "";
    }
    std::vector<BYTE> now;
    if (!m_doc->ContentBytes(&now)) {
        return "the score's bytes could not be taken";
    }
    const bool differs = now != m_savedContent;
    // A step that counts as an edit without a change leaves the mark set until the next save, or clears it when
    // an Undo or Redo comes back to the saved bytes.
    if (!differs && m_markedWithoutChange) {
        return "";
    }
    if ((m_doc->IsModified() != FALSE) != differs) {
        return differs ? "the score differs from its last save but is not marked modified"
                       : "the score is marked modified but has the bytes of its last save";
    }
    return "";
}

void RandomEditSequence::AnswerDialog(const DialogTurn& turn)
{
    if (turn.turn > 0) {
        // A value refused: the dialog said so and stays open; the person gives up.
        PressDialogButton(turn.hwnd, IDCANCEL);
        return;
    }
    // Numbers a person types: usual ones, the edges and some far outside any range.
    // (Not thousands: a field that counts measures or pages would make every later step of the seed slow.)
    static constexpr const char* kNumbers[] = { "0", "1", "2", "3", "4", "5", "7", "12", "64", "121", "-1", "" };
    std::vector<HWND> fields;
    EnumChildWindows(
        turn.hwnd,
        [](HWND child, LPARAM data) -> BOOL {
            char name[32] {};
            GetClassName(child, name, sizeof name);
            if (std::string(name) == kEditClassName) {
                reinterpret_cast<std::vector<HWND>*>(data)->push_back(child);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&fields));
    std::ostringstream typed;
    if (turn.templateId == CPasteDlg::kTemplate) {
        // Paste Special's choices: each box ticked or left as it stands.
        for (int id = CPasteDlg::kFirstOption; id < CPasteDlg::kFirstOption + CPasteDlg::kOptionCount; ++id) {
            if (std::uniform_int_distribution<int>(0, 1)(m_sideRng) != 0) {
                PressDialogButton(turn.hwnd, id);
                typed << " box " << id;
            }
        }
    }
    for (HWND field : fields) {
        if (std::uniform_int_distribution<int>(0, 2)(m_sideRng) != 0) {
            continue;
        }
        const char* number = kNumbers[std::uniform_int_distribution<size_t>(0, std::size(kNumbers) - 1)(m_sideRng)];
        SetDlgItemText(turn.hwnd, GetDlgCtrlID(field), number);
        typed << " " << GetDlgCtrlID(field) << "=\"" << number << "\"";
    }
    Log("  dialog " + std::to_string(turn.templateId) + (typed.str().empty() ? "" : " typed" + typed.str()) + ", OK");
    PressDialogButton(turn.hwnd, IDOK);
}

std::string RandomEditSequence::RunCommand(UINT id)
{
    Log(CommandName(id));
    // A person reaches only what the menus and palettes offer.
    if (!m_doc->IsCommandEnabled(id)) {
        Log("  disabled");
        return "";
    }
    const int steps = m_doc->GetHistory().GetPosition();
    const Bytes before = SaveToBytes(*m_doc);
    std::vector<BYTE> contentBefore;
    m_doc->ContentBytes(&contentBefore);
    const bool nudge = id >= CNudgeTask::kLeftCommand && id <= CNudgeTask::kDownCommand;
    if (nudge) {
        // A nudge repeats while its key is held; with none held it still lasts its one repetition.
        ScriptedInput().Wait(100);
    }
    if (m_doc->GetFrame() != nullptr) {
        // In a score window the command takes the way a menu choice takes: the frame's command message.
        m_doc->GetFrame()->SendMessage(WM_COMMAND, id, 0);
    } else {
        m_doc->DoCommand(id);
    }
    if (nudge) {
        // With nothing selected the nudge does not start and leaves its wait.
        ScriptedInput().Clear();
    }
    const Bytes after = SaveToBytes(*m_doc);
    if (m_doc->GetHistory().GetPosition() == steps) {
        return after == before ? "" : "changed the file without an Undo step (" + WhereDiffers(before, after) + ")";
    }
    if (m_doc->GetHistory().GetPosition() != steps + 1) {
        return "took more than one Undo step";
    }
    if (std::vector<BYTE> contentAfter; m_doc->ContentBytes(&contentAfter) && contentAfter == contentBefore) {
        // Paste Special with every choice off takes nothing yet counts as an edit: its step and mark stay.
        const auto& options = CPasteTask::SpecialOptions();
        if (id != Cmd::kPasteSpecial || std::any_of(options.begin(), options.end(), [](BYTE on) { return on != 0; })) {
            return "took an Undo step that changed nothing";
        }
        Log("  every choice off: a step without a change");
        m_markedWithoutChange = true;
    }
    m_stepped.insert(id);
    m_doc->UndoTask();
    if (const Bytes undone = SaveToBytes(*m_doc); undone != before) {
        return "Undo did not give back the file from before (" + WhereDiffers(before, undone) + ")";
    }
    if (std::string broken = CheckNow(); !broken.empty()) {
        return "after Undo: " + broken;
    }
    m_doc->RedoTask();
    if (const Bytes redone = SaveToBytes(*m_doc); redone != after) {
        return "Redo did not give back the file from after (" + WhereDiffers(after, redone) + ")";
    }
    return "";
}

namespace {

// The mouse reaches a pane only where the pane shows, some room around the point included.
bool Shown(CPagePane* pane, POINT at)
{
    constexpr int kMargin = 8;
    for (const POINT corner : { POINT { at.x - kMargin, at.y - kMargin }, POINT { at.x + kMargin, at.y + kMargin } }) {
        POINT screen = corner;
        pane->ClientToScreen(&screen);
        if (WindowFromPoint(screen) != pane->m_hWnd) {
            return false;
        }
    }
    return true;
}

} // namespace

bool RandomEditSequence::ShowPoint(int bar, int page, POINT at)
{
    m_doc->ScrollToBar(bar, TRUE);
    wintest::PumpPending();
    CPagePane* pane = m_doc->GetPagePane(page);
    if (pane == nullptr) {
        return false;
    }
    return Shown(pane, at);
}

bool RandomEditSequence::PointAt(int track, int bar, int pos, int line, int& page, POINT& at)
{
    CScore& score = *m_doc->GetScore();
    CBar* measure = score.GetBar(bar);
    // A measure inside a multi-measure rest is not drawn.
    if (measure->IsHidden() || measure->GetMultiSpan() > 1) {
        return false;
    }
    score.GetTrackBar(track, bar)->SetContext();
    const CStaff* staff = Current().staff;
    if (staff == nullptr || Current().line == nullptr) {
        return false;
    }
    at = POINT { measure->PosToX(pos), staff->StaffPosToY(line) };
    page = Current().line->GetPageIndex();
    return ShowPoint(bar, page, at);
}

bool RandomEditSequence::FindTarget(Target which, CBarItem*& item, int& page, POINT& at)
{
    // Every item of the kind in the score, so that a scarce kind is met as often as a common one. An item of a
    // measure has no track (-1).
    CScore& score = *m_doc->GetScore();
    struct Place {
        int track;
        int bar;
        CBarItem* item;
    };
    auto fits = [which](CBarItem* candidate, bool ofMeasure) {
        switch (which) {
        case Target::Dynamic:
            return !ofMeasure && candidate->GetType() == kDynamicItem;
        case Target::NoteOrRest:
            return !ofMeasure && candidate->IsNoteRestOrRaw();
        case Target::OtherItem:
            return !ofMeasure && !candidate->IsNoteRestOrRaw();
        case Target::Text:
            return candidate->IsText();
        case Target::MeasureItem:
            // The number has its own hit test and the beat chart its own drag; neither is placed by a tool.
            return ofMeasure && candidate->GetType() != kBarNumberItem && candidate->GetType() != kBeatChartItem;
        }
        return false;
    };
    std::vector<Place> places;
    for (int t = 0; t < score.GetTrackCount(); ++t) {
        for (int b = 0; b < score.GetBarCount(); ++b) {
            for (CBarItem* candidate : Records(*score.GetTrackBar(t, b))) {
                if (fits(candidate, false)) {
                    places.push_back(Place { t, b, candidate });
                }
            }
        }
    }
    for (int b = 0; b < score.GetBarCount(); ++b) {
        if (CItemArray* items = score.GetBar(b)->GetItems(); items != nullptr) {
            for (int i = 0; i < items->GetCount(); ++i) {
                auto* candidate = static_cast<CBarItem*>(items->GetAt(i));
                if (!candidate->IsRemoved() && fits(candidate, true)) {
                    places.push_back(Place { -1, b, candidate });
                }
            }
        }
    }
    if (places.empty()) {
        return false;
    }
    const Place& place = places[static_cast<size_t>(Pick(static_cast<int>(places.size())))];
    const int track = place.track;
    const int bar = place.bar;
    item = place.item;
    std::ostringstream line;
    line << (track < 0 ? "measure item of" : "track " + std::to_string(track)) << " measure " << bar << " type "
         << int(item->GetType()) << " at " << item->GetPos();
    // The area the pane's hit test meets first: a head of a note, else the item's middle.
    int16_t part = kWholeItemPart;
    if (item->IsNote() || item->IsRawNote()) {
        part = static_cast<int16_t>(Pick(std::max(1, static_cast<CRawNote*>(item)->GetHeadCount())));
        line << " head " << part;
    }
    Log(line.str());
    // Scrolled to first, so that the area is measured as the pane will draw it.
    if (!PointAt(std::max(track, 0), bar, item->GetPos(), 0, page, at)) {
        return false;
    }
    if (track >= 0) {
        score.GetTrackBar(track, bar)->SetContext();
    } else {
        // As the hit test measures a measure's items: against no staff of its own.
        CBar* measure = score.GetBar(bar);
        measure->GetLine()->SetActiveStaff(-1);
        measure->SetContext();
        Current().track = nullptr;
        Current().trkBar = nullptr;
    }
    item->PrepareDraw();
    CRect r;
    if (part == kWholeItemPart) {
        item->GetRect(&r);
    } else {
        item->GetPartRect(&r, part);
    }
    r.NormalizeRect();
    at = POINT { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
    return ShowPoint(bar, page, at);
}

bool RandomEditSequence::RandomPoint(int& page, POINT& at)
{
    CScore& score = *m_doc->GetScore();
    const int track = Pick(score.GetTrackCount());
    const int bar = Pick(score.GetBarCount());
    const int pos = 20 + Pick(980);
    const int line = Pick(33) - 16;
    Log("  at track " + std::to_string(track) + " measure " + std::to_string(bar) + " position " +
        std::to_string(pos) + " line " + std::to_string(line));
    return PointAt(track, bar, pos, line, page, at);
}

bool RandomEditSequence::BarlinePoint(int& page, POINT& at)
{
    CScore& score = *m_doc->GetScore();
    const int track = Pick(score.GetTrackCount());
    const int bar = Pick(score.GetBarCount());
    Log("  the barline ending measure " + std::to_string(bar) + " at track " + std::to_string(track));
    if (!PointAt(track, bar, 0, 0, page, at)) {
        return false;
    }
    at.x = score.GetBar(bar)->GetRight();
    return ShowPoint(bar, page, at);
}

std::string RandomEditSequence::RunMouse(Mouse kind)
{
    CurrentToolRecord tool;
    tool.tool = kToolSelect;
    bool ctrl = false;
    int page = 0;
    POINT from {};
    POINT to {};
    CBarItem* item = nullptr;
    bool found = false;
    bool alt = false;
    // A text tool's click opens a field that is typed into and ended.
    bool typing = false;
    std::string typed;
    switch (kind) {
    case Mouse::NoteClick: {
        CScore& score = *m_doc->GetScore();
        const int track = Pick(score.GetTrackCount());
        const int bar = Pick(score.GetBarCount());
        const int pos = 40 + Pick(900);
        const int line = Pick(13) - 6;
        tool.tool = kToolNotes;
        tool.entryMode = kToolNotes;
        tool.noteValue = static_cast<int16_t>(2 + Pick(4));
        Log(Name(kind) + " value " + std::to_string(tool.noteValue) + " in track " + std::to_string(track) +
            " measure " + std::to_string(bar) + " at " + std::to_string(pos) + " line " + std::to_string(line));
        found = PointAt(track, bar, pos, line, page, from);
        to = from;
        break;
    }
    case Mouse::GroupsTool:
    case Mouse::DynamicsTool: {
        // An insertion tool's palette cell, then a drag from a note or rest along its staff (a dynamic is placed by a
        // click). The groups palette's harp pedal cell (13) places a diagram of its own: a kind apart.
        const bool groups = kind == Mouse::GroupsTool;
        tool.tool = groups ? kToolGroups : kToolDynamics;
        tool.paletteCell = static_cast<int16_t>(groups ? Pick(15) : Pick(20));
        if (groups && tool.paletteCell >= 13) {
            ++tool.paletteCell;
        }
        const bool click = !groups && tool.paletteCell < 14;
        const int distance = click ? 0 : (Pick(2) == 0 ? -1 : 1) * (12 + Pick(80));
        Log(Name(kind) + " cell " + std::to_string(tool.paletteCell) + " " + std::to_string(distance));
        found = FindTarget(Target::NoteOrRest, item, page, from);
        to = POINT { from.x + distance, from.y };
        break;
    }
    case Mouse::EraserClick:
        tool.tool = kToolEraser;
        Log(Name(kind));
        found = FindTarget(Pick(4) == 0 ? Target::Dynamic : Target::NoteOrRest, item, page, from);
        to = from;
        break;
    case Mouse::DragSideways:
    case Mouse::DragUpDown:
    case Mouse::CopyDrag:
    case Mouse::DynamicDrag: {
        ctrl = kind == Mouse::CopyDrag;
        const bool sideways = kind == Mouse::DragSideways || (kind != Mouse::DragUpDown && Pick(2) == 0);
        const int sign = Pick(2) == 0 ? -1 : 1;
        const int distance = sideways ? 12 + Pick(60) : 4 * (1 + Pick(4));
        Log(Name(kind) + (sideways ? " sideways " : " up/down ") + std::to_string(sign * distance));
        found = FindTarget(kind == Mouse::DynamicDrag ? Target::Dynamic : Target::NoteOrRest, item, page, from);
        to = sideways ? POINT { from.x + sign * distance, from.y } : POINT { from.x, from.y + sign * distance };
        break;
    }
    case Mouse::ItemDrag: {
        // Alt changes what some drags do (an expression's end handle steps its hook or line style); a press that
        // does not move is a click.
        alt = Pick(3) == 0;
        const int shape = Pick(3);
        const int sign = Pick(2) == 0 ? -1 : 1;
        const int distance = shape == 0 ? 0 : shape == 1 ? 12 + Pick(60) : 4 * (1 + Pick(4));
        Log(Name(kind) + (alt ? " with Alt" : "") + (shape == 0 ? " click" : shape == 1 ? " sideways " : " up/down ") +
            (shape == 0 ? "" : std::to_string(sign * distance)));
        found = FindTarget(Target::OtherItem, item, page, from);
        to = shape == 1 ? POINT { from.x + sign * distance, from.y } : POINT { from.x, from.y + sign * distance };
        break;
    }
    case Mouse::TextTool: {
        // A new text of the palette's kind where the click opens its field, or a text the click hits edited in
        // place; typed, then ended by a click elsewhere on the pane.
        static constexpr const char* kTexts[] = { "", "a", "Allegro", "rit.", "Fine", "D.C. al Coda", "dolce e legato" };
        tool.tool = kToolText;
        tool.paletteCell = static_cast<int16_t>(Pick(4));
        typed = kTexts[Pick(static_cast<int>(std::size(kTexts)))];
        Log(Name(kind) + " cell " + std::to_string(tool.paletteCell) + " typing \"" + typed + "\"");
        found = Pick(3) == 0 && FindTarget(Target::Text, item, page, from);
        if (!found) {
            found = RandomPoint(page, from);
        }
        typing = true;
        to = from;
        break;
    }
    case Mouse::ExpressionTool:
    case Mouse::SymbolTool:
    case Mouse::ChordTool:
    case Mouse::ClefsTool: {
        // Placed where the press is, or where the outline is dragged to.
        if (kind == Mouse::ExpressionTool) {
            // The palette's first cell and those past the library make a new expression in its dialog.
            tool.tool = kToolExpressions;
            tool.paletteCell = static_cast<int16_t>(Pick(GetExpressionCount() + 2) - 1);
        } else if (kind == Mouse::SymbolTool) {
            const bool graphics = Pick(2) == 0;
            tool.tool = graphics ? kToolGraphics : kToolBarlines;
            tool.paletteCell = static_cast<int16_t>(graphics ? 5 : 5 + Pick(3));
        } else if (kind == Mouse::ChordTool) {
            tool.tool = kToolChords;
            ChordChoice& chord = CurrentChordChoice();
            chord = ChordChoice {};
            chord.rootStep = static_cast<BYTE>(Pick(7));
            chord.hasBass = Pick(3) == 0;
            chord.bassStep = static_cast<BYTE>(Pick(7));
        } else {
            tool.tool = kToolClefs;
            tool.paletteCell = static_cast<int16_t>(Pick(9));
        }
        const int distance = Pick(2) == 0 ? 0 : 12 + Pick(60);
        Log(Name(kind) + " tool " + std::to_string(tool.tool) + " cell " + std::to_string(tool.paletteCell) +
            (kind == Mouse::ChordTool ? " root " + std::to_string(CurrentChordChoice().rootStep) : "") + " dragged " +
            std::to_string(distance));
        found = RandomPoint(page, from);
        to = POINT { from.x + distance, from.y + distance / 3 };
        break;
    }
    case Mouse::MarksTool:
    case Mouse::HeadsTool: {
        // On a head the palette's mark or head; off the notes a mark tool places its symbol.
        if (kind == Mouse::HeadsTool) {
            tool.tool = kToolHeads;
            tool.paletteCell = static_cast<int16_t>(Pick(22));
        } else {
            const int family = Pick(3);
            tool.tool = family == 0 ? kToolOrnaments : family == 1 ? kToolArticulations : kToolJazz;
            tool.paletteCell = static_cast<int16_t>(family == 0 ? Pick(15) : family == 1 ? 15 + Pick(33) : 70 + Pick(12));
        }
        Log(Name(kind) + " tool " + std::to_string(tool.tool) + " cell " + std::to_string(tool.paletteCell));
        found = kind == Mouse::MarksTool && Pick(4) == 0 ? RandomPoint(page, from)
                                                          : FindTarget(Target::NoteOrRest, item, page, from);
        to = from;
        break;
    }
    case Mouse::BarlinesTool:
    case Mouse::EndingTool: {
        // A barline style or the repeat at the clicked side of a measure, or an ending dragged out to the right.
        tool.tool = kToolBarlines;
        const bool ending = kind == Mouse::EndingTool;
        tool.paletteCell = static_cast<int16_t>(ending ? 8 + Pick(2) : Pick(5));
        const int distance = ending ? Pick(400) : 0;
        Log(Name(kind) + " cell " + std::to_string(tool.paletteCell) + " dragged " + std::to_string(distance));
        found = RandomPoint(page, from);
        to = POINT { from.x + distance, from.y };
        break;
    }
    case Mouse::BarItemDrag: {
        // As a person drags what belongs to a measure: its items, or the barline.
        alt = Pick(3) == 0;
        const int shape = Pick(3);
        const int sign = Pick(2) == 0 ? -1 : 1;
        const int distance = shape == 0 ? 0 : shape == 1 ? 12 + Pick(120) : 4 * (1 + Pick(6));
        Log(Name(kind) + (alt ? " with Alt" : "") + (shape == 0 ? " click" : shape == 1 ? " sideways " : " up/down ") +
            (shape == 0 ? "" : std::to_string(sign * distance)));
        found = Pick(4) == 0 ? BarlinePoint(page, from) : FindTarget(Target::MeasureItem, item, page, from);
        to = shape == 1 ? POINT { from.x + sign * distance, from.y } : POINT { from.x, from.y + sign * distance };
        break;
    }
    case Mouse::HarpTool: {
        // The groups palette's harp pedal cell: the diagram goes where the press is, or where it is dragged to.
        tool.tool = kToolGroups;
        tool.paletteCell = 13;
        const int distance = Pick(2) == 0 ? 0 : 12 + Pick(60);
        Log(Name(kind) + " dragged " + std::to_string(distance));
        found = Pick(2) == 0 ? FindTarget(Target::NoteOrRest, item, page, from) : RandomPoint(page, from);
        to = POINT { from.x + distance, from.y + distance / 3 };
        break;
    }
    case Mouse::GuitarTool: {
        // The palette's four groups of eight (fingers and strokes, strings, bends, barre and continuation): a
        // cell's group and place in it, as the palette makes them current. The marks go on a clicked head (their
        // symbol off the notes); a bend or barre is dragged from a note along its staff.
        tool.tool = kToolGuitar;
        const int group = Pick(4);
        tool.paletteCell = static_cast<int16_t>(230 + group);
        tool.entryMode = static_cast<int16_t>(Pick(8));
        const int distance = group < 2 ? 0 : (Pick(3) == 0 ? 0 : (Pick(2) == 0 ? -1 : 1) * (12 + Pick(80)));
        Log(Name(kind) + " cell " + std::to_string(tool.paletteCell) + " entry " + std::to_string(tool.entryMode) +
            " dragged " + std::to_string(distance));
        found = group < 2 && Pick(4) == 0 ? RandomPoint(page, from) : FindTarget(Target::NoteOrRest, item, page, from);
        to = POINT { from.x + distance, from.y };
        break;
    }
    case Mouse::TablatureTool:
        // One of the palette's frets, from the open string to the 25th, on a clicked note (or a band over notes).
        tool.tool = kToolTablature;
        tool.paletteCell = static_cast<int16_t>(Pick(26));
        Log(Name(kind) + " cell " + std::to_string(tool.paletteCell));
        found = Pick(5) == 0 ? RandomPoint(page, from) : FindTarget(Target::NoteOrRest, item, page, from);
        to = from;
        break;
    case Mouse::StavesTool: {
        // The first eight cells insert their staves at the clicked staff (under it from below its middle line); the
        // others drag a bracket or brace over the staves.
        tool.tool = kToolStaves;
        tool.paletteCell = static_cast<int16_t>(Pick(12));
        const int distance = tool.paletteCell < 8 ? 0 : (Pick(2) == 0 ? -1 : 1) * (20 + Pick(200));
        Log(Name(kind) + " cell " + std::to_string(tool.paletteCell) + " dragged " + std::to_string(distance));
        found = RandomPoint(page, from);
        to = POINT { from.x, from.y + distance };
        break;
    }
    }
    CPagePane* pane = found ? m_doc->GetPagePane(page) : nullptr;
    if (pane == nullptr || !Shown(pane, to)) {
        Log("  not shown or nothing there: no edit");

        return "";
    }
    // What a press selects is no part of what Undo gives back: each mouse edit starts and is judged unselected.
    const Bytes before = Unselected();
    std::vector<BYTE> contentBefore;
    m_doc->ContentBytes(&contentBefore);
    const int steps = m_doc->GetHistory().GetPosition();
    const CurrentToolRecord kept = CurrentTool();
    CurrentTool() = tool;
    // The pane reads the keys from the mouse's messages, which carry the key held down.
    if (ctrl) {
        ScriptedInput().KeyDown(VK_CONTROL);
    }
    if (alt) {
        ScriptedInput().KeyDown(VK_MENU);
    }
    if (to.x == from.x && to.y == from.y) {
        ScriptedInput().Click(pane->m_hWnd, from.x, from.y);
    } else {
        ScriptedInput().Drag(pane->m_hWnd, from, to);
    }
    if (typing) {
        ScriptedInput().Type(typed.c_str());
    }
    if (alt) {
        ScriptedInput().KeyUp(VK_MENU);
    }
    if (ctrl) {
        ScriptedInput().KeyUp(VK_CONTROL);
    }
    // Time passes before the next press, which would otherwise make a double click of it.
    ScriptedInput().Wait(1000);
    ScriptedInput().Run();
    wintest::PumpPending();
    if (typing && pane->HasTextTask()) {
        // The person ends the edit by clicking on the page away from the field: the first place of the pane in
        // view, some way from the press, that the field does not cover.
        RECT client {};
        pane->GetClientRect(&client);
        bool ended = false;
        for (int y = client.top + 12; !ended && y < client.bottom - 12; y += 37) {
            for (int x = client.left + 12; !ended && x < client.right - 12; x += 41) {
                const POINT corner { x, y };
                if (std::abs(x - from.x) + std::abs(y - from.y) > 80 && Shown(pane, corner)) {
                    ScriptedInput().Click(pane->m_hWnd, corner.x, corner.y);
                    ScriptedInput().Wait(1000);
                    ScriptedInput().Run();
                    wintest::PumpPending();
                    ended = true;
                }
            }
        }
    }
    CurrentTool() = kept;
    GetModifierKeys() = ModifierKeys {};
    if (typing && pane->HasTextTask()) {
        return "the text's field stayed open after a click elsewhere";
    }

    const Bytes after = Unselected();
    std::vector<BYTE> contentAfter;
    m_doc->ContentBytes(&contentAfter);
    if (m_doc->GetHistory().GetPosition() == steps) {
        return after == before ? "" : "changed the file without an Undo step";
    }
    if (m_doc->GetHistory().GetPosition() != steps + 1) {
        return "took more than one Undo step";
    }
    if (contentAfter == contentBefore) {
        return "took an Undo step that changed nothing";
    }
    m_mouseStepped.insert(kind);
    m_doc->UndoTask();
    if (const Bytes undone = Unselected(); undone != before) {
        return "Undo did not give back the file from before (" + WhereDiffers(before, undone) + ")";
    }
    if (std::string broken = CheckNow(); !broken.empty()) {
        return "after Undo: " + broken;
    }
    m_doc->RedoTask();
    if (const Bytes redone = Unselected(); redone != after) {
        return "Redo did not give back the file from after (" + WhereDiffers(after, redone) + ")";
    }
    return "";
}

std::string RandomEditSequence::UndoOrRedo(bool undo)
{
    CTaskHistory& history = m_doc->GetHistory();
    if (undo ? !history.CanUndo() : !history.CanRedo()) {
        return "";
    }
    Log(undo ? "Undo" : "Redo");
    undo ? m_doc->UndoTask() : m_doc->RedoTask();
    return "";
}

std::string RandomEditSequence::Run(int steps)
{
    const MessageBoxResponder oldMessages = SetMessageBoxResponder(RecordMessages(m_messages));
    const DialogResponder oldDialogs = SetDialogResponder([](const DialogTurn& turn) {
        PressDialogButton(turn.hwnd, IDOK);
    });
    // The palettes' choices outlive documents too: each sequence gives back those it found.
    const ChordChoice chordChoice = CurrentChordChoice();
    const FontSymbolChoice fontSymbol = CurrentFontSymbol();
    std::string failure;
    int step = 0;
    auto fail = [&](const std::string& what) {
        std::ostringstream out;
        out << "seed " << m_seed << " step " << step << ": " << what << "\nsteps:";
        for (const std::string& line : m_log) {
            out << "\n  " << line;
        }
        failure = out.str();
    };
    try {
        // The clipboard and the tuplet dialog's numbers outlive documents; a seed must not see what the one before
        // it copied or typed.
        TheClipboard().Clear();
        TupletSettings() = CTupletSettings {};
        // So do Paste Special's choices, cleared as the program starts.
        CPasteTask::SpecialOptions().fill(0);
        BuildScore();
        SetDialogResponder([this](const DialogTurn& turn) { AnswerDialog(turn); });
        Save();
        m_log.clear();
        const Bytes start = Unselected();
        if (std::string broken = CheckNow(); !broken.empty()) {
            fail("the seeded score: " + broken);
        }
        for (step = 0; failure.empty() && step < steps; ++step) {
            std::string problem;
            m_stepPrefix = std::to_string(step) + " ";
            if (std::uniform_int_distribution<int>(0, 15)(m_sideRng) == 0) {
                Save();
            }
            // With the other windows open, half the steps are edits in them.
            if (m_tools != nullptr && Pick(2) == 0) {
                const ToolWindowEdit edit =
                    m_toolEdits[static_cast<size_t>(Pick(static_cast<int>(m_toolEdits.size())))];
                problem = RunToolWindowEdit(edit);
                if (problem.empty()) {
                    problem = CheckNow();
                }
                if (problem.empty()) {
                    problem = CheckModified();
                }
                if (!problem.empty()) {
                    fail(Name(edit) + ": " + problem);
                }
                continue;
            }
            // In a window a quarter of the steps are mouse edits; the rest are drawn as without one.
            if (m_window != nullptr && !m_mouse.empty() && Pick(4) == 0) {
                const Mouse mouse = m_mouse[static_cast<size_t>(Pick(static_cast<int>(m_mouse.size())))];
                problem = RunMouse(mouse);
                if (problem.empty()) {
                    problem = CheckNow();
                }
                if (problem.empty()) {
                    problem = CheckModified();
                }
                if (!problem.empty()) {
                    fail(Name(mouse) + ": " + problem);
                }
                continue;
            }
            const int kind = Pick(10);
            if (kind < 3) {
                SelectNotes();
            } else if (kind < 4) {
                SelectRange();
            } else if (kind < 5) {
                MoveCursor();
            } else if (kind < 8) {
                problem = RunCommand(m_commands[static_cast<size_t>(Pick(static_cast<int>(m_commands.size())))]);
            } else {
                problem = UndoOrRedo(kind == 8);
            }
            if (problem.empty()) {
                problem = CheckNow();
            }
            if (problem.empty()) {
                problem = CheckModified();
            }
            if (!problem.empty()) {
                fail(m_log.empty() ? problem : m_log.back().substr(m_stepPrefix.size()) + ": " + problem);
            }
        }
        if (failure.empty()) {
            while (m_doc->GetHistory().CanRedo()) {
                m_doc->RedoTask();
            }
            const Bytes end = Unselected();
            while (m_doc->GetHistory().CanUndo()) {
                m_doc->UndoTask();
            }
            if (m_outsideHistory) {
                // A change on no step (a track-list cell, a typed lyric line): the score must stay sound at both ends.
                if (std::string broken = CheckNow(); !broken.empty()) {
                    fail("after Undo of every step: " + broken);
                }
                while (failure.empty() && m_doc->GetHistory().CanRedo()) {
                    m_doc->RedoTask();
                }
                if (std::string broken = failure.empty() ? CheckNow() : ""; !broken.empty()) {
                    fail("after Redo of every step: " + broken);
                }
            } else if (Unselected() != start) {
                fail("Undo of every step did not give back the start's file");
            } else {
                while (m_doc->GetHistory().CanRedo()) {
                    m_doc->RedoTask();
                }
                if (Unselected() != end) {
                    fail("Redo of every step did not give back the end's file");
                }
            }
        }
    } catch (const std::exception& e) {
        fail(std::string("raised: ") + e.what());
    }
    SetDialogResponder(oldDialogs);
    SetMessageBoxResponder(oldMessages);
    CurrentChordChoice() = chordChoice;
    CurrentFontSymbol() = fontSymbol;
    return failure;
}

} // namespace fixture
