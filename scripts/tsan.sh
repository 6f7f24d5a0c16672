#!/usr/bin/env bash
# Builds the test programs that play a score (the engine in midi_tests; the player, the transport and recording
# with the editor's document in document_tests; the program played while a person edits, in scenarios_tests) under
# ThreadSanitizer in build-tsan, and runs their playing tests. Any report of a data race fails the run. A ctest
# regular expression as the argument runs other tests of those programs instead.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$here/build-tsan"
# The suites of the engine, the player, the transport and recording, and the scenarios that play.
tests="${1:-^(Metronome|MidiClock|MidiClockWithoutOutputs|MidiInput|MidiPorts|MidiSends|ActiveRecordQueue|RecordQueue\w*|ScorePlayer|ScorePlayerPool|Transport|StepQueue|Recording|TranscribedPlayback|MidiEngineStart|PlayingEditsScenario|MidiPortsScenario)\.|^TextScenario\.PlayStarted}"
jobs="${BREVANO_JOBS:-$(nproc)}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBREVANO_TSAN=ON -DBREVANO_TESTS=ON >/dev/null
cmake --build "$build" -j "$jobs" --target midi_tests document_tests scenarios_tests
# halt_on_error: a race ends its test with a failure rather than a line in a log nobody reads.
# Qt's own hand-overs between its threads are left out (tests/tsan.supp says why).
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1 exitcode=66 suppressions=$here/tests/tsan.supp}"
"$here/scripts/test-resources.sh" "$build/test-resources.json"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --resource-spec-file "$build/test-resources.json" \
    -R "$tests"
