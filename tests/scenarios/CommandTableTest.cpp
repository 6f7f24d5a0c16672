// The command table through the real program: every menu item, accelerator, palette cell and tool key a person can
// reach, run as a person runs it, each judged by what its row says it must do (see CommandTable.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "platform/midi/VirtualMidi.h"
#include "tests/scenarios/CommandTable.h"
#include "tests/scenarios/LibraryFiles.h"
#include "tests/scenarios/MidiPortChoice.h"
#include "tests/scenarios/RunScenario.h"
#include "tests/scenarios/SavedNotes.h"
#include "tests/scenarios/TrackListGrid.h"
#include "tests/support/ScoreBuilders.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

constexpr const char* kScoreName = "score.brv";
// The MIDI settings' rows: a menu shard of their own, run with two virtual MIDI outputs.
constexpr const char* kMidiSetupShard = "MidiSetup";
constexpr const char* kTwoOutputs = "virtual:Synth A,Synth B";
constexpr int kMidiPorts = 36401;
constexpr int kPortsOutputList = 4;      // the MIDI Ports dialog's output list
constexpr int kAssignChannelList = 8806;  // Assign Instruments' ports and channels
constexpr int kAssignInstrumentList = 8807; // and its instruments
constexpr int kSelectionTool = 900;
// The staves palette: two columns of six cells, filled column by column; the tablature staff is the sixth cell.
constexpr int kStavesTool = 915;
constexpr int kStavesColumns = 2;
constexpr int kStavesRows = 6;
constexpr int kTablatureStaffCell = 5;
constexpr int kQuarterCell = 1003;
constexpr int kNotesTool = 903;
constexpr int kEighthCell = 1004;
constexpr int kRecord = 2500;
constexpr int kStop = 2501;
// The key Record's take plays: one no note of the fixture sounds.
constexpr BYTE kPlayedKey = 73;
constexpr const char* kOpenedName = "opened.brv";
constexpr int kExpressionsTool = 919; // its palette starts on its second cell, the first being a scroll button
constexpr int kTextTool = 913;
constexpr int kStyleBar = 2600;
constexpr int kBold = 2600;
constexpr const char* kStyleBarTitle = "Text Style";
constexpr const char* kTyped = "Hello";
constexpr int kFirstRecentFile = 57616;
constexpr int kRedoId = 57644;
// Rows per shard: each shard is one program run and must end well inside the test's time limit.
constexpr size_t kShardRows = 25;
// A menu's rows take longer each (a "nothing happens" row reads the Undo item before and after): fewer to a shard.
constexpr size_t kMenuShardRows = 16;
// The File menu's rows write and open files and reopen the fixture after each: its rows shared evenly between its
// two shards.
constexpr size_t kFileShardRows = 9;

// Notes in several measures of both tracks, entered with the notes tool and saved by the program itself (every
// item laid out as the program lays it, so a command that touches an item without changing it saves the same bytes).
fs::path StoredFixture()
{
    return SourceFile(fs::path("tests") / "scenarios" / "command-table.brv");
}

std::vector<uint8_t> Contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The notes the virtual output played (a note-on with a velocity, not dropped at Stop).
size_t NotesPlayed()
{
    size_t count = 0;
    for (const VirtualMidiSend& s : VirtualMidiSends())
        count += !s.dropped && s.bytes.size() >= 3 && (s.bytes[0] & 0xF0) == 0x90 && s.bytes[2] != 0 ? 1 : 0;
    return count;
}

// How a shard reaches its commands.
enum class Route { Menu, Keys, Cell, ToolKey };

struct Step {
    int id;
    Route route;
    std::vector<std::string> menu; // Menu
    std::string keys;              // Keys, ToolKey
    int paletteTool { 0 };         // Cell: the main-bar tool whose palette holds it (0: a bar always shown)
    std::string paletteTitle;
};

struct Shard {
    std::string name;
    std::vector<Step> steps;
};

// The main-bar tool and the title of each palette, by the palette's first id.
struct PaletteOf {
    int firstId;
    int tool;
    const char* title;
};
constexpr PaletteOf kPalettes[] = {
    { 1000, 903, "Notes" },     { 1100, 905, "Groups" },   { 1200, 906, "Ornaments" },   { 1300, 908, "Articulations" },
    { 1400, 907, "Heads" },     { 1500, 912, "Tablature" }, { 1600, 918, "Guitar" },      { 1700, 911, "Jazz" },
    { 1800, 904, "Dynamics" },  { 1900, 913, "Text" },     { 2000, 909, "Graphics" },    { 2100, 914, "Clefs" },
    { 2200, 915, "Staves" },    { 2300, 916, "Barlines" }, { 2400, 919, "Expressions" },
};

void AddChunks(std::vector<Shard>& shards, const std::string& name, const std::vector<Step>& steps,
               size_t rows = kShardRows)
{
    for (size_t i = 0; i < steps.size(); i += rows) {
        Shard shard { name + std::to_string(i / rows + 1), {} };
        shard.steps.assign(steps.begin() + static_cast<long>(i),
                           steps.begin() + static_cast<long>(std::min(steps.size(), i + rows)));
        shards.push_back(shard);
    }
}

// Every shard, derived from the resources: the score menu's items by their menus, the accelerators by their keys,
// the palettes' and bars' cells by their buttons, the tool keys by their keys.
std::vector<Shard> Shards()
{
    std::vector<Shard> shards;
    std::map<std::string, std::vector<Step>> byMenu;
    std::vector<std::string> menuOrder;
    std::vector<std::pair<int, MenuPath>> items;
    // In menu order: read the paths again in the order the text gives them.
    const std::map<int, MenuPath> paths = MenuPaths(293);
    for (const auto& [id, path] : paths) {
        if (id == 57665)
            continue; // File > Exit ends every shard
        const std::string& top = path.names.front();
        if (!byMenu.count(top))
            menuOrder.push_back(top);
        std::vector<std::string> names = path.names;
        if (id == kFirstRecentFile)
            names.back() = std::string("1 ") + kScoreName; // the recent list's items replace its place holder
        // A MIDI setting's row runs where the machine has MIDI outputs: a shard of its own.
        const CommandRow* row = RowFor(id);
        byMenu[row && row->outcome == Outcome::MidiSetup ? std::string(kMidiSetupShard) : top].push_back(
            Step { id, Route::Menu, names, {}, 0, {} });
    }
    if (byMenu.count(kMidiSetupShard))
        menuOrder.push_back(kMidiSetupShard);
    // A row that finds its command disabled runs first, before the others leave a history to undo.
    for (const std::string& top : menuOrder) {
        std::stable_partition(byMenu[top].begin(), byMenu[top].end(), [](const Step& s) {
            const CommandRow* row = RowFor(s.id);
            return row && row->outcome == Outcome::Disabled;
        });
        AddChunks(shards, "Menu" + top, byMenu[top], top == "File" ? kFileShardRows : kMenuShardRows);
    }

    std::vector<Step> keys;
    for (const Accelerator& a : Accelerators())
        keys.push_back(Step { a.id, Route::Keys, {}, a.keys, 0, {} });
    AddChunks(shards, "Keys", keys);

    for (const ToolBarCells& bar : ToolBars()) {
        std::vector<Step> cells;
        const PaletteOf* palette = nullptr;
        for (const PaletteOf& p : kPalettes)
            if (p.firstId == bar.bar)
                palette = &p;
        if (bar.bar == 2604)
            continue; // the standard bar's commands are the File and Edit menus' own, run there
        // The text-style bar floats on its own while a text is typed; no tool shows it.
        const std::string title = palette ? palette->title : bar.bar == kStyleBar ? kStyleBarTitle : "";
        for (const int id : bar.ids)
            // The transport bar deletes its spare place, Pause's, as it lays itself out: Pause has no button.
            if (bar.bar != 2500 || id != 2503)
                cells.push_back(Step { id, Route::Cell, {}, {}, palette ? palette->tool : 0, title });
        if (bar.bar == 128) {
            // The main bar's tool buttons lie over its two places.
            cells.clear();
            for (const int tool : MainBarTools())
                cells.push_back(Step { tool, Route::Cell, {}, {}, 0, {} });
            // The graphics and tablature tools have no button there: their palettes, shown from the Window menu,
            // make them current.
            for (const PaletteOf& p : kPalettes)
                if (p.tool == 909 || p.tool == 912)
                    cells.push_back(Step { p.tool, Route::Cell, {}, {}, p.tool, p.title });
        }
        // The tools, the groups, the heads and the tablature cells mostly enter a note, draw a band or use another
        // cell first: half of them to a shard keeps each shard short.
        const bool halved = bar.bar == 128 || bar.bar == 1100 || bar.bar == 1400 || bar.bar == 1500;
        AddChunks(shards, "Bar" + std::to_string(bar.bar) + "_", cells, halved ? (cells.size() + 1) / 2 : kShardRows);
    }

    std::vector<Step> toolKeys;
    for (const ToolKey& k : ToolKeys())
        toolKeys.push_back(Step { k.id, Route::ToolKey, {}, k.key, 903, "Notes" });
    AddChunks(shards, "ToolKeys", toolKeys);
    return shards;
}

// A dialog row's keys, pressed one by one; "#n" is a click on the dialog's field with id n, which then has the keys,
// (or, for a field that takes no focus, shows the click), and "~n" a stroke drawn across that field with the button held (a rising line over its width, as a person draws
// into a graph). `leaveLast`: the last key is left unpressed (a check box's click, when the box is only to be read).
bool PressRowKeys(Person& person, const CommandRow& row, uint64_t dialog, bool leaveLast = false)
{
    std::istringstream in(row.keys);
    std::vector<std::string> keys { std::istream_iterator<std::string>(in), {} };
    if (leaveLast && !keys.empty())
        keys.pop_back();
    for (const std::string& key : keys) {
        if (key[0] != '#' && key[0] != '~') {
            if (!person.Screen().Key(key))
                return false;
            continue;
        }
        const int id = std::stoi(key.substr(1));
        std::optional<Control> field;
        // A key before it may have turned the page that shows it.
        person.Screen().WaitUntil(
            [&] {
                field = person.ChildWithId(dialog, id);
                return field.has_value();
            },
            kReaction, "the field to click");
        if (!field)
            return false;
        if (key[0] == '~') {
            const ScreenRect g = field->rect;
            const Picture before = person.Look(g);
            person.Screen().MoveTo(g.left + g.Width() / 8, g.bottom - g.Height() / 4);
            person.Screen().Press();
            for (int step = 1; step <= 4; ++step)
                person.Screen().MoveTo(g.left + g.Width() / 8 + step * g.Width() * 3 / 16,
                                       g.bottom - g.Height() / 4 - step * g.Height() / 8);
            person.Screen().Release();
            // The person sees the line drawn before going on.
            if (!person.Screen().WaitUntil([&] { return person.Look(g) != before; }, kReaction,
                                           "the stroke to show in the field"))
                return false;
            continue;
        }
        // A field the dialog draws itself (a strip of codes) may keep the choice an earlier click made there, as
        // the dialog remembers its place: the person sees it chosen already and goes on.
        static std::map<int, Picture> chosenLooks;
        const Picture unclicked = person.LookSettled(field->rect);
        if (const auto chosen = chosenLooks.find(id); chosen != chosenLooks.end() && chosen->second == unclicked)
            continue;
        // A check box a page of a sheet shows may not take the focus: its mark changing shows the click taken; a
        // drawn field shows the choice the click made. A click that came before the dialog was ready for it is
        // lost: the person clicks again.
        if (!ClickUntil(
                person, field->rect.CenterX(), field->rect.CenterY(),
                [&] {
                    const std::optional<Control> now = person.ChildWithId(dialog, id);
                    return now && (now->focused || now->checked != field->checked ||
                                   person.Look(field->rect) != unclicked);
                },
                "the clicked field to take the keys"))
            return false;
        chosenLooks[id] = person.LookSettled(field->rect);
    }
    return true;
}

// A setting dialog's row that changes a check box (nothing typed, the box clicked last): the box's id, else 0.
int CheckBoxOf(const CommandRow& row)
{
    if (*row.typed != '\0')
        return 0;
    const std::string keys = row.keys;
    const size_t last = keys.rfind(' ');
    const std::string key = keys.substr(last == std::string::npos ? 0 : last + 1);
    return key.size() > 1 && key[0] == '#' ? std::stoi(key.substr(1)) : 0;
}

// What a MIDI setting's dialog shows of its setting: for MIDI Ports the height of the output list's chosen rows,
// for Assign Instruments the instrument row selected for the last port's last channel (that channel chosen in its
// list first). Read once it shows (a chosen output or an instrument selected), or once it shows `expected`: the
// last reading when that did not come, nothing when nothing showed.
std::optional<int> MidiSetupShown(Person& person, int id, uint64_t dialog, std::optional<int> expected = std::nullopt)
{
    driver::ScenarioDriver& screen = person.Screen();
    const std::optional<Control> list = person.ChildWithId(dialog, id == kMidiPorts ? kPortsOutputList : kAssignInstrumentList);
    if (!list)
        return std::nullopt;
    std::optional<int> shown;
    if (id == kMidiPorts) {
        screen.WaitUntil(
            [&] {
                if (const std::optional<ListBand> band = SelectedBand(person, *list))
                    shown = band->Height();
                return shown && (!expected || *shown == *expected);
            },
            kReaction, "the chosen outputs to show");
        return shown;
    }
    const std::optional<Control> channels = person.ChildWithId(dialog, kAssignChannelList);
    if (!channels || !ClickFirstRow(person, dialog, kAssignChannelList) || !screen.Key("End") ||
        !screen.WaitUntil(
            [&] {
                const std::optional<ListBand> band = SelectedBand(person, *channels);
                return band && band->top > channels->rect.CenterY();
            },
            kReaction, "the last channel selected, at the list's foot"))
        return std::nullopt;
    screen.WaitUntil(
        [&] {
            if (const int row = SelectedRow(person, *list); row >= 0)
                shown = row;
            return shown && (!expected || *shown == *expected);
        },
        kReaction, "the channel's instrument to show");
    return shown;
}

// The row's change in a MIDI setting's dialog that shows `shown`: the second output clicked into MIDI Ports'
// choice (the first chosen: each click toggles its row), or the last instrument given to the channel Assign
// Instruments has selected. What the dialog then shows, or nothing when the change did not show.
std::optional<int> ChangeMidiSetup(Person& person, int id, uint64_t dialog, int shown)
{
    driver::ScenarioDriver& screen = person.Screen();
    const std::optional<Control> list = person.ChildWithId(dialog, id == kMidiPorts ? kPortsOutputList : kAssignInstrumentList);
    if (!list)
        return std::nullopt;
    int now = shown;
    if (id == kMidiPorts) {
        const std::optional<ListBand> first = SelectedBand(person, *list);
        if (!first)
            return std::nullopt;
        screen.Click(list->rect.left + 12, first->bottom + first->Height() / 2);
        if (!screen.WaitUntil(
                [&] {
                    const std::optional<ListBand> both = SelectedBand(person, *list);
                    now = both ? both->Height() : 0;
                    return now >= 2 * shown;
                },
                kReaction, "the second output chosen too"))
            return std::nullopt;
        return now;
    }
    if (!ClickFirstRow(person, dialog, kAssignInstrumentList) || !screen.Key("End") ||
        !screen.WaitUntil([&] { return (now = SelectedRow(person, *list)) > shown; }, kReaction,
                          "the last instrument chosen"))
        return std::nullopt;
    return now;
}

// The Edit menu's Undo item as it reads now; nothing when the menu could not be opened.
std::optional<std::string> UndoItemText(Person& person)
{
    const std::optional<Control> item = person.ShowMenuItem({ "Edit", "Undo*" });
    person.CloseMenus();
    if (!item)
        return std::nullopt;
    std::string text = item->text;
    std::erase(text, '&');
    return text;
}

// One shard's run: the person with the fixture open, the bytes its file held when the shard began.
class TableRun {
public:
    TableRun(Person& person, fs::path file, bool sounds = false, bool keys = false)
        : m_person(person), m_screen(person.Screen()), m_file(std::move(file)), m_sounds(sounds), m_keys(keys)
    {
    }

    bool Start()
    {
        // With a MIDI output on the machine, the first start asks for it: the person chooses it.
        if (m_sounds) {
            if (m_keys)
                ChooseTheOnlyOutputAndInput(m_person);
            else
                ChooseTheOnlyOutput(m_person);
            if (::testing::Test::HasFatalFailure())
                return false;
        }
        DismissBoxes();
        if (!WaitForScore())
            return false;
        // The fixture's tracks name output ports this machine lacks: the program says so as it opens the file and
        // would play them silently. The person lets unknown ports go to the chosen output and opens it again.
        if (m_sounds && (!RemapUnknownDevices() || !ReopenFixture().empty()))
            return false;
        // The bytes the program itself writes for the fixture as it opened it.
        const std::optional<std::vector<uint8_t>> saved = Saved();
        if (!saved || saved->empty())
            return false;
        m_baseline = *saved;
        // Where the tools are used, seen once while no palette covers the page (the page does not move after).
        // The score window may list its page pane a little after the window itself shows on a busy machine.
        std::vector<Control> panes;
        if (!m_screen.WaitUntil([&] { return !(panes = m_person.PagePanes()).empty(); }, kReaction,
                                "the score window's page"))
            return false;
        const std::optional<StaffOnScreen> staff = m_person.WaitForFirstStaff(panes.front());
        int left = 0;
        int right = 0;
        if (staff && staff->MeasureBeforeLast(&left, &right)) {
            // The staff under the first one: its middle line, the third of its five lines.
            const std::vector<int> rows = DarkLineRows(m_person.Look(panes.front().rect), 40);
            m_usePlace = UsePlace { left + (right - left) * 3 / 8, staff->lineRows[0], staff->Space(), right,
                                    rows.size() >= 10 ? panes.front().rect.top + rows[7] : 0 };
        }
        // Every row that uses a tool on the page needs the place; without it they would all fail unexplained.
        return m_usePlace.has_value();
    }

