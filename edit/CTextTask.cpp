/*
 * Runs one undoable edit of a text on the page, from opening a field over it to storing the result
 * as an item record. Begin notes the current measure, staff and page, backs up what will change,
 * and fills a rich edit control, taking an existing text out of the score. While the user types,
 * ResizeEdit lets a clicked field follow its content. End restores the noted context, has
 * BuildRecord measure the control's text and lay out the record, inserts it and closes the
 * control. The fixed part of the record travels from Begin to BuildRecord in m_fixed, so settings
 * the editor does not touch survive.
 */
#include "edit/CTextTask.h"

#include <algorithm>
#include <cstring>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawSettings.h"
#include "edit/CTextEdit.h"
#include "items/CPageText.h"
#include "items/CText.h"
#include "items/TextRecord.h"
#include "platform/core/LittleEndian.h"
#include "platform/core/MulDiv.h"
#include "platform/dlg/CRectTracker.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CScoreCursor.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ContextScope.h"
#include "score/ItemList.h"
#include "score/ItemTypes.h"
#include "score/ViewScale.h"

namespace {

// Width of a field opened by a click, in margins (a rehearsal mark's is narrower).
constexpr int kClickWidth = 40;
constexpr int kMarkClickWidth = 4;
// In pane pixels: a rubber band must be wider than this to count as a drawn field; otherwise the
// press is taken as a click.
constexpr int kDragThreshold = 8;

// The memory form of a stored record, aligned for the item objects.
std::vector<uint64_t> TextTaskMemoryForm(const std::vector<BYTE>& stored)
{
    // Leaves room for the extra object word of the memory form and rounds up to whole 8-byte
    // words: 61 bytes in all take (61 + 7) / 8 = 8 words. The uint64_t elements provide the
    // alignment.
    std::vector<uint64_t> memory((stored.size() + ItemRecord::kObjectWord + 7) / 8, 0);
    UnpackItems(stored.data(), reinterpret_cast<BYTE*>(memory.data()), 1);
    return memory;
}

} // namespace

// Receives the open editor at the end of Begin and null in End before the control is destroyed, so
// the receiver is not left with a dead pointer. It may be unset.
std::function<void(CTextEdit*)> CTextTask::s_setStyleBarEditor;

CTextTask::CTextTask() = default;

// End destroys the window and resets m_edit, so there is work here only when the task goes away
// with its field still open.
CTextTask::~CTextTask()
{
    if (m_edit && m_edit->m_hWnd != nullptr) {
        m_edit->DestroyWindow();
    }
}

