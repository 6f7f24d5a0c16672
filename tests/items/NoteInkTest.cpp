// The boxes the hit tests of notes and rests read against the ink they draw on a rendered page: for every head
// shape, value, stem side, accidental and mark, and every rest value, at two screen sizes and at the printer's, each
// part's box covers the pixels the item inks (every inked pixel lies in a box) and reaches no more than a pixel
// beyond the ink inside it; on screen, a click in the middle of a head (a rest's glyph), an accidental, a stem or a
// mark hits that part.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "draw/CArtist.h"
#include "draw/CPartBoxes.h"
#include "draw/CPrArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawDCScope.h"
#include "draw/DrawSettings.h"
#include "foundation/CValueScope.h"
#include "items/CNote.h"
#include "items/CRest.h"
#include "items/HeadShape.h"
#include "items/ItemShared.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/ImageFile.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ContextScope.h"
#include "score/ScorePages.h"
#include "tests/items/RenderedPageTest.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/ScoreBuilders.h"

namespace {

using fixture::HeadSpec;
using fixture::MarkSpec;
using fixture::Note;

constexpr int kNotesPerBar = 4;
constexpr int kBarsPerSystem = 3;

struct InkCase {
    std::string name;
    fixture::NoteSpec note;
    // The case draws ledger lines (a rest's only on a staff that shows them): their box must not be empty.
    bool ledgers { false };
};

// Every head shape up and down; the standard head at every value; accidentals, dots, marks, a grace note, a fret
// number.
std::vector<InkCase> InkCases()
{
    std::vector<InkCase> cases;
    auto add = [&](std::string name, fixture::NoteSpec note) { cases.push_back({ std::move(name), std::move(note) }); };
    for (const HeadShape& shape : kHeadShapes) {
        for (bool up : { true, false }) {
            add("shape " + std::to_string(shape.code) + (up ? " up" : " down"),
                { .value = 3,
                  .stemUp = up,
                  .heads = { HeadSpec { .line = 1, .shapeCode = static_cast<BYTE>(shape.code) } } });
        }
    }
    for (BYTE value = 0; value <= 6; ++value) {
        for (bool up : { true, false }) {
            add("value " + std::to_string(value) + (up ? " up" : " down"),
                { .value = value, .stemUp = up, .heads = { HeadSpec { .line = static_cast<int8_t>(up ? -3 : 3) } } });
        }
    }
    for (int accidental = 1; accidental <= 5; ++accidental) {
        for (bool parens : { false, true }) {
            add("accidental " + std::to_string(accidental) + (parens ? " in parentheses" : ""),
                { .value = 2,
                  .stemUp = accidental % 2 == 0,
                  .heads = {
                      HeadSpec { .line = 0, .accidental = accidental, .accShown = true, .accParens = parens } } });
        }
    }
    for (BYTE dots = 1; dots <= 2; ++dots) {
        for (bool up : { true, false }) {
            add(std::to_string(dots) + " dots" + (up ? " up" : " down"),
                { .value = 4, .dots = dots, .stemUp = up, .heads = { HeadSpec { .line = 2 } } });
        }
    }
    for (BYTE mark : { 0, 7, 10, 24, 31, 38 }) {
        for (bool up : { true, false }) {
            add("mark " + std::to_string(mark) + (up ? " up" : " down"), { .value = 3,
                                                                           .stemUp = up,
                                                                           .heads = { HeadSpec { .line = -1 } },
                                                                           .marks = { MarkSpec { .code = mark } } });
        }
    }
    add("ledger lines above", { .value = 3, .heads = { HeadSpec { .line = 8 } } });
    add("ledger lines below", { .value = 3, .stemUp = true, .heads = { HeadSpec { .line = -8 } } });
    add("grace eighth",
        { .value = 4, .grace = true, .stemUp = true, .sizePercent = 70, .heads = { HeadSpec { .line = 1 } } });
    add("second beside the stem",
        { .value = 3, .stemUp = true, .heads = { HeadSpec { .line = 0 }, HeadSpec { .line = 1, .side = 1 } } });
    add("fret number",
        { .value = 3, .noteFlags = NoteRecord::kFretHeads, .heads = { HeadSpec { .line = 0, .shapeCode = 44 } } });
    // Rests: every value at its own line, dotted ones (their dots on lines of their own), the whole and half rest
    // off the staff on a ledger line, a fermata.
    for (BYTE value = 0; value <= 8; ++value) {
        for (BYTE dots : { 0, 1 }) {
            add("rest value " + std::to_string(value) + (dots != 0 ? " dotted" : ""),
                { .type = kRestItem,
                  .value = value,
                  .dots = dots,
                  .restLine = static_cast<int8_t>(CRest::GetDefaultLine(value)) });
        }
    }
    add("rest value 3, two dots", { .type = kRestItem, .value = 3, .dots = 2 });
    for (const auto& [value, line] : { std::pair<BYTE, int8_t> { 1, -6 }, { 2, 6 }, { 1, 8 }, { 2, -8 } }) {
        add("rest value " + std::to_string(value) + " on line " + std::to_string(line),
            { .type = kRestItem, .value = value, .restLine = line });
        cases.back().ledgers = true;
    }
    add("rest with a fermata", { .type = kRestItem, .value = 3, .marks = { MarkSpec { .code = 38 } } });
    return cases;
}

struct Placed {
    int bar;
    uint16_t pos;
};

Placed PlaceOf(size_t index)
{
    return { static_cast<int>(index / kNotesPerBar), static_cast<uint16_t>(90 + (index % kNotesPerBar) * 230) };
}

// One staff without staff lines (nothing of the note's ink hides under them), the cases side by side.
std::unique_ptr<CVesDoc> MakeInkPage(const std::vector<InkCase>& cases)
{
    auto doc = std::make_unique<CVesDoc>();
    doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, kBarsPerSystem);
    CScore& score = *doc->GetScore();
    const int bars = static_cast<int>((cases.size() + kNotesPerBar - 1) / kNotesPerBar);
    if (!score.BuildStructure(bars, 1)) {
        return nullptr;
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        fixture::NoteSpec wanted = cases[i].note;
        const Placed at = PlaceOf(i);
        wanted.pos = at.pos;
        wanted.time = static_cast<int16_t>((i % kNotesPerBar) * 480);
        fixture::AddTrackItems(score, 0, at.bar, { Note(wanted) });
    }
    for (int bar = 0; bar < bars; ++bar) {
        CTrkBar* trkBar = score.GetTrackBar(0, bar);
        trkBar->SetContext();
        for (CBarItem* item : fixture::Records(*trkBar)) {
            if (item->IsNote()) {
                item->Layout();
            }
        }
    }
    Current() = CurrentContext {};
    return doc;
}

