// What an edit repaints: each edit runs through the program's own paths (the view's command handler, or scripted
// mouse input on the page), the window then paints what the edit invalidated and nothing else, and the page must
// look exactly as the same page drawn whole afresh. Its Undo and Redo are held to the same. The fixture has notes on
// ledger lines above and below the staves, a chord and beamed eighths, so that heads, stems, ledger lines, beams
// and accidentals that an edit moves show when their old places are left on the screen.
#include "document/CScoreWindowDoc.h"
#include "tests/app/ScoreWindowSupport.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "draw/CurrentContext.h"
#include "edit/CTransposeDlg.h"
#include "edit/CTransposeTask.h"
#include "foundation/CurrentTool.h"
#include "foundation/ModifierKeys.h"
#include "items/CRawNote.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CDialog.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/ImageFile.h"
#include "platform/win/ScriptedInput.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPreferences.h"
#include "score/CSelect.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/ContextScope.h"
#include "tests/support/ItemBuilders.h"

using namespace scorewin;

namespace {

using fixture::HeadSpec;

constexpr UINT kClear = 57632;
constexpr UINT kUndo = 57643;
constexpr UINT kRedo = 57644;

// The natural pitch of a treble-clef line (0 the middle line, B4).
BYTE Natural(int line)
{
    static const int kSteps[] = { 0, 1, 3, 5, 6, 8, 10 };
    const int octave = line >= 0 ? line / 7 : -((6 - line) / 7);
    return static_cast<BYTE>(71 + 12 * octave + kSteps[line - 7 * octave]);
}

fixture::Bytes Quarter(int time, int pos, std::vector<int> lines, BYTE value = 3)
{
    fixture::NoteSpec spec { .time = static_cast<int16_t>(time), .pos = static_cast<uint16_t>(pos), .value = value };
    spec.heads.clear();
    for (int line : lines) {
        spec.heads.push_back(HeadSpec { .line = static_cast<int8_t>(line), .key = Natural(line) });
    }
    return fixture::Note(spec);
}

// A pane's client image, and where two of them differ.
struct Picture {
    int width { 0 };
    int height { 0 };
    std::vector<uint32_t> pixels;

    bool operator==(const Picture&) const = default;
};

Picture Capture(CWnd* wnd)
{
    RECT client;
    wnd->GetClientRect(&client);
    Picture picture { client.right, client.bottom, {} };
    CClientDC dc(wnd);
    CDC memory;
    HBITMAP bitmap = CreateImageBitmap(picture.width, picture.height);
    if (bitmap == nullptr || !memory.CreateCompatibleDC(&dc)) {
        DeleteObject(bitmap);
        return picture;
    }
    HGDIOBJ old = memory.SelectObject(bitmap);
    memory.BitBlt(0, 0, picture.width, picture.height, &dc, 0, 0, SRCCOPY);
    memory.SelectObject(old);
    const BitmapPixels px = GetBitmapPixels(bitmap);
    for (int y = 0; y < px.height; ++y) {
        for (int x = 0; x < px.width; ++x) {
            picture.pixels.push_back(px.bits[y * px.stride + x] & 0xFFFFFFu);
        }
    }
    DeleteObject(bitmap);
    return picture;
}

void SavePicture(const Picture& picture, const std::string& name)
{
    HBITMAP bitmap = CreateImageBitmap(picture.width, picture.height);
    const BitmapPixels px = GetBitmapPixels(bitmap);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            px.bits[y * px.stride + x] = 0xFF000000u | picture.pixels[static_cast<size_t>(y * picture.width + x)];
        }
    }
    const std::filesystem::path dir = std::filesystem::current_path() / "render";
    std::filesystem::create_directories(dir);
    SaveBitmapAsPng(bitmap, (dir / name).string().c_str());
    DeleteObject(bitmap);
}

// How many pixels differ and the rectangle that holds them.
std::string Difference(const Picture& a, const Picture& b)
{
    if (a.width != b.width || a.height != b.height) {
        return "sizes differ";
    }
    int count = 0;
    RECT box { a.width, a.height, -1, -1 };
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const size_t i = static_cast<size_t>(y * a.width + x);
            if (a.pixels[i] != b.pixels[i]) {
                ++count;
                box = RECT { std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x),
                             std::max<LONG>(box.bottom, y) };
            }
        }
    }
    return std::to_string(count) + " pixels differ within (" + std::to_string(box.left) + ", " +
           std::to_string(box.top) + ") - (" + std::to_string(box.right) + ", " + std::to_string(box.bottom) + ")";
}