// Each FALSE return comes before the existing text is taken out, so a failed start leaves that
// text in place.
BOOL CTextTask::Begin(CVesDoc* doc, CWnd* pane, CText* text, int kind, CPoint point, bool pressed)
{
    Init(doc, kCommand);
    if (doc == nullptr || pane == nullptr) {
        return FALSE;
    }
    const CurrentContext& c = Current();
    // Noted now because the current context may be another by the time typing ends; End works from
    // these members.
    m_bar = c.bar;
    m_trkBar = c.trkBar;
    m_staff = c.staff;
    m_pageIndex = c.page != nullptr ? static_cast<int16_t>(c.page->GetLink()) : c.pageIndex;
    m_point = point;
    // At least 1, because the width of a clicked field is a multiple of the margin and would
    // otherwise collapse to nothing at a small zoom.
    m_margin = std::max(ScaleToViewAt(4, doc->GetZoom()), 1);
    m_fixed.assign(TextRecord::kFixedSize, 0);
    CRect rect;
    if (text == nullptr) {
        m_kind = std::clamp(kind, 0, 3);
        m_alignment = 0;
        m_opaque = false;
        const int height = ScaleToViewAt(GetDefaultFonts().text.size + m_margin, doc->GetZoom());
        rect.SetRect(point.x, point.y, point.x + kDragThreshold, point.y + height);
        // The user may drag out the field from the click; a band dragged up or left counts by its size.
        CRectTracker tracker;
        if (pressed && tracker.TrackRubberBand(pane, point, FALSE) && tracker.m_rect.Width() > kDragThreshold) {
            rect = tracker.m_rect;
            // rect means the text area without its margin. It is inflated again before the control
            // is created, so the window covers the band the user drew.
            rect.DeflateRect(m_margin, m_margin);
        } else {
            // ResizeEdit acts only with this flag, so a field the user dragged out keeps its drawn
            // size. With a margin of 4 pixels a click opens a text area 160 wide, or 16 for a
            // rehearsal mark.
            m_autoGrow = true;
            rect.right = rect.left + (m_kind == TextRecord::kRehearsalMark ? kMarkClickWidth : kClickWidth) * m_margin;
        }
        const bool page = m_kind == TextRecord::kPageTextKind;
        StoreU8(m_fixed.data() + ItemRecord::kType, page ? kPageTextItem : kTextItem);
        if (page) {
            StoreI16(m_fixed.data() + TextRecord::kPageIndex, m_pageIndex);
        } else {
            const CScoreCursor& at = doc->GetCursor();
            // The field is unsigned: without the lower bound a time of -1 would be stored as
            // 65535.
            StoreU16(m_fixed.data() + BarItemRecord::kTime, static_cast<uint16_t>(std::max<int>(at.time, 0)));
            StoreU16(m_fixed.data() + BarItemRecord::kPos, at.position);
        }
        BYTE flags = static_cast<BYTE>(m_kind << TextRecord::kKindShift);
        if (m_kind == TextRecord::kRehearsalMark) {
            flags |= TextRecord::kFramed;
            StoreI16(m_fixed.data() + TextRecord::kFrameLineWidth, 20);
        }
        StoreU8(m_fixed.data() + TextRecord::kTextFlags, flags);
    } else {
        text->GetRect(&rect);
        AddPageRect(rect, m_pageIndex);
        m_alignment = text->GetAlignment();
        m_kind = text->IsPageText() ? TextRecord::kPageTextKind : text->GetKind();
        m_opaque = text->IsOpaque();
        // The copy keeps what the control does not show, such as kind, frame and page placement.
        // BuildRecord starts from these bytes and overwrites what the edit decides.
        std::memcpy(m_fixed.data(), text->Rec(), TextRecord::kFixedSize);
    }
    const bool page = LoadU8(m_fixed.data() + ItemRecord::kType) == kPageTextItem;
    // Page texts live in the score's page text array, the others in a measure or a staff's
    // measure, so the matching owners are backed up. This must precede the Delete below, or Undo
    // would hold the state without the text.
    if (page ? !BackupPageTextArray()
             : (m_bar != nullptr && !BackupBar(m_bar->GetLink())) ||
                   (m_trkBar != nullptr && !BackupTrackBar(m_trkBar->GetTrackIndex(), m_trkBar->GetMeasure()))) {
        return FALSE;
    }

    m_edit = std::make_unique<CTextEdit>();
    CRect outer = rect;
    // Create insets the formatting rectangle by the same margin, so the text lands where rect was:
    // left edge 100 with margin 4 puts the window at 96 and the text at 96 + 4 = 100.
    outer.InflateRect(m_margin, m_margin);
    if (!m_edit->Create(pane, outer, m_margin)) {
        m_edit.reset();
        return FALSE;
    }
    m_editRect = outer;
    m_edit->LimitText(kMaxChars);
    doc->SetTextEditor(m_edit.get());
    m_edit->SetDrawFrame(true);
    m_edit->SetResizable(true);
    m_edit->SetAlignment(m_alignment);
    m_edit->SetOpaque(m_opaque);
    if (text == nullptr) {
        BYTE spec[FontSpecRecord::kSize] {};
        GetDefaultFonts().text.Store(spec);
        // The field is still empty, so the selection starts at 0 and the font also becomes the
        // default format, which the typed text takes.
        m_edit->SetSel(0, -1);
        m_edit->SetSelectionFont(spec);
    } else {
        const CText::Layout layout = text->ReadLayout();
        // The stored length includes zero padding; passing the text as a C string ends it at the
        // first zero.
        m_edit->SetText(
            std::string(reinterpret_cast<const char*>(text->GetText()), static_cast<size_t>(layout.length)).c_str());
        // Each run is applied from its start to the end of the text, and the next one overwrites
        // the tail, so the runs must come in ascending order. With runs at 0 and 5, the first
        // formats everything and the second replaces it from character 5 on.
        for (const CText::Run& run : layout.runs) {
            m_edit->SetSel(run.start, -1);
            m_edit->SetSelectionFont(run.font);
        }
        m_edit->SetCaret(0);
        // Text, layout and fixed part must all have been read by now, as the item is taken out
        // here.
        if (text->IsPageText()) {
            static_cast<CPageText*>(text)->Delete();
        } else {
            text->Delete();
        }
        // Makes End report a change even if nothing is inserted, so emptying an existing text
        // counts as deleting it.
        m_tookOut = true;
    }
    // The field follows the text's height as it is typed.
    m_edit->SetEventMask(ENM_REQUESTRESIZE);
    m_edit->ShowWindow(SW_SHOW);
    m_edit->SetFocus();
    if (s_setStyleBarEditor) {
        s_setStyleBarEditor(m_edit.get());
    }
    return TRUE;
}

