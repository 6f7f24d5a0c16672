#pragma once
// Add Mark: the current palette mark (articulation or ornament) on each selected note or rest. A note takes it on
// its first selected head only, except a jazz mark of codes 70-75, which goes on every selected head, stacked.

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CAddMarkTask : public CCruise {
public:
    static constexpr uint32_t kCommand = Cmd::kAddMark;

    void Execute() override;
    void ProcessItem() override;
};