class EditRepaint : public ScoreWindowTest {
protected:
    void SetUp() override
    {
        ScoreWindowTest::SetUp();
        m_tool = CurrentTool();
        m_keys = GetModifierKeys();
        m_transpose = CTransposeDlg::LastConfirmed();
        m_prefs.assign(GetPreferences().GetBlock(), GetPreferences().GetBlock() + CPreferences::kBlockSize);
        GetPreferences().SetDragChromatically(false);
        GetPreferences().SetAutoBeam(false);
        GetPreferences().SetPlayNotes(false);
        CurrentTool() = CurrentToolRecord {};
    }
    void TearDown() override
    {
        SetDialogResponder({});
        CurrentTool() = m_tool;
        GetModifierKeys() = m_keys;
        CTransposeDlg::LastConfirmed() = m_transpose;
        std::copy(m_prefs.begin(), m_prefs.end(), GetPreferences().GetBlock());
        ScriptedInput().Clear();
        ScoreWindowTest::TearDown();
    }

public:
    // Two systems of two measures on two staves. Track 0, measure 0: a quarter three ledger lines up, a chord,
    // four eighths beamed by the meter, one a B sharp; track 1, measure 0: a half note below the staff on
    // ledger lines and a half note in it; measure 1 of track 0 holds a quarter the relayout of measure 0 must
    // leave alone.
    void OpenFixture()
    {
        auto source = std::make_unique<CScoreWindowDoc>();
        source->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 2);
        source->GetEngraving().Set(EngravingRecord::kSystemsPerPage, 2);
        CScore& score = *source->GetScore();
        ASSERT_TRUE(score.BuildStructure(4, 2));
        source->LayoutAllPages(FALSE);
        fixture::NoteSpec sharp { .time = 1200, .pos = 660, .value = 4 };
        sharp.heads = { HeadSpec { .line = 0, .key = 72 } };
        fixture::AddTrackItems(score, 0, 0,
                               { Quarter(0, 60, { 10 }), Quarter(480, 300, { -2, 2 }), Quarter(960, 540, { -4 }, 4),
                                 fixture::Note(sharp), Quarter(1440, 780, { 3 }, 4), Quarter(1680, 900, { 1 }, 4) });
        fixture::AddTrackItems(score, 1, 0, { Quarter(0, 60, { -11 }, 2), Quarter(960, 540, { 0 }, 2) });
        fixture::AddTrackItems(score, 0, 1, { Quarter(0, 60, { 1 }) });
        ASSERT_TRUE(score.GetTrackBar(0, 0)->AutoBeamVoice(0));
        doc = Open(*source, 2, 100, 600, 800);
        ASSERT_NE(doc, nullptr);
        pane = doc->GetView()->GetPagePane(0);
        doc->SetCursorBar(0, FALSE);
        doc->SetCurrentPane();
        RedrawWhole();
    }

    CScore& Score() { return *doc->GetScore(); }
    CTrkBar* TrkBar(int track, int bar) { return Score().GetTrackBar(track, bar); }
    std::vector<CRawNote*> Notes(int track, int bar)
    {
        std::vector<CRawNote*> notes;
        for (CBarItem* rec : TrkBar(track, bar)->LiveItems()) {
            if (rec->IsNoteOrRaw()) {
                notes.push_back(static_cast<CRawNote*>(rec));
            }
        }
        return notes;
    }
    void Select(int track, int bar, const std::vector<size_t>& which)
    {
        const std::vector<CRawNote*> notes = Notes(track, bar);
        for (size_t i : which) {
            doc->GetSelection()->SelectItem(notes.at(i), CSelect::kWholeItem, TrkBar(track, bar));
        }
    }
    // The place of a step of a staff at a measure position, in the pane.
    POINT At(int track, int bar, int pos, int step)
    {
        CContextScope context;
        TrkBar(track, bar)->SetContext();
        const CStaff* staff = Score().GetBar(bar)->GetLine()->GetStaff(track);
        return POINT { Score().GetBar(bar)->PosToX(pos), staff->StaffPosToY(step) };
    }
    // The middle of a note's first head, in the pane.
    POINT HeadCentre(int track, int bar, size_t note)
    {
        CContextScope context;
        TrkBar(track, bar)->SetContext();
        CRect head;
        Notes(track, bar).at(note)->GetPartRect(&head, 0);
        return head.CenterPoint();
    }
    int Space() { return Score().GetBar(0)->GetLine()->GetStaff(0)->GetSpace(); }

    void Command(UINT id)
    {
        doc->GetView()->SendMessage(WM_COMMAND, id, 0);
        apptest::Pump();
    }
    void RedrawWhole()
    {
        pane->RedrawAll();
        apptest::Pump();
    }
    // Runs one step from a correctly drawn page: the page afterwards must be the page drawn whole afresh.
    void Check(const std::string& name, const std::function<void()>& edit)
    {
        RedrawWhole();
        const Picture before = Capture(pane);
        const int steps = doc->GetHistory().GetPosition();
        edit();
        apptest::Pump();
        ASSERT_NE(doc->GetHistory().GetPosition(), steps) << name << ": the edit made or moved no undo step";
        const Picture painted = Capture(pane);
        RedrawWhole();
        const Picture fresh = Capture(pane);
        ASSERT_FALSE(before == fresh) << name << ": the edit changed nothing on the page";
        EXPECT_TRUE(painted == fresh) << name << ": " << Difference(painted, fresh);
        if (painted != fresh) {
            SavePicture(before, "edit-repaint-" + name + "-before.png");
            SavePicture(painted, "edit-repaint-" + name + "-painted.png");
            SavePicture(fresh, "edit-repaint-" + name + "-fresh.png");
        }
    }

    CRecordingVesDoc* doc { nullptr };
    CPagePane* pane { nullptr };