// A page drawn into an image by an artist, kept current (with its context) while the test measures.
class PagePicture {
public:
    PagePicture(CVesDoc& doc, int page, CArtist& artist, int width, int height,
                const std::function<void(CArtist&, CDC&)>& start)
        : m_bitmap(CreateImageBitmap(width, height)), m_artistScope(Current().artist, &artist)
    {
        m_dc.Attach(CreateImageDC(m_bitmap));
        m_dcScope = std::make_unique<CDrawDCScope>(&m_dc);
        start(artist, m_dc);
        RECT rect;
        doc.GetScore()->GetPage(page)->GetPageRect(rect);
        DrawScorePage(doc, page, rect);
    }
    ~PagePicture()
    {
        m_dcScope.reset();
        m_dc.DeleteDC();
        DeleteObject(m_bitmap);
    }
    BitmapPixels Pixels() const { return GetBitmapPixels(m_bitmap); }
    void Save(const std::string& name) const { SaveBitmapAsPng(m_bitmap, RenderFile(name).string().c_str()); }

private:
    HBITMAP m_bitmap;
    CContextScope m_context;
    CValueScope<CArtist*> m_artistScope;
    CDC m_dc;
    std::unique_ptr<CDrawDCScope> m_dcScope;
};

struct Boxes {
    std::string name;
    CRawHead* note;
    size_t index;
    std::vector<std::pair<std::string, CRect>> parts;
};

