// Define Instruments and Names, answered by a scripted user: the two trees as they show a fixture store, label
// edits by F2, typing, Enter and Escape, drags by the mouse between and within the trees (with the cursor shown,
// the edge scrolling on the virtual clock and Escape), deleting with its questions, Close writing MASTER.INS (and
// keeping the old file when it cannot), Import of chosen instruments, and the bank and patch number dialogs.
#include "tests/app/AppTestSupport.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "InstrMgr/CBankNumberDlg.h"
#include "InstrMgr/CImportInstrumentsDlg.h"
#include "InstrMgr/CInstrument.h"
#include "InstrMgr/CInstrumentTreeDlg.h"
#include "InstrMgr/CLibrary.h"
#include "InstrMgr/CNameMgr.h"
#include "InstrMgr/CPatchNumberDlg.h"
#include "InstrMgr/InstrumentDefinitions.h"
#include "InstrMgr/InstrumentFile.h"
#include "InstrMgr/TreeViewNode.h"
#include "foundation/AppCursor.h"
#include "platform/commdlg/FileDialog.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CListBox.h"
#include "platform/file/SafeSave.h"
#include "platform/win/Menu.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/ScriptedInput.h"
#include "platform/win/Window.h"
#include "tests/InstrMgr/DefinitionsDump.h"
#include "tests/support/ProgramFiles.h"

namespace fs = std::filesystem;
using namespace apptest;

namespace {

using TreeDlg = CInstrumentTreeDlg;

// Two instruments; a patch list based on another; a note list for one bank and patch; a controller list of the
// instrument's own; enough entries in one list to scroll the names tree.
std::string Fixture()
{
    // Drums names no controller list and no bank select method, so it shows the fallbacks; Synth
    // sets both. Synth also has a note list for bank 3, patch 5 besides the one for any bank and
    // patch, which gives the tree two different levels of look-up.
    std::string text = ".Patch Names\n[General MIDI]\n0=Grand\n1=Bright\n[Synth Bank]\n0=Pad\n"
                       "[Synth Based]\nBasedOn=Synth Bank\n5=Lead\n[Long List]\n";
    // Sixty entries make the opened list taller than the tree, which the edge scrolling test
    // needs.
    for (int i = 0; i < 60; ++i)
        text += std::to_string(i) + "=Sound " + std::to_string(i) + "\n";
    text += ".Note Names\n[Kit]\n35=Kick\n38=Snare\n"
            ".Controller Names\n[Standard]\n7=Volume\n[Mixer]\n7=Level\n"
            ".RPN Names\n[Standard]\n0=Bend range\n"
            ".Instrument Definitions\n"
            "[Synth]\nPatch[3]=Synth Bank\nKey[*,*]=Kit\nKey[3,5]=Kit\nControl=Mixer\nBankSelMethod=1\n"
            "[Drums]\nPatch[*]=General MIDI\nKey[*,*]=Kit\nDrum[*,*]=1\n";
    return text;
}

// Asks the tree for a neighbour of an item. Relations that need no starting item, such as the
// root, the selection or the first visible row, are asked for with a null item.
HTREEITEM Next(HWND tree, HTREEITEM item, UINT relation)
{
    return reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

// Reads an item's label and, when image is given, the index of its picture. The buffer starts
// empty, so a request that yields no text returns an empty string.
std::string Label(HWND tree, HTREEITEM item, int* image = nullptr)
{
    char text[300] = "";
    TVITEM tv;
    tv.mask = TVIF_TEXT | TVIF_IMAGE;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = sizeof text;
    ::SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv));
    if (image)
        *image = tv.iImage;
    return text;
}

// Every item of a tree, expanded or not: two blanks per level, the label, "#" and the picture's index.
void DumpLevel(HWND tree, HTREEITEM first, int depth, std::string& out)
{
    // Brothers are walked by the loop and children by recursion, with the tree's own links, so the
    // dump shows the order in which the tree holds its items.
    for (HTREEITEM i = first; i != nullptr; i = Next(tree, i, TVGN_NEXT)) {
        int image = 0;
        const std::string label = Label(tree, i, &image);
        out += std::string(static_cast<size_t>(depth) * 2, ' ') + label + " #" + std::to_string(image) + "\n";
        DumpLevel(tree, Next(tree, i, TVGN_CHILD), depth + 1, out);
    }
}

std::string DumpTree(HWND tree)
{
    std::string out;
    DumpLevel(tree, Next(tree, nullptr, TVGN_ROOT), 0, out);
    return out;
}

// Only the lines of a dump that start with one of the prefixes (after the indent).
std::string Lines(const std::string& dump, const std::string& containing)
{
    // The text may stand anywhere in a line. A search for six blanks therefore picks the items
    // three or more levels deep, because each level adds two blanks of indent.
    std::istringstream in(dump);
    std::string line;
    std::string out;
    while (std::getline(in, line))
        if (line.find(containing) != std::string::npos)
            out += line + "\n";
    return out;
}

// The item reached by labels, one per level from the root.
HTREEITEM Find(HWND tree, const std::vector<std::string>& path)
{
    // Goes down one level per label and takes the first brother whose whole label matches.
    // Numbered items must be given in full, as in "3 = Synth Bank". A label that is not found, or
    // an empty path, gives null.
    HTREEITEM level = Next(tree, nullptr, TVGN_ROOT);
    HTREEITEM found = nullptr;
    for (const std::string& label : path) {
        found = nullptr;
        for (HTREEITEM i = level; i != nullptr; i = Next(tree, i, TVGN_NEXT))
            if (Label(tree, i) == label) {
                found = i;
                break;
            }
        if (found == nullptr)
            return nullptr;
        level = Next(tree, found, TVGN_CHILD);
    }
    return found;
}

HWND Tree(HWND dlg, int id)
{
    return ::GetDlgItem(dlg, id);
}

