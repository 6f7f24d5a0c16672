/*
 * Compares whole saved files, so a difference in any saved byte counts. The command check takes
 * its snapshot and history count before running, then hands the snapshot on for the Undo and Redo
 * comparison.
 */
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
    // From 3 steps the count must reach exactly 4.
    if (doc.GetHistory().GetCount() != steps + 1) {
        return name + "did not go onto the history as one step";
    }
    const std::string roundTrip = UndoRedoRoundTrip(doc, before);
    return roundTrip.empty() ? "" : name + roundTrip;
}

std::string UndoRedoRoundTrip(CVesDoc& doc, const Bytes& before)
{
    const Bytes after = SaveToBytes(doc);
    if (after == before) {
        return "changed nothing";
    }
    doc.UndoTask();
    // A failure here returns before Redo, leaving the document undone.
    if (SaveToBytes(doc) != before) {
        return "Undo did not give back the file from before";
    }
    doc.RedoTask();
    if (SaveToBytes(doc) != after) {
        return "Redo did not give back the file from after";
    }
    return "";
}

} // namespace fixture
