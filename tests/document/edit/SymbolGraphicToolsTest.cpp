// The symbol and graphic tools: the symbol each palette button makes, and figures and symbols placed on a real
// score window's page pane by scripted mouse input, undone and redone to the file bytes before and after.
#include "document/CScoreWindowDoc.h"
#include "tests/app/ScoreWindowSupport.h"

#include <memory>
#include <new>
#include <vector>

#include "app/CToolFactory.h"
#include "edit/CGraphicTool.h"
#include "edit/CSymbolDlg.h"
#include "edit/CSymbolTool.h"
#include "foundation/CurrentTool.h"
#include "foundation/Geometry.h"
#include "foundation/ModifierKeys.h"
#include "items/CGraphic.h"
#include "items/CNoteMark.h"
#include "items/CSymbol.h"
#include "items/ItemShared.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/ScriptedInput.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPreferences.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "tests/support/ItemBuilders.h"

using namespace scorewin;

namespace {

// Runs CSymbolTool::SetUpSymbol on a bare symbol for each table row, without a document or window,
// and compares the kind, code, font, offsets and position it leaves. The checks in the loop are
// EXPECTs, so a failing row neither hides the later ones nor skips putting the global font symbol
// back at the end.
TEST(SymbolTool, EachPaletteButtonMakesItsSymbol)
{
    GetPreferences().SetDefaults();
    const FontSymbolChoice saved = CurrentFontSymbol();
    // Recognisable values in the current font symbol show which buttons draw on it: the font
    // symbol and dotted barline rows expect 'Z' in face 3, size 30, while the ornament row expects
    // the music font.
    CurrentFontSymbol().font = FontSpec { 3, 30, FontSpec::kItalic, 0 };
    CurrentFontSymbol().character = 'Z';
    const FontSpec music = GetDefaultFonts().music;
    const int label = GetDefaultFonts().label.face;
    MarkDesc trill;
    GetMarkDesc(3, &trill);
    MarkDesc accent;
    GetMarkDesc(15, &accent);
    struct Case {
        const char* name;
        int palette, button, index;
        BYTE kind;
        int code;
        int face, size;
        int16_t y;
        uint16_t pos;
        int16_t x;
    };
    // Each symbol starts at position 300 and is given the vertical offset -60. The mark rows keep
    // both, the barline drops the offset to 0, the single repeat moves to position 512 with offset
    // 120, and the double one to 1023 with 120 both vertically and horizontally.
    const Case cases[] = {
        { "font symbol", kToolGraphics, 5, 0, 0, 'Z', 3, 30, -60, 300, 0 },
        { "string number", kToolGuitar, 231, 2, 0, 222, music.face, music.size, -60, 300, 0 },
        { "fingering letter", kToolGuitar, 230, 3, 0, 'a', label, 9, -60, 300, 0 },
        { "ornament", kToolOrnaments, 3, 0, SymbolRecord::kNoteMark, trill.above, music.face, music.size, -60, 300, 0 },
        { "articulation", kToolArticulations, 15, 0, SymbolRecord::kNoteMark, accent.above, music.face, music.size, -60,
          300, 0 },
        { "jazz line", kToolJazz, 81, 0, SymbolRecord::kNoteMark, SymbolCharCode(GetPreferences().GetJazzWavySymbol()),
          music.face, music.size, -60, 300, 0 },
        { "dotted barline", kToolBarlines, 5, 0, SymbolRecord::kBarline, 'Z', 3, 30, 0, 300, 0 },
        { "single measure repeat", kToolBarlines, 6, 0, SymbolRecord::kMusicFont | SymbolRecord::kCentred, 141, 3, 30,
          120, 512, 0 },
        { "double measure repeat", kToolBarlines, 7, 0, SymbolRecord::kMusicFont | SymbolRecord::kCentred, 142, 3, 30,
          120, 1023, 120 },
    };
    for (const Case& c : cases) {
        // The symbol is constructed inside this buffer, which is aligned for a pointer, sized for
        // the object word plus the stored record, and zeroed afresh on each pass. It lives on the
        // stack, so the symbol must not be deleted.
        alignas(void*) BYTE memory[ItemRecord::kObjectWord + SymbolRecord::kStoredSize] {};
        auto* symbol = new (memory) CSymbol;
        symbol->SetPos(300);
        CSymbolTool::SetUpSymbol(symbol, c.palette, c.button, c.index, -60);
        EXPECT_EQ(symbol->GetKind(), c.kind) << c.name;
        EXPECT_EQ(symbol->GetCode(), c.code) << c.name;
        // The font is not compared for the two centred repeat signs, so the 3 and 30 in their rows
        // are only placeholders.
        if (c.kind != (SymbolRecord::kMusicFont | SymbolRecord::kCentred)) {
            EXPECT_EQ(symbol->GetFont().face, c.face) << c.name;
            EXPECT_EQ(symbol->GetFont().size, c.size) << c.name;
        }
        EXPECT_EQ(symbol->GetYOffset(), c.y) << c.name;
        EXPECT_EQ(symbol->GetPos(), c.pos) << c.name;
        EXPECT_EQ(symbol->GetXOffset(), c.x) << c.name;
    }
    CurrentFontSymbol() = saved;
}

// Opens a small score in a real window and drives the mouse tools on its page pane. The tools read
// the current tool, pen, modifier keys and hit state from globals, so the fixture copies these
// before each test and writes them back afterwards.
class SymbolGraphicTools : public ScoreWindowTest {
protected:
    void SetUp() override
    {
        ScoreWindowTest::SetUp();
        m_tool = CurrentTool();
        m_pen = GraphicsPen();
        m_keys = GetModifierKeys();
        m_hit = GetHitState();
        auto source = std::make_unique<CScoreWindowDoc>();
        source->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 3);
        source->GetEngraving().Set(EngravingRecord::kSystemsPerPage, 1);
        ASSERT_TRUE(source->GetScore()->BuildStructure(3, 2));
        source->LayoutAllPages(FALSE);
        doc = Open(*source, 2, 100);
        ASSERT_NE(doc, nullptr);
        pane = doc->GetView()->GetPagePane(0);
        doc->SetCursorBar(0, FALSE);
        doc->SetCurrentPane();
        pane->UpdateWindow();
    }
    void TearDown() override
    {
        CurrentTool() = m_tool;
        GraphicsPen() = m_pen;
        GetModifierKeys() = m_keys;
        GetHitState() = m_hit;
        // Input left over from a test that stopped early must not reach the next one.
        ScriptedInput().Clear();
        ScoreWindowTest::TearDown();
    }
    CScore& Score() { return *doc->GetScore(); }
    std::vector<CBarItem*> OfType(int t, int b, BYTE type)
    {
        std::vector<CBarItem*> found;
        for (CBarItem* rec : fixture::Records(*Score().GetTrackBar(t, b))) {
            if (rec->GetType() == type) {
                found.push_back(rec);
            }
        }
        return found;
    }
    // Converts a track, bar and position into the point a press is made at: x comes from the bar,
    // y from staff position 0.
    POINT At(int track, int bar, int pos)
    {
        Score().GetTrackBar(track, bar)->SetContext();
        const CStaff* staff = Score().GetLine(0)->GetStaff(track);
        return POINT { Score().GetBar(bar)->PosToX(pos), staff->StaffPosToY(0) };
    }
    // Presses at a place with the cursor there, follows the path and releases, as the page pane drives a tool.
    void Use(std::unique_ptr<CMouseTask> made, int track, int bar, int pos, const std::vector<POINT>& path)
    {
        ASSERT_NE(made, nullptr);
        auto* task = dynamic_cast<CDragTask*>(made.get());
        ASSERT_NE(task, nullptr);
        const POINT from = At(track, bar, pos);
        TrackOnPane(pane, *task, from, path);
        // The task stays owned by `made` until it proves undoable; only then does ownership pass
        // to the document's history. A drag that leaves nothing to undo is destroyed when `made`
        // goes out of scope.
        if (task->IsUndoable()) {
            made.release();
            doc->AddUndoTask(std::unique_ptr<CScoreTask>(task));
        }
    }
    // Sets every place field together so that no part of an earlier cursor position remains. Staff
    // and track get the same number.
    void PlaceCursor(int track, int bar, int pos)
    {
        CScoreCursor& cursor = doc->GetCursor();
        cursor.page = 0;
        cursor.line = 0;
        cursor.staff = static_cast<int16_t>(track);
        cursor.track = static_cast<int16_t>(track);
        cursor.bar = static_cast<int16_t>(bar);
        cursor.position = static_cast<uint16_t>(pos);
        cursor.time = 0;
        cursor.voice = 0;
        cursor.yOffset = -120;
    }

