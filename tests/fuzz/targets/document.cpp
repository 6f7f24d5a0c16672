// The score document as the program opens it. A refused file must leave the open document as it was; a file that
// opens must save, open again and save again to the same bytes.
#include "platform/core/CException.h"
#include "platform/file/CFile.h"
#include "score/CVesDoc.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

fuzz::Bytes Save(CVesDoc& doc)
{
    CMemFile file;
    doc.WriteNative(file);
    return file.Data();
}

// True when the bytes opened; a refusal is the reader's own exception.
bool Open(CVesDoc& doc, const fuzz::Bytes& bytes)
{
    CMemFile file(bytes);
    try {
        doc.ReadNative(file);
    } catch (const CUserException&) {
        return false;
    } catch (const CMemoryException&) {
        return false;
    } catch (const CFileException&) {
        return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpProgram();
    CVesDoc doc;
    doc.GetTitleBlock(0).SetText(0, "The open score");
    const fuzz::Bytes before = Save(doc);
    if (!Open(doc, fuzz::Bytes(data, data + size))) {
        if (Save(doc) != before) {
            fuzz::Fail("a refused file changed the open document");
        }
        return 0;
    }
    const fuzz::Bytes saved = Save(doc);
    CVesDoc reopened;
    if (!Open(reopened, saved)) {
        fuzz::Fail("the program refused a file it saved itself");
    }
    if (Save(reopened) != saved) {
        fuzz::Fail("a saved file, opened and saved again, gave other bytes");
    }
    return 0;
}
