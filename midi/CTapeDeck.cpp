#include "midi/CTapeDeck.h"

#include "app/EngineLinks.h"
#include "midi/CMetronome.h"
#include "midi/CMidi.h"
#include "midi/CScorePlayer.h"
#include "midi/TransportState.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CScoreCursor.h"
#include "score/CVesDoc.h"

CTapeDeck& GetTapeDeck()
{
    static CTapeDeck deck;
    return deck;
}

void InstallTapeDeck()
{
    SetScorePlayer(&GetThePlayer());
    TransportEngine engine;
    engine.state = [] { return static_cast<int>(GetTransportState()); };
    engine.command = [](unsigned id) { GetTapeDeck().DoTransportCommand(id); };
    engine.sendPatch = [](int16_t port, int16_t channel, int32_t patch) {
        if (CMidi* midi = GetMidi()) {
            midi->SelectPatch(port, channel, patch, FALSE);
        }
    };
    SetTransportEngine(std::move(engine));
}

void CTapeDeck::SetDocument(CVesDoc* doc)
{
    if (GetTransportState() != kTransportStopped) {
        return;
    }
    m_doc = doc;
    m_score = doc != nullptr ? doc->GetScore() : nullptr;
}

void CTapeDeck::DocumentClosing(CVesDoc* doc)
{
    if (doc == nullptr || doc != m_doc) {
        return;
    }
    // The player reads the score while it plays; it must be silent before the score is freed.
    DoTransportCommand(kStop);
    m_doc = nullptr;
    m_score = nullptr;
}

void CTapeDeck::DoTransportCommand(UINT id)
{
    switch (id) {
    case kPlay:
    case kFromBeginning: {
        if (m_doc == nullptr || m_score == nullptr || m_score->GetBarCount() == 0) {
            return;
        }
        // A start while the transport runs stops it.
        if (GetTransportState() != kTransportStopped) {
            DoTransportCommand(kStop);
            return;
        }
        CScoreCursor& cursor = m_doc->GetCursor();
        if (id == kFromBeginning) {
            m_doc->SetCursorBar(0, FALSE);
            cursor.time = static_cast<int16_t>(m_score->GetBar(0)->GetPickupGap());
        }
        if (cursor.bar < 0 || cursor.bar >= m_score->GetBarCount()) {
            return;
        }
        const int gap = m_score->GetBar(cursor.bar)->GetPickupGap();
        if (cursor.time < gap) {
            cursor.time = static_cast<int16_t>(gap);
        }
        SetTransportState(kTransportPlaying);
        StartTransport();
        AfterStart();
        return;
    }
    case kStop:
        if (m_doc != nullptr && GetTransportState() != kTransportStopped) {
            StopTransport();
            SetTransportState(kTransportStopped);
        }
        return;
    default:
        // Pause does nothing; Record waits for recording into the score.
        return;
    }
}

void CTapeDeck::StartTransport()
{
    m_mode = GetTransportState();
    const CScoreCursor& cursor = m_doc->GetCursor();
    m_startBar = cursor.bar;
    m_startTime = cursor.time < 0 ? int16_t { 0 } : cursor.time;
    CBar* bar = m_score->GetBar(m_startBar);
    if (m_startTime >= bar->GetBarLength()) {
        if (m_startBar + 1 < m_score->GetBarCount()) {
            ++m_startBar;
            m_startTime = 0;
            bar = m_score->GetBar(m_startBar);
        } else {
            m_startTime = static_cast<int16_t>(bar->GetBarLength() - 1);
        }
    }
    CScorePlayer& player = GetThePlayer();
    player.Start(m_score, m_startBar, m_startTime);
    player.ChaseControllers(false);
    if (CMidi* midi = GetMidi()) {
        midi->SetCountIn(0);
    }
    GetMetronome().SetMeter(bar->GetBarLength(), bar->GetBeatLength(), m_startTime);
}

void CTapeDeck::AfterStart()
{
    shownBeat = -1;
    shownBar = -1;
    if (CMidi* midi = GetMidi()) {
        midi->StartPlayback();
    }
}

void CTapeDeck::StopTransport()
{
    if (CMidi* midi = GetMidi()) {
        midi->StopPlayback();
    }
    int16_t bar = 0;
    int16_t beat = 0;
    int32_t tick = 0;
    m_score->GetPlayPosition(&bar, &beat, &tick);
    CScoreCursor& cursor = m_doc->GetCursor();
    if (cursor.bar >= 0 && cursor.bar < m_score->GetBarCount()) {
        CBar* cursorBar = m_score->GetBar(cursor.bar);
        cursor.time = static_cast<int16_t>(std::min<int32_t>(tick, cursorBar->GetBarLength() - 1));
        cursor.position = static_cast<uint16_t>(cursorBar->TimeToPos(cursor.time));
    }
    m_mode = 0;
}
