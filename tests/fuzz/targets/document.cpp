// The score document as the program opens it. A refused file must leave the open document as it was; a file that
// opens is shown as the score window shows it (laid out, its first pages drawn), and must then save, open again
// and save again to the same bytes.
#include "document/CScoreWindowDoc.h"
#include "platform/file/CFile.h"
#include "score/CVesDoc.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

fuzz::Bytes Save(CVesDoc& doc)
{
    return fuzz::SaveDocument(doc);
}

// True when the bytes opened; a refusal is the reader's own exception.
bool Open(CVesDoc& doc, const fuzz::Bytes& bytes)
{
    return fuzz::ReadOrRefuse(bytes, [&](CFile& file) { doc.ReadNative(file); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpProgram();
    CScoreWindowDoc doc;
    doc.GetTitleBlock(0).SetText(0, "The open score");
    const fuzz::Bytes before = Save(doc);
    if (!Open(doc, fuzz::Bytes(data, data + size))) {
        if (Save(doc) != before) {
            fuzz::Fail("a refused file changed the open document");
        }
        return 0;
    }
    fuzz::ShowScore(doc);
    fuzz::CheckSavedFileReopens(doc);
    return 0;
}
