/*
 * Compares a score's counts, numbering and links with one another and describes the first
 * mismatch. The header counts are matched to the arrays first, because the later loops use them as
 * limits for indexing. After that come the track measures, the systems over the measures, and the
 * pages over the systems.
 */
#include "tests/support/ScoreInvariants.h"

#include <sstream>

#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CTrkBar.h"
#include "score/ScoreHeader.h"

namespace fixture {

namespace {

// Joins its arguments through a stream. A char-sized integer would come out as a character, so it
// has to be cast to int first, as is done for the track index.
template <class... Parts> std::string Say(Parts&&... parts)
{
    std::ostringstream out;
    (out << ... << parts);
    return out.str();
}

} // namespace

std::string CheckScoreInvariants(const CScore& score)
{
    const int tracks = score.GetTrackCount();
    const int pages = score.GetPageCount();
    const int lines = score.GetLineCount();
    const int bars = score.GetBarCount();
    if (tracks != score.GetTrackArray()->GetCount() || pages != score.GetPageArray()->GetCount() ||
        lines != score.GetLineArray()->GetCount() || bars != score.GetBarArray()->GetCount()) {
        return Say("header counts ", tracks, "/", pages, "/", lines, "/", bars, " differ from the arrays ",
                   score.GetTrackArray()->GetCount(), "/", score.GetPageArray()->GetCount(), "/",
                   score.GetLineArray()->GetCount(), "/", score.GetBarArray()->GetCount());
    }
    // Runs over every possible track, not just those in use, so leftovers of a removed track are
    // caught. With 2 tracks and 7 measures, lists 0 and 1 must hold 7 entries and the rest none.
    for (int t = 0; t < ScoreHeader::kMaxTracks; ++t) {
        const CTrkBarArray* list = score.GetTrkBarArray(t);
        const int expected = t < tracks ? bars : 0;
        if (list->GetCount() != expected) {
            return Say("track ", t, " has ", list->GetCount(), " track measures for ", expected, " measures");
        }
        for (int j = 0; j < list->GetCount(); ++j) {
            const CTrkBar* trkBar = list->GetTrkBar(j);
            if (trkBar->GetMeasure() != j || trkBar->GetTrackIndex() != t) {
                return Say("track measure ", j, " of track ", t, " says measure ", trkBar->GetMeasure(), ", track ",
                           int(trkBar->GetTrackIndex()));
            }
            if (trkBar->GetItemBuffer() == nullptr) {
                return Say("track measure ", j, " of track ", t, " has no item buffer");
            }
        }
    }
    // The measure at which the next system has to start. Systems of 3, 2 and 2 measures must start
    // at 0, 3 and 5, and leave 7 here to compare with the measure count.
    int nextBar = 0;
    for (int l = 0; l < lines; ++l) {
        const CLine* line = score.GetLine(l);
        if (line->GetFirstBar() != nextBar) {
            return Say("system ", l, " starts at measure ", line->GetFirstBar(), ", expected ", nextBar);
        }
        if (line->GetBarCount() < 1) {
            return Say("system ", l, " holds ", line->GetBarCount(), " measures");
        }
        if (line->GetStaffCount() != tracks || line->GetStaffArray() == nullptr ||
            line->GetStaffArray()->GetCount() != tracks) {
            return Say("system ", l, " has ", line->GetStaffCount(), " staves for ", tracks, " tracks");
        }
        // The limit on bars stops a system that claims too many measures from indexing past the
        // array; the total after the loop reports it.
        for (int b = line->GetFirstBar(); b < line->GetFirstBar() + line->GetBarCount() && b < bars; ++b) {
            if (score.GetBar(b)->GetLineIndex() != l) {
                return Say("measure ", b, " links system ", score.GetBar(b)->GetLineIndex(), ", expected ", l);
            }
        }
        nextBar += line->GetBarCount();
    }
    if (nextBar != bars) {
        return Say("the systems hold ", nextBar, " measures of ", bars);
    }
    // The same running sum for pages: with 2 systems on the first page and 1 on the second, they
    // start at 0 and 2 and end at 3.
    int nextLine = 0;
    for (int p = 0; p < pages; ++p) {
        const CPage* page = score.GetPage(p);
        if (page->GetFirstLine() != nextLine) {
            return Say("page ", p, " starts at system ", page->GetFirstLine(), ", expected ", nextLine);
        }
        if (page->GetLineCount() < 1) {
            return Say("page ", p, " holds ", page->GetLineCount(), " systems");
        }
        for (int l = nextLine; l < nextLine + page->GetLineCount() && l < lines; ++l) {
            if (score.GetLine(l)->GetPageIndex() != p) {
                return Say("system ", l, " says page ", score.GetLine(l)->GetPageIndex(), ", expected ", p);
            }
        }
        nextLine += page->GetLineCount();
    }
    // Catches systems after the last page's run, which the loop above does not visit.
    if (nextLine != lines) {
        return Say("the pages hold ", nextLine, " systems of ", lines);
    }
    return {};
}

} // namespace fixture
