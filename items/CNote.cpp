#include "items/CNote.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "draw/CurrentContext.h"
#include "foundation/Geometry.h"
#include "foundation/ModifierKeys.h"
#include "items/CBeam.h"
#include "items/CNoteMark.h"
#include "items/CTie.h"
#include "items/KeyClefTables.h"
#include "items/SpannerRecord.h"
#include "platform/core/CRect.h"
#include "score/CPreferences.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"

namespace {

constexpr int kColumns = 8;
constexpr int kColumnWidth = 24; // one accidental column, in steps of 5 staff units

// Head numbers in a caller's array of 256 (a note's most heads), listed as a vector would be.
struct NoteHeadList {
    int* items;
    size_t count { 0 };
    void push_back(int h) { items[count++] = h; }
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    int operator[](size_t i) const { return items[i]; }
    int* data() const { return items; }
};

// A vertical extent in an accidental column; empty while top equals bottom.
struct Extent {
    int top { 0 };
    int bottom { 0 };
    int centre { 0 };
    bool Empty() const { return top == bottom; }
};

} // namespace

CNote::CNote()
{
    SetType(kNoteItem);
    SetSize(static_cast<int16_t>(NoteRecord::kNewNoteStoredSize + ItemRecord::kObjectWord));
}

void CNote::SortHeads()
{
    const int n = GetHeadCount();
    const bool up = IsStemUp();
    auto hidden = [](const BYTE* e) { return (e[HeadRecord::kShape] & HeadRecord::kHidden) != 0; };
    auto staff = [](const BYTE* e) { return SignExtend3(e[HeadRecord::kTrill] >> 5); };
    auto line = [](const BYTE* e) { return static_cast<int8_t>(e[HeadRecord::kLine]); };
    // Head 0 is the head nearest the stem's end: the highest of the top staff for a down stem, the lowest of the
    // bottom staff for an up stem. Hidden heads go last.
    auto before = [&](const BYTE* a, const BYTE* b) {
        if (hidden(a) != hidden(b))
            return !hidden(a);
        if (hidden(a))
            return false;
        if (staff(a) != staff(b))
            return up ? staff(a) > staff(b) : staff(a) < staff(b);
        return up ? line(a) < line(b) : line(a) > line(b);
    };
    // Most chords are in order already (laid out before): nothing moves then.
    int h = 1;
    while (h < n && !before(GetHead(h), GetHead(h - 1)))
        ++h;
    if (h >= n)
        return;
    // A stable insertion from the first head out of order: a chord has few heads, and the order is a strict weak
    // one, so this is the one stable order.
    BYTE moving[NoteRecord::kHeadSize];
    for (; h < n; ++h) {
        std::memcpy(moving, GetHead(h), NoteRecord::kHeadSize);
        int k = h;
        while (k > 0 && before(moving, GetHead(k - 1))) {
            std::memcpy(GetHead(k), GetHead(k - 1), NoteRecord::kHeadSize);
            --k;
        }
        if (k != h)
            std::memcpy(GetHead(k), moving, NoteRecord::kHeadSize);
    }
}

void CNote::Layout()
{
    // Ties written before the heads settled (a chord's seconds set beside the stem later, the transcription's ties
    // among them) keep offsets for heads that stand elsewhere now: they follow their heads here, unless a person
    // moved them.
    std::vector<TiedHead> tied;
    for (int h = 0; h < GetHeadCount(); ++h) {
        if ((GetHeadTies(h) & HeadRecord::kTieStarts) != 0) {
            tied.push_back({ GetHeadStaffOffset(h), GetHeadLine(h), TieOffsets(this, h) });
        }
    }
    ArrangeHeads();
    if (!tied.empty()) {
        FollowTiesToHeads(tied);
    }
}

