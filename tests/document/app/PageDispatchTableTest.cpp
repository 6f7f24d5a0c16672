// The page pane's clicks over a real page: what lies under the mouse (a chord with an accidental, a rest, a measure
// text, a tempo mark, an ottava over two measures, a page text, a bracket, the title, a barline, a staff's
// edge and name) found by the mouse-over, and what each tool and cell then asks of the tool factory and the
// document. Also the edits a click makes at once: Shift-extension, the eraser's places, parentheses and the measure
// mark with their undo steps.
#include "document/CScoreWindowDoc.h"
#include "tests/app/ScoreWindowSupport.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/CPageEdit.h"
#include "app/CPageHitTest.h"
#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawDCScope.h"
#include "foundation/ClickCount.h"
#include "foundation/CurrentTool.h"
#include "foundation/ModifierKeys.h"
#include "items/CKeySig.h"
#include "items/CPageText.h"
#include "items/CRawNote.h"
#include "items/NoteRecord.h"
#include "items/TempoRecord.h"
#include "items/TextRecord.h"
#include "platform/win/ScriptedInput.h"
#include "score/BarRecord.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScoreArray.h"
#include "score/CSelect.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ContextScope.h"
#include "score/StaffRecord.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/RecordingToolFactory.h"

using namespace scorewin;

namespace {

// A measure text at a position of a measure.
fixture::Bytes MeasureText(uint16_t pos)
{
    fixture::Bytes b = fixture::PageText(0, "Dolce", 0);
    b[ItemRecord::kType] = kTextItem;
    b[TextRecord::kTextFlags] =
        static_cast<BYTE>(TextRecord::kSingleRun | (TextRecord::kMeasureText << TextRecord::kKindShift));
    StoreI32(b.data() + TextRecord::kXOffset, 0);
    StoreI32(b.data() + TextRecord::kYOffset, 0);
    StoreU16(b.data() + BarItemRecord::kPos, pos);
    return b;
}

// Two tracks joined by a bracket, two measures a system: a chord whose lower head has a sharp and a rest in the
// first measure of track 0, a measure text in its second, a tempo mark of the first measure, an ottava of
// track 1 from measure 2 into measure 3, a page text and the default title.
std::unique_ptr<CVesDoc> FixturePage()
{
    auto doc = std::make_unique<CScoreWindowDoc>();
    doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 2);
    doc->GetEngraving().Set(EngravingRecord::kSystemsPerPage, 2);
    CScore* score = doc->GetScore();
    score->BuildStructure(4, 2);
    fixture::NoteSpec chord;
    chord.pos = 200;
    chord.value = 3;
    chord.heads = { fixture::HeadSpec { .line = -2, .key = 61, .accidental = 3, .accShown = true },
                    fixture::HeadSpec { .line = 2, .key = 67 } };
    fixture::NoteSpec rest;
    rest.type = kRestItem;
    rest.time = 960;
    rest.pos = 700;
    fixture::AddTrackItems(*score, 0, 0, { fixture::Note(chord), fixture::Note(rest) });
    fixture::AddTrackItems(*score, 0, 1, { MeasureText(500) });
    fixture::Bytes tempo = fixture::Tempo(0, 120);
    tempo[TempoRecord::kMarkFlags] |= 0x02; // the metronome figure shown
    tempo[TempoRecord::kGlyphSize] = 24;
    StoreU16(tempo.data() + BarItemRecord::kPos, 600);
    fixture::AddBarItem(*score->GetBar(0), tempo);
    score->AddOttava(2, 300, 3, 800, 1, CScore::OttavaSpec {});
    fixture::AddPageText(*score, fixture::PageText(0, "Page text", 0));
    for (int l = 0; l < score->GetLineCount(); ++l)
        score->GetLine(l)->AddBracket(2, 0, 1);
    return doc;
}