private:
    CurrentToolRecord m_tool;
    ModifierKeys m_keys;
    TransposeSettings m_transpose;
    std::vector<BYTE> m_prefs;
};

TEST_F(EditRepaint, EveryEditItsUndoAndItsRedoRepaintWhatTheyChanged)
{
    struct Row {
        const char* name;
        std::function<void(EditRepaint&)> edit;
    };
    // Each edit touches one item, so that what comes with it (a beam, the other stems under it, ledger lines,
    // accidentals) is not covered by the item's own area.
    const auto transpose = [](int up, int index) {
        return [=](EditRepaint& t) {
            CTransposeDlg::LastConfirmed() =
                TransposeSettings { .diatonic = 1, .up = static_cast<BYTE>(up), .diatonicIndex = 5 };
            SetDialogResponder([](const DialogTurn& turn) { PressDialogButton(turn.hwnd, IDOK); });
            t.Select(0, 0, { static_cast<size_t>(index) });
            t.Command(CTransposeTask::kCommand);
        };
    };
    const Row rows[] = {
        // Down a sixth: the note on ledger lines comes into the staff.
        { "transpose-ledger", transpose(0, 0) },
        // Up a sixth: the beam over the eighths turns and their stems change length.
        { "transpose-beamed", transpose(1, 5) },
        { "clear",
          [](EditRepaint& t) {
              t.Select(0, 0, { 3 });
              t.Command(kClear);
          } },
        { "chord-head",
          [](EditRepaint& t) {
              // A quick-entry click above the chord, at its time, adds a head four ledger lines up.
              CurrentTool().tool = kToolNotes;
              CurrentTool().entryMode = kToolNotes;
              CurrentTool().noteValue = 3;
              const POINT at = t.At(0, 0, 300, 13);
              ScriptedInput().MoveTo(t.pane->m_hWnd, at.x, at.y).Click(t.pane->m_hWnd, at.x, at.y).Run();
          } },
        { "note-drag",
          [](EditRepaint& t) {
              // The last eighth dragged up four spaces with the selection tool: the beam turns.
              CurrentTool().tool = kToolSelect;
              const POINT from = t.HeadCentre(0, 0, 5);
              const POINT to { from.x, from.y - 4 * t.Space() };
              ScriptedInput().MoveTo(t.pane->m_hWnd, from.x, from.y).Drag(t.pane->m_hWnd, from, to, 8).Run();
          } },
    };
    for (const Row& row : rows) {
        OpenFixture();
        const std::string name = row.name;
        Check(name, [&] { row.edit(*this); });
        Check(name + "-undo", [&] { Command(kUndo); });
        Check(name + "-redo", [&] { Command(kRedo); });
        CurrentTool() = CurrentToolRecord {};
        doc->GetFrame()->ShowWindow(SW_HIDE);
    }
}

TEST_F(EditRepaint, ARedrawnMeasureShowsWhatItHoldsWithoutThePagesOwnPaint)
{
    OpenFixture();
    pane->SetCaretEnabled(TRUE);
    pane->ToggleCaret();
    ASSERT_TRUE(doc->IsCaretDrawn());
    // Buffered: a note removed behind the window's back is gone once the measure is drawn afresh, and the page
    // looks as it does drawn whole.
    const Picture before = Capture(pane);
    Notes(0, 0).at(0)->Delete();
    pane->ValidateRect(nullptr);
    pane->RedrawBar(TrkBar(0, 0), 0, TRUE);
    EXPECT_FALSE(doc->IsCaretDrawn()) << "the caret goes before the measure is drawn";
    const Picture painted = Capture(pane);
    RedrawWhole();
    const Picture fresh = Capture(pane);
    ASSERT_FALSE(before == fresh);
    EXPECT_TRUE(painted == fresh) << Difference(painted, fresh);

    // Unbuffered from a time on: over a blanked measure only the items from that time come back.
    RECT bar;
    {
        CContextScope context;
        TrkBar(0, 0)->SetContext();
        Score().GetBar(0)->GetBarRect(bar);
    }
    bar.top -= 6 * Space();
    bar.bottom += 6 * Space();
    {
        CClientDC dc(pane);
        dc.FillSolidRect(&bar, RGB(255, 255, 255));
    }
    const POINT early = HeadCentre(0, 0, 0); // the chord at 480, now the first note
    const POINT late = HeadCentre(0, 0, 1);  // the eighth at 960
    pane->RedrawBar(TrkBar(0, 0), 960, FALSE);
    const Picture partial = Capture(pane);
    auto at = [&](POINT p) { return partial.pixels[static_cast<size_t>(p.y * partial.width + p.x)]; };
    EXPECT_EQ(at(early), 0xFFFFFFu) << "an item before the time is not drawn";
    EXPECT_NE(at(late), 0xFFFFFFu) << "an item from the time on is drawn";

}

} // namespace
