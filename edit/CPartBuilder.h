#pragma once
// Builds the score document of one extracted part: a copy of the source document that keeps only the part's
// tracks (and, for a split track, only the part's voices, renumbered from the first), carries the score-wide
// items of the tracks left out into the part's first track, and is laid out afresh for the part. The source
// document is only read. The part document has no view; the caller saves it.

#include <cstdint>
#include <memory>

#include "platform/core/WinTypes.h"

class CBarItem;
class CProgressDlg;
class CScore;
class CTrkBar;
class CVesDoc;
struct PartPlan;

class CPartBuilder {
public:
    // How the build ended.
    enum State : int16_t { kDone = 0, kCancelled = 1, kOutOfMemory = 100 };

    // progress may be null: nothing is shown and nothing cancels.
    CPartBuilder(CVesDoc* source, const PartPlan& part, CProgressDlg* progress);
    ~CPartBuilder();
    CPartBuilder(const CPartBuilder&) = delete;
    CPartBuilder& operator=(const CPartBuilder&) = delete;

    // Builds the part; with multiRests its measures of rest gather into runs of minimum..maximum measures. FALSE
    // when cancelled or out of memory (GetState says which); the part document is then gone.
    BOOL Build(bool multiRests, int16_t minimum, int16_t maximum);
    State GetState() const { return m_state; }
    CVesDoc* GetPart() const { return m_part.get(); }

    // The default line of a rest of a value code in a part of single voices.
    static int16_t DefaultRestLine(int code);

private:
    // The steps of the build, in their order.
    bool CopyDocument();
    bool CopyScoreWideItems(int track);
    bool CopyPartTrackBars(int track);
    void RemoveOtherTracks();
    void CopyPartTracks();
    void CopyPartSystems();
    void CopyPartBars();
    bool FinishPartScore();
    bool LayOutPart(bool multiRests, int16_t minimum, int16_t maximum);

    // Points a staff offset of an item in `track` at the same staff of the part, or back at its own staff (0) when
    // that staff leaves the part.
    int16_t MapStaffOffset(int track, int16_t offset) const;
    void FixStaffOffsets(CBarItem* item, int track);
    void SetStems(CTrkBar* trkBar) const;
    // Steps the progress bar; false once the user holds Cancel.
    bool Step();
    // Whether the user holds Cancel now.
    bool Cancelled();

    CVesDoc* m_source;
    const PartPlan& m_plan;
    CProgressDlg* m_progress;
    std::unique_ptr<CVesDoc> m_part;
    CScore* m_score { nullptr };
    int m_firstTrack { -1 };
    int m_partTracks { 0 };
    State m_state { kOutOfMemory };
};
