// The printer-settings chunk ("RPNT") as the document reads it. Whatever it answers, the settings it keeps write
// a chunk that reads back with the same answer and the same settings.
#include "draw/CPrinterSetup.h"
#include "platform/core/CException.h"
#include "platform/file/CFile.h"
#include "tests/fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpProgram();
    CPrinterSetup setup;
    CMemFile in(fuzz::Bytes(data, data + size));
    int answer = 0;
    try {
        answer = setup.ReadChunk(in);
    } catch (const CException&) {
        return 0;
    }
    if (answer < 0) {
        return 0;
    }
    CMemFile out;
    setup.WriteChunk(out);
    CPrinterSetup again;
    CMemFile back(out.Data());
    if (again.ReadChunk(back) != answer || again.Bytes() != setup.Bytes()) {
        fuzz::Fail("printer settings written and read back differ");
    }
    return 0;
}
