#pragma once
// The program-wide transport state word: 0 stopped, 1 playing, 2 recording. Only the transport writes it; the
// engine, the metronome and the menus read it.

#include <cstdint>

constexpr int16_t kTransportStopped = 0;
constexpr int16_t kTransportPlaying = 1;
constexpr int16_t kTransportRecording = 2;

int16_t GetTransportState();
void SetTransportState(int16_t state);