    // Runs one step and says what went wrong; empty when the row's outcome came.
    std::string Run(const Step& step)
    {
        const CommandRow keyRow = ToolKeyRow(step.id);
        const CommandRow* row = step.route == Route::ToolKey ? &keyRow : RowFor(step.id);
        if (!row)
            return "no row";
        if (std::string why = EnsureFixture(step.id); !why.empty())
            return "the fixture could not be reopened: " + why;
        m_prepared.reset();
        if (!Prepare(row->selection, row->place))
            return "the selection could not be prepared";
        if (row->outcome == Outcome::Used && row->restoredBy != 0 && !UseFirst(step, *row))
            return "the cell it gives back could not be used there first";
        std::string failure = Judge(step, *row);
        // The windows and the screen as the row left them, before the strays it left are dismissed: a window that
        // never came, or came elsewhere, shows there (the first failure of a run only).
        if (!failure.empty())
            m_person.ReportScreen("row " + std::to_string(step.id) + " failed: " + failure);
        DismissStrays();
        if (!failure.empty())
            m_person.SaveFrameShot("command-table-" + std::to_string(step.id) + ".png");
        return failure;
    }

    // Gives the keys back to the frame, as a person clicks its score window's caption after using a floating
    // palette or tool window: File > Exit is chosen from an active frame.
    void Finish()
    {
        DismissStrays();
        if (FrameActive() || !m_person.ClickScoreCaption())
            return;
        m_screen.WaitUntil([&] { return FrameActive(); }, Polls(300), "the frame to take the keys");
    }

private:
    void DismissBoxes()
    {
        for (int i = 0; i < 3; ++i) {
            std::optional<TopWindow> box = m_person.WindowOfClass("QMessageBox");
            if (!box)
                return;
            if (!m_person.ClickChild(box->id, "OK") && !m_person.ClickChild(box->id, "No"))
                m_screen.Key("Escape");
            m_person.WaitUntilGone(box->id, Polls(300));
        }
    }

    // Menus, dialogs and message boxes a row left open are closed as a person closes them.
    void DismissStrays()
    {
        for (int i = 0; i < 4; ++i) {
            DismissBoxes();
            const std::optional<TopWindow> frame = m_person.Frame();
            if (m_person.WindowOfClass("QMenu") || (frame && !frame->active && m_screen.ActiveWindow() != 0 &&
                                                    !IsToolWindow(m_screen.ActiveWindow())))
                m_screen.Key("Escape");
            else
                return;
            m_screen.WaitUntil([] { return false; }, Polls(20), "a stray window to close");
        }
    }

    bool IsToolWindow(uint64_t window)
    {
        for (const TopWindow& w : m_screen.TopWindows())
            if (w.id == window)
                return m_known.count(w.id) > 0;
        return false;
    }

    // Options > Preferences..., its General page: "Remap Unknown Devices To:" checked (the port it offers being
    // the output chosen at the start), OK.
    bool RemapUnknownDevices()
    {
        if (!m_person.ChooseMenu({ "Options", "Preferences..." }))
            return false;
        const std::optional<TopWindow> sheet = m_person.WaitForWindowTitled("Preferences");
        if (!sheet || !m_screen.WaitUntil([&] { return m_screen.ActiveWindow() == sheet->id; }, kReaction,
                                          "the Preferences sheet to take the keys"))
            return false;
        constexpr const char* kRemap = "Remap Unknown Devices To:";
        if (!m_screen.Key("Ctrl+PageDown") ||
            !m_screen.WaitUntil([&] { return m_person.ChildWithText(sheet->id, kRemap).has_value(); }, kReaction,
                                "the General page") ||
            !m_person.ClickChild(sheet->id, kRemap) ||
            !m_screen.WaitUntil(
                [&] {
                    const std::optional<Control> box = m_person.ChildWithText(sheet->id, kRemap);
                    return box && box->checked;
                },
                kReaction, "the remap box checked") ||
            !m_person.ClickChild(sheet->id, "OK"))
            return false;
        return m_person.WaitUntilGone(sheet->id);
    }

    bool WaitForScore()
    {
        return m_screen.WaitUntil(
            [&] {
                DismissBoxes();
                // An output just chosen offers to assign the instruments: left as they are.
                if (m_sounds)
                    if (const std::optional<TopWindow> assign = m_person.WindowTitled("Assign Instruments"))
                        m_person.ClickChild(assign->id, "Cancel");
                const std::vector<Control> windows = m_person.ScoreWindows();
                return windows.size() == 1 && windows.front().text.find(kScoreName) != std::string::npos &&
                       !m_person.PagePanes().empty();
            },
            kReaction, "the fixture's score window");
    }

    // The fixture alone, open as its file holds it: the file's bytes written back when a row left them changed,
    // and the score closed and opened again. A row on a prepared note leaves that note in the score, saved: one
    // Undo takes it away and the saved bytes are the fixture's again, at a fraction of opening the file. Redo
    // then holds what was undone, so the row of Redo (which judges a score with nothing undone) meets the score
    // opened afresh.
    std::string EnsureFixture(int nextId)
    {
        const std::vector<Control> windows = m_person.ScoreWindows();
        const bool alone = windows.size() == 1 && windows.front().text.find(kScoreName) != std::string::npos;
        const bool modified = ShowsModified();
        if (alone && !modified && Contents(m_file) == m_baseline)
            return {};
        if (alone && !modified && nextId != kRedoId && m_prepared && Contents(m_file) == *m_prepared &&
            (FrameActive() ? m_screen.Key("Ctrl+Z") : m_person.ChooseMenu({ "Edit", "Undo*" }))) {
            const std::optional<std::vector<uint8_t>> undone = Saved();
            if (undone && *undone == m_baseline && !ShowsModified())
                return {};
        }
        if (Contents(m_file) != m_baseline) {
            std::ofstream out(m_file, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(m_baseline.data()), static_cast<std::streamsize>(m_baseline.size()));
        }
        return ReopenFixture();
    }

    // Every score window closed (their changes not kept), then the fixture's file opened by its path.
    std::string ReopenFixture()
    {
        for (int i = 0; i < 4 && !m_person.ScoreWindows().empty(); ++i) {
            const size_t before = m_person.ScoreWindows().size();
            if (!m_person.ChooseMenu({ "File", "Close" }))
                return "File > Close";
            m_screen.WaitUntil(
                [&] {
                    DismissBoxes();
                    return m_person.ScoreWindows().size() < before;
                },
                kReaction, "the score window to close");
        }
        if (!m_person.ChooseMenu({ "File", "Open..." }))
            return "File > Open";
        const std::optional<TopWindow> dialog = m_person.WaitForWindowOfClass("QFileDialog");
        if (!dialog || !m_person.AnswerFileDialog(dialog->id, m_file.string()))
            return "the open dialog did not take the file name";
        return WaitForScore() ? std::string() : "the score window";
    }

    // Escape pressed in a dialog once it has the keys; true once it has gone.
    bool Escaped(uint64_t dialog)
    {
        return m_screen.WaitUntil([&] { return m_screen.ActiveWindow() == dialog; }, kReaction,
                                  "the dialog to take the keys") &&
               m_screen.Key("Escape") && m_person.WaitUntilGone(dialog);
    }

    bool Prepare(Selection selection, int place)
    {
        if (selection == Selection::None)
            return true;
        if (selection == Selection::Typing)
            return StartTyping();
        if (selection == Selection::Head)
            return PrepareHead(place);
        const std::optional<TopWindow> frame = m_person.Frame();
        const std::optional<Control> select = frame ? m_person.ChildWithId(frame->id, kSelectionTool) : std::nullopt;
        const std::vector<Control> panes = m_person.PagePanes();
        if (!select || panes.empty())
            return false;
        m_screen.Click(select->rect.CenterX(), select->rect.CenterY());
        const std::optional<StaffOnScreen> staff = m_person.WaitForFirstStaff(panes.front());
        int left = 0;
        int right = 0;
        if (!staff || !staff->MeasureBeforeLast(&left, &right))
            return false;
        const int x = (left + right) / 2;
        const int y = staff->lineRows[1] + staff->Space() / 2;
        m_screen.Click(x, y);
        if (selection == Selection::Cursor)
            return true;
        if (selection == Selection::Tablature)
            return PrepareTablature(panes.front());
        if (!SelectAll(panes.front()))
            return false;
        if (selection == Selection::All)
            return true;
        m_screen.Key("Ctrl+C");
        // A little aside from the first click: two at one point would make a double click.
        m_screen.Click(x + 6, y);
        return true;
    }

    // A note entered by the notes tool where the tools are used, at the row's height, and the score saved so.
    bool PrepareHead(int place)
    {
        if (!m_usePlace)
            return false;
        // The quarter note by its key: the notes palette's current cell may be one that enters no note.
        PickTool(kNotesTool);
        // The tool button's click may hand the frame its activation late on a busy machine.
        if (!m_screen.WaitUntil([&] { return FrameActive(); }, kReaction, "the frame to take the note's key") ||
            !m_screen.Key("4"))
            return false;
        m_screen.Click(m_usePlace->x, m_usePlace->top + place * m_usePlace->space / 2);
        if (!m_screen.WaitUntil([&] { return ShowsModified(); }, kReaction, "the entered note to mark the score"))
            return false;
        m_prepared = Saved();
        return m_prepared.has_value();
    }

    // A cell that gives the plain look back (the standard head, the standard barline) changes nothing where that
    // look is already: another cell of its palette (`restoredBy`) is used first where the row's tool is then used,
    // and the score saved so. A tool's row then picks its palette's first cell again, as a shard starts it.
    bool UseFirst(const Step& step, const CommandRow& row)
    {
        const PaletteOf* palette = nullptr;
        for (const PaletteOf& p : kPalettes)
            if (row.restoredBy >= p.firstId && row.restoredBy < p.firstId + 100)
                palette = &p;
        const std::vector<Control> panes = m_person.PagePanes();
        if (!palette || !m_usePlace || panes.empty())
            return false;
        const Step other { row.restoredBy, Route::Cell, {}, {}, palette->tool, palette->title };
        bool off = false;
        const std::optional<Control> cell = Cell(other);
        if (!cell || !Do(other, &off) || off ||
            !m_screen.WaitUntil([&] { return ShowsPressed(m_person.Look(cell->rect)); }, kReaction,
                                "the cell used first to show chosen"))
            return false;
        const Picture before = m_person.Look(panes.front().rect);
        m_screen.Click(m_usePlace->x, m_usePlace->top + row.place * m_usePlace->space / 2);
        if (!m_screen.WaitUntil([&] { return m_person.Look(panes.front().rect) != before; }, kReaction,
                                "the page to show the cell used first"))
            return false;
        const std::optional<std::vector<uint8_t>> used = Saved();
        if (!used || *used == m_prepared.value_or(m_baseline))
            return false;
        m_prepared = used;
        if (step.id < 900 || step.id > 920)
            return true;
        const Step start { palette->firstId, Route::Cell, {}, {}, palette->tool, palette->title };
        const std::optional<Control> first = Cell(start);
        return first && Do(start, &off) && !off &&
               m_screen.WaitUntil([&] { return ShowsPressed(m_person.Look(first->rect)); }, kReaction,
                                  "the palette's first cell to show chosen again");
    }

    // A tablature staff under the first staff, the first staff's notes selected, and the score saved so.
    bool PrepareTablature(const Control& pane)
    {
        const std::optional<TopWindow> frame = m_person.Frame();
        const std::optional<Control> staves = frame ? m_person.ChildWithId(frame->id, kStavesTool) : std::nullopt;
        if (!staves || !ChooseFromToolPopup(m_person, *staves, kStavesColumns, kStavesRows, kTablatureStaffCell))
            return false;
        std::optional<StaffOnScreen> staff = m_person.WaitForFirstStaff(pane);
        if (!staff || staff->barlineColumns.size() < 2)
            return false;
        Picture before = m_person.Look(pane.rect);
        m_screen.Click((staff->barlineColumns[0] + staff->barlineColumns[1]) / 2, staff->lineRows[3]);
        if (!m_screen.WaitUntil([&] { return m_person.Look(pane.rect) != before; }, kReaction,
                                "the tablature staff on the page"))
            return false;
        const std::optional<Control> select = m_person.ChildWithId(frame->id, kSelectionTool);
        if (!select)
            return false;
        m_screen.Click(select->rect.CenterX(), select->rect.CenterY());
        staff = m_person.WaitForFirstStaff(pane);
        if (!staff || staff->barlineColumns.size() < 2)
            return false;
        // From the blank margin left of the system, above the first staff, to below it at the system's end; once
        // more should nothing come out selected (Edit > Copy stays off).
        const int fromX = std::max(pane.rect.left + 4, staff->barlineColumns[0] - staff->Space() * 6);
        const int fromY = staff->lineRows[0] - staff->Space() * 2;
        bool selected = false;
        for (int attempt = 0; attempt < 3 && !selected; ++attempt) {
            if (!m_person.DragRubberBand(fromX, fromY, staff->barlineColumns.back() - 3,
                                         staff->lineRows[4] + staff->Space()))
                return false;
            const std::optional<bool> copy = MenuItemEnabled({ "Edit", "Copy" });
            selected = copy && *copy;
        }
        if (!selected)
            return false;
        m_prepared = Saved();
        return m_prepared.has_value();
    }

    // The page's text editor, once it shows `text` (and has the caret, when asked: keys typed before it took the
    // focus would go elsewhere).
    std::optional<Control> Editor(const std::string& text, bool withCaret)
    {
        std::optional<Control> editor;
        m_screen.WaitUntil(
            [&] {
                editor.reset();
                if (const std::optional<TopWindow> frame = m_person.Frame())
                    for (const Control& c : m_screen.Children(frame->id))
                        if (c.className == "RichEdit" && c.text == text && (!withCaret || c.focused))
                            editor = c;
                return editor.has_value();
            },
            kReaction, "the text editor showing \"" + text + "\"");
        return editor;
    }

    // The Text tool, a click above the first staff, the letters typed and selected back to the start of the line:
    // the selection shows marked, and the text-style bar's buttons are enabled for them.
    bool StartTyping()
    {
        if (!m_person.ClickToolButton(kTextTool))
            return false;
        if (!TypeOnPage())
            return false;
        const std::optional<Control> typed = Editor(kTyped, true);
        if (!typed)
            return false;
        const Picture unmarked = m_person.Look(typed->rect);
        if (!m_screen.Key("Shift+Home") ||
            !m_screen.WaitUntil([&] { return m_person.Look(typed->rect) != unmarked; }, kReaction,
                                "the typed letters to show selected"))
            return false;
        const std::optional<TopWindow> bar = m_person.WaitForWindowTitled(kStyleBarTitle);
        return bar && m_screen.WaitUntil(
                          [&] {
                              const std::optional<Control> bold = m_person.ChildWithId(bar->id, kBold);
                              return bold && bold->enabled;
                          },
                          kReaction, "the text-style bar's buttons to be enabled");
    }

    // With the text tool current: a click above the first staff opens the page's editor, and the letters are typed.
    bool TypeOnPage()
    {
        const std::vector<Control> panes = m_person.PagePanes();
        if (panes.empty())
            return false;
        const std::optional<StaffOnScreen> staff = m_person.WaitForFirstStaff(panes.front());
        int left = 0;
        int right = 0;
        if (!staff || !staff->MeasureBeforeLast(&left, &right))
            return false;
        m_typing = TypingPlace { panes.front(), left + (right - left) / 4, staff->lineRows[0] - 3 * staff->Space() };
        m_screen.Click(m_typing->x, m_typing->y);
        return Editor("", true) && m_screen.Type(kTyped) && Editor(kTyped, true);
    }

    // A click on blank paper left of the systems ends the edit; the editor goes.
    bool EndTyping()
    {
        if (!m_typing)
            return false;
        m_screen.Click(m_typing->pane.rect.left + 10, m_typing->y);
        return m_screen.WaitUntil(
            [&] {
                if (const std::optional<TopWindow> frame = m_person.Frame())
                    for (const Control& c : m_screen.Children(frame->id))
                        if (c.className == "RichEdit")
                            return false;
                return true;
            },
            kReaction, "the text editor to close");
    }

    // The text ended and saved, then undone: the saved bytes with the text, empty when a step failed or Undo did
    // not give the fixture's bytes back.
    std::optional<std::vector<uint8_t>> EndAndUndoTyping(std::string* failure)
    {
        if (!EndTyping()) {
            *failure = "the edit did not end";
            return std::nullopt;
        }
        m_screen.WaitUntil(
            [&] {
                const std::optional<TopWindow> frame = m_person.Frame();
                return frame && frame->title.find('*') != std::string::npos;
            },
            Polls(300), "the score to show it was changed");
        const std::optional<std::vector<uint8_t>> typed = Saved();
        if (!typed) {
            *failure = "no file saved after the edit";
            return std::nullopt;
        }
        if (FrameActive() ? !m_screen.Key("Ctrl+Z") : !m_person.ChooseMenu({ "Edit", "Undo*" })) {
            *failure = "Edit > Undo not available after the edit";
            return std::nullopt;
        }
        if (std::string why = BytesAsBefore("after Undo"); !why.empty()) {
            *failure = why;
            return std::nullopt;
        }
        return typed;
    }

    // The bytes of the text typed with no style changed, found once per shard the same way.
    std::optional<std::vector<uint8_t>> PlainTyped(std::string* failure)
    {
        if (!m_plainTyped) {
            if (!StartTyping()) {
                *failure = "the text could not be typed again without a style";
                return std::nullopt;
            }
            m_plainTyped = EndAndUndoTyping(failure);
        }
        return m_plainTyped;
    }

