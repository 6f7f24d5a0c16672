#pragma once
// The undo step of the Title Page Text sheet: the document's eight title, header and footer blocks as the sheet
// left them, exchanged with the document's own. Applying and undoing are the same exchange, so a second Undo is
// the Redo.

#include <array>
#include <cstdint>

#include "foundation/CommandIds.h"
#include "score/CScoreTask.h"
#include "score/CTitleBlock.h"
#include "score/TitleBlockRecord.h"

class CTitleTextTask : public CScoreTask {
public:
    // The name in the Undo menu: "Title Page".
    static constexpr uint32_t kCommand = Cmd::kTitlePage;

    using Blocks = std::array<CTitleBlock, TitleBlockRecord::kBlockCount>;

    // Starts the task on the document with the blocks the document is to take.
    void BeginBlocks(CVesDoc* doc, const Blocks& edited);
    // Puts the blocks in the document and keeps the document's; the panes are repainted.
    void Exchange();
    void Undo() override;

private:
    Blocks m_blocks;
};
