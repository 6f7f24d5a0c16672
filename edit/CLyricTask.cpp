#include "edit/CLyricTask.h"

#include <algorithm>
#include <new>
#include <vector>

#include "edit/CLyricWnd.h"
#include "foundation/ErrorCode.h"
#include "items/CLyric.h"
#include "items/CLyricLine.h"
#include "items/LyricLineRecord.h"
#include "items/LyricRecord.h"
#include "items/NoteRecord.h"
#include "score/CBar.h"
#include "score/CLyricArray.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"

namespace {

// The position of the end entry that closes the note table.
constexpr uint16_t kEndPos = 1023;

struct WorkEntry {
    int width { 0 };
    bool hyphen { false };
    bool skip { false };
    bool extender { false };
};

struct NoteEntry {
    bool tied { false };
    int bar { 0 };
    uint16_t pos { 0 };
    uint16_t time { 0 };
};

// A lyric line's entries as the distribution reads them, and how many notes they need.
struct LineEntries {
    std::vector<WorkEntry> work;
    int needed { 0 };
};

LineEntries ReadEntries(CLyricLine& lyricLine)
{
    const int count = std::max<int>(lyricLine.GetSyllableCount(), 0);
    LineEntries entries;
    std::vector<WorkEntry>& work = entries.work;
    work.resize(static_cast<size_t>(count));
    for (int j = 0; j < count; ++j) {
        const BYTE* entry = lyricLine.GetSyllable(j);
        if (entry == nullptr) {
            work.resize(static_cast<size_t>(j));
            break;
        }
        const BYTE kind = LoadU8(entry + SyllableRecord::kKindRun) & SyllableRecord::kKindMask;
        WorkEntry& previous = work[static_cast<size_t>(std::max(j - 1, 0))];
        if (kind == SyllableRecord::kExtenderToken && j > 0 && !previous.skip && !previous.extender) {
            previous.extender = true;
        }
        WorkEntry& w = work[static_cast<size_t>(j)];
        w.width = LoadI16(entry + SyllableRecord::kWidth);
        w.hyphen = kind == SyllableRecord::kHyphenToken;
        w.skip = kind == SyllableRecord::kSkipToken;
        if (!(w.hyphen && j > 0 && !previous.skip)) {
            ++entries.needed;
        }
    }
    return entries;
}

// The notes of the voice from the first measure on, two per syllable at most, closed by the end entry; a tied
// note found needs one note more. Empty when the voice has no note there.
struct VoiceNotes {
    std::vector<NoteEntry> notes;
    int found { 0 };
    int stopBar { 0 };
};

VoiceNotes CollectNotes(CScore& score, int track, BYTE voice, int firstBar, int syllables, int* needed)
{
    const size_t capacity = 2 * static_cast<size_t>(syllables);
    VoiceNotes voiceNotes;
    std::vector<NoteEntry>& notes = voiceNotes.notes;
    notes.reserve(capacity + 1);
    voiceNotes.stopBar = firstBar;
    auto full = [&] { return static_cast<int>(notes.size()) >= *needed || notes.size() >= capacity; };
    for (int b = firstBar; b < score.GetBarCount() && !full(); ++b) {
        voiceNotes.stopBar = b;
        CTrkBar* trkBar = score.GetTrackBar(track, b);
        if (trkBar == nullptr) {
            continue;
        }
        for (CBarItem* item : trkBar->LiveItems()) {
            if (!item->IsNote() || item->GetVoice() != voice) {
                continue;
            }
            const bool tied =
                (LoadU8(item->Rec() + NoteRecord::kHeads + HeadRecord::kTies) & HeadRecord::kTieEnds) != 0;
            notes.push_back({ tied, b, item->GetPos(), item->GetTime() });
            if (tied) {
                ++*needed;
            }
            if (full()) {
                break;
            }
        }
    }
    voiceNotes.found = static_cast<int>(notes.size());
    if (voiceNotes.found > 0) {
        notes.push_back({ false, voiceNotes.stopBar, kEndPos, 0 });
    }
    return voiceNotes;
}

// Hands `place` each placed entry with the note it goes on: a skip passes a note, a hyphen after a syllable takes
// that syllable's note back, and with the preference set a syllable passes the notes a tie continues. False when
// `place` fails.
template <class Place>
bool ChooseNotes(const std::vector<WorkEntry>& work, const VoiceNotes& voiceNotes, bool skipTied, Place place)
{
    const std::vector<NoteEntry>& notes = voiceNotes.notes;
    const int found = voiceNotes.found;
    const int syllables = static_cast<int>(work.size());
    int n = 0;
    for (int j = 0; j < syllables; ++j) {
        const WorkEntry& w = work[static_cast<size_t>(j)];
        const WorkEntry* previous = j > 0 ? &work[static_cast<size_t>(j - 1)] : nullptr;
        if (w.skip) {
            ++n;
            continue;
        }
        if (w.hyphen && n >= 1 && previous != nullptr && !previous->skip) {
            --n;
        } else if (skipTied && n > 0 && (previous == nullptr || !previous->extender) && n < found &&
                   notes[static_cast<size_t>(n)].tied) {
            while (n < found && notes[static_cast<size_t>(n)].tied) {
                ++n;
            }
        }
        if (n < found) {
            if (!place(j, n)) {
                return false;
            }
            ++n;
        } else {
            DebugTrace("Lyric Problem");
        }
    }
    return true;
}

// Marks removed the voice's lyrics between the first and the last note used: the line's own, and the same verse's
// of other lines.
void RemoveOldLyrics(CScore& score, int track, BYTE voice, int line, int16_t verse, const NoteEntry& from,
                     const NoteEntry& to)
{
    for (int b = from.bar; b <= to.bar; ++b) {
        CTrkBar* trkBar = score.GetTrackBar(track, b);
        if (trkBar == nullptr) {
            continue;
        }
        for (CBarItem* item : trkBar->LiveItems()) {
            if (!item->IsLyric() || item->GetVoice() != voice) {
                continue;
            }
            auto* lyric = static_cast<CLyric*>(item);
            if (b == from.bar && lyric->GetTime() < from.time) {
                continue;
            }
            const bool own = lyric->GetLineIndex() == line;
            const bool sameVerse = lyric->GetVerse() == verse;
            if (own || (sameVerse && !(b == to.bar && lyric->GetTime() > to.time))) {
                lyric->SetFlags(lyric->GetFlags() | BarItemRecord::kRemoved);
            }
        }
    }
}

// The line, voice and verse a placed syllable belongs to.
struct LyricPlace {
    int track;
    int line;
    BYTE voice;
    int16_t verse;
};

// Adds entry `j`'s lyric item on note `n`, with its hyphen, extender and next-measure flags; a hyphen between two
// syllables on one measure is shifted towards the narrower one. False when the item cannot be added.
bool AddLyric(CScore& score, const LyricPlace& place, const LineEntries& entries, const VoiceNotes& voiceNotes,
              int j, int n)
{
    const std::vector<WorkEntry>& work = entries.work;
    const NoteEntry& note = voiceNotes.notes[static_cast<size_t>(n)];
    CTrkBar* trkBar = score.GetTrackBar(place.track, note.bar);
    CBarItem* item = trkBar != nullptr ? trkBar->AddNewItem(kLyricItem, static_cast<int16_t>(note.time)) : nullptr;
    if (item == nullptr || !item->IsLyric()) {
        return false;
    }
    auto* lyric = static_cast<CLyric*>(item);
    lyric->InitAt(place.voice, note.time, note.pos);
    lyric->SetLyric(static_cast<int16_t>(place.line), static_cast<int16_t>(j), place.verse);
    const WorkEntry& w = work[static_cast<size_t>(j)];
    BYTE flags = 0;
    if (w.hyphen) {
        flags |= LyricRecord::kHyphen;
    }
    if (w.extender) {
        flags |= LyricRecord::kExtender;
    }
    if (voiceNotes.notes[static_cast<size_t>(n) + 1].bar > note.bar) {
        flags |= LyricRecord::kNextLater;
    }
    lyric->SetLyricFlags(flags);
    const int syllables = static_cast<int>(work.size());
    int16_t shift = 0;
    // The neighbour after the hyphen is read only when there is one.
    if (w.hyphen && j >= 1 && j < entries.needed - 1 && j + 1 < syllables && (flags & LyricRecord::kNextLater) == 0) {
        shift = static_cast<int16_t>(
            (work[static_cast<size_t>(j - 1)].width - work[static_cast<size_t>(j + 1)].width) / 4);
    }
    lyric->SetHyphenShift(shift);
    return true;
}

} // namespace