    // A list box's own entry: its list dropped by the click, the entry below the one it shows (above, for the
    // last).
    bool ChooseOtherEntry(const Control& box)
    {
        std::optional<Control> entry;
        m_screen.WaitUntil(
            [&] {
                std::vector<Control> entries;
                for (const TopWindow& w : m_screen.TopWindows())
                    for (const Control& c : m_screen.Children(w.id))
                        if (c.className == "list item" && c.enabled)
                            entries.push_back(c);
                for (size_t i = 0; i < entries.size(); ++i)
                    if (entries[i].text == box.text && entries.size() > 1)
                        return (entry = entries[i + 1 < entries.size() ? i + 1 : i - 1]).has_value();
                return false;
            },
            kReaction, "the dropped list's entries");
        if (!entry)
            return false;
        m_screen.Click(entry->rect.CenterX(), entry->rect.CenterY());
        // The box shows another text once the program took the entry (the list closed: the selection's own).
        return m_screen.WaitUntil(
            [&] {
                if (m_person.WindowOfClass("QComboBoxPrivateContainer"))
                    return false;
                for (const TopWindow& w : m_screen.TopWindows())
                    for (const Control& c : m_screen.Children(w.id))
                        if (c.id == box.id && c.className == box.className)
                            return c.text != box.text;
                return false;
            },
            kReaction, "the box to show the entry chosen");
    }

