#pragma once
// Transcribe: the selected notes become raw notes as Notes to Raw makes them, then the transcription engine
// notates the selected raw notes of the range afresh, each voice that held selected items on its own.

#include <cstdint>

#include "edit/CNoteToRawTask.h"

class CNotateTask : public CNoteToRawTask {
public:
    static constexpr uint32_t kCommand = 35800;

    void CruiseSelection() override;
};
