/*
 * Walks the packed item records of the measure at the score cursor and prints each as a row of
 * columns through the current artist. The frame passes its document to the scroll view, which
 * stores the pointer, sizes its scroll area and looks the cursor up again at each paint, so no
 * rows are cached. The free functions at the end share one global window pointer: it is set once
 * creation succeeds and cleared when the window is destroyed, and the calls that use it do nothing
 * while it is null.
 */
#include "app/CDebugWnd.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawDCScope.h"
#include "foundation/ResString.h"
#include "items/ExpressionRecord.h"
#include "items/MidiDataRecord.h"
#include "items/NoteRecord.h"
#include "items/PitchSpelling.h"
#include "platform/app/CPaintDC.h"
#include "platform/win/Window.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemRecord.h"
#include "score/ItemTypes.h"

namespace {

// Columns of a row.
constexpr int kKindX = 3;
constexpr int kTimeX = 110;
constexpr int kVoiceX = 250;
constexpr int kPosX = 296;
constexpr int kNarrowValueX = 322;
constexpr int kValueX = 338;
constexpr int kLateX = 178;
constexpr int kWideValueX = 450;
constexpr int kHeadVelocityX = 382;
constexpr int kHeadVelocity2X = 412;
constexpr int kLineEnd = 1000;

constexpr int kSelectedColour = 2;
constexpr int kPlainColour = 1;

constexpr UINT kExpressionKindStrings = 3830;
constexpr UINT kControllerNames = 5400;

constexpr int kViewWidth = 400;
constexpr int kViewHeight = 600;
constexpr int kPageRows = 144;

int16_t At16(const BYTE* rec, int offset)
{
    return LoadI16(rec + offset);
}

// Fills the value columns of one row. Some kinds are read as raw bytes of the record, others are
// asked through the item's own methods; offsets count from the record, past its object word. A
// kind without a case leaves the columns empty.
void DrawValueRow(CArtist* a, CBarItem* item, const BYTE* rec, int y)
{
    const BYTE type = rec[ItemRecord::kType];
    switch (type) {
    case kBeamItem:
    case kRestItem:
        // The byte is signed: 0xFE prints as -2, not 254.
        a->DrawNumberRight(kNarrowValueX, y, static_cast<int8_t>(rec[14]));
        break;
    case kBarreItem:
    case kBendItem:
        a->DrawNumberRight(kNarrowValueX, y, At16(rec, 12));
        break;
    case kSlurItem:
    case kTieItem:
    case kTupletItem:
    case kGroupItem:
        a->DrawNumberRight(kNarrowValueX, y, item->GetPartLine(0));
        break;
    case kChordItem:
        a->DrawNumberLeft(kValueX, y, rec[16]);
        break;
    case kClefItem:
        a->DrawNumberRight(kValueX, y, item->GetValue());
        break;
    case kDynamicItem:
        a->DrawNumberRight(kValueX, y, rec[13]);
        break;
    case kKeySigItem:
        a->DrawNumberLeft(kValueX, y, rec[10]);
        break;
    case kLyricItem:
        a->DrawNumberLeft(kValueX, y, At16(rec, 22));
        break;
    case kOttavaItem:
        a->DrawNumberLeft(kValueX, y, At16(rec, 16));
        break;
    case kTempoItem:
        a->DrawNumberRight(kWideValueX, y, At16(rec, 14));
        break;
    case kExpressionItem: {
        a->DrawNumberRight(kLateX, y, At16(rec, ExpressionRecord::kTimeOffset));
        // The kind sits in the high four bits, so flags of 0x23 give kind 2 and string 3832; kind
        // 0 prints only the time offset.
        const int kind = rec[ExpressionRecord::kFlags] >> 4;
        if (kind != 0) {
            a->DrawTextLeft(kValueX, y, LoadCachedString(kExpressionKindStrings + kind));
            a->DrawNumberRight(kWideValueX, y, kind == 2 ? At16(rec, ExpressionRecord::kValue) : item->GetValue());
        }
        break;
    }
    case kControllerItem:
        a->DrawTextLeft(kValueX, y, LoadCachedString(kControllerNames + rec[MidiDataRecord::kData1]));
        a->DrawNumberRight(kWideValueX, y, item->GetValue());
        break;
    case kKeyPressureItem:
    case kPatchChangeItem:
    case kChannelPressureItem:
    case kPitchBendItem:
    case kMidiDataItem:
        a->DrawNumberRight(kWideValueX, y, item->GetValue());
        break;
    default:
        break;
    }
}

bool IsMidiData(BYTE type)
{
    // A range test on the type numbers: a new kind numbered between these two would count as MIDI
    // data and show position 0.
    return type >= kKeyPressureItem && type <= kMidiDataItem;
}

} // namespace

void FormatDebugTime(uint16_t time, uint16_t barLength, char text[8])
{
    // A damaged measure may have no length: its items all count in its first bar.
    const unsigned bar = barLength ? time / barLength + 1u : 1u;
    // With a bar length of 384, time 1000 gives bar 1000 / 384 + 1 = 3 and tick 1000 - 768 = 232,
    // printed as 003:232.
    const unsigned tick = barLength ? time % barLength : time;
    // The two remainders keep each number to three digits, so the seven characters and the
    // terminator exactly fill the buffer.
    std::snprintf(text, 8, "%03u:%03u", bar % 1000u, tick % 1000u);
}