void CTextTask::ResizeEdit(const RECT& requested)
{
    if (!m_autoGrow || !m_edit) {
        return;
    }
    // The rectangle is in pane coordinates, as MoveWindow needs. BuildRecord places the text by it
    // and End redraws it, so it must be kept up to date with the window.
    m_editRect = requested;
    m_edit->MoveWindow(&m_editRect);
    RECT format { m_margin, m_margin, m_editRect.Width() - m_margin, m_editRect.Height() - m_margin };
    m_edit->SetRect(&format);
}

// Page texts are measured in the page's units and the others in the staff's, so the result depends
// on the context End sets up and on the m_staff it chooses. With no page, 5 pixels count as 100
// units; with no staff, pixels pass unchanged.
int32_t CTextTask::PixelsToUnits(int32_t pixels) const
{
    if (m_kind == TextRecord::kPageTextKind) {
        const CPage* page = Current().page;
        return page != nullptr ? page->PixelsToUnits(pixels) : pixels * 20;
    }
    return m_staff != nullptr ? m_staff->PixelsToUnits(pixels) : pixels;
}

// Measures the text line by line as the control has wrapped it, then writes the fixed part, the
// padded text, the fonts and, unless one run and one line suffice, a line table. An empty result
// means there is nothing to insert: no text, no artist to measure with, or too large a record. The
// control must still exist and End must have set the context.
std::vector<BYTE> CTextTask::BuildRecord()
{
    std::vector<BYTE> rec;
    CArtist* artist = Current().artist;
    if (!m_edit || artist == nullptr) {
        return rec;
    }
    const std::string text = m_edit->GetText();
    const int n = static_cast<int>(text.size());
    if (n == 0 || n >= kMaxRecordSize) {
        return rec;
    }
    const std::vector<CTextEdit::Run> runs = m_edit->ReadRuns();
    if (runs.empty()) {
        return rec;
    }
    struct Line {
        int start;
        int width;
        int height;
        int ascent;
        int firstX;
        bool counted;
    };
    std::vector<Line> lines;
    // Measuring selects one font after another into the shared artist; the matching PopFont gives
    // back the font it had.
    artist->PushFont();
    size_t run = 0;
    FontMetrics metrics {};
    auto selectRun = [&](size_t r) {
        FontSpec spec = FontSpec::Load(runs[r].spec);
        artist->SetFontSpec(spec);
        metrics = artist->GetFontMetrics();
    };
    selectRun(0);
    for (int p = 0; p < n; ++p) {
        // Moves on to the last run that starts at or before p. With runs at 0 and 5, characters 0
        // to 4 are measured in the first font and character 5 switches to the second.
        while (run + 1 < runs.size() && runs[run + 1].start <= p) {
            selectRun(++run);
        }
        const long lineIndex = m_edit->LineFromChar(p);
        if (lines.empty() || (lineIndex >= static_cast<long>(lines.size()) && lines.size() < kMaxLines)) {
            // Lines past the table's end are measured into the last line kept.
            lines.push_back({ m_edit->LineIndex(static_cast<int>(lineIndex)), 0, 0, 0, 0, false });
        }
        Line& line = lines.back();
        const char ch = text[static_cast<size_t>(p)];
        // Line breaks add no width but still count for the height below, so an empty line keeps
        // the height of its font.
        if (ch != '\r' && ch != '\n') {
            const int x = m_edit->GetCharPos(p).x;
            const int cw = artist->GetCharWidth(static_cast<BYTE>(ch));
            if (!line.counted) {
                line.firstX = x;
                line.counted = true;
            }
            // Set anew for each character, so the last one decides: a line whose first character
            // is at x 30 and whose last is at 80, 7 wide, measures 80 + 7 - 30 = 57. Subtracting
            // firstX keeps the indent of centred or right-aligned lines out of the width.
            line.width = x + cw - line.firstX;
        }
        line.height = std::max(line.height, metrics.ascent + metrics.descent + metrics.externalLeading);
        line.ascent = std::max<int>(line.ascent, metrics.ascent);
    }
    artist->PopFont();

    // Even, with at least one zero after the text: 5 characters take 6 bytes, 6 take 8.
    const int length = (n + 2) & ~1;
    // One font on one line needs no tables: the record ends with the bare font spec, and the
    // kSingleRun flag tells a reader which form follows.
    const bool single = runs.size() == 1 && lines.size() == 1;
    const int size = TextRecord::kFixedSize + length +
                     (single ? FontSpecRecord::kSize
                             : 2 + TextRecord::kRunSize * static_cast<int>(runs.size()) + 2 +
                                   TextRecord::kLineSize * static_cast<int>(lines.size()) + 2);
    // Checked before anything is written, since the size must also fit the record's 16-bit size
    // field.
    if (size > kMaxRecordSize) {
        return rec;
    }
    rec.assign(static_cast<size_t>(size), 0);
    std::memcpy(rec.data(), m_fixed.data(), TextRecord::kFixedSize);
    StoreI16(rec.data() + ItemRecord::kSize, static_cast<int16_t>(size));
    BYTE flags = LoadU8(rec.data() + TextRecord::kTextFlags);
    // Clears just the bits decided here; the kind and the frame flag from m_fixed stay.
    flags &= static_cast<BYTE>(~(TextRecord::kSingleRun | TextRecord::kOpaque | (3 << TextRecord::kAlignShift)));
    flags |= static_cast<BYTE>(m_edit->GetAlignment() << TextRecord::kAlignShift);
    if (m_edit->IsOpaque()) {
        flags |= TextRecord::kOpaque;
    }
    if (single) {
        flags |= TextRecord::kSingleRun;
    }
    StoreU8(rec.data() + TextRecord::kTextFlags, flags);
    StoreI16(rec.data() + TextRecord::kTextLength, static_cast<int16_t>(length));
    std::memcpy(rec.data() + TextRecord::kText, text.data(), static_cast<size_t>(n));
    // Sizes are kept for 100 %: the control shows them at the zoom.
    const int zoom = GetDocument() != nullptr ? GetDocument()->GetZoom() : 100;
    // Reverses the scaling of SetSelectionFont: at 200 % a shown size of 24 is stored as 24 * 100
    // / 200 = 12. The test on zoom also keeps a zero out of the division.
    auto storeSpec = [zoom](BYTE* at, const BYTE* spec) {
        std::memcpy(at, spec, FontSpecRecord::kSize);
        if (zoom != 100 && zoom > 0) {
            StoreI16(at + FontSpecRecord::kPoints,
                     static_cast<int16_t>(MulDiv(LoadI16(spec + FontSpecRecord::kPoints), 100, zoom)));
        }
    };
    BYTE* area = rec.data() + TextRecord::kText + length;
    if (single) {
        storeSpec(area, runs[0].spec);
    } else {
        StoreI16(area, static_cast<int16_t>(runs.size()));
        for (size_t i = 0; i < runs.size(); ++i) {
            BYTE* r = area + TextRecord::kRuns + TextRecord::kRunSize * i;
            StoreI16(r, static_cast<int16_t>(runs[i].start));
            storeSpec(r + TextRecord::kRunFont, runs[i].spec);
        }
        BYTE* at = area + TextRecord::kRuns + TextRecord::kRunSize * runs.size();
        StoreI16(at, static_cast<int16_t>(lines.size()));
        at += 2;
        for (const Line& line : lines) {
            StoreI16(at, static_cast<int16_t>(line.start));
            StoreI16(at + TextRecord::kLineWidth, static_cast<int16_t>(PixelsToUnits(line.width)));
            StoreI16(at + TextRecord::kLineHeight, static_cast<int16_t>(PixelsToUnits(line.height)));
            StoreI16(at + TextRecord::kLineAscent, static_cast<int16_t>(PixelsToUnits(line.ascent)));
            at += TextRecord::kLineSize;
        }
    }

    // The box and the place, from the formatting rectangle on the pane.
    RECT format {};
    m_edit->GetRect(&format);
    CRect r(format);
    r.OffsetRect(m_editRect.left, m_editRect.top);
    const int32_t w = PixelsToUnits(r.Width());
    if (m_kind == TextRecord::kPageTextKind || LoadU8(rec.data() + ItemRecord::kType) == kPageTextItem) {
        RECT area {};
        if (const CPage* page = Current().page) {
            page->GetAreaRect(area);
        }
        // Counted from the same anchor and edge that place the text again.
        const int anchor = LoadU8(rec.data() + TextRecord::kPagePlacement) >> TextRecord::kAnchorShift;
        const int32_t wp = r.Width();
        // Anchor 0 counts from the left edge, 2 from the right, and other values centre the box.
        // In an area from 100 to 700 a box 200 wide has its base at 100, 500 or 100 + (600 - 200)
        // / 2 = 300, and the distance from there is stored.
        const int32_t left = anchor == 0   ? area.left
                             : anchor == 2 ? area.right - wp
                                           : area.left + (area.right - area.left - wp) / 2;
        const int32_t edge = (flags >> TextRecord::kKindShift) == TextRecord::kRehearsalMark ? area.bottom : area.top;
        StoreI32(rec.data() + TextRecord::kXOffset, PixelsToUnits(r.left - left));
        StoreI32(rec.data() + TextRecord::kYOffset, PixelsToUnits(r.top - edge));
    } else if (m_bar != nullptr && m_staff != nullptr) {
        // A box beyond either end of the measure gets the nearest position from 0 to 1024. The
        // offset below takes up the remaining distance, so the text stays where it was typed.
        const int32_t pos = std::clamp<int32_t>(m_bar->XToPos(r.left), 0, 1024);
        StoreU16(rec.data() + BarItemRecord::kPos, static_cast<uint16_t>(pos));
        StoreI32(rec.data() + TextRecord::kXOffset, m_staff->PixelsToUnits(r.left - m_bar->PosToX(pos)));
        StoreI32(rec.data() + TextRecord::kYOffset, m_staff->YToOffset(r.top));
    }
    StoreI32(rec.data() + TextRecord::kWidth, w);
    StoreI32(rec.data() + TextRecord::kHeight, PixelsToUnits(r.Height()));
    return rec;
}