void CNote::FollowTiesToHeads(const std::vector<TiedHead>& before)
{
    CTrkBar* trkBar = Current().trkBar;
    if (trkBar == nullptr) {
        return;
    }
    // Only the measure this note stands in holds its ties.
    bool here = false;
    for (CBarItem* item : trkBar->LiveItems()) {
        if (item == this) {
            here = true;
            break;
        }
    }
    if (!here) {
        return;
    }
    for (int h = 0; h < GetHeadCount(); ++h) {
        if ((GetHeadTies(h) & HeadRecord::kTieStarts) == 0) {
            continue;
        }
        const auto same = [&](const TiedHead& t) {
            return t.staffOffset == GetHeadStaffOffset(h) && t.line == GetHeadLine(h);
        };
        // Tied unisons share a line: which tie was whose is not known, so both stay.
        const auto was = std::find_if(before.begin(), before.end(), same);
        const std::pair<int16_t, int16_t> now = TieOffsets(this, h);
        if (was == before.end() || was->offsets == now || std::count_if(before.begin(), before.end(), same) > 1) {
            continue;
        }
        CTieType* tie = trkBar->FindLinkedItem(this, static_cast<int16_t>(h), kTieItem, 1, false);
        if (tie != nullptr && tie->GetStartX() == was->offsets.first && tie->GetEndX() == was->offsets.second) {
            tie->SetXOffset(now.first);
            tie->SetEndXOffset(now.second);
        }
    }
}

void CNote::ArrangeHeads()
{
    BYTE* state = Rec() + BarItemRecord::kKindByte;
    StoreU8(state, LoadU8(state) & ~NoteRecord::kNeedsLayout);
    BYTE* shape = Rec() + NoteRecord::kShape;
    StoreU8(shape, LoadU8(shape) & ~NoteRecord::kRightSide);
    BYTE* flags = Rec() + NoteRecord::kNoteFlags;
    const int n = GetHeadCount();
    const bool keep = g_keepAccidentalOffsets;
    const int gap = GetAccidentalGap();
    if (n == 0)
        return;

    if (n == 1) {
        SetHeadSide(0, 0);
        SetHeadDotOffset(0, (GetLine() & 1) == 0 ? 1 : 0);
        if (!keep)
            SetHeadAccDistance(0, gap);
        StoreU8(flags,
                IsFretHead(0) ? (LoadU8(flags) | NoteRecord::kFretHeads) : (LoadU8(flags) & ~NoteRecord::kFretHeads));
    } else {
        SortHeads();
        const bool up = IsStemUp();
        // Heads from the top down, the visible ones, and the visible ones that show an accidental (a note holds
        // at most 255 heads).
        std::array<int, 256> visibleHeads;
        std::array<int, 256> accidentalHeads;
        NoteHeadList visible { visibleHeads.data() };
        NoteHeadList accidentals { accidentalHeads.data() };
        StoreU8(flags, LoadU8(flags) & ~NoteRecord::kFretHeads);
        for (int k = 0; k < n; ++k) {
            const int h = up ? n - 1 - k : k;
            if (IsFretHead(h))
                StoreU8(flags, LoadU8(flags) | NoteRecord::kFretHeads);
            SetHeadSide(h, 0);
            if (!keep)
                SetHeadAccDistance(h, 0);
            SetHeadDotOffset(h, (GetHeadLine(h) & 1) == 0 ? 1 : 0);
            if (IsHeadHidden(h))
                continue;
            visible.push_back(h);
            if (GetHeadAccidental(h) != kAccNone && IsHeadAccidentalShown(h))
                accidentals.push_back(h);
        }

        // Seconds and unisons: the lower head of a second moves left of a down stem, the upper head right of an
        // up stem; a moved head never moves its neighbour, so a run of steps alternates.
        if (!up) {
            for (size_t k = 1; k < visible.size(); ++k) {
                const int h = visible[k];
                const int p = visible[k - 1];
                const int d = GetHeadLine(p) - GetHeadLine(h);
                if (GetHeadStaffOffset(h) == GetHeadStaffOffset(p) && (d == 0 || d == 1) && GetHeadSide(p) == 0) {
                    SetHeadSide(h, -1);
                    if ((GetHeadLine(h) & 1) == 0)
                        SetHeadDotOffset(h, -1);
                }
            }
        } else {
            // A chord whose heads are all hidden (a trill's or turn's) has no pair to look at.
            for (size_t k = visible.empty() ? 0 : visible.size() - 1; k-- > 0;) {
                const int h = visible[k];
                const int p = visible[k + 1];
                const int d = GetHeadLine(h) - GetHeadLine(p);
                if (GetHeadStaffOffset(h) == GetHeadStaffOffset(p) && (d == 0 || d == 1) && GetHeadSide(p) == 0) {
                    SetHeadSide(h, 1);
                    StoreU8(shape, LoadU8(shape) | NoteRecord::kRightSide);
                    if ((GetHeadLine(p) & 1) == 0)
                        SetHeadDotOffset(p, -1);
                }
            }
        }

        if (!keep && !accidentals.empty())
            PlaceAccidentals(visible.data(), static_cast<int>(visible.size()), accidentals.data(),
                             static_cast<int>(accidentals.size()));
    }

    // A head marked for one more side step takes it only while the note is beamed.
    for (int h = 0; h < n; ++h) {
        BYTE* ties = GetHead(h) + HeadRecord::kTies;
        if (!IsBeamed())
            StoreU8(ties, LoadU8(ties) & ~HeadRecord::kExtraShift);
        else if ((LoadU8(ties) & HeadRecord::kExtraShift) != 0)
            SetHeadSide(h, GetHeadSide(h) + (IsStemUp() ? 1 : -1));
    }
}