void DrawItemRows(CArtist* a, const BYTE* buffer, uint32_t byteCount, uint16_t barLength,
                  const DebugVoiceFilter& filter)
{
    if (a == nullptr || buffer == nullptr)
        return;
    const int style = GetPreferences().GetNameStyle();
    int y = CDebugView::kFirstBaseline;
    uint32_t offset = 0;
    // Bytes needed before any header field may be read: the object word in front of the record
    // plus the common header.
    const uint32_t headerEnd = ItemRecord::kObjectWord + BarItemRecord::kHeaderSize;
    while (offset + headerEnd <= byteCount) {
        const BYTE* object = buffer + offset;
        const BYTE* rec = object + ItemRecord::kObjectWord;
        const int size = LoadI16(rec + ItemRecord::kSize); // memory size
        const BYTE type = rec[ItemRecord::kType];
        // A record of no size, or one reaching past the buffer, ends the list as surely as the end record.
        if (type == ItemRecord::kEndType || size < static_cast<int>(headerEnd) || offset + size > byteCount)
            break;
        // Advance before the filters below, because their continue would otherwise meet the same
        // record again and never end.
        offset += static_cast<uint32_t>(size);
        const BYTE flags = rec[BarItemRecord::kFlags];
        const int voice = (flags & BarItemRecord::kVoiceMask) >> BarItemRecord::kVoiceShift;
        if ((flags & BarItemRecord::kRemoved) || (!filter.allVoices && voice != filter.voice))
            continue;
        // The same bytes seen as a live item, so that DrawValueRow can call its methods; the
        // buffer must therefore hold items in their memory form, object word included.
        auto* item = reinterpret_cast<CBarItem*>(const_cast<BYTE*>(object));
        a->SetTextColorIndex((flags & BarItemRecord::kSelected) ? kSelectedColour : kPlainColour);
        char kind[40] = "";
        GetItemKindName(type, rec[BarItemRecord::kSubtype], kind);
        a->DrawTextLeft(kKindX, y, kind);
        char time[8];
        FormatDebugTime(LoadU16(rec + BarItemRecord::kTime), barLength, time);
        a->DrawTextCentered(kTimeX, y, time);
        a->DrawNumberCentered(kVoiceX, y, static_cast<SHORT>(voice));
        a->DrawNumberRight(kPosX, y, IsMidiData(type) ? 0 : static_cast<SHORT>(LoadU16(rec + BarItemRecord::kPos)));
        DrawValueRow(a, item, rec, y);
        if (type == kNoteItem || type == kRawNoteItem) {
            // The size includes the object word but rec starts after it, so the word is taken off
            // before working out how many whole heads fit. The smaller of that room and the stored
            // head count is drawn, which keeps a wrong count from reading into the next record.
            const int storedSize = size - ItemRecord::kObjectWord;
            const int room = std::max(0, (storedSize - NoteRecord::kHeads) / NoteRecord::kHeadSize);
            const int heads = std::min<int>(rec[NoteRecord::kHeadCount], room);
            for (int h = 0; h < heads; ++h) {
                const BYTE* head = rec + NoteRecord::kHeads + NoteRecord::kHeadSize * h;
                y += CDebugView::kHeadLineHeight;
                a->SetTextColorIndex((head[HeadRecord::kShape] & HeadRecord::kSelected) ? kSelectedColour
                                                                                        : kPlainColour);
                a->DrawNumberRight(kLateX, y, LoadI16(head + HeadRecord::kStartOffset));
                a->DrawNumberRight(kNarrowValueX, y, static_cast<int8_t>(head[HeadRecord::kLine]));
                std::string name;
                FormatPitchWithOctave(head[HeadRecord::kKey], 0, style, name);
                a->DrawTextLeft(kValueX, y, name.c_str());
                a->DrawNumberRight(kHeadVelocityX, y, head[HeadRecord::kVelocity]);
                a->DrawNumberRight(kHeadVelocity2X, y, head[HeadRecord::kVelocity2]);
                a->DrawNumberRight(kWideValueX, y, LoadI16(head + HeadRecord::kPlayLength));
            }
        }
        a->DrawGreyLine(0, y + 2, kLineEnd, y + 2);
        // A note with two heads starting at y 11 puts them at 23 and 35, the grey line at 37 and
        // the next row at 49.
        y += CDebugView::kRowHeight;
    }
    a->SetTextColorIndex(kPlainColour);
}

namespace {

// The cursor's current track measure and its measure's length, or null.
CTrkBar* CursorTrkBar(CVesDoc* doc, uint16_t* barLength)
{
    // The indices are checked against the score before use, and barLength is written only when
    // they pass, so callers set it to 0 first.
    CScore* score = doc ? doc->GetScore() : nullptr;
    if (score == nullptr)
        return nullptr;
    const CScoreCursor& cursor = doc->GetCursor();
    if (cursor.track < 0 || cursor.track >= score->GetTrackCount() || cursor.bar < 0 ||
        cursor.bar >= score->GetBarCount())
        return nullptr;
    *barLength = score->GetBar(cursor.bar)->GetBarLength();
    return score->GetTrackBar(cursor.track, cursor.bar);
}

} // namespace