class NoteInk : public RenderedPageTest {
protected:
    std::unique_ptr<CVesDoc> MakePage() override { return MakeInkPage(m_cases); }

    // The notes and rests of the cases, or of those on one page.
    std::vector<CRawHead*> Notes(int page = -1)
    {
        std::vector<CRawHead*> notes;
        for (size_t i = 0; i < m_cases.size(); ++i) {
            if (page >= 0 && PageOfCase(i) != page) {
                notes.push_back(nullptr);
                continue;
            }
            CTrkBar* trkBar = m_doc->GetScore()->GetTrackBar(0, PlaceOf(i).bar);
            for (CBarItem* item : fixture::Records(*trkBar)) {
                if (item->GetPos() == PlaceOf(i).pos) {
                    notes.push_back(static_cast<CRawHead*>(item));
                }
            }
        }
        return notes;
    }
    int PageOfCase(size_t i)
    {
        const int line = PlaceOf(i).bar / kBarsPerSystem;
        CScore* score = m_doc->GetScore();
        for (int p = 0; p < score->GetPageCount(); ++p) {
            const CPage* page = score->GetPage(p);
            if (line >= page->GetFirstLine() && line < page->GetFirstLine() + page->GetLineCount()) {
                return p;
            }
        }
        return -1;
    }
    void HideLinesAndMarkDrawn()
    {
        CScore* score = m_doc->GetScore();
        for (int l = 0; l < score->GetLineCount(); ++l) {
            CStaff* staff = score->GetLine(l)->GetStaff(0);
            staff->SetLineMask(0);
            // Items are hit only on a staff the view has drawn.
            staff->SetStaffFlags(staff->GetStaffFlags() | StaffRecord::kDrawn);
        }
    }
    void SetHidden(bool hidden)
    {
        for (CRawHead* note : Notes()) {
            ASSERT_NE(note, nullptr);
            note->SetFlags(static_cast<BYTE>(hidden ? note->GetFlags() | BarItemRecord::kHidden
                                                    : note->GetFlags() & ~BarItemRecord::kHidden));
        }
    }
    // The boxes of every note's parts, measured with the artist and context of the page just drawn.
    std::vector<Boxes> Measure(CArtist& artist, const std::vector<CRawHead*>& notes)
    {
        std::vector<Boxes> all;
        for (size_t i = 0; i < notes.size(); ++i) {
            CRawHead* note = notes[i];
            if (note == nullptr) {
                continue;
            }
            m_doc->GetScore()->GetTrackBar(0, PlaceOf(i).bar)->SetContext();
            Current().artist = &artist;
            CPartBoxes boxes;
            EXPECT_TRUE(note->MeasureParts()) << m_cases[i].name;
            Boxes b { m_cases[i].name, note, i, {} };
            static const std::pair<CPartBoxes::Kind, const char*> kKinds[] = {
                { CPartBoxes::kHead, "head" },
                { CPartBoxes::kStem, "stem" },
                { CPartBoxes::kFlag, "flag" },
                { CPartBoxes::kAccidental, "accidental" },
                { CPartBoxes::kDots, "dots" },
                { CPartBoxes::kMark, "mark" },
                { CPartBoxes::kLedgers, "ledger lines" },
                { CPartBoxes::kSlash, "slash" },
                { CPartBoxes::kParens, "parentheses" },
            };
            for (const auto& [kind, kindName] : kKinds) {
                for (int index = 0; index < 4; ++index) {
                    const CRect r = boxes.Get(kind, index);
                    if (!r.IsRectEmpty()) {
                        b.parts.emplace_back(std::string(kindName) + " " + std::to_string(index), r);
                    }
                }
            }
            if (m_cases[i].ledgers) {
                EXPECT_FALSE(boxes.Get(CPartBoxes::kLedgers).IsRectEmpty()) << m_cases[i].name << ": no ledger line";
            }
            all.push_back(std::move(b));
        }
        return all;
    }