    CRecordingVesDoc* doc { nullptr };
    CPagePane* pane { nullptr };

private:
    CurrentToolRecord m_tool;
    GraphicsPenState m_pen;
    ModifierKeys m_keys;
    HitState m_hit;
};

// Draws an oval with a two-step drag, checks its stored fields, then compares whole saved files:
// Undo must give the bytes from before the drag and Redo those from after it.
TEST_F(SymbolGraphicTools, AnOvalIsDrawnOutByItsEndCornerAndUndone)
{
    const fixture::Bytes before = fixture::SaveToBytes(*doc);
    CurrentTool().tool = kToolGraphics;
    CurrentTool().paletteCell = GraphicRecord::kOval;
    GraphicsPen().thickness = 40;
    GraphicsPen().opacity = 1;
    PlaceCursor(1, 1, 200);
    const POINT from = At(1, 1, 200);
    Use(GetToolFactory().NewGraphicTool(doc, nullptr, 909), 1, 1, 200,
        { { from.x + 10, from.y + 4 }, { from.x + 30, from.y + 12 } });
    auto figures = OfType(1, 1, kGraphicItem);
    ASSERT_EQ(figures.size(), 1u);
    auto* oval = static_cast<CGraphic*>(figures[0]);
    EXPECT_EQ(oval->GetShape(), GraphicRecord::kOval);
    EXPECT_EQ(oval->GetField(GraphicRecord::kLineWidth), 40);
    EXPECT_EQ(oval->GetOptions() & GraphicRecord::kFilled, 0);
    // The end stays anchored to the starting bar and position 200; the size of the oval is held in
    // the end X and Y fields checked below.
    EXPECT_EQ(oval->GetEndBar(), 0);
    EXPECT_EQ(oval->GetEndPos(), 200);
    // The end corner followed the pointer: right of the start and below it.
    EXPECT_GT(oval->GetField(GraphicRecord::kEndX), 30);
    // The pointer ends 30 to the right and 12 down. Only lower bounds are checked, so the test
    // does not depend on the exact scale between the pane and the score.
    EXPECT_GT(oval->GetField(GraphicRecord::kEndY), oval->GetField(GraphicRecord::kStartY) + 30);
    EXPECT_EQ(oval->GetField(GraphicRecord::kStartY), Score().GetLine(0)->GetStaff(1)->YToOffset(from.y));
    const fixture::Bytes after = fixture::SaveToBytes(*doc);
    doc->UndoTask();
    EXPECT_EQ(fixture::SaveToBytes(*doc), before);
    doc->RedoTask();
    EXPECT_EQ(fixture::SaveToBytes(*doc), after);
}

// Drops the sign near position 100 and expects 512 with offset 120, the same result the palette
// table gives for button 6, this time through the factory, the drag and the document.
TEST_F(SymbolGraphicTools, AMeasureRepeatStandsInTheMiddleWhereverItIsDropped)
{
    CurrentTool().tool = kToolBarlines;
    CurrentTool().paletteCell = 6;
    PlaceCursor(0, 2, 100);
    const POINT from = At(0, 2, 100);
    Use(GetToolFactory().NewSymbolTool(doc, 916), 0, 2, 100, { { from.x + 20, from.y } });
    auto symbols = OfType(0, 2, kSymbolItem);
    ASSERT_EQ(symbols.size(), 1u);
    auto* sign = static_cast<CSymbol*>(symbols[0]);
    EXPECT_EQ(sign->GetCode(), 141);
    EXPECT_EQ(sign->GetPos(), 512);
    EXPECT_EQ(sign->GetYOffset(), 120);
}

} // namespace
