#pragma once
// The score player: renders a score measure by measure a little ahead of the play position into a time-ordered list
// of pending events (notes with their ends, raw messages, tempo changes, key signatures, items that send their own
// MIDI, measure markers) and plays that list one tick at a time through the engine. It follows repeats, endings and
// jumps, chases controllers at a mid-score start and resets them at stop. Nothing is allocated while it plays: the
// event nodes are a fixed pool, the chase table is taken once per start and per stop.

#include <array>
#include <atomic>
#include <cstdint>

#include "midi/EngineLinks.h"
#include "midi/IScorePlayer.h"
#include "platform/core/WinTypes.h"

class CBarItem;
class CScore;
class CTrkBar;

class CScorePlayer : public IScorePlayer {
public:
    static constexpr int kPoolSize = 1024;
    static constexpr int kMaxTracks = 64;
    static constexpr int kRingSize = 16;
    static constexpr int kChaseSize = 1024;

    // Node kinds other than a note's 0x90 + channel.
    static constexpr BYTE kKeySignature = 0xFB;
    static constexpr BYTE kTempo = 0xFC;
    static constexpr BYTE kRaw = 0xFD;
    static constexpr BYTE kItem = 0xFE;
    static constexpr BYTE kMarker = 0xFF;

    struct Event {
        Event* next { nullptr };
        int32_t time { 0 };
        BYTE track { 0 };
        BYTE flags { 0 }; // see the bits below
        BYTE kind { 0 };
        BYTE data1 { 0 };
        BYTE data2 { 0 };
        BYTE data3 { 0 };
        int8_t transpose { 0 };
        int32_t value { 0 }; // note: its end tick; tempo: bpm; marker: measure or -1; item kinds: its ordinal
        int16_t bar { 0 };   // item kinds: the measure whose track measure holds the item
        BYTE itemType { 0 }; // item kinds: the item's type, checked again before it is sent
        uint16_t port { 0 };
    };
    static constexpr BYTE kSounding = 0x01;
    static constexpr BYTE kNote = 0x02;
    static constexpr BYTE kTiedOn = 0x04;
    static constexpr int kVoiceShift = 5;

    CScorePlayer();
    CScorePlayer(const CScorePlayer&) = delete;
    CScorePlayer& operator=(const CScorePlayer&) = delete;

    // Resets the player, brings the jump state up to the start measure, renders that measure and sends the initial
    // patches and volumes of the punch record's tracks (first track .. last track field). `startPos` lies below the
    // start measure's length. Inside the punch range (in and out positions in ticks from their measures' starts) the
    // current voices of the tracks marked as recording are silent: the take replaces them.
    void Start(CScore* score, const PunchRecord& punch, int16_t startBar, int16_t startPos);
    // The same with the whole score as the punch range and initial patches for the tracks first..last.
    void Start(CScore* score, int16_t startBar, int16_t startPos, int firstTrack = 0, int lastTrack = kMaxTracks - 1);
    // Patch and volume of every voice of the tracks first..last, once per port and channel.
    void SendInitialPatches(int first, int last);
    // Sends the latest controller-like items before the start point, or (reset) neutral values for them.
    void ChaseControllers(bool reset);
    void RenderAhead(int32_t time) override;
    BOOL PlayTick() override;
    // Note-off for every sounding note; unless told to keep them, resets every used port and channel.
    void StopSounding(bool keepChannels);
    void Rewind() override;
    // Forgets the score and the pending events without sending anything; the jumpers' pass counters go back to 0.
    void Detach();
    // Every jumper's pass counter to 0, so the score's records read as they did before playing.
    static void ClearPassCounters(CScore* score);
    void EnableTrack(int16_t track);
    void DisableTrack(int16_t track);
    // While the engine plays: the track's voices take their ports, channels and patches from the track again, and
    // its notes not yet struck move to them. Carried out at the start of the next tick, on the thread that plays.
    void RefreshTrackVoices(int16_t track);
    // The next tick at which the track has something to send, never past the end of the measure playing; -32767
    // once the piece has ended. Lets a caller without a clock skip the ticks in between (SkipTicks).
    int32_t NextEventTime(int16_t track) const;
    // Moves the play position on by that many ticks without playing them.
    void SkipTicks(int32_t ticks);
    void GetPlayPosition(int16_t* measure, int32_t* time) override;
    // The measure that follows `bar` with repeats, endings and jumps followed; -1 ends the piece. Called once per
    // rendered measure: it moves the jump state and the repeats' pass counters on.
    int16_t NextBar(int16_t bar);