    // Ctrl+A: the selected items show marked; a person looks before going on, and presses the keys again when the
    // page did not change.
    bool SelectAll(const Control& pane)
    {
        const Picture before = m_person.Look(pane.rect);
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!m_screen.Key("Ctrl+A"))
                return false;
            if (m_screen.WaitUntil([&] { return m_person.Look(pane.rect) != before; }, Polls(300),
                                   "the selection to show"))
                return true;
        }
        return false;
    }

    // The frame has the keys: its accelerators reach the score.
    bool FrameActive()
    {
        const std::optional<TopWindow> frame = m_person.Frame();
        return frame && frame->active && !m_person.WindowOfClass("QMenu");
    }

    // File > Save (by its keys when the frame has them), and the bytes the file holds once it was written again.
    std::optional<std::vector<uint8_t>> Saved()
    {
        std::error_code error;
        const fs::file_time_type before = fs::last_write_time(m_file, error);
        if (FrameActive() ? !m_screen.Key("Ctrl+S") : !m_person.ChooseMenu({ "File", "Save" }))
            return std::nullopt;
        std::optional<std::vector<uint8_t>> bytes;
        m_screen.WaitUntil(
            [&] {
                DismissBoxes();
                std::error_code e;
                if (fs::last_write_time(m_file, e) == before || e)
                    return false;
                bytes = Contents(m_file);
                return !bytes->empty();
            },
            kReaction, "the saved file");
        return bytes;
    }

    std::set<uint64_t> Windows()
    {
        std::set<uint64_t> ids;
        for (const TopWindow& w : m_screen.TopWindows())
            ids.insert(w.id);
        return ids;
    }

    // A window that was not there before, titled `title` (or of that class; any, for an empty title).
    std::optional<TopWindow> NewWindow(const std::set<uint64_t>& before, const std::string& title, Bound bound)
    {
        std::optional<TopWindow> found;
        m_screen.WaitUntil([&] { return (found = FindNewWindow(before, title)).has_value(); }, bound,
                           "a window titled \"" + title + "\"");
        return found;
    }
    std::optional<TopWindow> FindNewWindow(const std::set<uint64_t>& before, const std::string& title)
    {
        // A tool tip shows under a pointer resting on a button: no window the row opened.
        for (const TopWindow& w : m_screen.TopWindows())
            if (!before.count(w.id) && w.className != "QMenu" && w.className != "ToolTipWindow" &&
                (title.empty() || w.title.find(title) != std::string::npos || w.className == title))
                return w;
        return std::nullopt;
    }

    // A new window titled `title`, or a child of the frame whose caption begins with it (`inside` then set).
    std::optional<TopWindow> NewWindowOrChild(const std::set<uint64_t>& before, const std::string& title, bool* inside)
    {
        std::optional<TopWindow> found;
        m_screen.WaitUntil(
            [&] {
                if (const std::optional<TopWindow> frame = m_person.Frame())
                    for (const Control& w : m_screen.Children(frame->id))
                        if (w.text.rfind(title, 0) == 0)
                            return *inside = true;
                return (found = FindNewWindow(before, title)).has_value();
            },
            kReaction, "a window titled \"" + title + "\"");
        return found;
    }

    std::optional<Control> Cell(const Step& step)
    {
        const std::optional<TopWindow> frame = m_person.Frame();
        if (step.paletteTitle.empty())
            return frame ? m_person.ChildWithId(frame->id, step.id) : std::nullopt;
        std::optional<TopWindow> palette = m_person.WindowTitled(step.paletteTitle);
        // A person whose drag did not take tries once more.
        for (int attempt = 0; attempt < 2 && !palette && frame && step.paletteTool != 0; ++attempt)
            if (ShowPalette(frame->id, step))
                palette = m_person.WaitForWindowTitled(step.paletteTitle);
        if (!palette)
            return std::nullopt;
        m_known.insert(palette->id);
        // A palette just shown can be told a wrong place by the window system first and its true one after: the
        // person takes its cell once the program has it where the window system shows the palette.
        std::optional<Control> cell;
        m_screen.WaitUntil(
            [&] {
                cell = m_person.ChildWithId(palette->id, PaletteFace(step));
                const std::optional<ScreenRect> shown = m_screen.WindowSystemPlace(palette->id);
                return cell && shown && shown->Contains(cell->rect.left, cell->rect.top) &&
                       shown->Contains(cell->rect.right - 1, cell->rect.bottom - 1);
            },
            kReaction, "the palette's cell where the palette shows");
        return cell;
    }

    // A tool with no main-bar button is made current by its palette's cells: its row's button is the palette's
    // first cell.
    static int PaletteFace(const Step& step)
    {
        if (step.id >= 900 && step.id <= 920 && step.route == Route::Cell)
            for (const PaletteOf& p : kPalettes)
                if (p.tool == step.id)
                    return p.firstId;
        return step.id;
    }

    // A person presses a button that pops a grid up and holds it until the grid shows: the grid opens at the
    // button's lower left corner and closes on the release.
    std::optional<TopWindow> PressUntilPopUp(const Control& button)
    {
        const std::set<uint64_t> before = Windows();
        m_screen.MoveTo(button.rect.CenterX(), button.rect.CenterY());
        m_screen.Press();
        std::optional<TopWindow> popup;
        m_screen.WaitUntil(
            [&] {
                for (const TopWindow& w : m_screen.TopWindows())
                    if (!before.count(w.id) && !w.rect.Empty() && std::abs(w.rect.left - button.rect.left) <= 2 &&
                        std::abs(w.rect.top - button.rect.bottom) <= 2 && m_person.IsVisible(w.id))
                        popup = w;
                return popup.has_value();
            },
            kReaction, "the grid to pop up");
        return popup;
    }

    // A palette is shown as a person shows it: its main-bar button held until its pop-up grid opens, then dragged
    // off past the grid's corner until the outline of the floating palette follows the pointer, and dropped there.
    // The palettes without a main-bar button are shown from the Window menu.
    bool ShowPalette(uint64_t frame, const Step& step)
    {
        for (const auto& [tool, item] : { std::pair<int, const char*> { 912, "Tablature Palette" },
                                          { 918, "Guitar Palette" }, { 909, "Graphics Palette" } })
            if (step.paletteTool == tool)
                return m_person.ChooseMenu({ "Window", item });
        const std::optional<Control> button = m_person.ChildWithId(frame, step.paletteTool);
        if (!button)
            return false;
        const std::optional<TopWindow> popup = PressUntilPopUp(*button);
        if (!popup) {
            m_screen.Release();
            return false;
        }
        // Out of the grid in steps, each watched until the program has seen it: the outline shows past the corner.
        const std::set<uint64_t> withPopup = Windows();
        const int toX = popup->rect.right + 60;
        const int toY = popup->rect.bottom + 60;
        std::optional<TopWindow> outline;
        for (int i = 1; i <= 4 && !outline; ++i) {
            m_screen.MoveTo(popup->rect.CenterX() + (toX - popup->rect.CenterX()) * i / 4,
                            popup->rect.CenterY() + (toY - popup->rect.CenterY()) * i / 4);
            if (i >= 3)
                outline = NewWindow(withPopup, "", Polls(300));
        }
        m_screen.Release();
        return outline.has_value();
    }

    // Runs the step once by its route; for a menu item, false when the item is disabled.
    bool Do(const Step& step, bool* disabled)
    {
        *disabled = false;
        switch (step.route) {
        case Route::Menu: {
            const std::optional<bool> enabled = MenuItemEnabled(step.menu);
            if (!enabled)
                return false;
            if (!*enabled) {
                *disabled = true;
                return true;
            }
            return m_person.ChooseMenu(step.menu);
        }
        case Route::Keys:
        case Route::ToolKey:
            return m_screen.Key(step.keys);
        case Route::Cell: {
            const std::optional<Control> cell = Cell(step);
            if (!cell)
                return false;
            if (!cell->enabled) {
                *disabled = true;
                return true;
            }
            const Picture before = m_person.Look(cell->rect);
            m_screen.Click(cell->rect.CenterX(), cell->rect.CenterY());
            if (cell->className == "ComboBox")
                return ChooseOtherEntry(*cell);
            // A person looks at a style button's check change before going on: a click on the page that came
            // before the program took the button's own would take the edit away from under it.
            if (step.paletteTitle == kStyleBarTitle)
                m_screen.WaitUntil([&] { return m_person.Look(cell->rect) != before; }, kReaction,
                                   "the style button to show its change");
            return true;
        }
        }
        return false;
    }

    // Opens the menus down to an item and reads whether it is enabled, then closes them.
    std::optional<bool> MenuItemEnabled(const std::vector<std::string>& path)
    {
        std::vector<std::string> parents(path.begin(), path.end() - 1);
        if (!m_person.ChooseMenu(parents))
            return std::nullopt;
        std::optional<bool> enabled;
        m_screen.WaitUntil(
            [&] {
                for (const TopWindow& w : m_screen.TopWindows())
                    if (w.className == "QMenu")
                        for (const Control& c : m_screen.Children(w.id)) {
                            std::string name = c.text;
                            std::erase(name, '&');
                            // Undo and Redo name what they would undo or redo after their own word.
                            if (c.className == "menu item" &&
                                (name == path.back() || name.rfind(path.back() + " ", 0) == 0))
                                return (enabled = c.enabled).has_value();
                        }
                return false;
            },
            kReaction, "the menu item \"" + path.back() + "\"");
        m_person.CloseMenus();
        return enabled;
    }

    // Whether the score menu's item for `id` shows its check mark; nothing when the menu could not be read.
    std::optional<bool> MenuItemChecked(int id)
    {
        const std::map<int, MenuPath> paths = MenuPaths(293);
        if (!paths.count(id))
            return std::nullopt;
        const std::optional<Control> item = m_person.ShowMenuItem(paths.at(id).names);
        m_person.CloseMenus();
        if (!item)
            return std::nullopt;
        return item->checked;
    }

    // The bytes of a file's top-level chunks with the tag, one after another.
    static std::vector<uint8_t> ChunksTagged(const std::vector<uint8_t>& file, const std::string& tag)
    {
        std::vector<uint8_t> bytes;
        for (const fixture::ChunkSpan& span : fixture::WalkDocument(file))
            if (span.tag == tag && span.depth == 0 && span.offset + span.size <= file.size())
                bytes.insert(bytes.end(), file.begin() + static_cast<long>(span.offset),
                             file.begin() + static_cast<long>(span.offset + span.size));
        return bytes;
    }

    // Where two saves part, for the report of a failure.
    static std::string FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
    {
        size_t at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at])
            ++at;
        std::ostringstream out;
        out << "sizes " << a.size() << " and " << b.size() << ", first difference at " << at;
        for (const auto* bytes : { &a, &b }) {
            out << " [";
            for (size_t i = at; i < std::min(bytes->size(), at + 8); ++i)
                out << ' ' << int((*bytes)[i]);
            out << " ]";
        }
        return out.str();
    }

    std::string BytesAsBefore(const char* when)
    {
        const std::optional<std::vector<uint8_t>> now = Saved();
        if (!now)
            return std::string("no file saved ") + when;
        return *now == m_prepared.value_or(m_baseline) ? std::string() : std::string("the saved bytes differ ") + when;
    }

    // The Edit menu's Undo item as it reads now (what it would undo), or nothing when the menu could not be opened.
    std::optional<std::string> UndoText() { return UndoItemText(m_person); }

    bool ShowsModified()
    {
        const std::optional<TopWindow> frame = m_person.Frame();
        return frame && frame->title.find('*') != std::string::npos;
    }

    std::string Judge(const Step& step, const CommandRow& row)
    {
        // A row that must change nothing is judged by the Undo item and the modified mark too: a command that
        // leaves an empty step or marks an unchanged score modified fails it.
        std::optional<std::string> undoBefore;
        bool modifiedBefore = false;
        std::optional<bool> checkedBefore;
        if (row.outcome == Outcome::Stored) {
            checkedBefore = MenuItemChecked(step.id);
            if (!checkedBefore)
                return "its menu item could not be read before it";
        }
        if (row.outcome == Outcome::Quiet || row.outcome == Outcome::Stored || row.outcome == Outcome::SettingDialog ||
            row.outcome == Outcome::Says || row.outcome == Outcome::PopUp || row.outcome == Outcome::Prints ||
            row.outcome == Outcome::Extracts || row.outcome == Outcome::Keeps || row.outcome == Outcome::MidiSetup ||
            row.shows != 0) {
            undoBefore = UndoText();
            if (!undoBefore)
                return "the Edit menu's Undo item could not be read before it";
            modifiedBefore = ShowsModified();
        }
        const std::set<uint64_t> before = Windows();
        Picture cellBefore;
        std::optional<Control> cell;
        if (row.outcome == Outcome::Tool || row.outcome == Outcome::Used || row.outcome == Outcome::Typed ||
            row.outcome == Outcome::Dragged || row.outcome == Outcome::Banded || row.outcome == Outcome::Spanned ||
            row.outcome == Outcome::Runs) {
            cell = ToolFace(step);
            if (!cell)
                return "its button is not to be found";
            cellBefore = m_person.Look(cell->rect);
        }
        // With keyboard thru on, as a run's fresh settings have it, Record first gives the cursor track's voices the
        // thru port and channel, outside the take's undo, as it is meant to. Record's row is about the take: the
        // person turns keyboard thru off first (a program setting, not in the file).
        if (step.id == kRecord && !m_person.ChooseMenu({ "Options", "Keyboard Thru" }))
            return "Options > Keyboard Thru could not be chosen";
        // A person presses a transport button once it shows drawn and live: a score just opened is still being
        // drawn, and the bar greys its buttons until it follows the score.
        if (row.outcome == Outcome::Runs)
            m_screen.WaitUntil(
                [&] {
                    const std::optional<Control> now = Cell(step);
                    return now && now->enabled && ShowsRaised(m_person.Look(now->rect));
                },
                kReaction, "the button to show ready");
        if (row.outcome == Outcome::PopUp) {
            if (std::string failure = ChooseFromPopUp(step); !failure.empty())
                return failure;
            return ChangesNothing(undoBefore, modifiedBefore, "after the choices");
        }
        bool disabled = false;
        if (row.outcome == Outcome::Styled && row.restoredBy != 0) {
            Step first = step;
            first.id = row.restoredBy;
            if (!Do(first, &disabled) || disabled)
                return "the cell whose change it undoes could not be chosen first";
        }
        if (!Do(step, &disabled))
            return "it could not be run (its menu item, key or button not found)";
        const bool byMenuOrCell = step.route == Route::Menu || step.route == Route::Cell;
        if (row.outcome == Outcome::Disabled) {
            if (byMenuOrCell)
                return disabled ? std::string() : std::string("enabled; expected disabled: ") + row.note;
            return NewWindow(before, "", kNothingComes) ? "a window opened" : BytesAsBefore("after a disabled command");
        }
        if (disabled)
            return "disabled";
        switch (row.outcome) {
        case Outcome::Undoable:
            return ChangedThenUndone();
        case Outcome::Choice: {
            const std::optional<std::vector<uint8_t>> changed = Saved();
            if (!changed || *changed == m_baseline)
                return "the saved bytes did not change";
            Step back = step;
            back.id = row.restoredBy;
            const std::map<int, MenuPath> paths = MenuPaths(293);
            if (!paths.count(back.id))
                return "the choice that gives the bytes back is in no menu";
            back.route = Route::Menu;
            back.menu = paths.at(back.id).names;
            bool off = false;
            if (!Do(back, &off) || off)
                return "the choice that gives the bytes back could not be made";
            return BytesAsBefore("after the first choice was made again");
        }
        case Outcome::Toggle: {
            const std::optional<std::vector<uint8_t>> changed = Saved();
            if (!changed || *changed == m_baseline)
                return "the saved bytes did not change";
            bool again = false;
            if (!Do(step, &again) || again)
                return "it could not be run again";
            return BytesAsBefore("after running it again");
        }
        case Outcome::Dialog: {
            const std::optional<TopWindow> dialog = NewWindow(before, row.note, kReaction);
            if (!dialog)
                return std::string("no dialog \"") + row.note + "\" opened";
            m_screen.WaitUntil([&] { return m_screen.ActiveWindow() == dialog->id; }, Polls(300), "the dialog");
            m_screen.Key("Escape");
            if (!m_person.WaitUntilGone(dialog->id, Polls(500)))
                return "Escape did not close its dialog";
            return BytesAsBefore("after the dialog was cancelled");
        }
        case Outcome::DialogOk:
            return CancelThenOk(step, row, before);
        case Outcome::Window: {
            // A score window opens inside the frame; a tool window on its own.
            if (const std::string note = row.note; note.size() > 3 && note.compare(note.size() - 3, 3, " : ") == 0) {
                // A tool window captioned with its score's title (the track list, the Graphic window) shows inside the frame too; the
                // score's window comes back to the front (Ctrl+F6) so the next commands' keys go to the score.
                const bool shown = m_screen.WaitUntil([&] { return ShowsInside(note, row.shows); }, kReaction,
                                                      std::string("the window ") + note);
                m_screen.Key("Ctrl+F6");
                if (!shown)
                    return std::string("no window \"") + note + "\" showed" +
                           (row.shows != 0 ? " holding " + std::to_string(row.shows) : std::string());
                return row.shows != 0 ? ChangesNothing(undoBefore, modifiedBefore, "after the window showed")
                                      : std::string();
            }
            if (std::string(row.note).rfind("Score", 0) == 0)
                return m_screen.WaitUntil(
                           [&] {
                               for (const Control& w : m_person.ScoreWindows())
                                   if (w.text == row.note)
                                       return true;
                               return false;
                           },
                           kReaction, std::string("the score window ") + row.note)
                           ? std::string()
                           : std::string("no score window \"") + row.note + "\" showed";
            // A tool window made inside the frame (the chord palette) shows among the frame's children; the score's
            // window comes back to the front as above.
            if (const std::string note = row.note; !note.empty()) {
                bool inside = false;
                const std::optional<TopWindow> window = NewWindowOrChild(before, note, &inside);
                if (!window && !inside)
                    return std::string("no window \"") + note + "\" showed";
                if (inside) {
                    const bool holds = row.shows == 0 ||
                                       m_screen.WaitUntil([&] { return ShowsInside(note, row.shows); }, kReaction,
                                                          "the window to show what it holds");
                    m_screen.Key("Ctrl+F6");
                    if (!holds)
                        return "the window does not show " + std::to_string(row.shows);
                    return row.shows != 0 ? ChangesNothing(undoBefore, modifiedBefore, "after the window showed")
                                          : std::string();
                }
                // A box closed by its OK is no tool window that stays.
                if (!IsBox(*window))
                    m_known.insert(window->id);
                return row.shows != 0 ? ShowsAndChangesNothing(*window, row, undoBefore, modifiedBefore)
                                      : std::string();
            }
            const std::optional<TopWindow> window = NewWindow(before, row.note, kReaction);
            if (!window)
                return std::string("no window \"") + row.note + "\" showed";
            m_known.insert(window->id);
            return {};
        }
        case Outcome::Says: {
            const std::optional<TopWindow> box = m_person.WaitForWindowOfClass("QMessageBox");
            if (!box)
                return "no message box showed";
            const bool says = m_screen.WaitUntil(
                [&] {
                    for (const Control& c : m_screen.Children(box->id))
                        if (c.text == row.note)
                            return true;
                    return false;
                },
                kReaction, "the box's words");
            if (!m_person.CloseWith(box->id, "OK"))
                return "OK did not close the box";
            if (!says)
                return std::string("the box does not say \"") + row.note + "\"";
            return ChangesNothing(undoBefore, modifiedBefore, "after the box was closed");
        }
        case Outcome::Styled: {
            std::string failure;
            const std::optional<std::vector<uint8_t>> styled = EndAndUndoTyping(&failure);
            if (!styled)
                return failure;
            const std::optional<std::vector<uint8_t>> plain = PlainTyped(&failure);
            if (!plain)
                return failure;
            if (row.restoredBy != 0)
                return *styled == *plain ? std::string() : "the text is not as typed: " + FirstDifference(*styled, *plain);
            return *styled != *plain ? std::string() : std::string("the text saved as typed, unchanged");
        }
        case Outcome::Writes:
            return WritesFile(step, row, before);
        case Outcome::Reads:
            return ReadsFile(step, row, before);
        case Outcome::Prints:
            return PrintsFile(step, row, before, undoBefore, modifiedBefore);
        case Outcome::Extracts:
            return ExtractsParts(step, row, before, undoBefore, modifiedBefore);
        case Outcome::Loads:
            return LoadsLibrary(step, row, before);
        case Outcome::Spaces:
            return SpacesNewScores(step, row);
        case Outcome::Keeps:
            return KeepsLibrary(step, row, undoBefore, modifiedBefore);
        case Outcome::Closes: {
            if (!m_screen.WaitUntil([&] { return m_person.ScoreWindows().empty(); }, kReaction,
                                    "the score window to close"))
                return "the score window stays";
            return Contents(m_file) == m_baseline ? std::string() : std::string("the file's bytes changed");
        }
        case Outcome::Tool:
        case Outcome::Used:
        case Outcome::Dragged:
        case Outcome::Banded:
        case Outcome::Spanned:
        case Outcome::Typed: {
            // A key row starts from its button shown not pressed, so it is judged by the pressed look itself.
            auto pressed = [&] {
                const Picture now = m_person.Look(cell->rect);
                return step.route == Route::ToolKey ? ShowsPressed(now) : now != cellBefore;
            };
            if (!m_screen.WaitUntil(pressed, kReaction, "the button to show pressed"))
                return "its button does not show pressed";
            if (row.outcome == Outcome::Typed) {
                if (!TypeOnPage())
                    return "no editor took the letters typed on the page";
                if (!EndTyping())
                    return "the edit did not end";
                return ChangedThenUndone();
            }
            if (row.outcome == Outcome::Dragged || row.outcome == Outcome::Spanned)
                return DragOnPage(row);
            if (row.outcome == Outcome::Banded)
                return BandOnPage(row);
            return row.outcome == Outcome::Used ? UseOnPage(row) : std::string();
        }
        case Outcome::Runs: {
            // Judged by the button's sunk or raised look, not against a picture taken before the press: that one
            // may show the button not drawn yet.
            if (!m_screen.WaitUntil([&] { return ShowsPressed(m_person.Look(cell->rect)); }, kReaction,
                                    "the button to show pressed"))
                return "its button does not show pressed";
            // What plays is heard: the output takes notes before Stop.
            if (row.proof == Proof::Heard &&
                (!m_sounds ||
                 !m_screen.WaitUntil([&] { return NotesPlayed() > m_heard; }, kReaction, "the notes played")))
                return "no note reached the MIDI output";
            if (step.id == kRecord) {
                if (std::string why = PlayTheKey(); !why.empty())
                    return why;
            }
            Step stop = step;
            stop.id = kStop;
            bool off = false;
            if (!Do(stop, &off) || off)
                return "Stop could not be pressed";
            if (!m_screen.WaitUntil([&] { return ShowsRaised(m_person.Look(cell->rect)); }, kReaction,
                                    "the button to show released"))
                return "its button stays pressed after Stop";
            m_heard = NotesPlayed();
            const std::optional<std::vector<uint8_t>> after = Saved();
            if (!after)
                return "no file saved after Stop";
            if (step.id == kRecord) {
                const std::vector<int> keys = SavedNoteKeys(m_file);
                if (std::count(keys.begin(), keys.end(), kPlayedKey) != 1)
                    return "the key played is not a note of the saved take";
            }
            if (*after == m_baseline)
                return step.id == kRecord ? "the take left the saved bytes as they were" : std::string();
            if (row.proof == Proof::Heard)
                return "playing changed the saved bytes";
            if (FrameActive() ? !m_screen.Key("Ctrl+Z") : !m_person.ChooseMenu({ "Edit", "Undo*" }))
                return "the bytes changed and Edit > Undo is not available";
            return BytesAsBefore("after Undo");
        }
        case Outcome::Stored: {
            DismissStrays();
            if (MenuItemChecked(step.id) != !*checkedBefore)
                return "its menu item's check mark did not change";
            bool again = false;
            if (!Do(step, &again) || again)
                return "it could not be run again";
            DismissStrays();
            if (MenuItemChecked(step.id) != checkedBefore)
                return "run again, its menu item's check mark did not come back";
            if (ShowsModified() != modifiedBefore)
                return "the score's modified mark changed";
            if (UndoText() != undoBefore)
                return "the Undo item changed";
            return BytesAsBefore("after it");
        }
        case Outcome::SettingDialog: {
            const std::optional<TopWindow> dialog = NewWindow(before, row.note, kReaction);
            if (!dialog)
                return std::string("no dialog \"") + row.note + "\" opened";
            if (!m_screen.WaitUntil([&] { return m_screen.ActiveWindow() == dialog->id; }, kReaction, "the dialog") ||
                !ChangeField(row, dialog->id) || !m_screen.Key("Escape"))
                return "the dialog did not take the keys";
            if (!m_person.WaitUntilGone(dialog->id, Polls(500)))
                return "Escape did not close its dialog";
            DismissStrays();
            if (ShowsModified() != modifiedBefore)
                return "the score's modified mark changed";
            if (UndoText() != undoBefore)
                return "the Undo item changed";
            return BytesAsBefore("after the changed dialog was cancelled");
        }
        case Outcome::MidiSetup:
            return MidiSetupCancelled(step, row, before, *undoBefore, modifiedBefore);
        case Outcome::Quiet: {
            // The palette a cell's row showed is no window the row opened, nor is one that closes by itself, as
            // the pop-up a press shows until its release.
            std::set<uint64_t> seen = before;
            seen.insert(m_known.begin(), m_known.end());
            if (const std::optional<TopWindow> w = NewWindow(seen, "", kNothingComes);
                w && w->className != "QMenu" && !m_person.WaitUntilGone(w->id, Polls(100)))
                return "a window \"" + w->title + "\" opened";
            DismissStrays();
            if (ShowsModified() != modifiedBefore)
                return "the score's modified mark changed";
            const std::optional<std::string> undoAfter = UndoText();
            if (undoAfter != undoBefore)
                return "the Undo item reads \"" + undoAfter.value_or("?") + "\", not \"" + *undoBefore + "\"";
            return BytesAsBefore("after it");
        }
        default:
            return {};
        }
    }

    // The file dialog the step opened (after the row's keys, for a score the step made): Escape writes nothing;
    // again, the file's path typed and Return write it, beginning with the bytes the row names (or holding the
    // fixture's own bytes).
    std::string WritesFile(const Step& step, const CommandRow& row, const std::set<uint64_t>& before)
    {
        const fs::path file = fs::current_path() / row.typed;
        // A row that starts from the fixture alone makes a second score window first.
        if (*row.keys != '\0' &&
            !m_screen.WaitUntil([&] { return m_person.ScoreWindows().size() >= 2 && FrameActive(); }, kReaction,
                                "the new score's window"))
            return "no score window came";
        for (const bool ok : { false, true }) {
            bool off = false;
            if (*row.keys != '\0' ? !m_screen.Key(row.keys) : ok && (!Do(step, &off) || off))
                return ok ? "it could not be run again to write the file" : "its keys could not be pressed";
            const std::optional<TopWindow> dialog = NewWindow(before, "QFileDialog", kReaction);
            if (!dialog)
                return "no file dialog came";
            // The proposed name is selected in the name field: the path typed replaces it.
            if (ok ? !m_person.AnswerFileDialog(dialog->id, file.string()) : !Escaped(dialog->id))
                return ok ? "the file dialog did not take the path" : "Escape did not close the file dialog";
            if (!ok && fs::exists(file))
                return "the cancelled dialog wrote " + file.filename().string();
        }
        std::vector<uint8_t> bytes;
        m_screen.WaitUntil(
            [&] {
                bytes = Contents(file);
                return !bytes.empty();
            },
            kReaction, "the file written");
        if (bytes.empty())
            return "no file " + file.filename().string() + " was written";
        if (row.restoredBy == kAsSaved)
            return bytes == m_baseline ? std::string()
                                       : "the file holds other bytes than Save writes: " + FirstDifference(bytes, m_baseline);
        const std::string lead = row.note;
        if (bytes.size() < lead.size() || !std::equal(lead.begin(), lead.end(), bytes.begin()))
            return "the file does not begin with \"" + lead + "\"";
        return bytes != m_baseline ? std::string() : std::string("the file holds the fixture's bytes");
    }

    // The open dialog the step opened: Escape opens nothing; again, the path of the row's file typed and Return
    // open its score in a window named after it, its page showing its staves.
    std::string ReadsFile(const Step& step, const CommandRow& row, const std::set<uint64_t>& before)
    {
        const fs::path file = fs::current_path() / row.typed;
        const size_t scores = m_person.ScoreWindows().size();
        for (const bool ok : { false, true }) {
            bool off = false;
            if (ok && (!Do(step, &off) || off))
                return "it could not be run again to open the file";
            const std::optional<TopWindow> dialog = NewWindow(before, "QFileDialog", kReaction);
            if (!dialog)
                return "no file dialog came";
            if (ok ? !m_person.AnswerFileDialog(dialog->id, file.string()) : !Escaped(dialog->id))
                return ok ? "the open dialog did not take the path" : "Escape did not close the open dialog";
            if (!ok && m_person.ScoreWindows().size() != scores)
                return "the cancelled dialog opened a score";
        }
        std::optional<Control> pane;
        m_screen.WaitUntil(
            [&] {
                DismissBoxes();
                const std::vector<Control> windows = m_person.ScoreWindows();
                const std::vector<Control> panes = m_person.PagePanes();
                // The opened score's window comes to the front, over the fixture's, its page where the fixture's
                // was: that place shows the opened page.
                for (const Control& w : windows)
                    if (w.text.find(row.typed) != std::string::npos && windows.size() == scores + 1 && !panes.empty())
                        pane = panes.front();
                return pane.has_value();
            },
            kReaction, std::string("the score window of ") + row.typed);
        if (!pane)
            return std::string("no score window named ") + row.typed + " opened";
        return m_person.WaitForFirstStaff(*pane) ? std::string() : "the opened score's page shows no staff";
    }

    // The Print dialog the step opened: Escape prints nothing; again, its OK asks where the PDF goes and Escape
    // there writes nothing; the third time, the path typed and Return write a PDF of the row's count of pages. The
    // score stays as it was: printing is no edit.
    std::string PrintsFile(const Step& step, const CommandRow& row, const std::set<uint64_t>& before,
                           const std::optional<std::string>& undoBefore, bool modifiedBefore)
    {
        const fs::path file = fs::current_path() / row.note;
        enum class Left { AtPrint, AtPath, Printed };
        for (const Left left : { Left::AtPrint, Left::AtPath, Left::Printed }) {
            bool off = false;
            if (left != Left::AtPrint && (!Do(step, &off) || off))
                return "it could not be run again";
            const std::optional<TopWindow> dialog = NewWindow(before, "Print", kReaction);
            if (!dialog || !m_screen.WaitUntil([&] { return m_screen.ActiveWindow() == dialog->id; }, kReaction,
                                               "the Print dialog to take the keys"))
                return "no Print dialog took the keys";
            if (left == Left::AtPrint) {
                if (!m_screen.Key("Escape") || !m_person.WaitUntilGone(dialog->id))
                    return "Escape did not close the Print dialog";
                if (NewWindow(before, "QFileDialog", kNothingComes))
                    return "the cancelled Print dialog asked where to print";
                if (fs::exists(file))
                    return "the cancelled Print dialog wrote " + file.filename().string();
                continue;
            }
            if (!m_person.ClickChild(dialog->id, "OK") || !m_person.WaitUntilGone(dialog->id))
                return "OK did not close the Print dialog";
            const std::optional<TopWindow> where = NewWindow(before, "QFileDialog", kReaction);
            if (!where || !m_screen.WaitUntil([&] { return m_screen.ActiveWindow() == where->id; }, kReaction,
                                              "the PDF's file dialog to take the keys"))
                return "no file dialog asked where the PDF goes";
            if ((left == Left::Printed && !m_screen.Type(file.string())) ||
                !m_screen.Key(left == Left::Printed ? "Return" : "Escape") || !m_person.WaitUntilGone(where->id))
                return "the PDF's file dialog did not take the keys";
            // The job runs on the program's thread: once it answers again, a file it wrote is closed.
            if (left == Left::AtPath && m_screen.Answers() && fs::exists(file))
                return "the cancelled file dialog wrote " + file.filename().string();
        }
        if (!m_screen.WaitUntil([&] { return fs::exists(file) && m_screen.Answers(); }, kReaction, "the printed file"))
            return "no file " + file.filename().string() + " was printed";
        const int pages = PdfPages(file);
        if (pages != row.restoredBy)
            return "the PDF holds " + std::to_string(pages) + " pages, not " + std::to_string(row.restoredBy);
        if (PdfText(file).find(row.typed) == std::string::npos)
            return std::string("the PDF's text does not show \"") + row.typed + "\"";
        return ChangesNothing(undoBefore, modifiedBefore, "after printing");
    }

    // The parts dialog the step opened: its field changed and Escape write nothing; again, the change and OK ask
    // where the parts go, and the path typed writes one score file named after it, holding one track (the fixture
    // has two).
    std::string ExtractsParts(const Step& step, const CommandRow& row, const std::set<uint64_t>& before,
                              const std::optional<std::string>& undoBefore, bool modifiedBefore)
    {
        const std::string prefix = std::string(row.typed) + "-";
        const auto written = [&] {
            std::vector<fs::path> files;
            for (const fs::directory_entry& e : fs::directory_iterator(fs::current_path())) {
                const std::string name = e.path().filename().string();
                if (name.rfind(prefix, 0) == 0 && e.path().extension() == ".brv")
                    files.push_back(e.path());
            }
            return files;
        };
        for (const bool ok : { false, true }) {
            bool off = false;
            if (ok && (!Do(step, &off) || off))
                return "it could not be run again for OK";
            const std::optional<TopWindow> dialog = NewWindow(before, row.note, kReaction);
            if (!dialog || !m_screen.WaitUntil([&] { return m_screen.ActiveWindow() == dialog->id; }, kReaction,
                                               "the dialog to take the keys"))
                return std::string("no dialog \"") + row.note + "\" took the keys";
            const std::vector<Control> unchanged = m_screen.Children(dialog->id);
            if (!PressRowKeys(m_person, row, dialog->id))
                return "the dialog did not take the keys";
            // The person sees the box the keys reach change its mark before going on.
            if (!m_screen.WaitUntil([&] { return MarksDiffer(unchanged, m_screen.Children(dialog->id)); }, kReaction,
                                    "the keys to change a box's mark"))
                return "the keys changed no box of the dialog";
            if (!m_screen.Key(ok ? "Return" : "Escape"))
                return "the dialog did not take the keys";
            if (!ok) {
                if (!m_person.WaitUntilGone(dialog->id, Polls(500)))
                    return "Escape did not close its dialog";
                if (!written().empty())
                    return "the cancelled dialog wrote " + written().front().filename().string();
                continue;
            }
            const std::optional<TopWindow> where = NewWindow(before, "QFileDialog", kReaction);
            if (!where || !m_screen.WaitUntil([&] { return m_screen.ActiveWindow() == where->id; }, kReaction,
                                              "the parts' file dialog to take the keys"))
                return "no file dialog asked where the parts go";
            if (!m_screen.Type((fs::current_path() / row.typed).string()) || !m_screen.Key("Return") ||
                !m_person.WaitUntilGone(where->id) || !m_person.WaitUntilGone(dialog->id))
                return "the parts' file dialog did not take the path";
        }
        std::vector<fs::path> files;
        m_screen.WaitUntil(
            [&] {
                files = written();
                std::error_code error;
                return !files.empty() && fs::file_size(files.front(), error) > 0 &&
                       !m_person.WindowTitled("Extracting Parts") && m_screen.Answers();
            },
            kReaction, "the part file");
        if (files.size() != 1)
            return "not one part file was written but " + std::to_string(files.size());
        if (const int tracks = SavedTrackCount(files.front()); tracks != 1)
            return files.front().filename().string() + " holds " + std::to_string(tracks) + " tracks, not one";
        return ChangesNothing(undoBefore, modifiedBefore, "after the parts were written");
    }

    // The library dialog the step opened: Escape loads nothing, and a new score saved then keeps the spacing new
    // scores had; again, the library's name typed and Return load it without a word, and the next new score saved
    // holds its table. The new scores' windows stay: the next row reopens the fixture alone.
    std::string LoadsLibrary(const Step& step, const CommandRow& row, const std::set<uint64_t>& before)
    {
        const Bytes wide = WideAllotmentTable();
        for (const bool ok : { false, true }) {
            bool off = false;
            if (ok && (!Do(step, &off) || off))
                return "it could not be run again to load the library";
            const std::optional<TopWindow> dialog = NewWindow(before, "QFileDialog", kReaction);
            if (!dialog || !m_screen.WaitUntil([&] { return m_screen.ActiveWindow() == dialog->id; }, kReaction,
                                               "the library dialog to take the keys"))
                return "no file dialog took the keys";
            if ((ok && !m_screen.Type(row.note)) || !m_screen.Key(ok ? "Return" : "Escape") ||
                !m_person.WaitUntilGone(dialog->id))
                return ok ? "the library dialog did not take the name" : "Escape did not close the library dialog";
            if (ok && m_person.WaitForWindowOfClass("QMessageBox", kNothingComes))
                return "loading the library gave a message";
            Bytes table;
            if (std::string why = NewScoreTable(std::to_string(row.first) + (ok ? "-after-load" : "-after-escape"), &table); !why.empty())
                return why;
            if (ok && table != wide)
                return "a new score after the library was loaded does not hold its table";
            if (!ok && table == wide)
                return "the cancelled dialog loaded the library";
        }
        return {};
    }

    // A new score (File > New) saved under the name (one no file of the run has): the spacing table it holds. Its
    // window stays.
    std::string NewScoreTable(const std::string& name, Bytes* table)
    {
        const size_t scores = m_person.ScoreWindows().size();
        if (!m_screen.WaitUntil([&] { return FrameActive(); }, kReaction, "the frame to take the keys") ||
            !m_person.ChooseMenu({ "File", "New" }) ||
            !m_screen.WaitUntil([&] { return m_person.ScoreWindows().size() == scores + 1; }, kReaction,
                                "the new score's window"))
            return "no new score came";
        const fs::path saved = m_person.SaveAs(name);
        if (saved.empty())
            return "the new score could not be saved";
        *table = SavedAllotmentTable(saved);
        return {};
    }

    // A dialog whose OK saves its library asks for the library's name where it has none: the person names one,
    // which the program keeps in the user's library folder.
    std::string NameLibraryIfAsked(const std::set<uint64_t>& before, uint64_t dialog, const CommandRow& row)
    {
        std::set<uint64_t> open = before;
        open.insert(dialog);
        const std::optional<TopWindow> files = NewWindow(open, "QFileDialog", kNothingComes);
        if (!files)
            return {};
        const std::string name = std::to_string(row.first) + ".lib";
        const fs::path library = UserLibraries(fs::current_path()) / name;
        if (!m_screen.WaitUntil([&] { return m_screen.ActiveWindow() == files->id; }, kReaction,
                                "the library's file dialog to take the keys") ||
            !m_screen.Type(name) || !m_screen.Key("Return") || !m_person.WaitUntilGone(files->id))
            return "the library's file dialog did not take its name";
        if (!m_screen.WaitUntil([&] { return fs::exists(library); }, kReaction, "the library saved"))
            return "OK did not save the library under the name given";
        return {};
    }

    // The spacing library's dialog the step opened: the row's change (a cell given 8 spaces) and Escape, then a
    // new score saved; again, the change and OK save the library, and the next new score saved differs from the
    // first only where the cell was, which holds the 8 spaces (in 20ths of a space). The new scores' windows stay:
    // the next row reopens the fixture.
    std::string SpacesNewScores(const Step& step, const CommandRow& row)
    {
        constexpr int kTyped = 8 * 20;
        Bytes tables[2];
        for (const bool ok : { false, true }) {
            bool off = false;
            if (ok && (!Do(step, &off) || off))
                return "it could not be run again for OK";
            const std::set<uint64_t> scores = Windows();
            const std::optional<TopWindow> dialog = NewWindow({}, row.note, kReaction);
            if (!dialog || !m_screen.WaitUntil([&] { return m_screen.ActiveWindow() == dialog->id; }, kReaction,
                                               "the dialog to take the keys"))
                return std::string("no dialog \"") + row.note + "\" took the keys";
            if (!ChangeField(row, dialog->id) || !m_screen.Key(ok ? "Return" : "Escape"))
                return "the dialog did not take the keys";
            if (ok)
                if (std::string why = NameLibraryIfAsked(scores, dialog->id, row); !why.empty())
                    return why;
            if (!m_person.WaitUntilGone(dialog->id, Polls(500)))
                return ok ? "OK did not close its dialog" : "Escape did not close its dialog";
            if (std::string why = NewScoreTable(std::to_string(row.first) + (ok ? "-after-ok" : "-after-escape"), &tables[ok]); !why.empty())
                return why;
        }
        if (tables[0].size() != tables[1].size() || tables[0].empty())
            return "the new scores hold no spacing tables to compare";
        bool changed = false;
        for (size_t at = 0; at + 1 < tables[1].size(); at += 2) {
            const int before = tables[0][at] | (tables[0][at + 1] << 8);
            const int after = tables[1][at] | (tables[1][at + 1] << 8);
            if (before == after)
                continue;
            if (after != kTyped)
                return "OK changed the spacing of new scores where no cell was typed into";
            changed = true;
        }
        return changed ? std::string() : "OK with a changed cell left the spacing of new scores as it was";
    }

    // The change a person makes in a library's editor: in the tables (instruments, expressions) the row's text
    // typed at the end of the first name; in the drum map key 42 (the grid's top row) switched out of use; in the
    // chord library the third entry given the palette's 9 and replaced. False when the dialog did not take it.
    bool ChangeLibrary(const CommandRow& row, const TopWindow& dialog)
    {
        switch (row.first) {
        case 32814:
        case 32815: {
            constexpr int kTable = 6;
            const std::optional<Control> table = m_person.ChildWithId(dialog.id, kTable);
            if (!table)
                return false;
            const ScreenRect name = FirstInstrumentName(*table);
            return m_screen.WaitUntil([&] { return ShowsInk(m_person, name); }, kReaction, "the first name") &&
                   ClickUntil(m_person, name.CenterX(), name.CenterY(),
                              [&] { return m_person.ChildrenOfClass(dialog.id, "Edit").size() == 1; },
                              "the name's editor") &&
                   m_screen.Key("End") && m_screen.Type(row.typed) && m_screen.Key("Return") &&
                   m_screen.WaitUntil([&] { return m_person.ChildrenOfClass(dialog.id, "Edit").empty(); },
                                      kReaction, "the editor to close");
        }
        case 32812: {
            constexpr int kGrid = 5;
            const std::optional<Control> grid = m_person.ChildWithId(dialog.id, kGrid);
            if (!grid)
                return false;
            const ScreenRect pitch { grid->rect.left, grid->rect.top, grid->rect.left + 38, grid->rect.top + 20 };
            if (!m_screen.WaitUntil([&] { return ShowsInk(m_person, pitch); }, kReaction, "the grid's keys"))
                return false;
            const Picture before = m_person.LookSettled(pitch);
            return ClickUntil(m_person, pitch.CenterX(), pitch.CenterY(),
                              [&] { return m_person.Look(pitch) != before; }, "the in-use mark to change");
        }
        case 32811: {
            const std::optional<Control> strip = m_person.ChildWithId(dialog.id, 7);
            const std::optional<Control> palette = m_person.ChildWithId(dialog.id, 6);
            const std::optional<Control> box = m_person.ChildWithId(dialog.id, 5);
            if (!strip || !palette || !box)
                return false;
            const ScreenRect cell { strip->rect.left + 2 * 66 + 4, strip->rect.top + 4, strip->rect.left + 3 * 66 - 4,
                                    strip->rect.bottom - 4 };
            // A chosen entry shows inverted: most of its cell dark.
            const auto chosen = [&] {
                int dark = 0;
                for (const uint32_t pixel : m_person.Look(cell).pixels)
                    dark += ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) < 200 ? 1 : 0;
                return dark > cell.Width() * cell.Height() / 2;
            };
            if (!ClickUntil(m_person, cell.CenterX(), cell.CenterY(), chosen, "the third entry chosen"))
                return false;
            const ScreenRect suffix { box->rect.left + 1, box->rect.top + 1, box->rect.right - 1, box->rect.bottom - 1 };
            const Picture before = m_person.LookSettled(suffix);
            // The palette's 9: the seventh cell of its second row.
            m_screen.DoubleClick(palette->rect.left + 6 * 26 + 13, palette->rect.top + 26 + 13);
            return m_screen.WaitUntil([&] { return m_person.Look(suffix) != before; }, kReaction,
                                      "the suffix to show the 9") &&
                   m_person.ClickChild(dialog.id, "Replace");
        }
        }
        return false;
    }

    // A library's editor the step opened: its change and Escape leave the library file's bytes; again, the change
    // and OK write them (the library saves itself as its editor closes), and the score stays as it was. The drum
    // map's key 42, switched twice in all, is out of use in the file only when Escape gave the first switch back.
    std::string KeepsLibrary(const Step& step, const CommandRow& row, const std::optional<std::string>& undoBefore,
                             bool modifiedBefore)
    {
        const fs::path library = UserLibraries(fs::current_path()) / row.record;
        const Bytes was = ReadBytes(library);
        if (was.empty())
            return std::string("no library file ") + row.record + " was laid before the start";
        for (const bool ok : { false, true }) {
            bool off = false;
            if (ok && (!Do(step, &off) || off))
                return "it could not be run again for OK";
            const std::optional<TopWindow> dialog = NewWindow({}, row.note, kReaction);
            if (!dialog || !m_screen.WaitUntil([&] { return m_screen.ActiveWindow() == dialog->id; }, kReaction,
                                               "the dialog to take the mouse"))
                return std::string("no dialog \"") + row.note + "\" took the mouse";
            if (!ChangeLibrary(row, *dialog))
                return "the dialog did not take the change";
            if (ok ? !m_person.ClickChild(dialog->id, "OK") : !m_screen.Key("Escape"))
                return "the dialog did not take its end";
            if (!m_person.WaitUntilGone(dialog->id, Polls(500)))
                return ok ? "OK did not close its dialog" : "Escape did not close its dialog";
            if (!ok && ReadBytes(library) != was)
                return "Escape wrote the change into the library file";
        }
        if (!m_screen.WaitUntil([&] { return ReadBytes(library) != was; }, kReaction, "the library file written"))
            return "OK left the library file as it was";
        const Bytes now = ReadBytes(library);
        const std::string text(now.begin(), now.end());
        const std::string old(was.begin(), was.end());
        if (*row.typed != '\0') {
            auto count = [&](const std::string& in) {
                size_t n = 0;
                for (size_t at = in.find(row.typed); at != std::string::npos; at = in.find(row.typed, at + 1))
                    ++n;
                return n;
            };
            if (count(text) != count(old) + 1)
                return std::string("the library file does not hold the name with \"") + row.typed + "\" once more";
        }
        if (row.first == 32811) {
            // The third entry (entry 2) ends in the 9 (code 17); the entry after it as it was.
            std::vector<int> expected = ChordElementCodes(was, 2);
            expected.push_back(17);
            if (ChordElementCodes(now, 2) != expected || ChordElementCodes(now, 3) != ChordElementCodes(was, 3))
                return "the chord library file does not hold the third entry with the 9 added";
        }
        if (row.first == 32812) {
            // The file's header and chunk header, then the entry's 16 unused bytes; 40-byte records, in use at 34.
            constexpr size_t kInUse = 18 + 16 + 42 * 40 + 34;
            if (now.size() <= kInUse || was.size() <= kInUse || now[kInUse] == was[kInUse])
                return "the drum map file does not show key 42 switched";
            if (now.size() != was.size())
                return "the drum map file changed its length";
        }
        return ChangesNothing(undoBefore, modifiedBefore, "after the library was kept");
    }

    // Whether a check box or radio button of a window shows another mark in `now` than in `then`.
    static bool MarksDiffer(const std::vector<Control>& then, const std::vector<Control>& now)
    {
        for (const Control& a : then)
            for (const Control& b : now)
                if (a.id == b.id && a.id > 0 && a.className == b.className && a.checked != b.checked)
                    return true;
        return false;
    }

    // The text a PDF file shows, as a text extractor reads it; empty when it cannot be read.
    static std::string PdfText(const fs::path& pdf)
    {
        const fs::path text = pdf.string() + ".txt";
        const std::string command = "pdftotext -enc UTF-8 '" + pdf.string() + "' '" + text.string() + "'";
        if (std::system(command.c_str()) != 0)
            return {};
        std::ifstream in(text);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The page count a PDF file's own information gives; -1 when it cannot be read.
    static int PdfPages(const fs::path& pdf)
    {
        const fs::path info = pdf.string() + ".info";
        const std::string command = "pdfinfo '" + pdf.string() + "' > '" + info.string() + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0)
            return -1;
        std::ifstream in(info);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("Pages:", 0) == 0)
                return std::atoi(line.c_str() + 6);
        return -1;
    }

    // A window that shows what its row names (a palette its cells), while the score's bytes, its Undo item and
    // its modified mark stay as they were.
    std::string ShowsAndChangesNothing(const TopWindow& window, const CommandRow& row,
                                       const std::optional<std::string>& undoBefore, bool modifiedBefore)
    {
        if (!m_screen.WaitUntil([&] { return m_person.ChildWithId(window.id, row.shows).has_value(); }, kReaction,
                                "the window to show what it holds"))
            return "the window does not show " + std::to_string(row.shows);
        if (IsBox(window) && (!m_person.ClickChild(window.id, "OK") || !m_person.WaitUntilGone(window.id)))
            return "its OK did not close it";
        return ChangesNothing(undoBefore, modifiedBefore, "after the window showed");
    }

    std::string ChangesNothing(const std::optional<std::string>& undoBefore, bool modifiedBefore, const char* when)
    {
        DismissStrays();
        if (ShowsModified() != modifiedBefore)
            return "the score's modified mark changed";
        // A tool window inside the frame (the track list, the chord palette) brings its own menus, without Edit,
        // while it is the active one, and may take the activation after it showed: the person clicks the score
        // window's caption and reads the score's Undo item.
        std::optional<std::string> undoAfter;
        for (int attempt = 0; attempt < 3 && !undoAfter; ++attempt) {
            if (!m_person.MenuBarItem("Edit") && m_person.ClickScoreCaption())
                m_screen.WaitUntil([&] { return m_person.MenuBarItem("Edit").has_value(); }, kReaction,
                                   "the score's menus");
            undoAfter = UndoText();
        }
        if (undoAfter != undoBefore)
            return "the Undo item reads \"" + undoAfter.value_or("?") + "\", not \"" + undoBefore.value_or("?") + "\"";
        return BytesAsBefore(when);
    }

    // A box a person closes by its OK (the About box), not a tool window left open.
    bool IsBox(const TopWindow& window)
    {
        const std::optional<Control> ok = m_person.ChildWithId(window.id, 1);
        return ok && ok->text == "OK";
    }

    // A window inside the frame whose caption begins with `caption`, holding a control with id `shows` (any, for
    // 0) among the controls inside it.
    bool ShowsInside(const std::string& caption, int shows)
    {
        const std::optional<TopWindow> frame = m_person.Frame();
        if (!frame)
            return false;
        const std::vector<Control> children = m_screen.Children(frame->id);
        for (size_t i = 0; i < children.size(); ++i) {
            if (children[i].text.rfind(caption, 0) != 0)
                continue;
            if (shows == 0)
                return true;
            for (size_t j = i + 1; j < children.size() && children[j].depth > children[i].depth; ++j)
                if (children[j].id == shows && !children[j].rect.Empty())
                    return true;
        }
        return false;
    }

    // The score marked changed, saved with other bytes than before, and one Edit > Undo giving the earlier ones
    // back. A person sees the mark before saving: a save that came first would find nothing to write yet.
    // A key played on the keyboard while the take runs, as a person plays along: pressed once the transport is
    // heard going (the count-in's clicks), held while two more notes are heard, let go, and the take left to run
    // on while two more are heard. The keyboard's input takes keys only once the take has started it.
    std::string PlayTheKey()
    {
        if (!m_sounds || !m_keys)
            return "no keyboard was chosen as the MIDI input";
        constexpr BYTE kNoteOn = 0x90;
        constexpr BYTE kNoteOff = 0x80;
        constexpr BYTE kVelocity = 100;
        if (!m_screen.WaitUntil([&] { return NotesPlayed() > m_heard; }, kReaction, "the count-in heard"))
            return "no click of the count-in was heard";
        if (!m_screen.WaitUntil([&] { return VirtualMidiInject(0, kNoteOn, kPlayedKey, kVelocity); }, kReaction,
                                "the keyboard's input to take the key"))
            return "the keyboard's input did not take the key";
        for (const BYTE status : { kNoteOff, BYTE { 0 } }) {
            const size_t heard = NotesPlayed();
            if (!m_screen.WaitUntil([&] { return NotesPlayed() >= heard + 2; }, kReaction, "the take to run on"))
                return "the transport stopped sounding while the key was played";
            if (status != 0 && !VirtualMidiInject(0, status, kPlayedKey, 0))
                return "the keyboard's input did not take the key's release";
        }
        return {};
    }

    std::string ChangedThenUndone()
    {
        m_screen.WaitUntil(
            [&] {
                const std::optional<TopWindow> frame = m_person.Frame();
                return frame && frame->title.find('*') != std::string::npos;
            },
            Polls(300), "the score to show it was changed");
        const std::optional<std::vector<uint8_t>> changed = Saved();
        if (!changed)
            return "no file saved after it";
        if (*changed == m_prepared.value_or(m_baseline))
            return "the saved bytes did not change";
        if (FrameActive() ? !m_screen.Key("Ctrl+Z") : !m_person.ChooseMenu({ "Edit", "Undo*" }))
            return "Edit > Undo not available after it";
        return BytesAsBefore("after Undo");
    }

    // The dialog the step opened: the row's text typed over its first field, then Escape, leaves the bytes as
    // they were; the step again, the same text and Return (OK) change them, and one Undo (or the row's restoring
    // choice) gives them back.
    std::string CancelThenOk(const Step& step, const CommandRow& row, const std::set<uint64_t>& before)
    {
        for (const bool ok : { false, true }) {
            bool off = false;
            if (ok && (!Do(step, &off) || off))
                return "it could not be run again for OK";
            const std::optional<TopWindow> dialog = NewWindow(before, row.note, kReaction);
            if (!dialog)
                return std::string("no dialog \"") + row.note + "\" opened";
            if (!m_screen.WaitUntil([&] { return m_screen.ActiveWindow() == dialog->id; }, kReaction, "the dialog"))
                return "the dialog did not take the keys";
            // What the field held, for a dialog whose change only the same dialog gives back.
            std::string shown;
            for (const Control& c : m_screen.Children(dialog->id))
                if (c.focused)
                    shown = c.text;
            if (!ChangeField(row, dialog->id) || !m_screen.Key(ok ? "Return" : "Escape"))
                return "the dialog did not take the keys";
            if (ok && row.restoredBy == kKept)
                if (std::string why = NameLibraryIfAsked(before, dialog->id, row); !why.empty())
                    return why;
            if (!m_person.WaitUntilGone(dialog->id, Polls(500)))
                return ok ? "OK did not close its dialog" : "Escape did not close its dialog";
            if (!ok) {
                if (std::string why = BytesAsBefore("after the changed dialog was cancelled"); !why.empty())
                    return why;
                if (row.restoredBy == kKept && ShowsModified())
                    return "the cancelled dialog marked the score modified";
                continue;
            }
            if (row.restoredBy == 0)
                return ChangedThenUndone();
            // A change the file keeps is something to save: the score shows it was changed before it is saved.
            if (row.restoredBy == kKept &&
                !m_screen.WaitUntil([&] { return ShowsModified(); }, kReaction, "the score to show it was changed"))
                return "OK with a changed field did not mark the score modified";
            const std::optional<std::vector<uint8_t>> changed = Saved();
            if (!changed || *changed == m_baseline)
                return "OK with a changed field: the saved bytes did not change";
            if (row.restoredBy == kKept) {
                const std::string tag = row.record;
                if (ChunksTagged(*changed, tag) == ChunksTagged(m_baseline, tag))
                    return "OK with a changed field: the file's " + tag + " record did not change";
                return {};
            }
            if (row.restoredBy == kTypedBack) {
                if (shown.empty())
                    return "the field's first text was not seen";
                if (!Do(step, &off) || off)
                    return "it could not be run again to give the field back";
                const std::optional<TopWindow> again = NewWindow(before, row.note, kReaction);
                if (!again ||
                    !m_screen.WaitUntil([&] { return m_screen.ActiveWindow() == again->id; }, kReaction, "the dialog") ||
                    !m_screen.Key("Ctrl+A") || !m_screen.Type(shown) || !m_screen.Key("Return") ||
                    !m_person.WaitUntilGone(again->id, Polls(500)))
                    return "the dialog did not take its field's first text back";
                return BytesAsBefore("after the field's first text was given back");
            }
            const std::map<int, MenuPath> paths = MenuPaths(293);
            if (!paths.count(row.restoredBy))
                return "the choice that gives the bytes back is in no menu";
            Step back { row.restoredBy, Route::Menu, paths.at(row.restoredBy).names, {}, 0, {} };
            if (!Do(back, &off) || off)
                return "the choice that gives the bytes back could not be made";
            return BytesAsBefore("after the first choice was made again");
        }
        return {};
    }

    // A MIDI setting's dialog: its change and Escape leave the score's bytes, the Undo item and the modified mark,
    // and the dialog opened again shows its setting as it first did.
    std::string MidiSetupCancelled(const Step& step, const CommandRow& row, const std::set<uint64_t>& before,
                                   const std::string& undoBefore, bool modifiedBefore)
    {
        int shown = 0;
        for (const bool again : { false, true }) {
            bool off = false;
            if (again && (!Do(step, &off) || off))
                return "it could not be run again";
            const std::optional<TopWindow> dialog = NewWindow(before, row.note, kReaction);
            if (!dialog)
                return std::string("no dialog \"") + row.note + "\" opened";
            if (!m_screen.WaitUntil([&] { return m_screen.ActiveWindow() == dialog->id; }, kReaction, "the dialog"))
                return "the dialog did not take the keys";
            const std::optional<int> now =
                MidiSetupShown(m_person, row.first, dialog->id, again ? std::optional<int>(shown) : std::nullopt);
            if (!now)
                return "the dialog's setting could not be read";
            if (again && *now != shown)
                return "opened again after Escape, the dialog shows its setting changed";
            shown = *now;
            if (!again && !ChangeMidiSetup(m_person, row.first, dialog->id, shown))
                return "the dialog's change could not be made";
            if (!m_screen.Key("Escape") || !m_person.WaitUntilGone(dialog->id, Polls(500)))
                return "Escape did not close its dialog";
            // The frame takes the keys back as the dialog goes: the Undo item is read from its menu.
            if (!m_screen.WaitUntil([&] { return FrameActive(); }, kReaction, "the frame to take the keys back"))
                return "the frame did not take the keys back after the dialog";
            if (ShowsModified() != modifiedBefore)
                return "the score's modified mark changed";
            if (UndoText() != undoBefore)
                return "the Undo item changed";
            if (std::string why = BytesAsBefore("after the changed dialog was cancelled"); !why.empty())
                return why;
        }
        return {};
    }

    // The row's field changed as a person changes it: the keys that reach or toggle it (or a click on it), then its
    // text typed over.
    bool ChangeField(const CommandRow& row, uint64_t dialog)
    {
        if (!PressRowKeys(m_person, row, dialog))
            return false;
        if (*row.typed == '\0')
            return true;
        return m_screen.Key("Ctrl+A") && m_screen.Type(row.typed);
    }

    // The current tool used once on the page: a click inside the second beat of the first staff's measure before
    // the last, `row.place` half staff spaces below the staff's top line.
    std::string UseOnPage(const CommandRow& row)
    {
        if (!m_usePlace)
            return "the first staff's measures were not seen when the shard began";
        const int x = m_usePlace->x;
        const int y = m_usePlace->top + row.place * m_usePlace->space / 2;
        return UseAndJudge(row, [&] {
            m_screen.Click(x, y);
            return true;
        });
    }

    // The tool used (`use`, false when the page did not take it), judged as its row says. A cell that asks for
    // its choice first: the dialog its use opened, cancelled, places nothing; used again, the dialog's OK does.
    std::string UseAndJudge(const CommandRow& row, const std::function<bool()>& use)
    {
        for (const bool ok : { false, true }) {
            if (*row.note == '\0')
                break;
            const std::set<uint64_t> before = Windows();
            if (!use())
                return "the page did not take the tool's use";
            const std::optional<TopWindow> dialog = NewWindow(before, row.note, kReaction);
            if (!dialog)
                return std::string("used on the page: no dialog \"") + row.note + "\" opened";
            if (!m_screen.WaitUntil([&] { return m_screen.ActiveWindow() == dialog->id; }, kReaction, "the dialog") ||
                !m_screen.Key(ok ? "Return" : "Escape"))
                return "the dialog did not take the keys";
            if (!m_person.WaitUntilGone(dialog->id, Polls(500)))
                return ok ? "OK did not close its dialog" : "Escape did not close its dialog";
            if (ok) {
                std::string failure = ChangedThenUndone();
                return failure.empty() ? failure : "used on the page, its dialog's OK: " + failure;
            }
            if (std::string why = BytesAsBefore("after the dialog was cancelled"); !why.empty())
                return why;
        }
        if (!use())
            return "the page did not take the tool's use";
        std::string failure = ChangedThenUndone();
        return failure.empty() ? failure : "used on the page: " + failure;
    }

    // The current tool pressed at the place it is used and dragged (a note two staff spaces up, a span down to the
    // staff under the first): the page follows the drag only while the button is held.
    std::string DragOnPage(const CommandRow& row)
    {
        const std::vector<Control> panes = m_person.PagePanes();
        if (!m_usePlace || panes.empty())
            return "the first staff's measures were not seen when the shard began";
        const int x = m_usePlace->x;
        const int y = m_usePlace->top + row.place * m_usePlace->space / 2;
        // The pointer comes back to where the note was entered and presses at once: the press itself finds the
        // note under it, however late the page took in the move.
        m_screen.MoveTo(x, y);
        const Picture before = m_person.Look(panes.front().rect);
        // A note goes two staff spaces up; a span reaches down to the staff under the first.
        const int toY = row.outcome == Outcome::Spanned ? m_usePlace->below : y - m_usePlace->space * 2;
        if (toY == 0)
            return "no staff under the first was seen when the shard began";
        m_screen.Press();
        for (int step = 1; step <= 4; ++step)
            m_screen.MoveTo(x, y + (toY - y) * step / 4);
        const bool moved = m_screen.WaitUntil([&] { return m_person.Look(panes.front().rect) != before; },
                                              kReaction, "the page to follow the drag");
        m_screen.Release();
        if (!moved)
            return "the page did not follow the drag";
        std::string failure = ChangedThenUndone();
        return failure.empty() ? failure : "dragged on the page: " + failure;
    }

    // The current tool's rubber band, from above the staff a little left of the place it is used to below the
    // staff just before the measure's end barline: the notes of the second beat and after it taken together.
    std::string BandOnPage(const CommandRow& row)
    {
        if (!m_usePlace)
            return "the first staff's measures were not seen when the shard began";
        const int space = m_usePlace->space;
        const int left = m_usePlace->x - space * 3 / 2;
        const int top = m_usePlace->top - space * 2;
        const int bottom = m_usePlace->top + space * 6;
        // The band's left edge, which stays where it was pressed while the band follows the pointer: once the
        // band has done its work and Undo taken it back, the page shows there what it showed before.
        const driver::ScreenRect edge { left - 1, top, left + 2, bottom + 1 };
        const Picture edgeBefore = m_person.Look(edge);
        std::string failure =
            UseAndJudge(row, [&] { return m_person.DragRubberBand(left, top, m_usePlace->right - 3, bottom); });
        if (failure.empty() &&
            !m_screen.WaitUntil([&] { return m_person.Look(edge) == edgeBefore; }, kReaction,
                                "the page to show no trace of the band"))
            return "a line of the band stays on the page at its left edge";
        return failure;
    }

    // A grid that shows only while its button is held (a click would close it before anyone could see it): the
    // pointer moved onto one of its cells and let go there chooses that cell, which the button's face then shows.
    // The first cell is chosen, then the fourth, the value a fresh start has: the face changes, then shows as it
    // did before.
    std::string ChooseFromPopUp(const Step& step)
    {
        const std::optional<Control> button = Cell(step);
        if (!button)
            return "its button is not to be found";
        if (!button->enabled)
            return "disabled";
        const Picture start = m_person.Look(button->rect);
        constexpr int kCells = 6;
        constexpr int kStartCell = 3;
        for (const int cell : { 0, kStartCell }) {
            const Picture face = m_person.Look(button->rect);
            const std::optional<TopWindow> popup = PressUntilPopUp(*button);
            if (!popup) {
                m_screen.Release();
                return "no grid popped up while its button was held";
            }
            const int cellWidth = (popup->rect.right - popup->rect.left) / kCells;
            const int x = popup->rect.left + cellWidth * cell + cellWidth / 2;
            const int y = popup->rect.CenterY();
            const Picture grid = m_person.Look(popup->rect);
            for (int i = 1; i <= 4; ++i)
                m_screen.MoveTo(button->rect.CenterX() + (x - button->rect.CenterX()) * i / 4,
                                button->rect.CenterY() + (y - button->rect.CenterY()) * i / 4);
            // The cell under the pointer shows marked once the grid followed it (the fourth was marked as it
            // opened: it shows the value chosen).
            if (cell != kStartCell &&
                !m_screen.WaitUntil([&] { return m_person.Look(popup->rect) != grid; }, kReaction,
                                    "the grid to mark the cell under the pointer"))
                return "the grid did not follow the pointer";
            m_screen.Release();
            if (!m_person.WaitUntilGone(popup->id))
                return "its grid stays after the release";
            if (cell != kStartCell &&
                !m_screen.WaitUntil([&] { return m_person.Look(button->rect) != face; }, kReaction,
                                    "the button to show the value chosen"))
                return "the button does not show the value chosen";
        }
        if (!m_screen.WaitUntil([&] { return m_person.Look(button->rect) == start; }, kReaction,
                                "the button to show the first value again"))
            return "chosen again, the first value does not show as before";
        return {};
    }

    // The button that shows a tool row's effect: its own cell, or for a tool key the cell or tool it makes current.
    std::optional<Control> ToolFace(const Step& step)
    {
        Step face = step;
        face.route = Route::Cell;
        if (step.id >= 900 && step.id <= 920 && step.route == Route::Cell && !step.paletteTitle.empty()) {
            // A tool reached by its palette: another cell first, then the first cell the row clicks shows the
            // change.
            Step other = face;
            other.id = PaletteFace(step) + 1;
            const std::optional<Control> next = Cell(other);
            const std::optional<Control> first = Cell(face);
            if (!next || !first)
                return std::nullopt;
            m_screen.Click(next->rect.CenterX(), next->rect.CenterY());
            m_screen.WaitUntil([&] { return ShowsPressed(m_person.Look(next->rect)); }, kReaction,
                               "the other cell to show chosen");
            return Cell(face);
        }
        if (step.id >= 900 && step.id <= 920) {
            face.paletteTitle.clear();
            // A tool key acts from another tool: the notes tool first.
            if (step.route == Route::ToolKey) {
                const std::optional<TopWindow> frame = m_person.Frame();
                const std::optional<Control> notes = frame ? m_person.ChildWithId(frame->id, 903) : std::nullopt;
                const std::optional<Control> cell = Cell(face);
                if (!notes || !cell)
                    return std::nullopt;
                PickTool(903);
                return StartShown(*notes, *cell) ? cell : std::nullopt;
            }
            // A tool button shows its change only when another tool was current: the selection tool is at the
            // start, and the notes tool stands in for it when it is the selection tool's row.
            if (step.route == Route::Cell)
                PickTool(step.id == kSelectionTool ? 903 : kSelectionTool);
        } else if (step.route == Route::ToolKey) {
            // A notes-palette key starts from the quarter note with no dot, grace or tuplet (the eighth for the
            // quarter's own key): what a key does depends on the cell chosen before it ("R" gives the rest of the
            // chosen value, "T" turns the tuplet on or off), and the rows run one after another.
            Step from = face;
            from.id = step.id == kQuarterCell ? kEighthCell : kQuarterCell;
            const std::optional<Control> cell = Cell(face);
            const std::optional<Control> start = Cell(from);
            if (!cell || !start || !m_screen.Key(from.id == kQuarterCell ? "4" : "8"))
                return std::nullopt;
            return StartShown(*start, *cell) ? cell : std::nullopt;
        }
        // A palette's starting cell shows pressed as soon as its main-bar button made the tool current: another
        // cell is chosen first, and its pressed look is seen to leave the starting cell.
        const PaletteOf* palette = nullptr;
        for (const PaletteOf& p : kPalettes)
            if (step.route == Route::Cell && p.tool == step.paletteTool)
                palette = &p;
        if (palette && step.id == palette->firstId + (palette->tool == kExpressionsTool ? 1 : 0)) {
            Step other = face;
            other.id = step.id + 1;
            const std::optional<Control> first = Cell(face);
            const std::optional<Control> next = Cell(other);
            if (first && next) {
                // The click is seen taken when the other cell shows pressed (a starting cell that did not show
                // pressed has nothing to release) or the starting cell's look changes.
                const Picture starting = m_person.Look(first->rect);
                m_screen.Click(next->rect.CenterX(), next->rect.CenterY());
                m_screen.WaitUntil(
                    [&] { return ShowsPressed(m_person.Look(next->rect)) || m_person.Look(first->rect) != starting; },
                    kReaction, "the other cell to show chosen");
            }
        }
        return Cell(face);
    }

    // A main-bar tool made current by its button, once the button is enabled (a score just opened greys the tools
    // until they follow it, and a click on a grey button is lost).
    void PickTool(int tool)
    {
        const std::optional<TopWindow> frame = m_person.Frame();
        const std::optional<Control> button = frame ? m_person.ChildWithId(frame->id, tool) : std::nullopt;
        if (!button)
            return;
        const Picture before = m_person.Look(button->rect);
        // A tool already current shows no change when pressed again: a person sees it pressed and goes on.
        if (ShowsPressed(before))
            return;
        if (m_person.ClickToolButton(tool))
            WatchPress(*button, before);
    }

    // A person looks at the button they pressed before going on: the next look at another button must not come
    // before the program took the press (a button that was current already is not pressed: PickTool).
    void WatchPress(const Control& button, const Picture& before)
    {
        m_screen.WaitUntil([&] { return m_person.Look(button.rect) != before; }, Polls(300),
                           "the pressed button to show it");
    }

    // A key row is judged from a start a person sees: the start's button pressed and the row's own not.
    bool StartShown(const Control& start, const Control& own)
    {
        return m_screen.WaitUntil(
            [&] { return ShowsPressed(m_person.Look(start.rect)) && !ShowsPressed(m_person.Look(own.rect)); },
            kReaction, "the start a key row is judged from");
    }

    Person& m_person;
    driver::ScenarioDriver& m_screen;
    fs::path m_file;
    bool m_sounds { false }; // a virtual MIDI output is chosen: what plays is heard there
    bool m_keys { false };   // and a virtual keyboard as the MIDI input: Record takes what is played on it
    size_t m_heard { 0 };    // the notes heard there when the last row stopped the transport
    std::vector<uint8_t> m_baseline;
    // What a row's preparation left saved, when it changed the score: the row's bytes are judged against it.
    std::optional<std::vector<uint8_t>> m_prepared;
    std::set<uint64_t> m_known; // palettes and tool windows shown by earlier rows
    // Where the text rows type, and the bytes of their text typed without a style.
    struct TypingPlace {
        Control pane;
        int x { 0 };
        int y { 0 };
    };
    std::optional<TypingPlace> m_typing;
    // Where a tool is used on the page: the second beat of the first staff's measure before the last.
    struct UsePlace {
        int x { 0 };
        int top { 0 }; // the staff's top line
        int space { 0 };
        int right { 0 }; // the measure's end barline
        int below { 0 }; // the middle line of the staff under the first, 0 when none was seen
    };
    std::optional<UsePlace> m_usePlace;
    std::optional<std::vector<uint8_t>> m_plainTyped;
};