CLyricTask::CLyricTask() = default;
CLyricTask::~CLyricTask() = default;

BOOL CLyricTask::Begin(CVesDoc* doc, int track, int line)
{
    Init(doc, kCommand);
    SetRedrawAll(true);
    m_track = track;
    m_line = line;
    m_windowLine = line;
    CScore* score = GetScore();
    if (score == nullptr || score->GetLyricArray() == nullptr) {
        return FALSE;
    }
    std::unique_ptr<CStdArray> copy = score->GetLyricArray()->Clone();
    m_savedLyrics.reset(static_cast<CLyricArray*>(copy.release()));
    if (!m_savedLyrics) {
        return FALSE;
    }
    const CLyricLine* lyricLine = score->GetLyricLine(line);
    const int first = lyricLine != nullptr ? LoadI16(lyricLine->Rec() + LyricLineRecord::kFirstBar) : 0;
    return BackupRegion(track, first, track, first);
}

BOOL CLyricTask::PlaceLyrics(int line)
{
    CScore* score = GetScore();
    CLyricLine* lyricLine = score != nullptr ? score->GetLyricLine(line) : nullptr;
    if (lyricLine == nullptr) {
        return FALSE;
    }
    const LyricPlace place { m_track, line, static_cast<BYTE>(LoadU8(lyricLine->Rec() + LyricLineRecord::kVoice) & 3),
                             static_cast<int16_t>(
                                 std::clamp<int>(LoadI8(lyricLine->Rec() + LyricLineRecord::kVerse), 0, 7)) };
    const int firstBar = std::max<int>(LoadI16(lyricLine->Rec() + LyricLineRecord::kFirstBar), 0);

    LineEntries entries = ReadEntries(*lyricLine);
    const VoiceNotes voiceNotes = CollectNotes(*score, m_track, place.voice, firstBar,
                                               static_cast<int>(entries.work.size()), &entries.needed);
    if (voiceNotes.found == 0) {
        return TRUE;
    }
    const bool skipTied = GetPreferences().GetSkipTiedInLyrics();
    int firstUsed = -1;
    int lastUsed = -1;
    ChooseNotes(entries.work, voiceNotes, skipTied, [&](int, int n) {
        if (firstUsed < 0) {
            firstUsed = n;
        }
        lastUsed = std::max(lastUsed, n);
        return true;
    });
    if (firstUsed < 0) {
        return TRUE;
    }

    // Save what changes, then take the old lyrics of the range away and hang the new ones.
    if (!BackupRegion(m_track, firstBar, m_track, std::min(voiceNotes.stopBar + 1, score->GetBarCount() - 1))) {
        return FALSE;
    }
    const NoteEntry& from = voiceNotes.notes[static_cast<size_t>(firstUsed)];
    const NoteEntry& to = voiceNotes.notes[static_cast<size_t>(lastUsed)];
    RemoveOldLyrics(*score, m_track, place.voice, line, place.verse, from, to);
    const bool placed = ChooseNotes(entries.work, voiceNotes, skipTied, [&](int j, int n) {
        return AddLyric(*score, place, entries, voiceNotes, j, n);
    });
    if (!placed || !MakeRoomForWords(line, from.bar, to.bar)) {
        Undo();
        return FALSE;
    }
    SetChanged(true);
    return TRUE;
}