// What the accidental placement's steps share: the heads given, top-down, and the distances as they settle (signed
// until every adjustment is made).
struct CNote::AccidentalState {
    const int* visible { nullptr };
    int visibleCount { 0 };
    const int* accidentals { nullptr };
    int accidentalCount { 0 };
    int gap { 0 };
    std::vector<int> distance;
};

void CNote::PlaceAccidentals(const int* visible, int visibleCount, const int* accidentals, int accidentalCount)
{
    AccidentalState s { visible, visibleCount, accidentals, accidentalCount, GetAccidentalGap(), {} };
    if (accidentalCount == 1) {
        PlaceLoneAccidental(s);
        return;
    }
    StackAccidentalColumns(s);
    // After this: each accidental stands in the first column where it meets no other.
    TuckAccidentalsUnder(s);
    MakeRoomForParentheses(s);
    for (int a = 0; a < accidentalCount; ++a)
        SetHeadAccDistance(accidentals[a], s.distance[a]);
}

void CNote::PlaceLoneAccidental(const AccidentalState& s)
{
    const int x = s.accidentals[0];
    int distance = 0;
    if (IsHeadAccidentalInParens(x))
        distance += 12;
    if (GetHeadSide(x) == -1) {
        distance += 24;
    } else if (!IsStemUp()) {
        const int line = GetHeadLine(x);
        const int below = GetHeadAccidental(x) == kAccSharp ? 3 : 2;
        for (int k = 0; k < s.visibleCount; ++k) {
            const int h = s.visible[k];
            const int l = GetHeadLine(h);
            if (h != x && GetHeadSide(h) == -1 && l >= line - below && l <= line + 3) {
                distance += 24;
                break;
            }
        }
    }
    SetHeadAccDistance(x, distance + s.gap);
}

void CNote::StackAccidentalColumns(AccidentalState& s)
{
    // Columns of n slots each; column 0 already holds the heads placed left of the stem.
    std::vector<std::array<Extent, kColumns>> slots(static_cast<size_t>(s.visibleCount));
    for (int k = 0; k < s.visibleCount; ++k) {
        const int h = s.visible[k];
        if (GetHeadSide(h) == -1) {
            const int line = GetHeadLine(h);
            const int shift = 32 * GetHeadStaffOffset(h);
            slots[k][0] = Extent { line + 1 - shift, line - 1 - shift, line };
        }
    }
    s.distance.assign(static_cast<size_t>(s.accidentalCount), 0);
    std::vector<int> order;
    for (int k = 0; k < s.accidentalCount; ++k)
        order.push_back(k);
    if (s.accidentalCount == 3)
        order = { 0, 2, 1 };
    for (int a : order) {
        const int x = s.accidentals[a];
        const int line = GetHeadLine(x);
        const int shift = 32 * GetHeadStaffOffset(x);
        const int top = line + 3 - shift;
        const int bottom = (GetHeadAccidental(x) == kAccFlat ? line - 1 : line - 3) - shift;
        int column = 0;
        for (; column < kColumns; ++column) {
            int empty = -1;
            bool taken = false;
            for (int k = 0; k < s.visibleCount && !taken; ++k) {
                const Extent& e = slots[k][column];
                if (e.Empty())
                    empty = k;
                else if (e.bottom <= top && bottom <= e.top && std::abs(e.centre - line) < 6)
                    taken = true;
            }
            if (!taken && empty >= 0) {
                slots[empty][column] = Extent { top, bottom, line };
                break;
            }
        }
        s.distance[a] = column * kColumnWidth + s.gap;
    }
}

