#pragma once
// Transcribe: the selected notes become raw notes as Notes to Raw makes them, then the transcription engine
// notates the selected raw notes of the range afresh, each voice that held selected items on its own.

#include <cstdint>

#include "edit/CNoteToRawTask.h"
#include "foundation/CommandIds.h"

class CNotateTask : public CNoteToRawTask {
public:
    static constexpr uint32_t kCommand = Cmd::kTranscribe;

    void CruiseSelection() override;
};
