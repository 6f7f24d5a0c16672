#pragma once
// The note-value commands: the value palette gives the selected notes and rests a value (a raw note becomes a
// notated note), Notes to Rest turns notes into rests on their first head's line, Notes to Tuplet makes them
// triplets. Links that no longer fit are removed or rebuilt, and the voice is re-timed and beamed again.

#include <cstdint>

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CDurationTask : public CCruise {
public:
    static constexpr uint32_t kFirstValueCommand = Cmd::kDoubleWholeNote;    // double whole
    static constexpr uint32_t kLastValueCommand = Cmd::kOneTwentyEighthNote; // one hundred twenty-eighth
    static constexpr uint32_t kToRestCommand = Cmd::kNotesToRest;
    static constexpr uint32_t kToTupletCommand = Cmd::kNotesToTuplet;
    static constexpr int32_t kToRest = -2;
    static constexpr int32_t kTupletOnly = -1;

    // The argument picks the change: a value code, kTupletOnly or kToRest; the value and tuplet follow from it.
    void Begin(CVesDoc* doc, uint32_t commandId, int32_t parameter) override;
    void ProcessItem() override;
    void EndVoice() override;

    // Value code (-1 keeps the value), dots and tuplet word (count in the high byte, normal in the low byte);
    // the percentage is not used.
    void SetDuration(int16_t code, int16_t dots, uint16_t tuplet, int16_t percent);
    int32_t GetLength() const { return m_length; }

private:
    void NoteToRest(CBarItem* note);
    // Removes a spanner linked to the current note, saving the measures it touches for undo.
    void DeleteLinked(CBarItem* item);
    // The measure of the current track whose buffer holds the record; -1 when none does.
    int OwnerMeasure(const CBarItem* item) const;

    int16_t m_code { -1 };
    int16_t m_dots { 0 };
    uint16_t m_tuplet { 0 };
    int32_t m_length { 1 };
    bool m_changed { false };
};
