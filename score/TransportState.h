#pragma once
// The program-wide transport state word: 0 stopped, 1 playing, 2 recording. Only the transport writes it; the
// engine, the metronome and the menus read it.

#include <cstdint>
#include <mutex>

constexpr int16_t kTransportStopped = 0;
constexpr int16_t kTransportPlaying = 1;
constexpr int16_t kTransportRecording = 2;

int16_t GetTransportState();
void SetTransportState(int16_t state);

// The one check every path that changes the score asks (commands, tasks, undo records, the page's clicks, the tool
// windows): true only while the transport is stopped. While it plays or records the score is the player's; what may
// still change then (mute, solo, volume, pan, ports and patches of the track list, the play style) takes the score
// render lock instead.
bool ScoreEditsAllowed();

// Held by the engine's timer thread while it plays and renders from the score, and by whatever changes the score
// while the transport runs (the record pass, measures appended while recording, the track settings that may change
// while playing): those changes may move the arrays the player reads.
std::recursive_mutex& ScoreRenderLock();
