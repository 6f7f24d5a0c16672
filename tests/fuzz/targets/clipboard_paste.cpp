// The program's clipboard pasted into a score, as Edit > Paste and Merge do it. The first byte chooses the command
// (bit 0: Merge) and where the insertion cursor stands (bit 1: the second track, bits 2-3: the measure); the rest
// is the clipboard block. Whatever the block holds, the score the paste leaves saves, opens again and saves to the
// same bytes, and Undo gives the score back as it was before the paste.
#include <cstring>

#include "document/CScoreWindowDoc.h"
#include "draw/CurrentContext.h"
#include "edit/CClipboard.h"
#include "edit/CPasteTask.h"
#include "platform/mem/GlobalMemory.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

constexpr int kBars = 4;
constexpr int kTracks = 2;

void PutOnClipboard(const uint8_t* data, size_t size)
{
    HGLOBAL block = GlobalAlloc(GHND, size > 0 ? size : 1);
    if (block == nullptr) {
        fuzz::Fail("no memory for the clipboard block");
    }
    if (size > 0) {
        std::memcpy(GlobalLock(block), data, size);
        GlobalUnlock(block);
    }
    TheClipboard().SetData(CClipboard::kScoreItemsTag, block);
    GlobalFree(block);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpProgram();
    if (size < 1) {
        return 0;
    }
    const uint8_t choice = data[0];
    PutOnClipboard(data + 1, size - 1);

    CScoreWindowDoc doc;
    doc.GetEngraving().Set(EngravingRecord::kBarsPerSystem, 2);
    if (!doc.GetScore()->BuildStructure(kBars, kTracks)) {
        fuzz::Fail("the target score could not be built");
    }
    doc.LayoutAllPages(FALSE);
    doc.GetCursor().track = static_cast<int16_t>((choice >> 1) & 1);
    doc.GetCursor().staff = doc.GetCursor().track;
    doc.SetCursorBar((choice >> 2) & 3, FALSE);
    fuzz::ShowScore(doc);
    const fuzz::Bytes before = fuzz::SaveDocument(doc);

    const UINT command = (choice & 1) != 0 ? CPasteTask::kMergeCommand : CPasteTask::kPasteCommand;
    if (doc.DoCommand(command)) {
        fuzz::ShowScore(doc);
        fuzz::CheckSavedFileReopens(doc);
        doc.UndoTask();
        fuzz::ShowScore(doc);
    }
    if (fuzz::SaveDocument(doc) != before) {
        fuzz::Fail("the paste, undone, left the score changed");
    }
    TheClipboard().Clear();
    ClearDocumentContext();
    return 0;
}
