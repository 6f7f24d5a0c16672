#pragma once
// The Record Options dialog: split recording and its split point (learned from the keyboard too), automatic
// transcription and its one-voice-per-staff option. OK puts the working copy into the preferences block;
// Cancel leaves the block untouched.

#include "edit/CStdDlg.h"
#include "midi/RecordOptions.h"

class CRecordDlg : public CStdDlg {
public:
    static constexpr int kSplitCheck = 3;
    static constexpr int kSplitPoint = 4;
    static constexpr int kAutoTranscribe = 5;
    static constexpr int kOneVoice = 6;

    CRecordDlg();

    void InitItems() override;
    void OnItemHit(int id) override;
    void OnTimerTick() override;

    const RecordOptions& Options() const { return m_options; }

private:
    RecordOptions m_options;
};

// The Record Options command: runs the dialog modally; TRUE when it ended with OK.
BOOL DoRecordOptions();