void CNote::TuckAccidentalsUnder(AccidentalState& s)
{
    auto lineOf = [&](int a) { return GetHeadLine(s.accidentals[a]); };
    auto codeOf = [&](int a) { return GetHeadAccidental(s.accidentals[a]); };
    auto staffOf = [&](int a) { return GetHeadStaffOffset(s.accidentals[a]); };
    std::vector<int>& distance = s.distance;
    const int last = s.accidentalCount - 1;
    if (s.accidentalCount == 2 && codeOf(0) == kAccNatural && staffOf(0) == staffOf(1)) {
        // A natural a sixth (or a fifth) above lets the lower accidental move back under it.
        const int span = lineOf(0) - lineOf(1);
        if (span == 5)
            distance[1] -= kColumnWidth;
        else if (span == 4 && (codeOf(1) == kAccNatural || codeOf(1) == kAccFlat))
            distance[1] -= kColumnWidth / 2;
    } else if (s.accidentalCount == 3 && codeOf(0) == kAccNatural && staffOf(0) == staffOf(2)) {
        const int span = lineOf(0) - lineOf(2);
        if (span == 5) {
            distance[1] -= kColumnWidth;
            distance[2] -= kColumnWidth;
        } else if (span == 4 && (codeOf(2) == kAccNatural || codeOf(2) == kAccFlat)) {
            distance[1] -= kColumnWidth / 2;
            distance[2] -= kColumnWidth / 2;
        }
    } else if (s.accidentalCount > 4) {
        const int l = last;
        const int m = last - 1;
        const int u = last - 2;
        if (distance[u] < distance[m])
            std::swap(distance[m], distance[distance[l] >= distance[m] ? l : u]);
    }
}

void CNote::MakeRoomForParentheses(AccidentalState& s)
{
    // A parenthesised accidental needs room for its parentheses: the accidentals further left of it move on.
    std::vector<int>& distance = s.distance;
    for (int q = 0; q < s.accidentalCount; ++q) {
        if (!IsHeadAccidentalInParens(s.accidentals[q]))
            continue;
        distance[q] += 3;
        const int move = GetHeadAccidental(s.accidentals[q]) == kAccDoubleFlat ? 54 : kColumnWidth;
        for (int a = 0; a < s.accidentalCount; ++a)
            if (a != q && distance[a] > distance[q] &&
                std::abs(GetHeadLine(s.accidentals[a]) - GetHeadLine(s.accidentals[q])) < 6)
                distance[a] += move;
    }
}

int16_t CNote::CalcAttachLine(bool above)
{
    const int n = GetHeadCount();
    if (n == 0)
        return 0;
    const bool up = IsStemUp();
    const int near = GetLine();
    const BYTE flags = GetNoteFlags();
    const bool stemless = (flags & NoteRecord::kFretHeads) && (flags & NoteRecord::kRhythmHidden);
    if (stemless || GetValueCode() < 2) {
        const int lowest = GetHeadLine(up ? 0 : n - 1);
        const int highest = GetHeadLine(up ? n - 1 : 0);
        return static_cast<int16_t>(above ? highest + 2 : lowest - 2);
    }
    if (above == up) {
        // The stem side: a beamed note attaches beyond its beam at the note, an unbeamed one beyond its stem.
        if (IsBeamed() && Current().trkBar != nullptr) {
            int16_t back = 0;
            if (CBarItem* found = Current().trkBar->FindBeam(this, &back)) {
                CBeam* beam = static_cast<CBeam*>(found);
                const int32_t at = GetPos() + 1024 * back;
                const int32_t end = beam->GetEndPos() + 1024 * beam->GetEndBar();
                int line = 0;
                if (back == 0 && beam->GetPos() == GetPos()) {
                    line = beam->GetStartLine();
                } else if (end == at) {
                    line = beam->GetEndLine();
                } else {
                    line = InterpolateYShort(static_cast<SHORT>(beam->GetPos()), beam->GetStartLine(),
                                             static_cast<SHORT>(end), beam->GetEndLine(), static_cast<SHORT>(at));
                }
                return static_cast<int16_t>(up ? line + 1 : line - 2);
            }
        }
        int half = CalcStemLength() / 2;
        const int scale = LoadU8(Rec() + ItemRecord::kScale);
        if (scale != 0)
            half = half * scale / 100;
        return static_cast<int16_t>(up ? near + half + 1 : near - half - 1);
    }
    return static_cast<int16_t>(above ? near + 2 : near - 2);
}