class PageDispatchTable : public ScoreWindowTest {
protected:
    void SetUp() override
    {
        ScoreWindowTest::SetUp();
        m_tool = CurrentTool();
        m_keys = GetModifierKeys();
        SetToolFactory(&factory);
        auto source = FixturePage();
        doc = Open(*source, 2, 100, 700, 900);
        ASSERT_NE(doc, nullptr);
        score = doc->GetScore();
        pane = doc->GetView()->GetPagePane(0);
        doc->SetCursorBar(0, FALSE);
        doc->SetCurrentPane();
        pane->UpdateWindow();
        FindTargets();
    }
    void TearDown() override
    {
        SetToolFactory(nullptr);
        CurrentTool() = m_tool;
        GetModifierKeys() = m_keys;
        g_clickCount = 1;
        ScoreWindowTest::TearDown();
    }

    // The area of an item (one part of it) as the pane draws it.
    RECT AreaOf(CBarItem* item, CTrkBar* trkBar, CBar* bar, int16_t part = kWholeItemPart)
    {
        const CContextScope keep;
        CClientDC dc(pane);
        CDrawDCScope drawing(&dc);
        Current().artist->SetZoom(doc->GetZoom());
        score->GetPage(0)->SetContext();
        score->GetPage(0)->SetCurrentRect();
        if (trkBar != nullptr)
            trkBar->SetContext();
        else {
            bar->SetContext();
            Current().track = nullptr;
            Current().trkBar = nullptr;
        }
        item->PrepareDraw();
        CRect r;
        if (part == kWholeItemPart)
            item->GetRect(&r);
        else
            item->GetPartRect(&r, part);
        r.NormalizeRect();
        return r;
    }
    static POINT Centre(const RECT& r) { return POINT { (r.left + r.right) / 2, (r.top + r.bottom) / 2 }; }
    // The first point of a scan over an area (step 1) whose mouse-over finds what the predicate asks for.
    template <class Pred> bool Scan(const RECT& area, Pred pred, POINT& found)
    {
        UseTool(kToolSelect);
        for (int y = area.top; y <= area.bottom; ++y)
            for (int x = area.left; x <= area.right; ++x) {
                pane->OnMouseOver(x, y, 0);
                if (pred(pane->GetHover())) {
                    found = POINT { x, y };
                    return true;
                }
            }
        return false;
    }
    CBarItem* ItemOf(int track, int bar, BYTE type, int nth = 0)
    {
        for (CBarItem* item : score->GetTrackBar(track, bar)->LiveItems())
            if (item->GetType() == type && nth-- == 0)
                return item;
        return nullptr;
    }

