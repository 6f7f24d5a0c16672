#pragma once
// Ties the selected heads: each selected head is tied to the next selected head of the same track, voice, staff
// and line, in the same measure or at time 0 of the next one. A single selected note gets a tie into it from a
// quarter of the measure's scale before it.

#include <cstdint>
#include <vector>

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CRawNote;

class CAddTieTask : public CCruise {
public:
    static constexpr uint32_t kTieCommand = Cmd::kTie;
    static constexpr uint32_t kDottedTieCommand = Cmd::kDottedTie;
    // More selected heads than this are left out.
    static constexpr size_t kMaxCandidates = 1000;

    // A selected head as the walk found it. The note is found again by its place: ties inserted into a track
    // measure move the records after them.
    struct Candidate {
        int16_t track { 0 };
        int16_t bar { 0 };
        BYTE voice { 0 };
        int16_t staffOffset { 0 };
        uint16_t time { 0 };
        uint16_t pos { 0 };
        BYTE pitch { 0 };
        int16_t line { 0 };
        BYTE durationClass { 0 };
        bool small { false };
        int16_t head { 0 };
        int16_t startX { 0 };
        int16_t endX { 0 };
        bool above { false };
        // In a pasted region: the head came tied onward / tied into.
        bool startsTie { false };
        bool endsTie { false };
    };

    void Execute() override;
    void CruiseSelection() override;
    void ProcessItem() override;

    const std::vector<Candidate>& GetCandidates() const { return m_candidates; }

    // Ties again, over a region just pasted, the heads of the selected notes that came tied: each head that came
    // tied onward to the next head of its voice, staff and line that came tied into. Tie marks that find no partner
    // are cleared. The task must have been begun; it saves nothing (the caller saved the region).
    void TiePastedRange(const CSelect::Range& range);

    // Whether each head's tie goes above: one head by the voice's stem setting (1 up, 2 down) or against the
    // stem; a chord's outer heads away from each other, its inner heads by their line unless displaced.
    static std::vector<bool> TieSides(CRawNote* note, int voiceStem);

private:
    void PairTies();
    // Makes one tie from a candidate to a position (and track measure); false when it could not be inserted.
    bool MakeTie(const Candidate& from, const Candidate* to, uint16_t endPos);
    CRawNote* FindNote(const Candidate& c) const;
    // The head of a note on the candidate's line and staff; -1 when none.
    static int FindHead(CRawNote* note, const Candidate& c);

    bool m_pasted { false };
    int16_t m_noteCount { 0 };
    std::vector<Candidate> m_candidates;
};
