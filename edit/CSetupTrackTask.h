#pragma once
// Score > Setup Track (and a right click on a staff's clef area): the Setup Track dialog edits the live track
// records; Cancel puts the tracks and the staff-label font references back as they were, OK carries the new
// settings into every system's staves and, where the clef, staff kind, percussion map or shown transposition
// changed, into the notes. One Undo step.

#include <array>
#include <memory>

#include "foundation/CommandIds.h"
#include "score/CCruise.h"
#include "score/ScoreHeader.h"

class CTrackArray;

class CSetupTrackTask : public CCruise {
public:
    static constexpr UINT kCommand = Cmd::kSetupTrack;

    CSetupTrackTask();
    ~CSetupTrackTask() override;

    // Runs the dialog on the score's tracks; FALSE (everything as it was) when it is cancelled. Raises the memory
    // exception when the copies cannot be made.
    BOOL DoDialog() override;
    void Execute() override;
    // The saved copies back (again: redo), the staff-label font references with them.
    void Undo() override;

    // Whether the last Execute placed the notes again (a clef, staff kind, percussion map or transposition change).
    bool ReplacedNotes() const { return m_replaced; }

private:
    // The two staff-label font references of the score header.
    static constexpr int kFontRefsSize = 2 * ScoreHeader::kFontSpecSize;
    void ExchangeFontRefs();
    // Whether the dialog left any track setting or label font other than it found them.
    bool ChangedAnything() const;
    void CarryIntoStaves();

    std::unique_ptr<CTrackArray> m_oldTracks;
    std::array<BYTE, kFontRefsSize> m_savedFontRefs {};
    bool m_fontRefsSaved { false };
    bool m_replaced { false };
};