    void FindTargets()
    {
        CTrkBar* first = score->GetTrackBar(0, 0);
        chord = ItemOf(0, 0, kNoteItem);
        ASSERT_NE(chord, nullptr);
        targets["head"] = Centre(AreaOf(chord, first, nullptr, 1));
        targets["rest"] = Centre(AreaOf(ItemOf(0, 0, kRestItem), first, nullptr));
        targets["text"] = Centre(AreaOf(ItemOf(0, 1, kTextItem), score->GetTrackBar(0, 1), nullptr));
        CBarItem* tempo = static_cast<CBarItem*>(score->GetBar(0)->GetItems()->GetAt(1));
        for (int i = 0; i < score->GetBar(0)->GetItems()->GetCount(); ++i) {
            auto* item = static_cast<CBarItem*>(score->GetBar(0)->GetItems()->GetAt(i));
            if (item->GetType() == kTempoItem)
                tempo = item;
        }
        targets["tempo"] = Centre(AreaOf(tempo, nullptr, score->GetBar(0)));
        ottavaStart = ItemOf(1, 2, kOttavaItem);
        ottavaSecond = ItemOf(1, 3, kOttavaItem);
        ASSERT_NE(ottavaSecond, nullptr);
        const RECT second = AreaOf(ottavaSecond, score->GetTrackBar(1, 3), nullptr);
        targets["ottava"] = POINT { (second.left + second.right) / 2, second.top + 1 };
        CStaff* staff0 = score->GetLine(0)->GetStaffArray()->GetStaff(0);
        CStaff* staff1 = score->GetLine(0)->GetStaffArray()->GetStaff(1);
        RECT s0;
        RECT s1;
        staff0->GetStaffRect(s0);
        staff1->GetStaffRect(s1);
        RECT system;
        score->GetLine(0)->GetLineRect(system);
        const int mid = (s0.top + s0.bottom) / 2;
        targets["edge"] = POINT { system.left, mid };
        targets["name"] = POINT { system.left - score->GetLine(0)->GetBracketIndent() - 10, mid };
        CBar* bar0 = score->GetBar(0);
        targets["barline"] = POINT { bar0->GetRight(), mid };
        targets["empty"] = POINT { (bar0->GetLeft() + bar0->GetRight()) / 2 + 3, s0.bottom - 1 };
        auto kindIs = [](int16_t kind) { return [kind](const PageHitResult& r) { return r.hit.hoverKind == kind; }; };
        POINT p {};
        ASSERT_TRUE(Scan(RECT { system.left - 40, mid, system.left - 1, mid }, kindIs(kHoverBracket), p));
        targets["bracket"] = p;
        const RECT lower = AreaOf(chord, first, nullptr, 0);
        const int headY = (lower.top + lower.bottom) / 2;
        ASSERT_TRUE(Scan(
            RECT { lower.left - 30, headY, lower.left, headY },
            [](const PageHitResult& r) { return r.hit.hitPart == kHitAccidental; }, p));
        targets["accidental"] = p;
        RECT area;
        score->GetPage(0)->GetAreaRect(area);
        ASSERT_TRUE(
            Scan(RECT { (area.left + area.right) / 2 - 10, area.top, (area.left + area.right) / 2 + 10, area.top + 20 },
                 kindIs(kHoverTitle), p));
        targets["title"] = p;
        for (int i = 0; i < score->GetPageTextCount(); ++i) {
            const CContextScope keep;
            CClientDC dc(pane);
            CDrawDCScope drawing(&dc);
            Current().artist->SetZoom(doc->GetZoom());
            score->GetPage(0)->SetContext();
            score->GetPage(0)->SetCurrentRect();
            Current().line = nullptr;
            Current().bar = nullptr;
            Current().staff = nullptr;
            CRect r;
            score->GetPageText(i)->GetRect(&r);
            r.NormalizeRect();
            targets["page text"] = Centre(r);
        }
    }

    void UseTool(uint16_t tool, int16_t cell = 0, int16_t entryMode = 0)
    {
        CurrentTool().tool = tool;
        CurrentTool().paletteCell = cell;
        CurrentTool().entryMode = entryMode;
    }

    // Mouse-over then click at a target; what the factory was asked for and the commands sent, in order.
    std::string ClickAt(const std::string& target, int clicks = 1, ModifierKeys keys = {})
    {
        factory.calls.clear();
        doc->commands.clear();
        doc->holdCommands = true;
        const POINT p = targets.at(target);
        GetModifierKeys() = keys;
        pane->OnMouseOver(p.x, p.y, 0);
        g_clickCount = clicks;
        pane->OnClick(p.x, p.y, 0);
        g_clickCount = 1;
        GetModifierKeys() = ModifierKeys {};
        std::string out;
        for (const auto& call : factory.calls)
            out += (out.empty() ? "" : " ") + call.className +
                   (call.command != 0 ? " " + std::to_string(call.command) : "") + (call.withItem ? "+item" : "");
        for (UINT command : doc->commands)
            out += (out.empty() ? "=" : " =") + std::to_string(command);
        doc->holdCommands = false;
        return out;
    }
    int16_t HoverKindAt(const std::string& target)
    {
        UseTool(kToolSelect);
        const POINT p = targets.at(target);
        pane->OnMouseOver(p.x, p.y, 0);
        return pane->GetHoverHit().hoverKind;
    }
    void ClearSelection() { doc->GetSelection()->Clear(); }