    // Draws the page with the notes and without them through artists that start, measures the notes' boxes with
    // the first, and checks the boxes against the pixels that differ.
    void CheckAgainstInk(const std::string& label, int page, int width, int height,
                         const std::function<std::unique_ptr<CArtist>()>& makeArtist,
                         const std::function<void(CArtist&, CDC&)>& start, bool clicks = true)
    {
        const std::vector<CRawHead*> notes = Notes(page);
        ASSERT_EQ(notes.size(), m_cases.size());
        std::vector<uint32_t> without(static_cast<size_t>(width) * height);
        {
            SetHidden(true);
            auto artist = makeArtist();
            PagePicture picture(*m_doc, page, *artist, width, height, start);
            const BitmapPixels p = picture.Pixels();
            for (int y = 0; y < height; ++y) {
                std::copy_n(p.bits + y * p.stride, width, without.begin() + static_cast<size_t>(y) * width);
            }
            SetHidden(false);
        }
        auto artist = makeArtist();
        PagePicture picture(*m_doc, page, *artist, width, height, start);
        picture.Save("note-ink-" + label + ".png");
        const BitmapPixels p = picture.Pixels();
        auto inked = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < width && y < height &&
                   p.bits[y * p.stride + x] != without[static_cast<size_t>(y) * width + x];
        };
        const std::vector<Boxes> all = Measure(*artist, notes);
        // Every box reaches no more than a pixel beyond the ink inside it.
        for (const Boxes& b : all) {
            for (const auto& [part, r] : b.parts) {
                CRect ink;
                bool any = false;
                for (int y = r.top; y < r.bottom; ++y) {
                    for (int x = r.left; x < r.right; ++x) {
                        if (inked(x, y)) {
                            const CRect px(x, y, x + 1, y + 1);
                            ink = any ? CRect(std::min(ink.left, px.left), std::min(ink.top, px.top),
                                              std::max(ink.right, px.right), std::max(ink.bottom, px.bottom))
                                      : px;
                            any = true;
                        }
                    }
                }
                ASSERT_TRUE(any) << label << ", " << b.name << ": the " << part << " box holds no ink";
                EXPECT_LE(ink.left - r.left, 1) << label << ", " << b.name << ", " << part;
                EXPECT_LE(ink.top - r.top, 1) << label << ", " << b.name << ", " << part;
                EXPECT_LE(r.right - ink.right, 1) << label << ", " << b.name << ", " << part;
                EXPECT_LE(r.bottom - ink.bottom, 1) << label << ", " << b.name << ", " << part;
            }
        }
        // Every pixel a note inks lies in a box of one of its parts.
        std::vector<bool> covered(static_cast<size_t>(width) * height);
        for (const Boxes& b : all) {
            for (const auto& part : b.parts) {
                for (int y = std::max<int>(part.second.top, 0); y < std::min<int>(part.second.bottom, height); ++y) {
                    for (int x = std::max<int>(part.second.left, 0); x < std::min<int>(part.second.right, width); ++x) {
                        covered[static_cast<size_t>(y) * width + x] = true;
                    }
                }
            }
        }
        int uncovered = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (!inked(x, y) || covered[static_cast<size_t>(y) * width + x]) {
                    continue;
                }
                if (++uncovered <= 10) {
                    ADD_FAILURE() << label << ": the ink at (" << x << ", " << y << ") lies in no part's box";
                }
            }
        }
        EXPECT_EQ(uncovered, 0) << label;
        if (!clicks) {
            return;
        }
        // A click in the middle of a head, an accidental, a stem or a mark hits that part. Heads and accidentals
        // are hit first, then marks (a tremolo across the stem takes a click there), then the stem.
        for (size_t i = 0; i < all.size(); ++i) {
            m_doc->GetScore()->GetTrackBar(0, PlaceOf(all[i].index).bar)->SetContext();
            const int32_t margin = Current().staff->GetStemHitMargin();
            const auto under = [&](const std::string& kind, CPoint point, int32_t grow) {
                for (const auto& [part, r] : all[i].parts) {
                    CRect box = r;
                    box.InflateRect(grow, grow);
                    if (part.rfind(kind, 0) == 0 && box.PtInRect(point)) {
                        return true;
                    }
                }
                return false;
            };
            for (const auto& [part, r] : all[i].parts) {
                const bool head = part.rfind("head", 0) == 0;
                const bool accidental = part.rfind("accidental", 0) == 0;
                const bool stem = part.rfind("stem", 0) == 0;
                const bool mark = part.rfind("mark", 0) == 0;
                const CPoint middle = r.CenterPoint();
                if ((!head && !accidental && !stem && !mark) || (stem && under("mark", middle, margin)) ||
                    (mark && (under("head", middle, 0) || under("accidental", middle, 0)))) {
                    continue;
                }
                m_doc->GetScore()->GetTrackBar(0, PlaceOf(all[i].index).bar)->SetContext();
                Current().artist = artist.get();
                GetHitState() = HitState {};
                ASSERT_TRUE(all[i].note->HitTest(middle.x, middle.y)) << label << ", " << all[i].name << ", " << part;
                const int index = std::stoi(part.substr(part.rfind(' ') + 1));
                EXPECT_EQ(GetHitState().part, stem ? kStemPart : index) << label << ", " << all[i].name << ", " << part;
                EXPECT_EQ(GetHitState().tool, accidental ? PaletteTool::kAccidentals
                                              : mark     ? PaletteTool::kOrnaments
                                                         : PaletteTool::kNotes)
                    << label << ", " << all[i].name << ", " << part;
            }
        }
    }

    std::vector<InkCase> m_cases { InkCases() };
};

