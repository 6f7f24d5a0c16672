#include "tests/support/CommandRoundTrip.h"

#include "score/CVesDoc.h"
#include "tests/support/ScoreBuilders.h"

namespace fixture {

std::string RunCommandRoundTrip(CVesDoc& doc, UINT id)
{
    const std::string name = "command " + std::to_string(id) + ": ";
    const int steps = doc.GetHistory().GetCount();
    const Bytes before = SaveToBytes(doc);
    if (!doc.DoCommand(id)) {
        return name + "was not handled";
    }
    const Bytes after = SaveToBytes(doc);
    if (doc.GetHistory().GetCount() != steps + 1) {
        return name + "did not go onto the history as one step";
    }
    if (after == before) {
        return name + "changed nothing";
    }
    doc.UndoTask();
    if (SaveToBytes(doc) != before) {
        return name + "Undo did not give back the file from before";
    }
    doc.RedoTask();
    if (SaveToBytes(doc) != after) {
        return name + "Redo did not give back the file from after";
    }
    return "";
}

} // namespace fixture