std::vector<bool> CNote::DecideTieSides(const std::vector<int>& heads, int voiceStem)
{
    std::vector<bool> over(heads.size(), false);
    const int n = GetHeadCount();
    int highest = 0;
    int lowest = 0;
    for (int h = 1; h < n; ++h) {
        if (GetHeadLine(h) > GetHeadLine(highest))
            highest = h;
        if (GetHeadLine(h) < GetHeadLine(lowest))
            lowest = h;
    }
    // 0: inner heads decide by their place; 1 forced over, -1 forced under by an inner head before them.
    int forced = 0;
    for (size_t k = heads.size(); k-- > 0;) {
        const int h = heads[k];
        const int line = GetHeadLine(h);
        if (n > 1 && voiceStem == 1)
            over[k] = true;
        else if (n > 1 && voiceStem == 2)
            over[k] = false;
        else if (n == 1)
            over[k] = !IsStemUp();
        else if (h == highest)
            over[k] = true;
        else if (h == lowest)
            over[k] = false;
        else if (forced != 0)
            over[k] = forced > 0;
        else if (GetHeadSide(h) == -1 && line > 0) {
            over[k] = false;
            forced = -1;
        } else if (GetHeadSide(h) == 1 && line <= 0) {
            over[k] = true;
            forced = 1;
        } else
            over[k] = line > 0;
    }
    return over;
}

void CNote::SetTieDirections()
{
    const int n = GetHeadCount();
    if (n == 0)
        return;
    for (int h = 0; h < n; ++h) {
        BYTE* ties = GetHead(h) + HeadRecord::kTies;
        StoreU8(ties, LoadU8(ties) & ~HeadRecord::kTieStarts);
    }
    CTrkBar* bar = Current().trkBar;
    if (!bar || !bar->GetItemBuffer())
        return;
    std::vector<CTie*> ties;
    std::vector<int> heads;
    for (CBarItem* rec : bar->LiveItems()) {
        if (rec->GetType() != kTieItem || rec->GetVoice() != GetVoice() || rec->GetPos() != GetPos())
            continue;
        const int line = LoadI16(rec->Rec() + SpannerRecord::kStartLine);
        const int key = LoadU8(rec->Rec() + SpannerRecord::kKeyByte) >> SpannerRecord::kPairShift;
        for (int h = 0; h < n; ++h) {
            if (GetHeadLine(h) == line && GetHeadKey(h) == key) {
                ties.push_back(static_cast<CTie*>(rec));
                heads.push_back(h);
                BYTE* bits = GetHead(h) + HeadRecord::kTies;
                StoreU8(bits, LoadU8(bits) | HeadRecord::kTieStarts);
                break;
            }
        }
    }
    // A chord follows the voice's forced stem direction; without a track the heads decide.
    const int voiceStem = n > 1 && Current().track != nullptr ? Current().track->GetVoiceStemDir(GetVoice()) : 0;
    const std::vector<bool> over = DecideTieSides(heads, voiceStem);
    for (size_t k = 0; k < ties.size(); ++k)
        if ((ties[k]->IsUpward() != FALSE) != over[k])
            ties[k]->Flip(0);
}

