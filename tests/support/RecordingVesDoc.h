#pragma once
// The editor's score document that records the keys the score view hands it and the commands sent to it, for tests of the
// view's key handling and of what a click or an item's edit asks of the document.

#include <utility>
#include <vector>

#include "document/CScoreWindowDoc.h"

class CRecordingVesDoc : public CScoreWindowDoc {
    DECLARE_DYNCREATE(CRecordingVesDoc)
public:
    BOOL HandleKey(UINT code, UINT flags) override;
    // Recorded; carried out as well unless holdCommands is set.
    BOOL DoCommand(UINT id) override;

    std::vector<UINT> keys;
    std::vector<UINT> commands;
    bool holdCommands { false };
};
