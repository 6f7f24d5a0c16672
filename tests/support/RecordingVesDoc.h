#pragma once
// A score document that records the keys the score view hands it, for tests of the view's key handling.

#include <utility>
#include <vector>

#include "score/CVesDoc.h"

class CRecordingVesDoc : public CVesDoc {
    DECLARE_DYNCREATE(CRecordingVesDoc)
public:
    BOOL HandleKey(UINT code, UINT flags) override;

    std::vector<UINT> keys;
};