    RecordingToolFactory factory;
    CRecordingVesDoc* doc { nullptr };
    CScore* score { nullptr };
    CPagePane* pane { nullptr };
    CBarItem* chord { nullptr };
    CBarItem* ottavaStart { nullptr };
    CBarItem* ottavaSecond { nullptr };
    std::map<std::string, POINT> targets;

private:
    CurrentToolRecord m_tool;
    ModifierKeys m_keys;
};

TEST_F(PageDispatchTable, TheMouseOverFindsEachKindOfTarget)
{
    const std::map<std::string, int16_t> kinds = {
        { "head", kHoverBarItem },  { "accidental", kHoverBarItem }, { "rest", kHoverBarItem },
        { "text", kHoverBarItem },  { "ottava", kHoverBarItem },     { "page text", kHoverBarItem },
        { "tempo", kHoverBarPart }, { "barline", kHoverBarPart },    { "bracket", kHoverBracket },
        { "name", kHoverTrack },    { "edge", kHoverStaff },         { "title", kHoverTitle },
        { "empty", kHoverNothing },
    };
    for (const auto& [target, kind] : kinds)
        EXPECT_EQ(HoverKindAt(target), kind) << target;
    HoverKindAt("head");
    EXPECT_EQ(pane->GetHover().item, chord);
    EXPECT_EQ(pane->GetHoverHit().hitPart, kHitHead);
    HoverKindAt("ottava");
    EXPECT_TRUE(pane->GetHoverHit().secondOttava);
    EXPECT_EQ(pane->GetHover().dragObject, ottavaStart);
    EXPECT_EQ(pane->GetHover().partnerBar, 2);
    HoverKindAt("tempo");
    EXPECT_EQ(pane->GetHoverHit().hitPart, CPageHitTest::kMeasureItemPart);
    EXPECT_EQ(pane->GetHoverHit().itemType, kTempoItem);
}

// A key change at the start of a system whose start shows that key already is not drawn, and is not there to be
// hit either: over the first note of its measure the mouse finds the note, which a click then takes.
TEST_F(PageDispatchTable, AKeyChangeTheSystemStartShowsLeavesItsPlaceToTheNote)
{
    fixture::NoteSpec quarter;
    quarter.pos = 0;
    quarter.value = 3;
    fixture::AddTrackItems(*score, 0, 2, { fixture::Note(quarter) });
    score->GetTrackBar(0, 2)->SetContext();
    ASSERT_NE(score->GetTrackBar(0, 2)->SetKeySignature(2, 0, false, 0, false), nullptr);
    score->CarryStartSignatures();
    doc->LayoutAllPages(FALSE);
    pane->Invalidate();
    pane->UpdateWindow();
    CBarItem* key = ItemOf(0, 2, kKeySigItem);
    CBarItem* note = ItemOf(0, 2, kNoteItem);
    ASSERT_TRUE(key != nullptr && note != nullptr);
    ASSERT_EQ(score->GetBar(2)->GetLine()->GetFirstBar(), 2);
    ASSERT_TRUE(score->GetBar(2)->IsShownBySystemStart(*static_cast<CKeySig*>(key), 0));
    const RECT head = AreaOf(note, score->GetTrackBar(0, 2), nullptr, 0);
    const int y = (head.top + head.bottom) / 2;
    POINT found {};
    EXPECT_FALSE(Scan(RECT { score->GetBar(2)->GetLeft(), y, head.right, y },
                      [&](const PageHitResult& r) { return r.item == key; }, found))
        << "the key change is hit at " << found.x << "," << found.y;
    targets["first note"] = Centre(head);
    EXPECT_EQ(HoverKindAt("first note"), kHoverBarItem);
    EXPECT_EQ(pane->GetHover().item, note);
}