BOOL CLyricTask::MakeRoomForWords(int line, int firstBar, int lastBar)
{
    // The words widen their measures at once, by the room rule of the beat chart, as an import or a justify
    // would: applied verses do not touch while the person reads them. A hyphen standing on the last measure's
    // barline asks the next measure for room too. Every staff of the measures is spaced again, so each is saved.
    CScore* score = GetScore();
    CTrkBar* last = score->GetTrackBar(m_track, lastBar);
    if (last != nullptr && lastBar + 1 < score->GetBarCount()) {
        for (CBarItem* item : last->LiveItems()) {
            const BYTE across = LyricRecord::kHyphen | LyricRecord::kNextLater;
            if (item->IsLyric() && static_cast<CLyric*>(item)->GetLineIndex() == line &&
                (static_cast<CLyric*>(item)->GetLyricFlags() & across) == across) {
                lastBar += 1;
                break;
            }
        }
    }
    const int lastTrack = score->GetTrackCount() - 1;
    if (!BackupRegion(0, firstBar, lastTrack, lastBar)) {
        return FALSE;
    }
    for (int b = firstBar; b <= lastBar; ++b) {
        if (!score->GetBar(b)->RebuildBeatChart(0, lastTrack)) {
            return FALSE;
        }
    }
    // The wider measures reach the page through the systems' layout, done again as Recalc Layout does it but from
    // the system of the first measure on when that comes before the cursor's; the whole layout and the paper are
    // saved first, so the one Undo gives the systems back too.
    CVesDoc* doc = GetDocument();
    if (doc == nullptr || score->GetLineCount() <= 0) {
        return TRUE;
    }
    if (!BackupLayout()) {
        return FALSE;
    }
    BackupPageSetup();
    CScoreCursor& cursor = doc->GetCursor();
    const int cursorBar = cursor.bar;
    const int system = score->GetBar(firstBar)->GetLineIndex();
    const bool laidOut = score->RecalcLayout(system >= 0 ? std::min<int>(system, cursor.line) : cursor.line);
    doc->SetCursorBar(cursorBar, FALSE);
    if (!laidOut) {
        return FALSE;
    }
    doc->LayoutAllPages(TRUE);
    return TRUE;
}

void CLyricTask::Undo()
{
    if (CScore* score = GetScore(); score != nullptr && m_savedLyrics) {
        score->ExchangeLyricArray(m_savedLyrics);
    }
    CScoreTask::Undo();
    // The window's field and tabs showed the lines as they were: left so, its next store would write them over
    // the lines just given back.
    CLyricWnd::ResyncAfterUndo(GetDocument(), m_windowLine);
}
