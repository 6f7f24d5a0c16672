// File > Export: the score written as a Standard MIDI File where the user asks.
#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/CVesView.h"
#include "foundation/Messages.h"
#include "foundation/ResString.h"
#include "midi/CMidiFileWriter.h"
#include "platform/commdlg/FileDialog.h"
#include "platform/file/FilePath.h"
#include "score/CVesDoc.h"

namespace {

constexpr UINT kMidiFileExtension = 3403;
constexpr UINT kExportFilter = 3404;
constexpr UINT kOutOfMemoryMessage = 28069;
constexpr UINT kNotWrittenMessage = 10033;

} // namespace

// Asks for a path, writes the score there and, on any result but kDone, removes the file again.
// Dismissing the dialog ends it without a message.
void CVesDoc::ExportMidiFile()
{
    char extension[32];
    LoadResString(kMidiFileExtension, extension, sizeof extension);
    char filter[256];
    LoadResString(kExportFilter, filter, sizeof filter);
    FileDialogRequest request;
    request.save = true;
    request.owner = m_view != nullptr ? m_view->m_hWnd : nullptr;
    request.filter = filter;
    request.defaultExt = extension;
    // The title without its own extension; an untitled document proposes no name.
    const std::string stem = std::filesystem::path(GetBaseTitle().GetString()).stem().string();
    // The dot is added here, so the extension resource has to come without one.
    request.fileName = stem.empty() ? std::string() : stem + "." + extension;
    request.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    std::string path;
    if (!RunFileDialog(request, path)) {
        return;
    }
    // Starts as a failure, so a stream that doesn't open is reported like a failed write.
    int result = CMidiFileWriter::kOutputFailed;
    {
        // The inner block ends the stream's life before the removal below, since Windows may
        // refuse to delete an open file.
        std::ofstream out(NativePath(path), std::ios::binary | std::ios::trunc);
        if (out) {
            CMidiFileWriter writer;
            result = writer.Write(out, m_score.get(), true);
            // Closing flushes the buffer, so a full disk may show only now. The test after it
            // replaces only kDone, keeping an earlier kNoMemory for its own message.
            out.close();
            if (result == CMidiFileWriter::kDone && !out) {
                result = CMidiFileWriter::kOutputFailed;
            }
        }
    }
    if (result == CMidiFileWriter::kDone) {
        return;
    }
    // Half a file is no file: it goes, whatever ended the write.
    std::error_code ignored;
    std::filesystem::remove(NativePath(path), ignored);
    if (result == CMidiFileWriter::kNoMemory) {
        ShowMessageRes(kMessageStop, kOutOfMemoryMessage);
    } else if (result == CMidiFileWriter::kOutputFailed) {
        // Any other result removes the file without a message.
        ShowMessageRes(kMessageStop, kNotWrittenMessage);
    }
}
