#pragma once
// The transport engine behind Record, Play, Play From Beginning and Stop: it keeps the transport state word, starts
// the score player and the MIDI clock at the document's insertion cursor and, at Stop, leaves the cursor where
// playback stood. While recording it runs the record pass, measure by measure behind the play position: each
// measure is saved for undo, the punch range in it cleared in the cursor's voice and the played input converted
// into it; at Stop the take is transcribed when the preferences ask for it. The whole take is one undo step.

#include <cstdint>

#include "foundation/CommandIds.h"
#include "midi/CRecordConverter.h"
#include "midi/EngineLinks.h"
#include "platform/core/WinTypes.h"
#include "score/CScoreCursor.h"

class CScore;
class CScoreTask;
class CVesDoc;

class CTapeDeck {
public:
    static constexpr UINT kRecord = Cmd::kRecord;
    static constexpr UINT kStop = Cmd::kStop;
    static constexpr UINT kPlay = Cmd::kPlay;
    static constexpr UINT kPause = Cmd::kPause;
    static constexpr UINT kFromBeginning = Cmd::kPlayFromBeginning;
    // The document command that gives the cursor track's voices the thru settings.
    static constexpr UINT kPasteThruSettings = Cmd::kPasteThruSettings;
    // The document command telling that the number of measures changed.
    static constexpr UINT kBarCountChanged = Cmd::kBarCountChanged;
    // The transport bar's display while punch recording: inside the range, past it, the periodic update.
    static constexpr UINT kInPunchRange = 2510;
    static constexpr UINT kPastPunchOut = 2511;
    static constexpr UINT kBeforePunchIn = 2512;
    // More measures than this between start and stop bring up the wait box while the take is transcribed.
    static constexpr int kWaitBoxBars = 64;

    CTapeDeck();

    void DoTransportCommand(UINT id);
    // Ignored while the transport runs: the playing document stays the one followed.
    void SetDocument(CVesDoc* doc);
    CVesDoc* GetDocument() const { return m_doc; }
    // A document going away: when it is the one playing, playback stops first, and the deck forgets it.
    void DocumentClosing(CVesDoc* doc);
    // The punch range as the transport bar keeps it (positions in beats of their measures, counted from 0; 32767
    // the measure's end) and whether punch recording is on. Taken when the transport starts.
    void SetPunch(const PunchRecord& punch, bool punchMode);
    // Called periodically while the transport runs: records the measures the play position has left behind and
    // keeps the transport bar's punch display up to date.
    void OnIdleRecord();
    // A cancel asked for while recording: at Stop the take is undone.
    void CancelRecording() { m_cancel = true; }

    // The state of the last or running take, for the displays.
    int GetStartBar() const { return m_startBar; }
    int GetCountInBars() const { return m_countInBars; }
    int GetSplitPoint() const { return m_splitPoint; }
    // Whether the last Stop brought up the wait box.
    bool ShowedWaitBox() const { return m_showedWaitBox; }

    // The beat and measure the page pane showed last; -1 makes the next display redraw.
    int16_t shownBeat { -1 };
    int16_t shownBar { -1 };

private:
    void StartTransport();
    void AfterStart();
    void StopTransport();
    void StartRecording();
    // Records measures from the next record bar through `lastBar`; FALSE when a measure could not be appended or
    // saved, or the input could not be converted.
    BOOL RecordPass(int lastBar);
    BOOL ClearPunchRange(int track, int bar, int32_t from, int32_t to);
    void Transcribe(int stopBar);
    void SetRecordMarks(bool on);
    // The punch record with its positions in ticks of their measures.
    PunchRecord PunchInTicks() const;
    int32_t BeatToTicks(int bar, int16_t beat) const;
    // Where a measure and tick lie against the punch range: -1 before it, 0 inside, 1 at or past its end.
    int PunchSide(int bar, int32_t tick) const;

    int32_t m_nextRecordBar { 0 };
    int16_t m_mode { 0 };
    int16_t m_recordTrack { 0 };
    int16_t m_recordVoice { 0 };
    int16_t m_startBar { 0 };
    int16_t m_startTime { 0 };
    int16_t m_splitPoint { -1 };
    int m_countInBars { 0 };
    uint32_t m_nextNotify { 0 };
    CScoreCursor m_cursor;
    PunchRecord m_punch;
    bool m_punchMode { false };
    bool m_cancel { false };
    // The take changed the score beyond what the converter stored: it cleared the punch range or appended measures.
    bool m_takeChanged { false };
    // The document's modified mark before the take's Undo step went in.
    bool m_wasModified { false };
    bool m_showedWaitBox { false };
    CVesDoc* m_doc { nullptr };
    CScore* m_score { nullptr };
    CScoreTask* m_undoTask { nullptr };
    PunchRecord m_punchTicks;
    CRecordConverter m_converter;
};

CTapeDeck& GetTapeDeck();
// Puts the score player into the MIDI engine and the tape deck behind the transport bar.
void InstallTapeDeck();
