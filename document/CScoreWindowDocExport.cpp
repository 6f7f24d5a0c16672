// File > Export: the score written as a Standard MIDI File where the user asks.
#include <exception>
#include <filesystem>
#include <ostream>
#include <streambuf>

#include "app/CVesView.h"
#include "document/CScoreWindowDoc.h"
#include "foundation/Messages.h"
#include "foundation/ResString.h"
#include "midi/CMidiFileWriter.h"
#include "platform/commdlg/FileDialog.h"
#include "platform/core/CException.h"
#include "platform/file/CFile.h"
#include "platform/file/SafeSave.h"

namespace {

constexpr UINT kMidiFileExtension = 3403;
constexpr UINT kExportFilter = 3404;
constexpr UINT kVesDocExportOutOfMemoryMessage = 28069;
constexpr UINT kNotWrittenMessage = 10033;

// The writer's stream into the save's file, unbuffered: each piece the writer hands over is one write of the file.
// A write that fails ends the stream, and its exception is kept for the save to give up with.
class FileStreamBuf : public std::streambuf {
public:
    explicit FileStreamBuf(CFile& file) : m_file(file) {}
    std::exception_ptr failure;

protected:
    std::streamsize xsputn(const char* bytes, std::streamsize count) override
    {
        if (failure) {
            return 0;
        }
        try {
            m_file.Write(bytes, static_cast<UINT>(count));
        } catch (...) {
            failure = std::current_exception();
            return 0;
        }
        return count;
    }
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::not_eof(c);
        }
        const char byte = traits_type::to_char_type(c);
        return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
    }

private:
    CFile& m_file;
};

} // namespace

void CScoreWindowDoc::ExportMidiFile()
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
    request.fileName = stem.empty() ? std::string() : stem + "." + extension;
    request.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    std::string path;
    if (!RunFileDialog(request, path)) {
        return;
    }
    // Written beside the file and put in its place only when whole: a cancelled or failed export leaves the file
    // that was there as it was.
    int result = CMidiFileWriter::kOutputFailed;
    const BOOL saved = SaveFileSafely(path.c_str(), [this, &result](CFile& file) {
        FileStreamBuf buffer(file);
        std::ostream out(&buffer);
        CMidiFileWriter writer;
        result = writer.Write(out, m_score.get(), true);
        if (buffer.failure) {
            result = CMidiFileWriter::kOutputFailed;
            std::rethrow_exception(buffer.failure);
        }
        if (result != CMidiFileWriter::kDone) {
            AfxThrowUserException();
        }
    });
    if (saved) {
        return;
    }
    if (result == CMidiFileWriter::kDone) {
        // Written whole, but it could not be put in place.
        result = CMidiFileWriter::kOutputFailed;
    }
    if (result == CMidiFileWriter::kNoMemory) {
        ShowMessageRes(kMessageStop, kVesDocExportOutOfMemoryMessage);
    } else if (result == CMidiFileWriter::kOutputFailed) {
        ShowMessageRes(kMessageStop, kNotWrittenMessage);
    }
}