// Shards holding a row that waits for a mend on another branch (or names a fault nobody mends yet): they run
// only on request (--gtest_also_run_disabled_tests) until their rows pass. What each waits for is in the report
// of the rows' failures the test prints. Every menu shard passes now.
const std::set<std::string> kWaiting = {};

// The palettes', accelerators' and tool keys' shards seen to pass (every one now).
const std::set<std::string> kPalettesPassing = {
    "Bar128_1",  "Bar128_2",  "Bar1000_1", "Bar1000_2", "Bar1100_1", "Bar1100_2", "Bar1200_1", "Bar1300_1",
    "Bar1300_2", "Bar1400_1", "Bar1400_2", "Bar1500_1", "Bar1500_2", "Bar1600_1", "Bar1600_2", "Bar1700_1", "Bar1800_1",
    "Bar1900_1", "Bar2000_1", "Bar2100_1", "Bar2200_1", "Bar2300_1", "Bar2400_1", "Bar2500_1", "Bar2600_1",
    "Keys1",     "Keys2",     "ToolKeys1",
};

std::vector<Shard> ShardsThat(bool wait)
{
    std::vector<Shard> chosen;
    for (const Shard& shard : Shards())
        if ((kWaiting.count(shard.name) > 0 ||
             (shard.name.rfind("Menu", 0) != 0 && kPalettesPassing.count(shard.name) == 0)) == wait)
            chosen.push_back(shard);
    return chosen;
}