// Selects the item, shows it and gives its tree the keys, as a click on it would.
HTREEITEM Choose(HWND dlg, int id, const std::vector<std::string>& path)
{
    // A missing item is reported as a failure, but the function goes on and returns null. The path
    // must not be empty, since its last label is used in the message.
    HWND tree = Tree(dlg, id);
    HTREEITEM item = Find(tree, path);
    EXPECT_NE(item, nullptr) << path.back();
    // Shown first: opening a parent selects it.
    ::SendMessage(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
    ::SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    ::SetFocus(tree);
    return item;
}

// Gives the centre of an item's label in the tree's client coordinates. The item is scrolled into
// view first, so the point holds only until the tree scrolls or an item above opens or closes.
POINT Middle(HWND tree, HTREEITEM item)
{
    ::SendMessage(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
    RECT r {};
    // TVM_GETITEMRECT expects the item's handle in the first bytes of the rectangle it is going to
    // fill. TRUE asks for the label's rectangle alone instead of the whole row.
    std::memcpy(static_cast<void*>(&r), &item, sizeof item);
    ::SendMessage(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
    return POINT { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
}

// Presses on an item and moves far enough for the tree to start a drag; a while after any press before, so that
// the press is no double click.
void StartDrag(HWND tree, HTREEITEM item)
{
    // The button is still down when the queued input ends, so the caller has to queue a release or
    // Escape to finish the drag.
    const POINT p = Middle(tree, item);
    ScriptedInput().Wait(1000).MoveTo(tree, p.x, p.y).Press().MoveTo(tree, p.x + 6, p.y + 2).MoveTo(tree, p.x + 12, p.y + 3);
}

// Opens the editor on a fresh copy of the fixture definitions with its own user folder. Message
// boxes, beeps, dialogs, file dialogs and input are all scripted, so a test queues its answers and
// then reads what was recorded.
class InstrumentTreeDlgTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        RegisterProgramCursors();
        // No test can open the editor without its templates, so a failure here ends the set-up.
        ASSERT_TRUE(TreeDlg::RegisterTemplates());
        m_dir = fs::temp_directory_path() / ("brevano-define-" + std::to_string(::getpid()));
        // Clears what an earlier run with the same process id may have left behind, so that no old
        // MASTER.INS is found.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "user");
        SetLibraryFolders((m_dir / "user").string(), (m_dir / "shipped").string());
        // Comes before the fixture text is read. Tests that need the definitions from the start
        // again reset this scope first, then make a new one and read the text again.
        m_definitions = std::make_unique<DefinitionsScope>();
        ReadInstrumentDefinitionsText(Fixture());
        m_previousMessages = SetMessageBoxResponder([this](const MessageBoxRequest& request) {
            m_messages.push_back(request.text);
            // With no answers queued each message box gets OK, so a test that sets none agrees to
            // every question.
            return m_answers.empty() ? IDOK : TakeAnswer();
        });
        m_previousBeeps = SetMessageBeepRecorder([this](UINT type) { m_beeps.push_back(type); });
    }
    void TearDown() override
    {
        // The responders hold references to this fixture or to a test's locals, so they are taken
        // out before those objects can be used again.
        SetDialogResponder({});
        SetFileDialogResponder({});
        SetMessageBoxResponder(m_previousMessages);
        SetMessageBeepRecorder(m_previousBeeps);
        // Drops input a test queued but never used, which would otherwise be played into the next
        // test's dialog.
        ScriptedInput().Clear();
        m_definitions.reset();
        SetLibraryFolders({}, {});
        fs::remove_all(m_dir);
        AppTest::TearDown();
    }

    // Takes the oldest answer. The queue must not be empty; the message box responder checks that
    // before calling.
    int TakeAnswer()
    {
        const int answer = m_answers.front();
        m_answers.erase(m_answers.begin());
        return answer;
    }

    // Runs the editor; each step answers one turn of whichever dialog is up (the editor's own steps get its
    // window), and the turn after the last presses `end` on the editor.
    int Run(std::vector<std::function<void(HWND)>> steps, int end = IDCANCEL, CInstrument* select = nullptr)
    {
        // Shared rather than held by value, because copies of the responder must all advance the
        // same counter.
        auto index = std::make_shared<size_t>(0);
        SetDialogResponder([steps, end, index](const DialogTurn& t) {
            if (*index < steps.size())
                steps[(*index)++](t.hwnd);
            else if (t.templateId == TreeDlg::kTemplateId)
                PressDialogButton(t.hwnd, end);
            else
                PressDialogButton(t.hwnd, IDCANCEL);
        });
        // Turns the editor's yes or no into a button number. OK means it was closed with its
        // definitions written, as the two tests about Close and Escape show.
        return RunInstrumentTreeDlg(select, nullptr) ? IDOK : IDCANCEL;
    }

    // Where Close writes the definitions: the user folder, not the shipped one.
    fs::path MasterPath() const { return m_dir / "user" / "MASTER.INS"; }

    fs::path m_dir;
    std::unique_ptr<DefinitionsScope> m_definitions;
    std::vector<std::string> m_messages;
    std::vector<int> m_answers;
    std::vector<UINT> m_beeps;
    MessageBoxResponder m_previousMessages;
    MessageBeepRecorder m_previousBeeps;
};

TEST_F(InstrumentTreeDlgTest, TheTreesShowTheStoreWithFallbacksAndFoldersFollowExpansion)
{
    std::string instruments;
    std::string names;
    std::string folders;
    Run({ [&](HWND dlg) {
        // Dumped on the first turn, before anything is opened or closed. The dump follows closed
        // branches too, so it holds the whole tree.
        instruments = DumpTree(Tree(dlg, TreeDlg::kInstrumentTree));
        names = DumpTree(Tree(dlg, TreeDlg::kNameTree));
        HWND tree = Tree(dlg, TreeDlg::kNameTree);
        HTREEITEM patches = Find(tree, { "Patch Names" });
        ::SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(patches));
        int image = -2;
        Label(tree, patches, &image);
        // The picture is read once after opening and once after closing, giving 1 and then 0,
        // hence the "10" expected at the end.
        folders += std::to_string(image);
        ::SendMessage(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(patches));
        Label(tree, patches, &image);
        folders += std::to_string(image);
    } });
    // "<default>" is not shown; the "*" bank and patch come first; bank and patch labels name the list the look-up
    // gives (the default patch list for Synth's "*" bank); the instruments root is open.
    EXPECT_EQ(instruments, "Instruments #1\n"
                           "  Drums #3\n"
                           "    Patch Names for Banks #0\n"
                           "      * = General MIDI #5\n"
                           "        Note Names for Patches #0\n"
                           "          * = Kit #8\n"
                           "    Controller Names = Standard #11\n"
                           "    RPN Names = Standard #14\n"
                           "    NRPN Names = 0..16383 #17\n"
                           "    Bank Select Method = Normal #2\n"
                           "  Synth #3\n"
                           "    Patch Names for Banks #0\n"
                           "      * = General MIDI #5\n"
                           "        Note Names for Patches #0\n"
                           "          * = Kit #8\n"
                           "      3 = Synth Bank #5\n"
                           "        Note Names for Patches #0\n"
                           "          * = Kit #8\n"
                           "          5 = Kit #8\n"
                           "    Controller Names = Mixer #11\n"
                           "    RPN Names = Standard #14\n"
                           "    NRPN Names = 0..16383 #17\n"
                           "    Bank Select Method = Controller 0 #2\n");
    // Lists in title order, each with its own entries and then the lists based on it; the four methods.
    EXPECT_EQ(Lines(names, "Names #"),
              "Patch Names #0\nNote Names #0\nController Names #0\nRPN Names #0\nNRPN Names #0\n");
    // The text spans neighbouring lines, so it also fixes the order: Long List follows General
    // MIDI by title although the fixture declares it last.
    EXPECT_NE(names.find("  General MIDI #4\n    0 = Grand #6\n    1 = Bright #6\n  Long List #4\n"),
              std::string::npos)
        << names;
    // Note Names has to follow straight after Lead. That proves Synth Based is shown only under
    // the list it is based on and not a second time beside it.
    EXPECT_NE(names.find("  Synth Bank #4\n    0 = Pad #6\n    Synth Based #4\n      5 = Lead #6\nNote Names #0\n"),
              std::string::npos)
        << names;
    // The position in this list is the method's number: 1 is Controller 0, which is what the
    // fixture gives Synth.
    EXPECT_NE(names.find("Bank Select Methods #0\n  Normal #2\n  Controller 0 #2\n  Controller 32 #2\n  Patch 100.. #2\n"),
              std::string::npos)
        << names;
    EXPECT_NE(names.find("  Kit #7\n    35 = Kick #9\n    38 = Snare #9\n"), std::string::npos) << names;
    EXPECT_NE(names.find("  Mixer #10\n    7 = Level #12\n"), std::string::npos) << names;
    EXPECT_NE(names.find("  Standard #13\n    0 = Bend range #15\n"), std::string::npos) << names;
    EXPECT_EQ(folders, "10");
}

TEST_F(InstrumentTreeDlgTest, OpeningWithAnInstrumentSelectsIt)
{
    CInstrument* drums = nullptr;
    // The pointer comes from the store itself and is handed to the editor, which must then select
    // that instrument on opening.
    ASSERT_TRUE(FindInstrument(GetInstrumentList(), "Drums", &drums));
    std::string selected;
    std::string info;
    Run({ [&](HWND dlg) {
            HWND tree = Tree(dlg, TreeDlg::kInstrumentTree);
            selected = Label(tree, Next(tree, nullptr, TVGN_CARET));
            char text[100] = "";
            ::GetWindowText(::GetDlgItem(dlg, TreeDlg::kInstrumentInfo), text, sizeof text);
            info = text;
        } },
        IDCANCEL, drums);
    EXPECT_EQ(selected, "Drums");
    EXPECT_EQ(info, "Drums");
}

// One label edit each: the item chosen, the keys typed, then what the store, the messages and the beeps show.
TEST_F(InstrumentTreeDlgTest, LabelEditsByKeys)
{
    // Case holds one edit and its expected outcome. The lines to find or miss are parts of the
    // dump, so a trailing blank or a following " K" matters: it shows where a name or the list of
    // banks ends.
    struct Case {
        const char* what;
        int tree;
        std::vector<std::string> path;
        std::function<void()> keys;
        // Lines the store's dump must hold afterwards, and lines it must not.
        std::vector<std::string> holds;
        std::vector<std::string> lacks;
        std::vector<std::string> messages;
        size_t beeps;
    };
    // F2 opens the label, the text replaces what is selected there and Enter commits it. The
    // function keeps only the pointer, so it must be given string literals.
    auto type = [](const char* text) {
        return [text] { ScriptedInput().Key(VK_F2).Type(text).Key(VK_RETURN); };
    };
    const std::vector<std::string> synthBank { "Instruments", "Synth", "Patch Names for Banks", "3 = Synth Bank" };
    const std::vector<std::string> snare { "Note Names", "Kit", "38 = Snare" };
    // Two kinds of refusal are told apart here: a name that is already taken brings a message and
    // no beep, while a bad number or an unknown list beeps without a message. In the dump
    // "P3=Synth Bank K" means that no other bank follows bank 3.
    const Case cases[] = {
        { "a new instrument left as the placeholder goes, with the clash message",
          TreeDlg::kInstrumentTree,
          { "Instruments" },
          [] { ScriptedInput().KeyDown(VK_SHIFT).Key(VK_INSERT).KeyUp(VK_SHIFT).Key(VK_RETURN); },
          {},
          { "I <type new name>" },
          { "An Instrument with that name already exists." },
          0 },
        { "a new instrument named",
          TreeDlg::kInstrumentTree,
          { "Instruments", "Synth" },
          [] { ScriptedInput().Key(VK_INSERT).Type("Organ").Key(VK_RETURN); },
          { "I Organ m0" },
          {},
          {},
          0 },
        { "renaming to its own name does nothing",
          TreeDlg::kInstrumentTree,
          { "Instruments", "Synth" },
          type("Synth"),
          { "I Synth m1" },
          {},
          {},
          0 },
        { "a name that exists is refused",
          TreeDlg::kInstrumentTree,
          { "Instruments", "Synth" },
          type("Drums"),
          { "I Synth m1", "I Drums m0" },
          {},
          { "An Instrument with that name already exists." },
          0 },
        { "an instrument renamed",
          TreeDlg::kInstrumentTree,
          { "Instruments", "Synth" },
          type("Lead Synth"),
          { "I Lead Synth m1" },
          { "I Synth " },
          {},
          0 },
        { "\"* = X\" moves the bank's list to any bank",
          TreeDlg::kInstrumentTree,
          synthBank,
          type("* = Long List"),
          { "P*=Long List" },
          { "P3=" },
          {},
          0 },
        { "\"0 = X\" renumbers the bank",
          TreeDlg::kInstrumentTree,
          synthBank,
          type("0 = Synth Bank"),
          { "c=Mixer r=Standard q=0..16383 P0=Synth Bank K" },
          { "P3=" },
          {},
          0 },
        { "bank 16384 is refused",
          TreeDlg::kInstrumentTree,
          synthBank,
          type("16384 = Synth Bank"),
          { "P3=Synth Bank" },
          { "P16384" },
          {},
          1 },
        { "bank -2 is refused",
          TreeDlg::kInstrumentTree,
          synthBank,
          type("-2 = Synth Bank"),
          { "P3=Synth Bank" },
          {},
          {},
          1 },
        { "a text without a number is refused",
          TreeDlg::kInstrumentTree,
          synthBank,
          type("x = Y"),
          { "P3=Synth Bank" },
          {},
          {},
          1 },
        { "an unknown list is refused and a new bank removed",
          TreeDlg::kInstrumentTree,
          synthBank,
          [] { ScriptedInput().Key(VK_INSERT).Type("4 = Nothing").Key(VK_RETURN); },
          { "P3=Synth Bank K" },
          { "P4" },
          {},
          1 },
        { "an entry renumbered moves its name",
          TreeDlg::kNameTree,
          snare,
          [] {
              // F2 on an entry selects only the name behind the number. Home and then Shift with
              // End select all of "38 = Snare", so the typed text replaces the number as well.
              ScriptedInput().Key(VK_F2).Key(VK_HOME).KeyDown(VK_SHIFT).Key(VK_END).KeyUp(VK_SHIFT);
              ScriptedInput().Type("40 = Snare").Key(VK_RETURN);
          },
          { "N Kit {35=Kick|40=Snare}" },
          {},
          {},
          0 },
        { "an entry renumbered onto a named one replaces that name",
          TreeDlg::kNameTree,
          snare,
          [] {
              // Number 35 already belongs to Kick. The edit leaves a single entry, 35 with the
              // name Snare, and 38 is gone.
              ScriptedInput().Key(VK_F2).Key(VK_HOME).KeyDown(VK_SHIFT).Key(VK_END).KeyUp(VK_SHIFT);
              ScriptedInput().Type("35 = Snare").Key(VK_RETURN);
          },
          { "N Kit {35=Snare}" },
          {},
          {},
          0 },
        { "an empty name removes the entry",
          TreeDlg::kNameTree,
          snare,
          [] { ScriptedInput().Key(VK_F2).Key(VK_DELETE).Key(VK_RETURN); },
          { "N Kit {35=Kick}" },
          {},
          {},
          0 },
        { "typing replaces only the name",
          TreeDlg::kNameTree,
          snare,
          [] { ScriptedInput().Key(VK_F2).Type("Rim").Key(VK_RETURN); },
          { "N Kit {35=Kick|38=Rim}" },
          {},
          {},
          0 },
        { "a case-only retitle is refused",
          TreeDlg::kNameTree,
          { "Controller Names", "Mixer" },
          type("MIXER"),
          { "C Mixer {7=Level}" },
          {},
          { "A Name List with that title already exists." },
          0 },
        { "a retitled base keeps its based lists",
          TreeDlg::kNameTree,
          { "Patch Names", "Synth Bank" },
          type("Bank Two"),
          { "P Bank Two {0=Pad}", "P Synth Based<-Bank Two {5=Lead}", "P3=Bank Two" },
          {},
          {},
          0 },
        { "a new list left as the placeholder goes",
          TreeDlg::kNameTree,
          { "Note Names" },
          [] { ScriptedInput().KeyDown(VK_SHIFT).Key(VK_INSERT).KeyUp(VK_SHIFT).Key(VK_RETURN); },
          {},
          { "<type new title>" },
          { "A Name List with that title already exists." },
          0 },
        { "Escape during an edit keeps the name",
          TreeDlg::kInstrumentTree,
          { "Instruments", "Synth" },
          [] { ScriptedInput().Key(VK_F2).Type("Other").Key(VK_ESCAPE); },
          { "I Synth m1" },
          { "I Other" },
          {},
          0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the unchanged fixture. The old scope has to end before the new one
        // begins, so the pointer is reset first instead of being assigned over.
        m_definitions.reset();
        m_definitions = std::make_unique<DefinitionsScope>();
        ReadInstrumentDefinitionsText(Fixture());
        m_messages.clear();
        m_beeps.clear();
        // Stays false if the second step never runs, which is what happens when Enter or Escape
        // closes the dialog by mistake.
        bool open = false;
        // The first turn only queues the keys. They have been played by the time of the second
        // turn, which can then see whether the dialog is open and the edit over.
        Run({ [&](HWND dlg) {
                 Choose(dlg, c.tree, c.path);
                 c.keys();
             },
              [&](HWND dlg) { open = ::IsWindow(dlg) && !InstrumentTree().editingLabel; } });
        EXPECT_TRUE(open) << "Enter and Escape end the edit, not the dialog";
        const std::string dump = DumpDefinitions();
        for (const std::string& line : c.holds)
            EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
        for (const std::string& line : c.lacks)
            EXPECT_EQ(dump.find(line), std::string::npos) << line << "\n" << dump;
        EXPECT_EQ(m_messages, c.messages);
        EXPECT_EQ(m_beeps.size(), c.beeps);
    }
}

TEST_F(InstrumentTreeDlgTest, DraggingListsAndMethodsOntoInstruments)
{
    // Each cursor starts with a value other than the one expected, so a step that is skipped
    // cannot pass.
    TreeDragCursor overRpn = TreeDragCursor::arrow;
    TreeDragCursor overControllers = TreeDragCursor::forbidden;
    TreeDragCursor withCtrl = TreeDragCursor::arrow;
    // Drags from the names tree to an item of the instruments tree and stops there with the button
    // down. The caller looks at the cursor on a later turn and queues the release itself.
    auto dragList = [](HWND dlg, const std::vector<std::string>& from, const std::vector<std::string>& to) {
        HWND names = Tree(dlg, TreeDlg::kNameTree);
        HWND instruments = Tree(dlg, TreeDlg::kInstrumentTree);
        // The heading is chosen and opened so that the list below it can be pressed. The target is
        // scrolled into view before the drag starts, because scrolling later would move points
        // already taken.
        Choose(dlg, TreeDlg::kNameTree, { from.front() });
        ::SendMessage(names, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(Find(names, { from.front() })));
        HTREEITEM target = Find(instruments, to);
        ::SendMessage(instruments, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(target));
        StartDrag(names, Find(names, from));
        const POINT p = Middle(instruments, target);
        // The second move, one pixel on, gives the tree another mouse move while the pointer is
        // already over the target.
        ScriptedInput().MoveTo(instruments, p.x, p.y).MoveTo(instruments, p.x + 1, p.y);
    };
    Run({ [&](HWND dlg) {
             ::SendMessage(
                 Tree(dlg, TreeDlg::kInstrumentTree), TVM_EXPAND, TVE_EXPAND,
                 reinterpret_cast<LPARAM>(Find(Tree(dlg, TreeDlg::kInstrumentTree), { "Instruments", "Drums" })));
             dragList(dlg, { "Controller Names", "Mixer" }, { "Instruments", "Drums", "RPN Names = Standard" });
         },
          [&](HWND dlg) {
              // Read one turn after the moves were queued, when they have been played. A
              // controller list cannot go onto the RPN names, so the cursor must be forbidden.
              overRpn = CurrentTreeDragCursor();
              HWND instruments = Tree(dlg, TreeDlg::kInstrumentTree);
              const POINT p = Middle(instruments, Find(instruments, { "Instruments", "Drums", "RPN Names = Standard" }));
              // Releasing here is the refused drop. It accounts for the only beep of the test and
              // leaves Drums unchanged.
              ScriptedInput().ReleaseAt(instruments, p.x, p.y);
          },
          [&](HWND dlg) {
              dragList(dlg, { "Controller Names", "Mixer" },
                       { "Instruments", "Drums", "Controller Names = Standard" });
          },
          [&](HWND) {
              overControllers = CurrentTreeDragCursor();
              // Ctrl goes down in a step of its own, so that the next turn can read the cursor it
              // leads to.
              ScriptedInput().KeyDown(VK_CONTROL);
          },
          [&](HWND dlg) {
              withCtrl = CurrentTreeDragCursor();
              // Ctrl is up again before the button is released, so the drop is a plain one.
              ScriptedInput().KeyUp(VK_CONTROL);
              HWND instruments = Tree(dlg, TreeDlg::kInstrumentTree);
              const POINT p
                  = Middle(instruments, Find(instruments, { "Instruments", "Drums", "Controller Names = Standard" }));
              ScriptedInput().ReleaseAt(instruments, p.x, p.y);
          },
          [&](HWND dlg) {
              dragList(dlg, { "Bank Select Methods", "Patch 100.." },
                       { "Instruments", "Drums", "Bank Select Method = Normal" });
              HWND instruments = Tree(dlg, TreeDlg::kInstrumentTree);
              const POINT p
                  = Middle(instruments, Find(instruments, { "Instruments", "Drums", "Bank Select Method = Normal" }));
              // The method dropped is the fourth in the list, number 3, and shows as m3 in the
              // dump below.
              ScriptedInput().ReleaseAt(instruments, p.x, p.y);
          },
          [&](HWND dlg) {
              // Onto the bank root: the number is asked (the next turn is the number dialog's).
              dragList(dlg, { "Patch Names", "Long List" }, { "Instruments", "Drums", "Patch Names for Banks" });
              // The heading names no bank, so this drop opens the number dialog, whose turn is
              // answered by the next step.
              HWND instruments = Tree(dlg, TreeDlg::kInstrumentTree);
              const POINT p = Middle(instruments, Find(instruments, { "Instruments", "Drums", "Patch Names for Banks" }));
              ScriptedInput().ReleaseAt(instruments, p.x, p.y);
          },
          [&](HWND number) {
              ::SetDlgItemText(number, CBankNumberDlg::kNumber, "12");
              PressDialogButton(number, IDOK);
          },
          [&](HWND dlg) {
              HWND instruments = Tree(dlg, TreeDlg::kInstrumentTree);
              ::SendMessage(instruments, TVM_EXPAND, TVE_EXPAND,
                            reinterpret_cast<LPARAM>(Find(instruments, { "Instruments", "Drums", "Patch Names for Banks" })));
              // Six blanks pick everything from the bank level down, first for Drums and then for
              // Synth. Bank 12 must come after "*" and get its own note names branch with the
              // general Kit list, while Synth's part stays as it was.
              EXPECT_EQ(Lines(DumpTree(instruments), "      "), "      * = General MIDI #5\n"
                                                               "        Note Names for Patches #0\n"
                                                               "          * = Kit #8\n"
                                                               "      12 = Long List #5\n"
                                                               "        Note Names for Patches #0\n"
                                                               "          * = Kit #8\n"
                                                               "      * = General MIDI #5\n"
                                                               "        Note Names for Patches #0\n"
                                                               "          * = Kit #8\n"
                                                               "      3 = Synth Bank #5\n"
                                                               "        Note Names for Patches #0\n"
                                                               "          * = Kit #8\n"
                                                               "          5 = Kit #8\n");
          } });
    EXPECT_EQ(overRpn, TreeDragCursor::forbidden);
    EXPECT_EQ(overControllers, TreeDragCursor::arrow);
    EXPECT_EQ(withCtrl, TreeDragCursor::copy);
    EXPECT_EQ(m_beeps, std::vector<UINT> { MB_ICONEXCLAMATION }) << "the refused drop";
    // The store keeps its own order: P12 stands before P* here, although the tree shows "*" first.
    const std::string dump = DumpDefinitions();
    EXPECT_NE(dump.find("I Drums m3 u0 c=Mixer r=Standard q=0..16383 P12=Long List P*=General MIDI K*,*=Kit"),
              std::string::npos)
        << dump;
}

TEST_F(InstrumentTreeDlgTest, BasingListsByDraggingAndEscapeCancellingADrag)
{
    // Unlike the helper in the test before, this one queues the release too, so a single call
    // makes a complete drop within the names tree.
    auto drag = [](HWND dlg, const std::vector<std::string>& from, const std::vector<std::string>& to) {
        HWND names = Tree(dlg, TreeDlg::kNameTree);
        ::SendMessage(names, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(Find(names, { "Patch Names" })));
        StartDrag(names, Find(names, from));
        const POINT p = Middle(names, Find(names, to));
        ScriptedInput().MoveTo(names, p.x, p.y).MoveTo(names, p.x + 1, p.y).ReleaseAt(names, p.x + 1, p.y);
    };
    std::string afterEscape;
    Run({ [&](HWND dlg) {
             drag(dlg, { "Patch Names", "Long List" }, { "Patch Names", "General MIDI" });
         },
          [&](HWND dlg) {
              // Synth Based is dropped on the heading rather than on another list, which takes its
              // base away.
              drag(dlg, { "Patch Names", "Synth Bank", "Synth Based" }, { "Patch Names" });
          },
          [&](HWND dlg) {
              HWND names = Tree(dlg, TreeDlg::kNameTree);
              StartDrag(names, Find(names, { "Patch Names", "Synth Bank" }));
              const POINT p = Middle(names, Find(names, { "Patch Names", "General MIDI" }));
              // Escape comes while the button is down over a valid target. The release that
              // follows must find no drag to finish, so no third question appears.
              ScriptedInput().MoveTo(names, p.x, p.y).MoveTo(names, p.x + 1, p.y).Key(VK_ESCAPE).Release();
          },
          [&](HWND dlg) {
              // Taken on the following turn, after Escape and the release have been played.
              afterEscape = DumpDefinitions();
              EXPECT_FALSE(IsTreeDragging());
              EXPECT_TRUE(::IsWindow(dlg)) << "Escape ends the drag, not the dialog";
          } });
    // Two questions, both answered OK: based on General MIDI, then based on none again.
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(m_messages[0], "Base the name list 'Long List' on the name list 'General MIDI'");
    EXPECT_EQ(m_messages[1], "Base the name list 'Synth Based' on no other list");
    // In the dump "<-" introduces the list that a list is based on. Synth Based has none any more,
    // so its entries follow its title at once.
    EXPECT_NE(afterEscape.find("P Long List<-General MIDI {"), std::string::npos) << afterEscape;
    EXPECT_NE(afterEscape.find("P Synth Based {5=Lead}"), std::string::npos) << afterEscape;
    EXPECT_NE(afterEscape.find("P Synth Bank {0=Pad}"), std::string::npos) << "the cancelled drag changed nothing";
}

TEST_F(InstrumentTreeDlgTest, HeldAtTheBottomEdgeTheTreeScrollsAnItemEvery100Milliseconds)
{
    // Counts the rows from the root to the first one in view. Only open branches count, so the
    // number is the scroll position in rows.
    auto firstRow = [](HWND tree) {
        HTREEITEM first = Next(tree, nullptr, TVGN_FIRSTVISIBLE);
        int row = 0;
        for (HTREEITEM i = Next(tree, nullptr, TVGN_ROOT); i != nullptr && i != first;
             i = Next(tree, i, TVGN_NEXTVISIBLE))
            ++row;
        return row;
    };
    // The mouse rests on the bottom row for `held` ms of the virtual clock, then the button comes up.
    auto holdAtTheBottom = [&](int held) {
        // Both positions start at -1 and are written on separate turns, the later one after the
        // queued mouse input has been played.
        int before = -1;
        int after = -1;
        Run({ [&](HWND dlg) {
                 HWND names = Tree(dlg, TreeDlg::kNameTree);
                 ::SendMessage(names, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(Find(names, { "Patch Names" })));
                 ::SendMessage(names, TVM_EXPAND, TVE_EXPAND,
                               reinterpret_cast<LPARAM>(Find(names, { "Patch Names", "Long List" })));
                 // Measured after the branches are opened, since opening may scroll the tree by
                 // itself and must not count as edge scrolling.
                 before = firstRow(names);
                 StartDrag(names, Find(names, { "Patch Names", "Long List", "0 = Sound 0" }));
                 RECT client {};
                 ::GetClientRect(names, &client);
                 // Four pixels above the lower edge, which lies within the zone where the tree
                 // scrolls.
                 ScriptedInput().MoveTo(names, 40, client.bottom - 4);
                 // The time is given in slices of 100 ms, so 300 makes three waits. With the row
                 // scrolled on arrival that comes to 4, and a hold of 0 leaves just that one.
                 for (int t = 0; t < held; t += 100)
                     ScriptedInput().Wait(100);
                 ScriptedInput().Release();
             },
              [&](HWND dlg) { after = firstRow(Tree(dlg, TreeDlg::kNameTree)); } });
        return after - before;
    };
    // One row as the edge is reached, then one for each 100 ms the mouse rests there.
    EXPECT_EQ(holdAtTheBottom(0), 1);
    EXPECT_EQ(holdAtTheBottom(300), 4);
}

TEST_F(InstrumentTreeDlgTest, DeletingAnAssignedInstrumentOrAListInUseAsksTwice)
{
    CInstrument* synth = nullptr;
    ASSERT_TRUE(FindInstrument(GetInstrumentList(), "Synth", &synth));
    // Makes port 1, channel 9 use Synth, which is the reason for the second question when it is
    // deleted.
    NameMgr().AssignInstrument(1, 9, synth);
    std::string controllerLabel;
    // No answers are queued, so all four questions get OK. Mixer is deleted first, while Synth
    // still uses it, and this is why its deletion asks twice as well.
    Run({ [&](HWND dlg) {
             Choose(dlg, TreeDlg::kNameTree, { "Controller Names", "Mixer" });
             ScriptedInput().Key(VK_DELETE);
         },
          [&](HWND dlg) {
              // Synth's controllers fall back to the default list.
              HWND instruments = Tree(dlg, TreeDlg::kInstrumentTree);
              HTREEITEM synth = Find(instruments, { "Instruments", "Synth" });
              // Reached by position, as the second child of Synth, because its label is the very
              // thing that changes and cannot be searched for.
              controllerLabel = Label(instruments, Next(instruments, Next(instruments, synth, TVGN_CHILD), TVGN_NEXT));
              Choose(dlg, TreeDlg::kInstrumentTree, { "Instruments", "Synth" });
              ScriptedInput().Key(VK_DELETE);
          } });
    EXPECT_EQ(m_messages, (std::vector<std::string> {
                              "Delete Name List?",
                              "Names are being used by one or more Instruments!\n\nDelete anyway?",
                              "Delete Instrument?",
                              "Instrument is being used by one or more port/channels!\n\nDelete anyway?",
                          }));
    std::string name;
    // False means that nothing is assigned any more, yet the name is filled in with "<default>".
    EXPECT_FALSE(NameMgr().GetAssignedInstrumentName(1, 9, &name));
    EXPECT_EQ(name, "<default>");
    EXPECT_EQ(DumpDefinitions().find("Mixer"), std::string::npos);
    EXPECT_EQ(controllerLabel, "Controller Names = Standard");

    // Cancel at the second question keeps the instrument.
    ReadInstrumentDefinitionsText(".Instrument Definitions\n[Kept]\n");
    // Looked up only after the text is read, since reading it creates the instrument. It is then
    // assigned so that its deletion also asks twice.
    CInstrument* kept = nullptr;
    ASSERT_TRUE(FindInstrument(GetInstrumentList(), "Kept", &kept));
    NameMgr().AssignInstrument(0, 0, kept);
    m_messages.clear();
    // OK to the deletion, then Cancel to the warning about its use. The second answer alone must
    // be enough to keep the instrument.
    m_answers = { IDOK, IDCANCEL };
    Run({ [&](HWND dlg) {
        Choose(dlg, TreeDlg::kInstrumentTree, { "Instruments", "Kept" });
        ScriptedInput().Key(VK_DELETE);
    } });
    EXPECT_EQ(m_messages.size(), 2u);
    EXPECT_TRUE(FindInstrument(GetInstrumentList(), "Kept", &kept));
}

TEST_F(InstrumentTreeDlgTest, CloseWritesMasterInsAndAFailedWriteKeepsTheOldFileAndTheDialog)
{
    WriteAll(MasterPath(), "the old file\n");
    // Makes the write step of a save fail and lets the others succeed. The old file has to survive
    // this, because it is compared while the failure is still in force.
    const SaveStepResponder previous = SetSaveStepResponder([](SaveStep step, int) {
        return step == SaveStep::write ? 28 : 0; // no space left
    });
    bool stillOpen = false;
    std::string duringFailure;
    // The first Close fails and leaves the editor up, so a third step is reached at all. That step
    // lifts the failure and presses Close again, and this time the run ends with OK.
    const int result = Run({ [&](HWND dlg) {
                                Choose(dlg, TreeDlg::kInstrumentTree, { "Instruments", "Synth" });
                                ScriptedInput().Key(VK_F2).Type("Renamed").Key(VK_RETURN);
                            },
                             [&](HWND dlg) { PressDialogButton(dlg, IDOK); },
                             [&](HWND dlg) {
                                 stillOpen = ::IsWindow(dlg) != FALSE;
                                 // Read before the second Close, which will replace the file.
                                 duringFailure = ReadAll(MasterPath());
                                 SetSaveStepResponder(previous);
                                 PressDialogButton(dlg, IDOK);
                             } });
    // Repeated here in case the third step never ran, so that the failing save does not reach
    // later tests.
    SetSaveStepResponder(previous);
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(duringFailure, "the old file\n");
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "The instrument definitions could not be saved in " + MasterPath().string() + ".");

    // Kept before the store is emptied. Reading the written file into an empty store must give the
    // same dump, which shows that the file holds everything, the new name included.
    const std::string expected = DumpDefinitions();
    EXPECT_NE(expected.find("I Renamed m1"), std::string::npos);
    m_definitions.reset();
    m_definitions = std::make_unique<DefinitionsScope>();
    ASSERT_TRUE(ReadInstrumentDefinitions(MasterPath().string().c_str()));
    EXPECT_EQ(DumpDefinitions(), expected);
}

TEST_F(InstrumentTreeDlgTest, EscapeWritesNothingAndKeepsTheEditsInMemory)
{
    WriteAll(MasterPath(), "the old file\n");
    const int result = Run({ [&](HWND dlg) {
        Choose(dlg, TreeDlg::kInstrumentTree, { "Instruments", "Synth" });
        // Enter ends the edit, so the Escape after it belongs to the dialog and closes it. During
        // an edit the same key would only have dropped the typed text.
        ScriptedInput().Key(VK_F2).Type("Renamed").Key(VK_RETURN).Key(VK_ESCAPE);
    } });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(ReadAll(MasterPath()), "the old file\n");
    // Leaving by Escape skips the writing but does not undo: the new name is still in the store.
    EXPECT_NE(DumpDefinitions().find("I Renamed m1"), std::string::npos);
}

TEST_F(InstrumentTreeDlgTest, ImportTakesOnlyThePickedInstrumentsAndTheirLists)
{
    const fs::path file = m_dir / "three.ins";
    // The instruments are declared out of order, Gamma first, so that the sorted list in the
    // picker can be told from the order in the file.
    WriteAll(file, ".Patch Names\n[Alpha Patches]\n0=A\n[Beta Patches]\n0=B\n[Gamma Patches]\n0=C\n"
                   ".Instrument Definitions\n[Gamma]\nPatch[*]=Gamma Patches\n[Alpha]\nPatch[*]=Alpha Patches\n"
                   "[Beta]\nPatch[*]=Beta Patches\n");
    const fs::path empty = m_dir / "empty.ins";
    // A name list without an instrument. Importing this file must bring a message and must not add
    // Lonely to the store.
    WriteAll(empty, ".Patch Names\n[Lonely]\n0=X\n");
    std::vector<std::string> answers { file.string(), empty.string() };
    SetFileDialogResponder([&](const FileDialogRequest& request) -> std::optional<std::string> {
        EXPECT_EQ(request.title, "Import Instrument Definitions");
        EXPECT_EQ(request.defaultExt, "INS");
        // Once both paths have been handed out, a further request counts as cancelled.
        if (answers.empty())
            return std::nullopt;
        std::string path = answers.front();
        answers.erase(answers.begin());
        return path;
    });
    std::vector<std::string> shown;
    bool okAtFirst = true;
    std::string initialDir;
    Run({ [&](HWND dlg) { PressDialogButton(dlg, TreeDlg::kImport); },
          [&](HWND picker) {
              HWND list = ::GetDlgItem(picker, CImportInstrumentsDlg::kNames);
              for (int i = 0; i < static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0)); ++i) {
                  char text[64] = "";
                  ::SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                  shown.emplace_back(text);
              }
              // Nothing is selected yet, so OK must be grey. The press on it that follows must not
              // close the picker, because the same step goes on to use its list.
              okAtFirst = ::IsWindowEnabled(::GetDlgItem(picker, IDOK)) != FALSE;
              PressDialogButton(picker, IDOK); // refused: nothing chosen
              ::SendMessage(list, LB_SETSEL, TRUE, 0);
              ::SendMessage(list, LB_SETSEL, TRUE, 2);
              ::SendMessage(picker, WM_COMMAND, MAKEWPARAM(CImportInstrumentsDlg::kNames, LBN_SELCHANGE),
                            reinterpret_cast<LPARAM>(list));
              // Selecting with LB_SETSEL sends no notification, so LBN_SELCHANGE is sent by hand
              // above to let the picker see the choice before this press.
              PressDialogButton(picker, IDOK);
          },
          [&](HWND dlg) {
              EXPECT_NE(Find(Tree(dlg, TreeDlg::kInstrumentTree), { "Instruments", "Alpha" }), nullptr)
                  << "the trees are filled again";
              // The editor remembers the folder of the file just imported, which here is the
              // test's own folder.
              initialDir = InstrumentTree().folder;
              PressDialogButton(dlg, TreeDlg::kImport);
          } });
    EXPECT_EQ(shown, (std::vector<std::string> { "Alpha", "Beta", "Gamma" }));
    EXPECT_FALSE(okAtFirst);
    EXPECT_EQ(initialDir, m_dir.string());
    const std::string dump = DumpDefinitions();
    EXPECT_NE(dump.find("I Alpha "), std::string::npos) << dump;
    EXPECT_NE(dump.find("I Gamma "), std::string::npos) << dump;
    // Looks for the bare word, so neither the instrument left out nor its list "Beta Patches" may
    // have come along.
    EXPECT_EQ(dump.find("Beta"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("Lonely"), std::string::npos) << dump;
    EXPECT_EQ(m_messages, std::vector<std::string> { "File does not contain any instrument definitions" });
}