TEST_F(PageDispatchTable, EachToolAndCellOverThePage)
{
    struct Row {
        const char* target;
        uint16_t tool;
        int16_t cell;
        int16_t mode;
        const char* expected;
        int clicks { 1 };
        ModifierKeys keys {};
    };
    const ModifierKeys ctrl { .ctrl = true };
    const Row rows[] = {
        // The selection tool: the item's own drag, the measure's for its parts, the drags of the system's edges.
        { "head", kToolSelect, 0, 0, "NewDragTask#903+item =4331" },
        { "rest", kToolSelect, 0, 0, "NewDragTask#903+item" },
        { "text", kToolSelect, 0, 0, "NewDragTask#0+item" },
        { "page text", kToolSelect, 0, 0, "NewDragTask#0+item" },
        { "ottava", kToolSelect, 0, 0, "NewDragTask#0+item" },
        { "tempo", kToolSelect, 0, 0, "NewDragTask#5+item" },
        { "bracket", kToolSelect, 0, 0, "CDragBracket 4900+item" },
        { "name", kToolSelect, 0, 0, "NewDragTask#0+item" },
        { "edge", kToolSelect, 0, 0, "NewDragTask#0+item" },
        { "title", kToolSelect, 0, 0, "CDragTitleItem#0 4900" },
        { "empty", kToolSelect, 0, 0, "=4337" },
        // A double click edits the item (a tempo mark asks for its dialog) and starts no drag.
        { "tempo", kToolSelect, 0, 0, "=34006", 2 },
        { "head", kToolSelect, 0, 0, "", 2, ctrl },
        // The eraser.
        { "accidental", kToolEraser, 0, 0, "=4200" },
        { "head", kToolEraser, 0, 0, "=4207" },
        { "rest", kToolEraser, 0, 0, "=4207" },
        { "ottava", kToolEraser, 0, 0, "=4207" },
        { "tempo", kToolEraser, 0, 0, "=4207" },
        { "text", kToolEraser, 0, 0, "=4207" },
        { "barline", kToolEraser, 0, 0, "=4201" },
        { "page text", kToolEraser, 0, 0, "=4205" },
        { "bracket", kToolEraser, 0, 0, "=4202" },
        { "edge", kToolEraser, 0, 0, "=4206" },
        { "name", kToolEraser, 0, 0, "" },
        { "empty", kToolEraser, 0, 0, "" },
        // Scale: an item selected, else the staff under the point.
        { "head", kToolScale, 0, 0, "=4313" },
        { "empty", kToolScale, 0, 0, "=4334" },
        // Notes.
        { "empty", kToolNotes, 0, kEntryRest, "CNoteTool 6620 =4331" },
        { "head", kToolNotes, 0, kEntryRest, "CNoteTool 6620+item =4331" },
        { "empty", kToolNotes, 0, kToolNotes, "CQuickNote" },
        { "head", kToolNotes, 22, kEntryAccidental, "=4000" },
        { "empty", kToolNotes, 22, kEntryAccidental, "" },
        // Dynamics, groups, marks, heads.
        { "empty", kToolDynamics, 3, 0, "CDynamicTool 904" },
        { "empty", kToolDynamics, 14, 0, "CCrescTool 904" },
        { "head", kToolGroups, 13, 0, "CHarpTool 4907+item =4331" },
        { "empty", kToolGroups, 8, 0, "CGroupTool 4325 =4331" },
        { "empty", kToolGroups, 15, 0, "CGroupTool 4324 =4331" },
        { "empty", kToolGroups, 1, 0, "" },
        { "head", kToolGroups, 1, 0, "=35300" },
        { "head", kToolOrnaments, 0, 0, "CMarkTool 4007+item" },
        { "empty", kToolArticulations, 0, 0, "CSymbolTool 4009" },
        { "empty", kToolJazz, 10, 0, "" },
        { "head", kToolHeads, 0, 0, "=4903" },
        { "head", kToolTablature, 0, 0, "=4904" },
        // Graphics, capture, text, clefs, staves, barlines, quantize, guitar, expressions, chords.
        { "empty", kToolGraphics, 0, 0, "CGraphicTool 909" },
        { "empty", kToolGraphics, 5, 0, "" },
        { "empty", kToolCapture, 0, 0, "" },
        { "text", kToolText, 0, 0, "CTextTask+item" },
        { "empty", kToolClefs, 0, 0, "CClefTool 914 =4332" },
        { "empty", kToolStaves, 2, 0, "=4312" },
        { "empty", kToolStaves, 8, 0, "CBracketTool 4003" },
        { "empty", kToolBarlines, 8, 0, "CDragEnding 4901" },
        { "empty", kToolBarlines, 6, 0, "CSymbolTool 4009" },
        { "empty", kToolBarlines, 1, 0, "CBarlineTool 916" },
        { "empty", kToolQuantize, 0, 0, "" },
        { "head", kToolGuitar, 232, 0, "CBendTool 918+item" },
        { "head", kToolGuitar, 0, 0, "CMarkTool 4007+item" },
        // The built-in library's first entry, handed to the tool as its record.
        { "empty", kToolExpressions, 0, 0, "CExprTool 919+item" },
        { "empty", kToolChords, 0, 0, "CChordTool 920" },
        // Select-instead: a tool over an item it does not work on drags the item with the selection tool.
        { "tempo", kToolClefs, 0, 0, "NewDragTask#5+item" },
    };
    for (const Row& row : rows) {
        ClearSelection();
        UseTool(row.tool, row.cell, row.mode);
        EXPECT_EQ(ClickAt(row.target, row.clicks, row.keys), row.expected)
            << row.target << " tool " << row.tool << " cell " << row.cell << " clicks " << row.clicks;
        EXPECT_EQ(CurrentTool().tool, row.tool) << "a remembered tool comes back";
        // Each row starts with no text being typed (the next click would only end that edit).
        pane->EndTextEdit();
    }
}