// A second call finds no editor and returns. The order matters: outside pointers to the control
// are cleared first, the record is built while the control exists, and the window is destroyed
// last.
void CTextTask::End()
{
    if (!m_edit) {
        return;
    }
    if (CVesDoc* doc = GetDocument()) {
        doc->SetTextEditor(nullptr);
    }
    m_edit->ShowWindow(SW_HIDE);
    if (s_setStyleBarEditor) {
        s_setStyleBarEditor(nullptr);
    }
    CScore* score = GetScore();
    // The text is measured and placed in the measure, staff and page it was begun in.
    const CContextScope keep;
    // The staff's measure is the narrower context and is preferred; the plain measure serves when
    // there is none.
    if (m_trkBar != nullptr) {
        m_trkBar->SetContext();
    } else if (m_bar != nullptr) {
        m_bar->SetContext();
    }
    // A system text or rehearsal mark is drawn against the system's first visible staff, whichever staff it was
    // typed over: it is placed against that staff too, so it stays where it was typed.
    if ((m_kind == TextRecord::kSystemText || m_kind == TextRecord::kRehearsalMark) && m_bar != nullptr) {
        if (const CLine* line = m_bar->GetLine()) {
            if (CStaff* first = line->GetStaff(line->GetFirstVisibleStaff())) {
                m_staff = first;
            }
        }
    }
    // Comes after SetContext, so that the staff chosen here is the one that stands while the text
    // is measured.
    if (m_staff != nullptr) {
        Current().staff = m_staff;
    }
    // The index was noted when typing began, so it is checked against the present page count.
    // BuildRecord reads the page from the current context for both units and area.
    if (m_kind == TextRecord::kPageTextKind && score != nullptr && m_pageIndex >= 0 &&
        m_pageIndex < score->GetPageCount()) {
        CPage* page = score->GetPage(m_pageIndex);
        page->SetContext();
        page->SetCurrentRect();
    }
    const std::vector<BYTE> rec = BuildRecord();
    if (!rec.empty() && score != nullptr) {
        std::vector<uint64_t> memory = TextTaskMemoryForm(rec);
        // The record's type picks out page texts first. System texts and rehearsal marks go to the
        // measure, shared by its staves, and other texts to the one staff's measure.
        if (LoadU8(rec.data() + ItemRecord::kType) == kPageTextItem) {
            score->AddPageText(memory.data());
        } else if (m_kind == TextRecord::kSystemText || m_kind == TextRecord::kRehearsalMark) {
            if (m_bar != nullptr) {
                m_bar->InsertItem(memory.data());
            }
        } else if (m_trkBar != nullptr) {
            m_trkBar->InsertItem(reinterpret_cast<CBarItem*>(memory.data()));
        }
        m_inserted = true;
    }
    // The text taken out at the start leaves its measure for good (Undo has its copy), so no file holds it twice.
    if (m_tookOut && m_trkBar != nullptr && m_kind != TextRecord::kSystemText && m_kind != TextRecord::kRehearsalMark &&
        m_kind != TextRecord::kPageTextKind) {
        m_trkBar->PurgeDeleted();
    }
    m_edit->DestroyWindow();
    m_edit.reset();
    // One pixel more than the margin round the field, so that its outline is covered by the redraw
    // as well.
    CRect redraw = m_editRect;
    redraw.InflateRect(m_margin + 1, m_margin + 1);
    AddPageRect(redraw, m_pageIndex);
    // A new text left empty changed nothing and is no step to undo.
    SetChanged(m_inserted || m_tookOut);
}