bool CNote::InitMark(BYTE* mark, int code, int subChoice)
{
    if (!CRawHead::InitMark(mark, code, subChoice)) {
        return false;
    }
    CNoteMark m(mark);
    const int finalCode = m.GetCode();
    MarkDesc desc;
    GetMarkDesc(finalCode, &desc);
    const bool up = IsStemUp();
    const bool defaultAbove = desc.mode == 2 || (desc.mode == 1 && up) || (desc.mode == 0 && !up);
    // Alt asks for up, Ctrl for down, either in place of the voice's own setting.
    const ModifierKeys& keys = GetModifierKeys();
    CTrack* track = Current().track;
    int direction = track != nullptr ? track->GetVoiceStemDir(GetVoice()) : 0;
    if (keys.alt) {
        direction = 1;
    } else if (keys.ctrl) {
        direction = 2;
    }
    if ((defaultAbove && direction == 2) || (!defaultAbove && direction == 1)) {
        m.SetFlags(m.GetFlags() | MarkRecord::kFlipped);
    }
    bool stack = false;
    if (CNoteMark::IsTrill(finalCode)) {
        if (finalCode == CNoteMark::kTrillSection) {
            m.SetFlags(m.GetFlags() | MarkRecord::kContinues);
        } else {
            m.SetWord(MarkRecord::kTrillEndX, 240);
        }
        m.SetWord(MarkRecord::kTrillEndY, 0);
        m.SetWord(MarkRecord::kTrillEndBar, 0);
        m.SetWord(MarkRecord::kTrillEndPos,
                  static_cast<int16_t>(GetPos() + (finalCode == CNoteMark::kTrillSection ? 128 : 0)));
    } else if ((finalCode >= 7 && finalCode <= 10) || finalCode == 245) {
        m.SetXOffset(20);
        stack = true;
    } else if (CNoteMark::IsArpeggio(finalCode)) {
        m.SetXOffset(-120);
        m.SetYOffset(-60);
        m.SetWord(MarkRecord::kArpeggioBottom, 90);
    } else if (CNoteMark::IsTremolo(finalCode)) {
        static constexpr BYTE kRates[] = { 1, 2, 4, 8 };
        BYTE* link = Rec() + NoteRecord::kNoteLink;
        StoreU8(link, static_cast<BYTE>((LoadU8(link) & 0x0F) | (kRates[finalCode - CNoteMark::kFirstTremolo] << 4)));
        if (GetValueCode() < 2) {
            m.SetXOffset(-60);
        }
        if (finalCode == 31) {
            m.SetYOffset(60);
        } else if (finalCode == 32) {
            m.SetYOffset(30);
        }
    } else if (CNoteMark::IsJazzMark(finalCode)) {
        m.SetFlags(m.GetFlags() & ~MarkRecord::kFlipped);
    } else {
        stack = true;
    }
    if (!stack) {
        return true;
    }
    // One space beyond the marks already on the new mark's side (arpeggios and tremolos left out).
    bool haveBelow = false;
    bool haveAbove = false;
    int16_t smallestBelow = 0;
    int16_t largestAbove = 0;
    for (int i = 0; i < GetMarkCount(); ++i) {
        BYTE* other = GetMark(static_cast<int16_t>(i));
        if (other == mark) {
            continue;
        }
        CNoteMark o(other);
        if (CNoteMark::IsArpeggio(o.GetCode()) || CNoteMark::IsTremolo(o.GetCode())) {
            continue;
        }
        const bool belowByDefault = o.IsPlacedAbove() == o.IsFlipped();
        if (belowByDefault) {
            smallestBelow = haveBelow ? std::min(smallestBelow, o.GetYOffset()) : o.GetYOffset();
            haveBelow = true;
        } else {
            largestAbove = haveAbove ? std::max(largestAbove, o.GetYOffset()) : o.GetYOffset();
            haveAbove = true;
        }
    }
    const int16_t offset = m.GetYOffset();
    if (!defaultAbove && haveBelow && smallestBelow <= offset) {
        m.SetYOffset(static_cast<int16_t>(offset + 120 + smallestBelow));
    } else if (defaultAbove && haveAbove && offset <= largestAbove) {
        m.SetYOffset(static_cast<int16_t>(offset + 120 + largestAbove));
    }
    return true;
}

int16_t CNote::GetAttachLine(bool above, int16_t mode)
{
    CurrentContext& c = Current();
    const CurrentContext saved = c;
    PrepareDraw();
    int line = CalcAttachLine(above);
    if (GetMarkCount() > 0 && (mode == 0 || IsGrace()) && c.staff != nullptr) {
        for (int i = 0; i < GetMarkCount(); ++i) {
            CRect r;
            GetMarkRect(static_cast<int16_t>(i), &r);
            r.NormalizeRect();
            if (!above && line < -3) {
                const int bottom = c.staff->YToStaffPosOffset(r.bottom, nullptr);
                if (bottom < line) {
                    line = bottom - 1;
                }
            } else if (above && line > 3) {
                const int top = c.staff->YToStaffPosOffset(r.top, nullptr);
                if (top > line) {
                    line = top + 1;
                }
            }
        }
    }
    c = saved;
    return static_cast<int16_t>(line);
}