// A click while a text is being typed only ends the edit and leaves the selection tool current.
TEST_F(PageDispatchTable, AClickWhileTypingOnlyEndsTheEdit)
{
    UseTool(kToolText);
    ASSERT_EQ(ClickAt("empty"), "CTextTask");
    ASSERT_TRUE(pane->HasTextTask());
    UseTool(kToolClefs);
    EXPECT_EQ(ClickAt("empty"), "");
    EXPECT_FALSE(pane->HasTextTask());
    EXPECT_EQ(CurrentTool().tool, kToolSelect);
    UseTool(kToolClefs);
    EXPECT_EQ(ClickAt("empty"), "CClefTool 914 =4332") << "the click after works as usual";
}

TEST_F(PageDispatchTable, TheEraserWorksOnTheRightPlaces)
{
    UseTool(kToolEraser);
    ClickAt("accidental");
    EXPECT_TRUE(chord->IsSelected(CSelect::kWholeItem)) << "the note joins the selection for its accidental";
    EXPECT_EQ(doc->GetSelection()->GetItemCount(), 1);

    ClearSelection();
    ClickAt("ottava");
    EXPECT_EQ(doc->GetCursor().bar, 2) << "the second piece is erased through the pair's start";
}

TEST_F(PageDispatchTable, ShiftClickSelectsTheItemAloneOrTheRangeBetweenTheEnds)
{
    CSelect* selection = doc->GetSelection();
    UseTool(kToolSelect);
    ClearSelection();
    // With nothing selected, Shift on an item goes on to the item's drag, which selects it.
    EXPECT_EQ(ClickAt("rest", 1, ModifierKeys { .shift = true }), "NewDragTask#903+item");
    // The extension itself with nothing selected takes the hit item alone.
    HoverKindAt("rest");
    CPageEdit::ExtendSelection(*doc, pane->GetHover(), { 0, 0, 0 }, pane->GetHoverRecord());
    EXPECT_EQ(selection->GetItemCount(), 1);
    EXPECT_FALSE(chord->IsSelected(CSelect::kWholeItem));

    // A click on the rest sets the anchor there; Shift on the chord before it selects back to it.
    ClickAt("rest");
    ClearSelection();
    selection->SelectItem(ItemOf(0, 0, kRestItem), CSelect::kWholeItem, score->GetTrackBar(0, 0));
    EXPECT_EQ(ClickAt("head", 1, ModifierKeys { .shift = true }), "");
    EXPECT_TRUE(chord->IsSelected(CSelect::kWholeItem));
    EXPECT_TRUE(ItemOf(0, 0, kRestItem)->IsSelected(CSelect::kWholeItem));
    EXPECT_EQ(selection->GetItemCount(), 2);
}