class CommandTable : public ::testing::TestWithParam<Shard> {};

TEST_P(CommandTable, EachCommandDoesWhatItsRowSays)
{
    const Shard& shard = GetParam();
    const fs::path source = StoredFixture();
    ASSERT_FALSE(source.empty()) << "no stored score beside the sources";
    std::vector<std::string> failures;
    // The transport's rows play to a virtual MIDI output, which the person chooses at the start.
    const bool sounds = std::any_of(shard.steps.begin(), shard.steps.end(), [](const Step& s) {
        const CommandRow* row = RowFor(s.id);
        return row && row->outcome == Outcome::Runs;
    });
    // Record's take is played on a virtual keyboard, chosen as the MIDI input beside the output.
    const bool keys =
        std::any_of(shard.steps.begin(), shard.steps.end(), [](const Step& s) { return s.id == kRecord; });
    // The MIDI settings' rows have two outputs to choose among, the first chosen at the start.
    const bool ports = std::any_of(shard.steps.begin(), shard.steps.end(), [](const Step& s) {
        const CommandRow* row = RowFor(s.id);
        return row && row->outcome == Outcome::MidiSetup;
    });
    if (sounds || ports)
        setenv("BREVANO_MIDI", ports ? kTwoOutputs : keys ? "virtual:Synth/Keys" : "virtual:Synth", 1);
    const ScenarioRun run = RunScenario(
        { kScoreName },
        [&](Person& person) {
            TableRun table(person, fs::current_path() / kScoreName, sounds || ports, keys);
            ASSERT_TRUE(table.Start()) << "the fixture did not open";
            // Rows that fail one after another mostly share one cause (a window lost, the program stuck), and each
            // waits its full bound: the shard stops after three, so its report comes before the test's time is up.
            constexpr size_t kFailedInARow = 3;
            size_t inARow = 0;
            for (size_t i = 0; i < shard.steps.size(); ++i) {
                const Step& step = shard.steps[i];
                std::string why = table.Run(step);
                if (why.empty()) {
                    inARow = 0;
                    continue;
                }
                failures.push_back(std::to_string(step.id) + (step.keys.empty() ? "" : " (" + step.keys + ")") + ": " +
                                   why);
                // Said at once: a program that then does not end takes the test down before the list is shown.
                std::fprintf(stderr, "Row %s\n", failures.back().c_str());
                if (++inARow == kFailedInARow && i + 1 < shard.steps.size()) {
                    failures.push_back(std::to_string(shard.steps.size() - i - 1) + " rows not run after " +
                                       std::to_string(kFailedInARow) + " failed in a row");
                    break;
                }
            }
            table.Finish();
        },
        [&](const fs::path& folder) {
            fs::copy_file(source, folder / kScoreName);
            // The score File > Open's row opens by its path.
            fs::copy_file(source, folder / kOpenedName);
            // The library File > Load Library's row loads by its name.
            WriteBytes(UserLibraries(folder) / RowFor(32801)->note, AllotmentLibraryFile(WideAllotmentTable()));
            // A library editor's row keeps its change in the shipped library, laid where the program reads it.
            for (const Step& step : shard.steps)
                if (const CommandRow* row = RowFor(step.id); row && row->outcome == Outcome::Keeps)
                    WriteBytes(UserLibraries(folder) / row->record, ReadBytes(ShippedLibrary(row->record)));
        });
    if (sounds || ports)
        unsetenv("BREVANO_MIDI");
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
}