void CDebugView::SetDocument(CVesDoc* doc)
{
    // This only marks the window for repainting; the paint comes later and finds the new document
    // in m_doc.
    if (m_hWnd)
        Invalidate();
    m_doc = doc;
    uint16_t barLength = 0;
    CTrkBar* trkBar = CursorTrkBar(doc, &barLength);
    if (trkBar == nullptr || m_hWnd == nullptr)
        return;
    // The height is 14 pixels for each counted part, so 20 parts give 280. A page step is 144
    // rows, or 2016 pixels, and a line step is one row. Without a measure at the cursor the
    // previous sizes stay.
    SetScrollSizes(MM_TEXT, CSize(kViewWidth, kRowHeight * trkBar->CountParts()),
                   CSize(kRowHeight, kRowHeight * kPageRows), CSize(kRowHeight, kRowHeight));
}

void CDebugView::DrawRows(CArtist* artist) const
{
    uint16_t barLength = 0;
    CTrkBar* trkBar = CursorTrkBar(m_doc, &barLength);
    if (trkBar == nullptr)
        return;
    const CScoreCursor& cursor = m_doc->GetCursor();
    DrawItemRows(artist, reinterpret_cast<const BYTE*>(trkBar->GetItemBuffer()), trkBar->GetByteCount(), barLength,
                 DebugVoiceFilter { cursor.allVoices, cursor.voice });
}

void CDebugView::OnDraw(CDC* dc)
{
    if (m_doc == nullptr)
        return;
    // Set up before the artist is looked up and kept alive until the font is popped, so all the
    // drawing falls inside the scope.
    CDrawDCScope scope(dc);
    CArtist* artist = Current().artist;
    if (artist == nullptr)
        return;
    artist->PushFont();
    artist->SelectLabelFont();
    DrawRows(artist);
    artist->PopFont();
}

BOOL CDebugWnd::Create(CWnd* owner)
{
    const CRect rect(40, 100, 540, 400);
    // The style lacks WS_VISIBLE, so the window stays hidden until ShowDebugWindow.
    return CFrameWnd::Create(nullptr, kTitle, WS_OVERLAPPEDWINDOW, rect, owner);
}

// Returning -1 makes the window creation fail, which Create then reports to CreateDebugWindow.
int CDebugWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CFrameWnd::OnCreate(cs) == -1)
        return -1;
    auto view = std::make_unique<CDebugView>();
    CRect client;
    GetClientRect(&client);
    // This child id is the one a frame stretches over its client area, so the view follows the
    // frame's size.
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, client, this, AFX_IDW_PANE_FIRST))
        return -1;
    m_view = view.release(); // a view deletes itself when its window goes
    // A starting size, since a scroll view needs one before it is used; SetDocument replaces it
    // when there is a measure to list.
    m_view->SetScrollSizes(MM_TEXT, CSize(kViewWidth, kViewHeight));
    return 0;
}

void CDebugWnd::OnPaint()
{
    // Nothing is drawn here, but the update region must still be cleared or Windows would keep
    // sending paint messages.
    ValidateRect(nullptr);
}

void CDebugWnd::OnClose()
{
    // The base handler is not called because it would destroy the window.
    ShowWindow(SW_HIDE);
}

namespace {
CDebugWnd* g_debugWnd = nullptr;
}

void CDebugWnd::PostNcDestroy()
{
    // Must come before the base call, which deletes this object. The comparison leaves the pointer
    // alone when a window that was never stored there is destroyed.
    if (g_debugWnd == this)
        g_debugWnd = nullptr;
    CFrameWnd::PostNcDestroy();
}

void CDebugWnd::SetDocument(CVesDoc* doc)
{
    if (m_view)
        m_view->SetDocument(doc);
}

BOOL CreateDebugWindow(CWnd* mainFrame)
{
    if (g_debugWnd)
        return TRUE;
    // A frame deletes itself when its window goes, a failed creation included.
    auto* wnd = new CDebugWnd;
    if (!wnd->Create(mainFrame))
        return FALSE;
    g_debugWnd = wnd;
    return TRUE;
}

void ShowDebugWindow(CVesDoc* activeDoc)
{
    if (g_debugWnd == nullptr)
        return;
    g_debugWnd->SetDocument(activeDoc);
    g_debugWnd->ShowWindow(SW_SHOW);
}

void SetDebugDocument(CVesDoc* activeDoc)
{
    if (g_debugWnd)
        g_debugWnd->SetDocument(activeDoc);
}

void DestroyDebugWindow()
{
    // PostNcDestroy clears the pointer during this call, so calling again does nothing.
    if (g_debugWnd)
        g_debugWnd->DestroyWindow();
}

CDebugWnd* GetDebugWnd()
{
    return g_debugWnd;
}