TEST_F(PageDispatchTable, ParenthesesAndTheMeasureMarkAreUndoableAndMarkTheDocument)
{
    CTrkBar* first = score->GetTrackBar(0, 0);
    const fixture::Bytes before(reinterpret_cast<const BYTE*>(first->GetItemBuffer()),
                                reinterpret_cast<const BYTE*>(first->GetItemBuffer()) + first->GetByteCount());
    doc->SetModified(false);
    UseTool(kToolGroups, 12);
    EXPECT_EQ(ClickAt("head"), "");
    auto* note = static_cast<CRawNote*>(ItemOf(0, 0, kNoteItem));
    // The target is the upper head.
    const int head = 1;
    EXPECT_NE(LoadU8(note->GetHead(head) + HeadRecord::kTies) & HeadRecord::kHeadParens, 0);
    EXPECT_TRUE(doc->IsModified());
    doc->UndoTask();
    CTrkBar* undone = score->GetTrackBar(0, 0);
    const fixture::Bytes after(reinterpret_cast<const BYTE*>(undone->GetItemBuffer()),
                               reinterpret_cast<const BYTE*>(undone->GetItemBuffer()) + undone->GetByteCount());
    EXPECT_EQ(after, before) << "undo gives the track measure back byte for byte";

    // Ctrl-click on a barline marks the measure and the document.
    doc->SetModified(false);
    const BYTE flags = score->GetBar(0)->GetFlagsB();
    UseTool(kToolSelect);
    EXPECT_EQ(ClickAt("barline", 1, ModifierKeys { .ctrl = true }), "");
    EXPECT_EQ(score->GetBar(0)->GetFlagsB(), flags ^ BarRecord::kUserMark);
    EXPECT_TRUE(doc->IsModified()) << "closing must ask to save the change";
    doc->UndoTask();
    EXPECT_EQ(score->GetBar(0)->GetFlagsB(), flags);
}

TEST_F(PageDispatchTable, ARightClickOverTheSystemStartEditsTheClefOrTheMeter)
{
    RECT system;
    score->GetLine(0)->GetLineRect(system);
    RECT staff;
    score->GetLine(0)->GetStaffArray()->GetStaff(0)->GetStaffRect(staff);
    const int y = (staff.top + staff.bottom) / 2;
    std::map<int, int> firstX;
    const int barStart = score->GetLine(0)->GetBarStartX();
    for (int x = system.left; x < barStart; ++x) {
        CScoreCursor record = doc->GetCursor();
        record.page = 0;
        ASSERT_TRUE(score->FindStaffAt(x, y, &record));
        const int area = CPageHitTest::StaffArea(*score, x, y, record);
        if (area != 0 && firstX.count(area) == 0)
            firstX[area] = x;
    }
    ASSERT_EQ(firstX.count(1), 1u) << "the clef area";
    ASSERT_EQ(firstX.count(3), 1u) << "the meter area";
    EXPECT_LT(firstX[1], firstX[3]);
    UseTool(kToolSelect);
    for (const auto& [area, command] : std::map<int, UINT> { { 1, 33007u }, { 3, 34005u } }) {
        doc->commands.clear();
        doc->holdCommands = true;
        // Clear of the staff's edge, which the mouse-over takes for the staff itself.
        const int x = firstX[area] + 4;
        pane->OnMouseOver(x, y, 0);
        ASSERT_EQ(pane->GetHoverHit().hoverKind, kHoverNothing) << area;
        pane->OnRightClick(x, y, 0);
        doc->holdCommands = false;
        EXPECT_EQ(doc->commands, std::vector<UINT> { command }) << area;
    }
}

