#pragma once
// The transport engine behind Play, Play From Beginning and Stop: it keeps the transport state word, starts the
// score player and the MIDI clock at the document's insertion cursor and, at Stop, leaves the cursor where playback
// stood. Record waits for recording into the score; until then its command does nothing here.

#include <cstdint>

#include "platform/core/WinTypes.h"

class CScore;
class CVesDoc;

class CTapeDeck {
public:
    static constexpr UINT kRecord = 2500;
    static constexpr UINT kStop = 2501;
    static constexpr UINT kPlay = 2502;
    static constexpr UINT kPause = 2503;
    static constexpr UINT kFromBeginning = 2504;

    void DoTransportCommand(UINT id);
    // Ignored while the transport runs: the playing document stays the one followed.
    void SetDocument(CVesDoc* doc);
    CVesDoc* GetDocument() const { return m_doc; }
    // A document going away: when it is the one playing, playback stops first, and the deck forgets it.
    void DocumentClosing(CVesDoc* doc);
    // The beat and measure the page pane showed last; -1 makes the next display redraw.
    int16_t shownBeat { -1 };
    int16_t shownBar { -1 };

private:
    void StartTransport();
    void AfterStart();
    void StopTransport();

    int16_t m_mode { 0 };
    int16_t m_startBar { 0 };
    int16_t m_startTime { 0 };
    CVesDoc* m_doc { nullptr };
    CScore* m_score { nullptr };
};

CTapeDeck& GetTapeDeck();
// Puts the score player into the MIDI engine and the tape deck behind the transport bar.
void InstallTapeDeck();