    CScore* GetScore() const { return m_score; }
    bool IsDone() const { return m_done; }
    int EventCount() const { return m_count; }
    int32_t GetPlayTime() const { return m_playTime; }

    /// The event list
    void InitEventList();
    Event* InsertEvent(int32_t time);
    void RewindEvents() { m_cursor = &m_head; }
    Event* CurrentEvent() const { return m_cursor->next; }
    void NextEvent() { m_cursor = m_cursor->next; }
    void RemoveEvent();
    bool HasRoom(int n) const { return m_count + n < kPoolSize; }

private:
    struct TrackPlay {
        std::atomic<BYTE> enabled { 0 };
        bool playable { false };
        // Bit v set when voice v plays inside the punch range.
        BYTE voiceMask { 0xFF };
        int ottavaShift { 0 };
        int16_t ottavaBar { -1 };
        int16_t ottavaStart { 0 };
        int16_t ottavaEnd { 0 };
        uint16_t port[8] {};
        BYTE channel[8] {};
        int transpose[8] {};
        int32_t patch[8] {};
    };

    // -1 when the track's part of the measure is finished, else the count of items handled.
    int RenderTrack();
    BOOL RenderItem(CBarItem* item, int ordinal);
    BOOL RenderNote(CBarItem* item);
    BOOL RenderStrokes(CBarItem* item, int32_t t0);
    BOOL QueueItem(CBarItem* item, int ordinal, BYTE kind);
    BOOL QueueDynamic(CBarItem* item);
    void SetOttava(CBarItem* item);
    int OttavaShiftFor(int track, int16_t pos) const;
    // Whether a measure and a time in it lie at or after the punch-in point and before the punch-out point.
    bool InPunchRange(int bar, int32_t time) const;
    BOOL PlayOneShot(Event* e);
    void EnterMarker(int32_t value);
    void Remember(int16_t bar, int32_t time);
    CBarItem* FindItem(const Event& e) const;
    bool PlaysRepeats() const;
    bool UnderEnding(int bar) const;
    // Moves the jump state over one measure before a mid-score start.
    void ChaseJumpState(int bar, int16_t startBar);
    // Notes that playback reaches a measure in the present jump state; false when it did so before.
    bool RememberVisit(int bar);
    // Reloads the voices of the tracks RefreshTrackVoices asked for.
    void ApplyVoiceRefresh();

    CScore* m_score { nullptr };
    bool m_done { false };
    bool m_renderDone { false };
    int32_t m_codaJump { 0 };
    int32_t m_fineJump { 0 };
    int32_t m_endingPass { 0 };
    std::atomic<int> m_ringIndex { 0 };
    std::array<std::atomic<int32_t>, kRingSize> m_ringBar {};
    std::array<std::atomic<int32_t>, kRingSize> m_ringTime {};
    PunchRecord m_punch {};
    std::array<TrackPlay, kMaxTracks> m_tracks {};
    int m_trackCount { 0 };
    int16_t m_startBar { 0 };
    int16_t m_startPos { 0 };
    int16_t m_renderBar { 0 };
    int32_t m_renderTime { 0 };
    int32_t m_lookahead { 0 };
    int16_t m_renderTrack { 0 };
    std::array<int32_t, kMaxTracks> m_resume {};
    // Strokes of a trill already queued for the item after the track's resume point: a long trill is queued in
    // pieces as played strokes free nodes.
    std::array<int32_t, kMaxTracks> m_strokesDone {};
    std::atomic<int32_t> m_playTime { 0 };
    // Tracks whose voices changed while playing, one bit each.
    std::atomic<uint64_t> m_refreshTracks { 0 };
    int16_t m_barLength { 1920 };
    int16_t m_beatUnit { 480 };
    // Jump states already seen at a measure start: reaching one again with the same state would loop for ever.
    struct Visit {
        int16_t bar;
        int32_t coda, fine, pass;
        uint32_t counters;
    };
    std::array<Visit, kPoolSize> m_visits {};
    int m_visitCount { 0 };

    Event m_head {};
    Event* m_cursor { &m_head };
    Event* m_free { nullptr };
    int m_count { 0 };
    std::atomic<BYTE> m_busy { 0 };
    std::array<Event, kPoolSize> m_pool {};
};

// The program's one player, installed in the engine at start-up.
CScorePlayer& GetThePlayer();