TEST_F(InstrumentTreeDlgTest, NumberDialogsTakeTheirRangesOnly)
{
    struct Case {
        bool bank;
        const char* typed;
        bool accepted;
    };
    // Both sides of each limit are tried: -1 is accepted and -2 refused in both dialogs, and the
    // upper limits are 16383 for a bank and 127 for a patch.
    const Case cases[] = {
        { true, "-1", true },     { true, "16383", true }, { true, "-2", false },  { true, "16384", false },
        { false, "-1", true },    { false, "127", true },  { false, "128", false }, { false, "-2", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bank ? "bank " : "patch ") + c.typed);
        m_messages.clear();
        auto turn = std::make_shared<int>(0);
        SetDialogResponder([&c, turn](const DialogTurn& t) {
            // The first turn types the number and presses OK. A second turn comes only if the
            // dialog refused the number and stayed up, and then it is cancelled.
            if ((*turn)++ == 0) {
                ::SetDlgItemText(t.hwnd, c.bank ? CBankNumberDlg::kNumber : CPatchNumberDlg::kNumber, c.typed);
                PressDialogButton(t.hwnd, IDOK);
            } else {
                PressDialogButton(t.hwnd, IDCANCEL);
            }
        });
        int value = 0;
        INT_PTR result = 0;
        if (c.bank) {
            CBankNumberDlg dialog;
            // A starting value that no case types, so a refused number that was stored all the
            // same would show.
            dialog.m_bank = 5;
            result = dialog.DoModal();
            value = dialog.m_bank;
        } else {
            CPatchNumberDlg dialog;
            dialog.m_patch = 5;
            result = dialog.DoModal();
            value = dialog.m_patch;
        }
        EXPECT_EQ(result, c.accepted ? IDOK : IDCANCEL);
        EXPECT_EQ(value, c.accepted ? std::stoi(c.typed) : 5);
        EXPECT_EQ(m_messages.size(), c.accepted ? 0u : 1u) << "a refused number is said";
    }
}

} // namespace

