#pragma once
// Paste, Merge and Paste Special: the program clipboard's items put into the score at the insertion cursor, as
// one undo step. Paste replaces what stands in the target voices over the pasted span; Paste Special asks which
// kinds of material to take and otherwise pastes; Merge adds the pasted notes to what is there, each in the first
// voice that is free over its time.

#include <array>
#include <cstdint>
#include <vector>

#include "edit/ClipboardReader.h"
#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CBar;
class CRawHead;
class CRawNote;
class CTrkBar;

class CPasteTask : public CCruise {
public:
    static constexpr UINT kPasteCommand = Cmd::kPaste;
    static constexpr UINT kMergeCommand = Cmd::kMerge;
    static constexpr UINT kSpecialCommand = Cmd::kPasteSpecial;

    // Paste Special's choices, kept for as long as the program runs and all off at its start.
    enum Option { kNotes, kChords, kLyrics, kMeters, kTempos, kText, kOptionCount };
    static std::array<BYTE, kOptionCount>& SpecialOptions();

    // The parameter is the mode: 0 Paste, 1 Merge, 2 Paste Special.
    void Begin(CVesDoc* doc, uint32_t commandId, int32_t parameter) override;
    BOOL DoDialog() override;
    void Execute() override;

private:
    // One copied track measure's items in memory form, each rebuilt as its class.
    struct SourceItem {
        std::vector<BYTE> record; // object word, then the stored bytes
        CBarItem* Item() { return reinterpret_cast<CBarItem*>(record.data()); }
    };

    bool Taken(BYTE type) const;
    void SaveForUndo();
    void MakeRoom();
    void AppendMeasure();
    void ClearTargets();
    void PasteTracks();
    void PasteTrack(int sourceTrack, int targetTrack);
    void PasteMeasureAttributes();
    // Places one item at the target time of the target track measure; false when it was not placed.
    void PasteItem(CBarItem* source, int targetTrack, int voice, int16_t time, CTrkBar* target);
    void FixPastedClefs(int track);
    void FinishPastedBars(int track);
    void ChainPastedOttavas(int track);
    // Moves each pasted head of a percussion track to the line the track gives its pitch.
    static void PlacePercussionHeads(CTrkBar* trkBar);
    // Clears the links of the measure's notes to beams, ties and spanners that are not there; answers the voices
    // (bit per voice) that lost a beam.
    static unsigned DropMissingLinks(CTrkBar* trkBar);
    void RevoiceMergedNotes(int track);
    struct ChainNote {
        int bar;
        CRawNote* note;
    };
    // The merged notes reached from `first` (in measure `bar`) by following its ties, itself not included.
    std::vector<ChainNote> TieChain(int track, int bar, CRawNote* first);
    // Whether the note's time is free in the voice of the track measure, counting notes that wait for it.
    static bool VoiceFree(CTrkBar* trkBar, BYTE voice, CRawHead* note);
    // Splits the first pasted note or rest of the track measure that runs past its barline; false when none does.
    bool SplitPastedItem(CTrkBar* trkBar);
    // Fills the gaps of every voice of the track measure that holds notes with rests.
    void FillVoicesWithNotes(CTrkBar* trkBar);
    void PlaceCursor();
    CTrkBar* NextTargetMeasure(int track, int* bar);
    const ClipboardBlock::TrkBarEntry* SourceMeasure(int track, int index) const;
    static uint16_t CopiedBarLength(const ClipboardBlock::BarEntry& bar);

    bool m_merge { false };
    bool m_special { false };
    bool m_misaligned { false };
    bool m_clefCheck { false };
    bool m_appendSaved { false };
    int16_t m_startTrack { 0 };
    int16_t m_startBar { 0 };
    int16_t m_startVoice { 0 };
    int16_t m_startTime { 0 };
    int16_t m_lastTrack { 0 };
    int16_t m_lastVoice { 0 };
    int16_t m_endBar { 0 };
    int16_t m_endTime { 0 };
    int16_t m_sourceClef { 0 };
    int16_t m_targetClef { 0 };
    // The header's fields.
    int16_t m_firstTrack { 0 };
    int16_t m_copiedLastTrack { 0 };
    int16_t m_lowVoice { 0 };
    int16_t m_highVoice { 0 };
    int16_t m_firstTime { 0 };
    uint32_t m_span { 0 };
    uint32_t m_extent { 0 };
    bool m_notesCopied { false };
    const BYTE* m_header { nullptr };
    std::vector<BYTE> m_bytes;
    ClipboardBlock m_block;
};