INSTANTIATE_TEST_SUITE_P(Shards, CommandTable, ::testing::ValuesIn(ShardsThat(false)),
                         [](const ::testing::TestParamInfo<Shard>& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(DISABLED_Waiting, CommandTable, ::testing::ValuesIn(ShardsThat(true)),
                         [](const ::testing::TestParamInfo<Shard>& info) { return info.param.name; });

void PrintTo(const Shard& shard, std::ostream* out)
{
    *out << shard.name;
}

// The settings a person changes from the menus, each as the person left it when the program starts again: the
// menu item's check mark read back. Hold Timing is kept for the program's run only: it is off again.
const std::set<int> kForTheRunOnly = { 36104 };
constexpr const char* kSeenBeforeRestart = "settings-seen.txt";
constexpr const char* kBoxesBeforeRestart = "setting-boxes-seen.txt";

std::optional<bool> CheckedInMenu(Person& person, int id)
{
    const std::map<int, MenuPath> paths = MenuPaths(293);
    if (!paths.count(id))
        return std::nullopt;
    const std::optional<Control> item = person.ShowMenuItem(paths.at(id).names);
    person.CloseMenus();
    if (!item)
        return std::nullopt;
    return item->checked;
}

std::vector<int> SettingIds()
{
    std::vector<int> ids;
    for (const CommandRow& row : CommandRows())
        if (row.outcome == Outcome::Stored)
            for (int id = row.first; id <= row.last; ++id)
                ids.push_back(id);
    return ids;
}

// A setting dialog opened from its menu item, the row's keys pressed (and its text typed over the field they
// reach, when `type`): the field then holding the keys, or nothing when the dialog did not show or take them.
// A check box's row reaches the box and, when `type`, clicks it: the box as it then shows, or nothing when the
// click did not change its mark.
std::optional<Control> OpenSettingDialog(Person& person, const CommandRow& row, bool type, uint64_t* dialogId)
{
    driver::ScenarioDriver& screen = person.Screen();
    if (!person.ChooseMenu(MenuPaths(293).at(row.first).names))
        return std::nullopt;
    const std::optional<TopWindow> dialog = person.WaitForWindowTitled(row.note);
    if (!dialog || !screen.WaitUntil([&] { return screen.ActiveWindow() == dialog->id; }, kReaction, "the dialog"))
        return std::nullopt;
    *dialogId = dialog->id;
    if (const int box = CheckBoxOf(row)) {
        if (!PressRowKeys(person, row, dialog->id, true))
            return std::nullopt;
        std::optional<Control> shown;
        screen.WaitUntil(
            [&] {
                shown = person.ChildWithId(dialog->id, box);
                return shown.has_value();
            },
            kReaction, "the check box");
        if (!shown || !type)
            return shown;
        const bool before = shown->checked;
        screen.Click(shown->rect.CenterX(), shown->rect.CenterY());
        if (!screen.WaitUntil(
                [&] {
                    shown = person.ChildWithId(dialog->id, box);
                    return shown && shown->checked != before;
                },
                kReaction, "the check box's mark to change"))
            return std::nullopt;
        return shown;
    }
    if (!PressRowKeys(person, row, dialog->id))
        return std::nullopt;
    if (type && !(screen.Key("Ctrl+A") && screen.Type(row.typed)))
        return std::nullopt;
    // The keys are taken one by one: the field is looked at until it shows the text (or the bound ends, the field
    // then holding the keys being the answer).
    std::optional<Control> field;
    screen.WaitUntil(
        [&] {
            for (const Control& c : screen.Children(dialog->id))
                if (c.focused)
                    field = c;
            return field && field->text == row.typed;
        },
        kReaction, "the field the keys reached to show the text");
    return field;
}

std::vector<const CommandRow*> SettingDialogRows()
{
    std::vector<const CommandRow*> rows;
    for (const CommandRow& row : CommandRows())
        if (row.outcome == Outcome::SettingDialog)
            rows.push_back(&row);
    return rows;
}

TEST(CommandTableSettings, EachSettingIsAsThePersonLeftItAfterARestart)
{
    const std::function<void(Person&)> change = [](Person& person) {
        ASSERT_TRUE(person.Screen().WaitUntil([&] { return person.ScoreWindows().size() == 1; }, kReaction,
                                              "the first score window"));
        std::map<int, bool> fresh;
        for (const int id : SettingIds()) {
            const std::optional<bool> checked = CheckedInMenu(person, id);
            ASSERT_TRUE(checked) << id << ": its menu item could not be read";
            fresh[id] = *checked;
            ASSERT_TRUE(person.ChooseMenu(MenuPaths(293).at(id).names)) << id;
        }
        // The settings' dialogs: the change the table's row makes, kept by OK; a check box's mark as it was left.
        std::ofstream boxes(fs::current_path() / kBoxesBeforeRestart);
        for (const CommandRow* row : SettingDialogRows()) {
            uint64_t dialog = 0;
            const std::optional<Control> field = OpenSettingDialog(person, *row, true, &dialog);
            ASSERT_TRUE(field) << row->first << ": its field was not changed";
            if (CheckBoxOf(*row))
                boxes << row->first << ' ' << field->checked << '\n';
            ASSERT_TRUE(person.Screen().Key("Return"));
            ASSERT_TRUE(person.WaitUntilGone(dialog)) << row->first << ": OK did not close its dialog";
        }
        // What the person saw as they left the program, written down for the next start to compare with.
        std::ofstream seen(fs::current_path() / kSeenBeforeRestart);
        for (const int id : SettingIds()) {
            const std::optional<bool> checked = CheckedInMenu(person, id);
            ASSERT_TRUE(checked) << id;
            EXPECT_NE(*checked, fresh[id]) << id << ": the check mark did not change";
            seen << id << ' ' << fresh[id] << ' ' << *checked << '\n';
        }
    };
    const std::function<void(Person&)> startAgain = [](Person& person) {
        ASSERT_TRUE(person.Screen().WaitUntil([&] { return person.ScoreWindows().size() == 1; }, kReaction,
                                              "the first score window"));
        std::ifstream seen(fs::current_path() / kSeenBeforeRestart);
        int id = 0;
        bool fresh = false;
        bool left = false;
        size_t read = 0;
        while (seen >> id >> fresh >> left) {
            ++read;
            const std::optional<bool> checked = CheckedInMenu(person, id);
            ASSERT_TRUE(checked) << id << ": its menu item could not be read";
            EXPECT_EQ(*checked, kForTheRunOnly.count(id) ? fresh : left) << id << " after the restart";
        }
        EXPECT_EQ(read, SettingIds().size()) << "what was seen before the restart";
        std::map<int, bool> boxes;
        std::ifstream boxesSeen(fs::current_path() / kBoxesBeforeRestart);
        for (bool checked = false; boxesSeen >> id >> checked;)
            boxes[id] = checked;
        for (const CommandRow* row : SettingDialogRows()) {
            uint64_t dialog = 0;
            const std::optional<Control> field = OpenSettingDialog(person, *row, false, &dialog);
            ASSERT_TRUE(field) << row->first << ": its dialog did not show";
            if (CheckBoxOf(*row)) {
                ASSERT_TRUE(boxes.count(row->first)) << row->first << ": its check box was not seen before the restart";
                EXPECT_EQ(field->checked, boxes[row->first]) << row->first << "'s check box after the restart";
            } else {
                EXPECT_EQ(field->text, row->typed) << row->first << " after the restart";
            }
            ASSERT_TRUE(person.Screen().Key("Escape"));
            ASSERT_TRUE(person.WaitUntilGone(dialog)) << row->first << ": Escape did not close its dialog";
        }
    };
    const ScenarioRun run = RunScenarioSessions({}, { change, startAgain });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
}

std::vector<const CommandRow*> MidiSetupRows()
{
    std::vector<const CommandRow*> rows;
    for (const CommandRow& row : CommandRows())
        if (row.outcome == Outcome::MidiSetup)
            rows.push_back(&row);
    return rows;
}

constexpr const char* kMidiSetupSeen = "midi-setup-seen.txt";
constexpr const char* kThruSeen = "thru-faces.bin";
constexpr const char* kTransportTitle = "Transport";
constexpr int kAssignInstrumentsId = 36402;

// The faces of the floating transport bar's thru buttons (the port and channel's name, the patch's), each once it
// stands drawn; with `floatIt` the docked bar is floated first by a double click on its end, past its buttons (only
// floating does it show them). Nothing when a button does not show.
std::optional<std::pair<ScreenRect, ScreenRect>> ThruButtons(Person& person, bool floatIt)
{
    driver::ScenarioDriver& screen = person.Screen();
    if (floatIt) {
        const std::optional<TopWindow> frame = person.Frame();
        const std::optional<Control> bar = frame ? person.ChildWithText(frame->id, kTransportTitle) : std::nullopt;
        if (!bar)
            return std::nullopt;
        screen.DoubleClick(bar->rect.right - 2, bar->rect.CenterY());
    }
    const std::optional<TopWindow> floating = person.WaitForWindowTitled(kTransportTitle);
    if (!floating)
        return std::nullopt;
    // The two thru buttons, the port's above the patch's, are the bar's panes.
    std::vector<Control> panes;
    if (!screen.WaitUntil(
            [&] {
                panes.clear();
                for (const Control& c : screen.Children(floating->id))
                    if (c.text == "Pane" && !c.rect.Empty())
                        panes.push_back(c);
                return panes.size() == 2;
            },
            kReaction, "the thru buttons on the floating transport bar"))
        return std::nullopt;
    if (panes[1].rect.top < panes[0].rect.top)
        std::swap(panes[0], panes[1]);
    return std::make_pair(panes[0].rect, panes[1].rect);
}

// A thru button's face as the person reads it: its middle, inside its frame, once it has stopped changing.
Picture ThruFace(Person& person, const ScreenRect& button)
{
    return person.LookSettled(ScreenRect { button.left + 3, button.top + 3, button.right - 3, button.bottom - 3 });
}

// The first staff of the first page and the staff under it, as the page shows them now.
std::optional<std::pair<StaffOnScreen, StaffOnScreen>> TwoStaves(Person& person)
{
    const std::vector<Control> panes = person.PagePanes();
    if (panes.empty())
        return std::nullopt;
    const Control& page = panes.front();
    const std::optional<StaffOnScreen> first = person.WaitForFirstStaff(page);
    if (!first)
        return std::nullopt;
    const ScreenRect below { page.rect.left, first->lineRows[4] + 2 * first->Space(), page.rect.right,
                             page.rect.bottom };
    const std::optional<StaffOnScreen> second = FirstStaff(person.LookSettled(below), below);
    if (!second || second->barlineColumns.size() < 3)
        return std::nullopt;
    return std::make_pair(*first, *second);
}

// The selection tool's click on blank paper inside a staff's measure before the last (a quarter of the way in, in
// its third space, clear of a whole rest): the insertion cursor goes to that staff's track.
bool ClickIntoStaff(Person& person, const StaffOnScreen& staff)
{
    const std::optional<TopWindow> frame = person.Frame();
    const std::optional<Control> select = frame ? person.ChildWithId(frame->id, kSelectionTool) : std::nullopt;
    int left = 0;
    int right = 0;
    if (!select || !staff.MeasureBeforeLast(&left, &right))
        return false;
    person.Screen().Click(select->rect.CenterX(), select->rect.CenterY());
    person.Screen().Click(left + (right - left) / 4, staff.lineRows[2] + staff.Space() / 2);
    return true;
}

void WriteFace(std::ostream& out, const Picture& face)
{
    out << face.width << ' ' << face.height;
    for (const uint32_t p : face.pixels)
        out << ' ' << p;
    out << '\n';
}

Picture ReadFace(std::istream& in)
{
    Picture face;
    in >> face.width >> face.height;
    face.pixels.resize(static_cast<size_t>(std::max(0, face.width * face.height)));
    for (uint32_t& p : face.pixels)
        in >> p;
    return face;
}

// A MIDI setting's dialog opened from its menu item, once it has the keys; nothing when it did not show.
std::optional<TopWindow> OpenMidiSetup(Person& person, const CommandRow& row)
{
    if (!person.ChooseMenu(MenuPaths(293).at(row.first).names))
        return std::nullopt;
    const std::optional<TopWindow> dialog = person.WaitForWindowTitled(row.note);
    if (!dialog || !person.Screen().WaitUntil([&] { return person.Screen().ActiveWindow() == dialog->id; },
                                              kReaction, "the dialog"))
        return std::nullopt;
    return dialog;
}

// The MIDI settings as the person left them, on a machine with two MIDI outputs: the first output chosen when the
// first start asks, then each row's change kept by OK (MIDI Ports, which then finds no input chosen, goes on
// without one); after a restart each dialog shows what it showed when OK was pressed. The floating transport bar's
// thru buttons follow the cursor from track to track, and after the restart the thru is on the port it was left on.
TEST(CommandTableSettings, EachMidiSettingIsAsThePersonLeftItAfterARestart)
{
    setenv("BREVANO_MIDI", kTwoOutputs, 1);
    const std::function<void(Person&)> change = [](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        ChooseTheOnlyOutput(person);
        if (::testing::Test::HasFatalFailure())
            return;
        // Ports chosen at the start are offered their instruments: left as they are.
        const std::optional<TopWindow> offered = person.WaitForWindowTitled("Assign Instruments");
        ASSERT_TRUE(offered) << "the ports chosen at the start were not offered their instruments";
        ASSERT_TRUE(person.ClickChild(offered->id, "Cancel"));
        ASSERT_TRUE(person.WaitUntilGone(offered->id));
        ASSERT_TRUE(screen.WaitUntil([&] { return person.ScoreWindows().size() == 1; }, kReaction,
                                     "the first score window"));
        // The thru buttons as the start shows them: the first output's first channel, no patch chosen.
        const std::optional<std::pair<ScreenRect, ScreenRect>> thru = ThruButtons(person, true);
        ASSERT_TRUE(thru) << "the transport bar did not float with its thru buttons";
        const Picture portAtStart = ThruFace(person, thru->first);
        const Picture patchAtStart = ThruFace(person, thru->second);
        std::ofstream seen(fs::current_path() / kMidiSetupSeen);
        for (const CommandRow* row : MidiSetupRows()) {
            const std::optional<TopWindow> dialog = OpenMidiSetup(person, *row);
            ASSERT_TRUE(dialog) << row->first << ": its dialog did not show";
            const std::optional<int> shown = MidiSetupShown(person, row->first, dialog->id);
            ASSERT_TRUE(shown) << row->first << ": its setting could not be read";
            const std::optional<int> changed = ChangeMidiSetup(person, row->first, dialog->id, *shown);
            ASSERT_TRUE(changed) << row->first << ": its change did not show";
            ASSERT_TRUE(person.ClickChild(dialog->id, "OK")) << row->first;
            if (row->first == kMidiPorts) {
                const std::optional<TopWindow> noInput = person.WaitForWindowTitled("No MIDI Inputs");
                ASSERT_TRUE(noInput) << "the ports' OK did not ask about inputs";
                ASSERT_TRUE(person.ClickChild(noInput->id, "Continue With No MIDI Input"));
            }
            ASSERT_TRUE(person.WaitUntilGone(dialog->id)) << row->first << ": OK did not close its dialog";
            seen << row->first << ' ' << *shown << ' ' << *changed << '\n';
        }
        // The thru's own port and channel (the first of each) given the last instrument: OK has the thru port
        // button name it.
        const std::optional<TopWindow> assign = OpenMidiSetup(person, *RowFor(kAssignInstrumentsId));
        ASSERT_TRUE(assign) << "Assign Instruments did not show again";
        const std::optional<Control> instruments = person.ChildWithId(assign->id, kAssignInstrumentList);
        ASSERT_TRUE(instruments);
        ASSERT_TRUE(ClickFirstRow(person, assign->id, kAssignChannelList)) << "the first port's first channel";
        ASSERT_TRUE(ClickFirstRow(person, assign->id, kAssignInstrumentList) && screen.Key("End") &&
                    screen.WaitUntil([&] { return SelectedRow(person, *instruments) > 0; }, kReaction,
                                     "the last instrument chosen for the thru's channel"));
        ASSERT_TRUE(person.ClickChild(assign->id, "OK"));
        ASSERT_TRUE(person.WaitUntilGone(assign->id));
        EXPECT_TRUE(screen.WaitUntil([&] { return ThruFace(person, thru->first) != portAtStart; }, kReaction,
                                     "the thru port button to name the instrument assigned"));
        EXPECT_EQ(ThruFace(person, thru->second), patchAtStart) << "the thru patch changed with an assignment";
        const Picture portAssigned = ThruFace(person, thru->first);

        // The thru follows the cursor's track ("MIDI Through Follows Tracks" is on from the start, and the cursor
        // starts on the first track). In the track list the second track gets the second output's second channel:
        // the thru stays on the cursor's track, so both faces stay as they were.
        const std::optional<std::string> undoBefore = UndoItemText(person);
        ASSERT_TRUE(undoBefore) << "the Edit menu's Undo item";
        ASSERT_TRUE(person.ChooseMenu({ "Window", "Tracks Window" }));
        const std::optional<Control> grid = TrackGrid(person);
        ASSERT_TRUE(grid) << "the track list";
        const auto cell = [&](int x, int row) {
            return std::pair { grid->rect.left + x,
                               grid->rect.top + row * kTrackListRowHeight + kTrackListRowHeight / 2 };
        };
        // A cell as a person reads it: the whole of its text, from its left edge to its right.
        const auto cellLook = [&](int x, int halfWidth, int row) {
            const auto [cx, cy] = cell(x, row);
            return person.Look(ScreenRect { cx - halfWidth + 2, cy - 6, cx + halfWidth - 2, cy + 6 });
        };
        // The grid drawn: the second track's port named in its cell (the window may show before it paints).
        ASSERT_TRUE(screen.WaitUntil(
            [&] {
                const Picture look = cellLook(kDeviceX, 65, 1);
                return std::count_if(look.pixels.begin(), look.pixels.end(),
                                     [](uint32_t p) { return (p & 0xFF) < 0x60; }) > 10;
            },
            kReaction, "the track list's cells drawn"));
        // A cell's pop-up chooser, let go on an entry; true once the cell shows the choice.
        const auto chooseInCell = [&](int x, int row, int opensAt, int count, int columns, int entry,
                                      const std::function<bool()>& taken) {
            const auto [cx, cy] = cell(x, row);
            return person.ChooseFromGridPopup(cx, cy, count, columns, entry, grid->rect.left + opensAt) &&
                   screen.WaitUntil(taken, kReaction, "the choice in the cell");
        };
        // The port chooser lists each output's sixteen channels, an output a column.
        const Picture deviceBefore = cellLook(kDeviceX, 65, 1);
        ASSERT_TRUE(chooseInCell(kDeviceX, 1, kDevicePopupX, 32, 2, 17, [&] {
            return cellLook(kDeviceX, 65, 1) != deviceBefore;
        })) << "the second track's new port";
        EXPECT_EQ(ThruFace(person, thru->first), portAssigned) << "the thru port left the cursor's track";
        EXPECT_EQ(ThruFace(person, thru->second), patchAtStart) << "the thru patch left the cursor's track";
        // The first track's patch chosen (the fourth entry of its list, after "None"): the thru, on that track,
        // takes it at once.
        const Picture patchBefore = cellLook(kPatchX, 60, 0);
        ASSERT_TRUE(chooseInCell(kPatchX, 0, kPatchPopupX, 129, 4, 3, [&] {
            return cellLook(kPatchX, 60, 0) != patchBefore;
        })) << "the first track's new patch";
        EXPECT_TRUE(screen.WaitUntil([&] { return ThruFace(person, thru->second) != patchAtStart; }, kReaction,
                                     "the thru patch button to name the first track's new patch"));
        const Picture patchChosen = ThruFace(person, thru->second);
        EXPECT_EQ(ThruFace(person, thru->first), portAssigned) << "a patch moved the thru port";
        // The score window brought back over the track list (the frame's menus are the score's again): a voice's
        // port settings are outside the Undo history.
        ASSERT_TRUE(person.ClickScoreCaption());
        EXPECT_EQ(UndoItemText(person), undoBefore) << "a port or patch chosen in the track list left an Undo step";

        // The cursor put on the second staff: the thru takes that track's port (no instrument there: the port's
        // own name, not the first output's) and its patch (none, as at the start); on the first staff again, the
        // instrument and the patch chosen; on the second once more, where the person leaves it.
        const std::optional<std::pair<StaffOnScreen, StaffOnScreen>> staves = TwoStaves(person);
        ASSERT_TRUE(staves) << "two staves on the page";
        ASSERT_TRUE(ClickIntoStaff(person, staves->second));
        EXPECT_TRUE(screen.WaitUntil(
            [&] {
                const Picture port = ThruFace(person, thru->first);
                return port != portAssigned && port != portAtStart && ThruFace(person, thru->second) == patchAtStart;
            },
            kReaction, "the thru buttons to follow the cursor to the second track"));
        const Picture portSecond = ThruFace(person, thru->first);
        // Back on the first track the thru has a patch again, and the first output is told to play with it (the
        // fourth entry: program 3, numbered from 0 as 2) on the thru's channel.
        VirtualMidiClearLog();
        ASSERT_TRUE(ClickIntoStaff(person, staves->first));
        EXPECT_TRUE(screen.WaitUntil(
            [&] {
                return ThruFace(person, thru->first) == portAssigned && ThruFace(person, thru->second) == patchChosen;
            },
            kReaction, "the thru buttons to follow the cursor back to the first track"));
        EXPECT_TRUE(screen.WaitUntil(
            [] {
                for (const VirtualMidiSend& sent : VirtualMidiSends())
                    if (sent.output == 0 && !sent.dropped && sent.bytes.size() >= 2 && sent.bytes[0] == 0xC0 &&
                        sent.bytes[1] == 2)
                        return true;
                return false;
            },
            kReaction, "the thru's patch sent to the first output"));
        ASSERT_TRUE(ClickIntoStaff(person, staves->second));
        EXPECT_TRUE(screen.WaitUntil(
            [&] {
                return ThruFace(person, thru->first) == portSecond && ThruFace(person, thru->second) == patchAtStart;
            },
            kReaction, "the thru buttons to follow the cursor to the second track again"));
        EXPECT_EQ(UndoItemText(person), undoBefore) << "the thru following the cursor left an Undo step";
        std::ofstream faces(fs::current_path() / kThruSeen);
        for (const Picture* face : { &portSecond, &portAssigned, &patchAtStart })
            WriteFace(faces, *face);
    };
    const std::function<void(Person&)> startAgain = [](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        ASSERT_TRUE(screen.WaitUntil([&] { return person.ScoreWindows().size() == 1; }, kReaction,
                                     "the first score window"));
        std::ifstream seen(fs::current_path() / kMidiSetupSeen);
        int id = 0;
        int first = 0;
        int left = 0;
        size_t read = 0;
        while (seen >> id >> first >> left) {
            ++read;
            const CommandRow* row = RowFor(id);
            ASSERT_TRUE(row);
            const std::optional<TopWindow> dialog = OpenMidiSetup(person, *row);
            ASSERT_TRUE(dialog) << id << ": its dialog did not show after the restart";
            EXPECT_NE(first, left) << id << ": its change did not show before the restart";
            EXPECT_EQ(MidiSetupShown(person, id, dialog->id, left), std::optional<int>(left))
                << id << " after the restart";
            ASSERT_TRUE(screen.Key("Escape"));
            ASSERT_TRUE(person.WaitUntilGone(dialog->id)) << id << ": Escape did not close its dialog";
        }
        EXPECT_EQ(read, MidiSetupRows().size()) << "what was seen before the restart";
        // The transport bar floats again where the person left it, its thru on the port and channel it was left
        // on; the patch is not kept from one run to the next, so it shows none.
        std::ifstream faces(fs::current_path() / kThruSeen);
        const Picture portLeft = ReadFace(faces);
        const Picture portAssigned = ReadFace(faces);
        const Picture noPatch = ReadFace(faces);
        const std::optional<std::pair<ScreenRect, ScreenRect>> thru = ThruButtons(person, false);
        ASSERT_TRUE(thru) << "the transport bar did not float again after the restart";
        EXPECT_TRUE(screen.WaitUntil(
            [&] { return ThruFace(person, thru->first) == portLeft && ThruFace(person, thru->second) == noPatch; },
            kReaction, "the thru buttons to name the port the thru was left on, and no patch"));
        // The new score's first track is on the first output's first channel: the cursor put there, the port
        // button names the instrument assigned to it before the restart.
        const std::optional<std::pair<StaffOnScreen, StaffOnScreen>> staves = TwoStaves(person);
        ASSERT_TRUE(staves) << "two staves on the page";
        ASSERT_TRUE(ClickIntoStaff(person, staves->first));
        EXPECT_TRUE(screen.WaitUntil([&] { return ThruFace(person, thru->first) == portAssigned; }, kReaction,
                                     "the thru port button to name the instrument assigned"));
    };
    const ScenarioRun run = RunScenarioSessions({}, { change, startAgain });
    unsetenv("BREVANO_MIDI");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
}

TEST(CommandTableCoverage, EveryIdTheResourcesAndToolKeysNameHasARow)
{
    std::vector<int> missing;
    for (const int id : AllCommandIds())
        if (!RowFor(id))
            missing.push_back(id);
    EXPECT_TRUE(missing.empty()) << "ids without a row: " << ::testing::PrintToString(missing);
}

TEST(CommandTableCoverage, RowsDoNotOverlapAndEachNamesWhyWhenItIsDisabled)
{
    std::set<int> seen;
    for (const CommandRow& row : CommandRows()) {
        EXPECT_LE(row.first, row.last);
        for (int id = row.first; id <= row.last; ++id) {
            EXPECT_TRUE(seen.insert(id).second) << id << " has two rows";
        }
        if (row.outcome == Outcome::Disabled) {
            EXPECT_STRNE(row.note, "") << row.first;
        }
    }
}

// The outcomes by which a row may prove its class.
bool OutcomeProves(Outcome outcome, Proof proof, int shows)
{
    if (outcome == Outcome::Window && proof == Proof::Unchanged)
        return shows != 0; // a window proven by what it shows
    switch (proof) {
    case Proof::Edit:
        return outcome == Outcome::Undoable || outcome == Outcome::Toggle || outcome == Outcome::Choice ||
               outcome == Outcome::Styled || outcome == Outcome::Runs;
    case Proof::ToolUsed:
        return outcome == Outcome::Used || outcome == Outcome::Typed || outcome == Outcome::Dragged ||
               outcome == Outcome::Banded || outcome == Outcome::Spanned;
    case Proof::DialogOk:
        return outcome == Outcome::DialogOk || outcome == Outcome::Spaces || outcome == Outcome::Keeps;
    case Proof::Disabled:
        return outcome == Outcome::Disabled;
    case Proof::Unchanged:
        return outcome == Outcome::Quiet || outcome == Outcome::Closes || outcome == Outcome::Exit ||
               outcome == Outcome::Says || outcome == Outcome::PopUp;
    case Proof::File:
        return outcome == Outcome::Writes || outcome == Outcome::Reads || outcome == Outcome::Prints ||
               outcome == Outcome::Extracts || outcome == Outcome::Loads;
    case Proof::Heard:
        return outcome == Outcome::Runs;
    case Proof::Pending:
        return true;
    case Proof::Setting:
        return outcome == Outcome::Stored || outcome == Outcome::SettingDialog || outcome == Outcome::MidiSetup;
    case Proof::Unset:
        return false;
    }
    return false;
}

TEST(CommandTableCoverage, EveryRowCarriesAClassItsOutcomeProves)
{
    for (const CommandRow& row : CommandRows()) {
        EXPECT_NE(row.proof, Proof::Unset) << row.first << " has no class";
        EXPECT_TRUE(OutcomeProves(row.outcome, row.proof, row.shows))
            << row.first << ": its outcome does not prove its class";
        EXPECT_NE(row.proof, Proof::Pending) << row.first << " is left unproven";
    }
    // A tool key makes its tool or cell current, and is proven by that tool's use on the page (as the tool's or
    // cell's own row uses it, where that row is one of a tool's use).
    for (const ToolKey& key : ToolKeys()) {
        const CommandRow* own = RowFor(key.id);
        ASSERT_TRUE(own) << key.key;
        const CommandRow row = ToolKeyRow(key.id);
        EXPECT_EQ(row.proof, Proof::ToolUsed) << key.key << " is left unproven";
        EXPECT_TRUE(OutcomeProves(row.outcome, row.proof, row.shows)) << key.key;
        if (own->proof == Proof::ToolUsed) {
            EXPECT_EQ(row.outcome, own->outcome) << key.key << " is not used as its tool's or cell's row uses it";
        }
    }
}

TEST(CommandTableCoverage, MenuPathsReadTheScoreMenuByItsNames)
{
    const std::map<int, MenuPath> paths = MenuPaths(293);
    const struct {
        int id;
        std::vector<std::string> names;
    } cases[] = {
        { 57642, { "Edit", "Select All" } },
        { 35301, { "Notes", "Group", "Slur" } },
        { 35100, { "Notes", "Delete", "Articulations/Ornaments" } },
        { 36301, { "Options", "Play", "As Recorded" } },
        { 38003, { "View", "100%" } },
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(paths.count(c.id)) << c.id;
        EXPECT_EQ(paths.at(c.id).names, c.names) << c.id;
    }
}

} // namespace
} // namespace scenario