TEST_F(PageDispatchTable, ARubberBandOverNothingSelectsWhatItMeetsAndADoubleClickEdits)
{
    UseTool(kToolSelect);
    ClearSelection();
    const RECT chordArea = AreaOf(chord, score->GetTrackBar(0, 0), nullptr);
    const POINT from { chordArea.left - 8, chordArea.top - 12 };
    const POINT to { chordArea.right + 8, chordArea.bottom + 12 };
    pane->OnMouseOver(from.x, from.y, 0);
    ASSERT_EQ(pane->GetHoverHit().hoverKind, kHoverNothing);
    doc->commands.clear();
    doc->holdCommands = true;
    factory.calls.clear();
    ScriptedInput().Drag(pane->m_hWnd, from, to).Run();
    apptest::Pump();
    EXPECT_TRUE(chord->IsSelected(CSelect::kWholeItem));
    EXPECT_FALSE(ItemOf(0, 0, kRestItem)->IsSelected(CSelect::kWholeItem));
    EXPECT_EQ(doc->GetSelection()->GetItemCount(), 1);
    EXPECT_EQ(doc->commands, std::vector<UINT> { PageCommand::kRubberBandDone });
    EXPECT_TRUE(factory.calls.empty());

    // The second click of a double click opens the tempo mark's dialog and starts no drag.
    const POINT tempo = targets.at("tempo");
    doc->commands.clear();
    ScriptedInput().DoubleClick(pane->m_hWnd, tempo.x, tempo.y).Run();
    apptest::Pump();
    doc->holdCommands = false;
    EXPECT_EQ(factory.calls.size(), 1u) << "only the first click's drag";
    // The first click's drag changes notes, as the selection holds the chord.
    EXPECT_EQ(doc->commands, (std::vector<UINT> { PageCommand::kNotesChanged, 34006u }));
}

TEST_F(PageDispatchTable, APressRightAfterAnotherToolsClickThereIsTheNewToolsFirstClick)
{
    // A person erases (or enters a note) and, the selection tool chosen by its key, presses at once where they
    // clicked to drag what is there: the window system counts the press as a double click's second, but it is the
    // selection tool's first, and drags the tempo mark instead of asking for its dialog.
    const POINT tempo = targets.at("tempo");
    doc->holdCommands = true;
    UseTool(kToolEraser);
    ScriptedInput().Click(pane->m_hWnd, tempo.x, tempo.y).Run();
    apptest::Pump();
    ASSERT_EQ(doc->commands, std::vector<UINT> { 4207u }) << "the eraser's click";
    doc->commands.clear();
    factory.calls.clear();
    UseTool(kToolSelect);
    ScriptedInput().Click(pane->m_hWnd, tempo.x, tempo.y).Run();
    apptest::Pump();
    doc->holdCommands = false;
    ASSERT_EQ(g_clickCount, 2) << "the window system took the two presses for a double click";
    ASSERT_EQ(factory.calls.size(), 1u);
    EXPECT_EQ(factory.calls.front().className, "NewDragTask#5");
    EXPECT_TRUE(doc->commands.empty()) << "the tempo mark's dialog was asked for";
}

TEST_F(PageDispatchTable, TheScaleToolWithNothingSelectedMarksTheStaffUnderThePointAlone)
{
    UseTool(kToolScale);
    ClearSelection();
    EXPECT_EQ(ClickAt("empty"), "=4334");
    for (int l = 0; l < score->GetLineCount(); ++l)
        for (int s = 0; s < score->GetLine(l)->GetStaffArray()->GetCount(); ++s) {
            const bool marked =
                (score->GetLine(l)->GetStaffArray()->GetStaff(s)->GetStaffFlags() & StaffRecord::kDrawn) != 0;
            EXPECT_EQ(marked, l == 0 && s == 0) << "system " << l << " staff " << s;
        }
    // The mouse finds items on every staff again.
    EXPECT_EQ(HoverKindAt("ottava"), kHoverBarItem);
}

} // namespace