TEST_F(NoteInk, EveryPartsBoxCoversItsInkOnScreen)
{
    for (int zoom : { 100, 200 }) {
        LayOutForZoom(*m_doc, zoom);
        HideLinesAndMarkDrawn();
        for (int page = 0; page < m_doc->GetScore()->GetPageCount(); ++page) {
            RECT rect;
            m_doc->GetScore()->GetPage(page)->GetPageRect(rect);
            CheckAgainstInk(
                std::to_string(zoom) + "-page-" + std::to_string(page + 1), page, rect.right - rect.left,
                rect.bottom - rect.top, [] { return std::make_unique<CArtist>(); },
                [&](CArtist& artist, CDC&) { artist.SetOrigin(rect.left, rect.top); });
        }
    }
}

// Printed, the note draws in the printer's dots: the boxes the measuring pass records with the printer's artist are
// those dots (nothing is clicked on paper).
TEST_F(NoteInk, EveryPartsBoxCoversItsInkInPrint)
{
    const int dpi = PrinterPageSetup {}.dpiX;
    LayOutForZoom(*m_doc, 100);
    HideLinesAndMarkDrawn();
    CScore* score = m_doc->GetScore();
    for (int page = 0; page < score->GetPageCount(); ++page) {
        RECT rect;
        score->GetPage(page)->GetPageRect(rect);
        // The picture ends an inch below the page's last system (the notes' ledger lines reach below it): the
        // paper below holds nothing, and in the printer's dots it is most of the work.
        LONG bottom = rect.top;
        const CPage* onPage = score->GetPage(page);
        for (int l = onPage->GetFirstLine(); l < onPage->GetFirstLine() + onPage->GetLineCount(); ++l) {
            RECT system;
            score->GetLine(l)->GetLineRect(system);
            bottom = std::max(bottom, system.bottom);
        }
        bottom = std::min(rect.bottom, bottom + 72);
        CheckAgainstInk(
            "print-page-" + std::to_string(page + 1), page, MulDiv(rect.right - rect.left, dpi, 72),
            MulDiv(bottom - rect.top, dpi, 72),
            [dpi] {
                auto printer = std::make_unique<CPrArtist>();
                printer->SetResolution(dpi, dpi);
                return printer;
            },
            [&](CArtist& artist, CDC&) { artist.SetOrigin(rect.left, rect.top); }, false);
    }
}

} // namespace