namespace {

// A menu as the user sees it: each entry's text, "(grey)" after a disabled one, "(on)" after a checked one.
std::vector<std::string> MenuEntries(HMENU menu)
{
    std::vector<std::string> entries;
    // Entries are read by position, because separators have no command of their own to look up.
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char text[100] = "";
        GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        std::string entry = (state & MF_SEPARATOR) ? "-" : text;
        if (state & MF_GRAYED)
            entry += " (grey)";
        if (state & MF_CHECKED)
            entry += " (on)";
        entries.push_back(entry);
    }
    return entries;
}

// Queues a complete right click at a point of the tree. The menu comes up only when the input is
// played, so nothing can be checked straight after the call.
void RightClick(HWND tree, POINT p)
{
    ScriptedInput().MoveTo(tree, p.x, p.y).Press(VK_RBUTTON).Release(VK_RBUTTON);
}

} // namespace

TEST_F(InstrumentTreeDlgTest, TheContextMenuSelectsTheItemAndOffersWhatItAllows)
{
    std::vector<std::vector<std::string>> menus;
    std::vector<std::string> selectedAtMenu;
    // Filled in by the editor's step and used by the menu responder, which is called only after
    // that step has queued the clicks.
    HWND instrumentTree = nullptr;
    // Each menu is recorded; the instrument's "Export..." and the bank's "Drums" are chosen, the others left.
    SetPopupMenuResponder([&](HMENU menu, POINT) -> UINT {
        menus.push_back(MenuEntries(menu));
        // Read while the menu is coming up, so it shows that the right click selected the item
        // before the menu was built for it.
        selectedAtMenu.push_back(Label(instrumentTree, Next(instrumentTree, nullptr, TVGN_CARET)));
        const std::vector<std::string>& entries = menus.back();
        // At most one of the two entries stands in each menu: the instrument's has "Export..." and
        // the bank's has "Drums". Returning 0 leaves a menu without choosing.
        for (int i = 0; i < static_cast<int>(entries.size()); ++i)
            if (entries[static_cast<size_t>(i)] == "Export..." || entries[static_cast<size_t>(i)] == "Drums")
                return GetMenuItemID(menu, i);
        return 0;
    });
    const fs::path exported = m_dir / "synth.ins";
    SetFileDialogResponder([&](const FileDialogRequest& request) -> std::optional<std::string> {
        EXPECT_TRUE(request.save);
        EXPECT_EQ(request.title, "Export Instrument Definition");
        return exported.string();
    });
    Run({ [&](HWND dlg) {
        instrumentTree = Tree(dlg, TreeDlg::kInstrumentTree);
        HTREEITEM synth = Find(instrumentTree, { "Instruments", "Synth" });
        ::SendMessage(instrumentTree, TVM_ENSUREVISIBLE, 0,
                      reinterpret_cast<LPARAM>(
                          Find(instrumentTree, { "Instruments", "Synth", "Patch Names for Banks", "3 = Synth Bank" })));
        // Both points are taken before any click is queued and after the bank has been scrolled
        // into view, so that they refer to the same state of the tree.
        const POINT onSynth = Middle(instrumentTree, synth);
        const POINT onBank =
            Middle(instrumentTree,
                   Find(instrumentTree, { "Instruments", "Synth", "Patch Names for Banks", "3 = Synth Bank" }));
        RECT client {};
        ::GetClientRect(instrumentTree, &client);
        RightClick(instrumentTree, onSynth);
        // The pause keeps two clicks from being taken as a double click.
        ScriptedInput().Wait(1000);
        RightClick(instrumentTree, onBank);
        ScriptedInput().Wait(1000);
        RightClick(instrumentTree, POINT { 20, client.bottom - 5 }); // below the last item
    } });
    // TearDown does not remove this responder, which refers to locals of this test, so it is taken
    // out here.
    SetPopupMenuResponder({});
    ASSERT_EQ(menus.size(), 2u) << "no menu below the items";
    EXPECT_EQ(menus[0], (std::vector<std::string> { "New Instrument\tIns", "Delete\tDel", "Edit...\tF2", "-",
                                                    "Expand\tRight", "Expand All", "Collapse\tLeft", "Collapse All",
                                                    "-", "Export..." }));
    EXPECT_EQ(menus[1], (std::vector<std::string> { "New Patch Names for New Bank\tIns", "Delete\tDel", "Edit...\tF2",
                                                    "-", "Expand\tRight", "Expand All", "Collapse\tLeft",
                                                    "Collapse All", "-", "Drums" }));
    EXPECT_EQ(selectedAtMenu, (std::vector<std::string> { "Synth", "3 = Synth Bank" }));
    const std::string file = ReadAll(exported);
    // Only the instrument under the menu may be written, so the other one's section must be
    // missing from the file.
    EXPECT_NE(file.find("[Synth]"), std::string::npos) << file;
    EXPECT_EQ(file.find("[Drums]"), std::string::npos) << file;
    // The fixture sets the drum flag for Drums alone, so an entry for bank 3 can only come from
    // the choice in the bank's menu.
    EXPECT_NE(DumpDefinitions().find("D3,*=1"), std::string::npos) << "Drums turned on for the bank";
    EXPECT_EQ(InstrumentTree().folder, m_dir.string());
}
