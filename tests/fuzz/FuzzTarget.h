#pragma once
// What the fuzz targets share. Each target is one source file in targets/ that defines LLVMFuzzerTestOneInput
// and feeds the bytes through the entry point the program itself reads that kind of file with. A target that
// finds the program in a state a user would call wrong (a refused file that changed the open document, a file
// the program saved that it will not open again) ends the process through Fail, which the fuzzer reports as a
// crash with the input that caused it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class CFile;
class CVesDoc;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

using Bytes = std::vector<unsigned char>;

// Sets the program up once per process as it is at start, headless and deterministic: the string table, message
// boxes answered with OK, settings kept in a folder of the process's own, the MIDI ports "Synth A" (1) and
// "Synth B" (2).
void SetUpProgram();

// The folder the target may write scratch files into (made once, removed when the process ends).
const char* ScratchFolder();

// The bytes a write into a memory file leaves there.
Bytes Written(const std::function<void(CFile&)>& write);

// Reads the bytes from a memory file; false when the reader refused them with one of the program's own exceptions
// (a bad file, memory running out, a file error). Anything else escapes as the fault it is.
bool ReadOrRefuse(const Bytes& bytes, const std::function<void(CFile&)>& read);

// Starts the window system (headless) and the program's fonts once, as the program does at start.
void StartDrawing();

// Shows the score as the score window does: laid out at the document's zoom, its first two pages drawn (the
// window system and the program's fonts are started the first time).
void ShowScore(CVesDoc& doc);

// The document file the program writes of the document.
Bytes SaveDocument(CVesDoc& doc);

// Fails unless the document's file opens in a new document and saves there to the same bytes.
void CheckSavedFileReopens(CVesDoc& doc);

// Reports what went wrong and aborts.
[[noreturn]] void Fail(const char* what);

} // namespace fuzz
