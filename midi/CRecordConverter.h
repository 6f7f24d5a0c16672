#pragma once
// Turns the recorded input waiting in the record queue into the score, measure by measure, while the transport
// records: each note-on/note-off pair becomes a raw note in the measure where the note began, every other channel
// message a MIDI data item. Honours the punch range, the keyboard split onto the next track and the record filter
// of the preferences, and appends measures when the recording runs past the end of the score. Runs on the GUI
// thread while the input side keeps filling the queue.

#include <array>
#include <cstdint>

#include "midi/EngineLinks.h"
#include "platform/core/WinTypes.h"

class CBar;
class CQueue;
class CScore;

class CRecordConverter {
public:
    static constexpr int kPendingCount = 64;

    // A note held on the keyboard, waiting for its note-off.
    struct Pending {
        int32_t startTime { 0 }; // song ticks of the note-on
        int32_t duration { 0 };  // set at the note-off
        uint16_t track { 0 };
        int16_t bar { 0 };  // the measure the note begins in
        int16_t time { 0 }; // ticks from that measure's start, as played (not rounded to the grid)
        BYTE inUse { 0 };
        int8_t splitPoint { -1 };
        BYTE note { 0 };
        BYTE velocity { 0 };
        BYTE releaseVelocity { 0 };
        BYTE voice { 0 };
        BYTE channel { 0 };
    };

    // Reads the given queue (the program's record queue in the transport).
    explicit CRecordConverter(CQueue& queue);

    // Starts a recording into the score at `startBar` (song time 0 is that measure's start): the queue emptied, the
    // grid taken from the quantize value of the preferences, no note held. The punch record's in and out times are
    // ticks from their measures' starts. A split point of -1 is no split; notes below it go to the next track.
    void Init(CScore* score, const PunchRecord& punch, uint16_t track, uint16_t voice, uint16_t startBar,
              int16_t splitPoint);
    // Converts the queued messages that lie in measures up to `lastBar` and inside the punch-out measure. TRUE when
    // nothing more can be done now (the queue is empty, or its next message lies beyond); FALSE when a measure, an
    // item or a raw note could not be made.
    BOOL Convert(int16_t lastBar);
    // At Stop, after the last Convert: stores the notes still held, each ending at its note-off found among the
    // messages still queued (the rest of them are past the punch range and are dropped), else at `stopTime`, cut at
    // the punch-out point. FALSE when a raw note could not be made.
    BOOL FinishRecording(int32_t stopTime);
    // Works out the accidentals of the recorded track's measure, and of the split track's.
    void FinishBar(int bar);

    int GetBar() const { return m_bar; }
    int16_t GetGrid() const { return m_grid; }
    // How many raw notes and data items the recording has put into the score since Init.
    int GetStoredCount() const { return m_stored; }
    const Pending& GetPending(int i) const { return m_pending[static_cast<size_t>(i)]; }
    // The grid of the quantize value in the preferences (a sixteenth for a value outside the note values).
    static int16_t GridFromPreferences();

private:
    // How a message kind stands with the record filter of the preferences.
    static bool NotesAccepted(BYTE mode);
    static bool DataAccepted(BYTE mode, BYTE type, BYTE data1);

    BOOL NoteOn(const BYTE* record);
    BOOL NoteOff(const BYTE* record);
    // Ends a held note at `endTime`: dropped when it began before the punch-in point, cut at the punch-out point
    // (and dropped when less than a grid is left), else stored.
    BOOL Release(Pending& note, int32_t endTime, BYTE releaseVelocity);
    BOOL StoreNote(const Pending& note);
    BOOL AddDataEvent(const BYTE* record);
    // The song time of the punch-out point, or a time past `limit` when it lies beyond it.
    int64_t PunchOutTime(int64_t limit) const;
    // The length of a measure in ticks; past the last measure the last one's length.
    int32_t BarLength(int bar) const;
    bool IsBeforePunchIn(int bar, int32_t time) const;
    bool IsInPunchRange(int bar, int32_t time) const;
    // The held note of a key, the first in table order; null when none.
    Pending* FindHeld(BYTE note, BYTE channel);

    CQueue& m_queue;
    CScore* m_score { nullptr };
    uint16_t m_track { 0 };
    uint16_t m_voice { 0 };
    uint16_t m_startBar { 0 };
    int16_t m_splitPoint { -1 };
    int m_bar { 0 };
    int m_stored { 0 };
    int16_t m_grid { 120 };
    int16_t m_halfGridLess1 { 59 };
    int32_t m_barStart { 0 };
    int32_t m_eventTime { 0 };
    int32_t m_barTime { 0 };
    PunchRecord m_punch;
    std::array<Pending, kPendingCount> m_pending {};
};
