// The document's import of Standard MIDI Files.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "app/CImportFileDlg.h"
#include "document/CScoreWindowDoc.h"
#include "edit/CProgressDlg.h"
#include "foundation/ErrorCode.h"
#include "foundation/Messages.h"
#include "foundation/ResString.h"
#include "foundation/TextCase.h"
#include "midi/CMidi.h"
#include "midi/CMidiFile.h"
#include "midi/CMidiImport.h"
#include "platform/app/CWinApp.h"
#include "platform/file/FilePath.h"
#include "platform/kernel/RunPhase.h"
#include "score/CDevices.h"
#include "score/CScore.h"
#include "score/ScoreHeader.h"

namespace {
constexpr UINT kMidiExtension = 3403;
constexpr UINT kVesDocImportNotReadableMessage = 10034;
constexpr UINT kVesDocImportOutOfMemoryMessage = 28069;
constexpr UINT kCutShortMessage = 10035;

} // namespace

bool CScoreWindowDoc::IsMidiFileName(const char* path)
{
    if (path == nullptr) {
        return false;
    }
    const std::string_view name = path;
    const std::string extension = std::string(".") + LoadCachedString(kMidiExtension);
    return extension.size() > 1 && name.size() > extension.size() && EndsWithNoCase(name, extension);
}

BOOL CScoreWindowDoc::ImportMidi(const char* path)
{
    RunPhase reading("import");
    s_lastImportCutShort = false;
    auto refuse = [path](WORD code) {
        if (code == kErrCancelled) {
            return FALSE;
        }
        const UINT message =
            code == kErrOutOfMemory ? kVesDocImportOutOfMemoryMessage : kVesDocImportNotReadableMessage;
        if (s_commandLineImport) {
            std::fprintf(stderr, "Brevano: %s: %s\n", path, LoadCachedString(message));
        } else {
            ShowMessageRes(kMessageStop, message);
        }
        return FALSE;
    };
    std::ifstream in(NativePath(path), std::ios::binary);
    if (!in) {
        return refuse(kErrNotReadable);
    }
    const std::vector<BYTE> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CMidiFile file;
    file.SetImage(image.data(), image.size());
    ImportState state;
    SetErrorCode(kErrNone);
    if (const WORD code = CMidiImport::Scan(file, &state); code != kErrNone) {
        return refuse(code);
    }
    state.fileStem = std::filesystem::path(path).stem().string();
    if (!s_commandLineImport) {
        CImportFileDlg dialog(state, std::filesystem::path(path).filename().string());
        if (!dialog.Run()) {
            return FALSE;
        }
        state = dialog.State();
    }
    // The conversion steps the progress window; a Cancel held down in it opens nothing. A print from the command
    // line shows no window.
    std::unique_ptr<CProgressDlg> progress;
    if (!s_commandLineImport) {
        progress.reset(new (std::nothrow) CProgressDlg);
        if (progress != nullptr && !progress->Open(CProgressDlg::kConvertingMidiFile)) {
            progress.reset();
        }
    }
    const WORD converted = CMidiImport::Convert(file, state, this);
    if (progress != nullptr) {
        progress->Close();
    }
    if (converted != kErrNone) {
        return refuse(converted);
    }
    // An import plays the notes as they were performed, on the ports it found. With outputs chosen, a channel none
    // of them takes is told as for a score naming absent ports; with none chosen the start-up said so already.
    m_score->Header()[ScoreHeader::kPlayStyle] = 0;
    if (MidiOutPorts().GetCount() > 0) {
        m_score->CheckMissingDevices(path);
    }
    m_imported = true;
    SetModified(false);
    if (CMidi* midi = GetMidi()) {
        midi->SetInputCapture(TRUE);
    }
    // The saved bytes are what an edit is compared with. A run started only to print has no window and makes no
    // edit; the copy cost a large share of printing a long file.
    if (!s_commandLineImport || AfxGetMainWnd() != nullptr) {
        RememberSavedContent();
    }
    if (const int shortTrack = file.FindShortTrack(); shortTrack >= 0) {
        // A file cut short (a copy broken off, a download stopped) gives what it holds; the person learns that it
        // is not the whole piece.
        s_lastImportCutShort = true;
        char text[1024];
        std::snprintf(text, sizeof text, LoadCachedString(kCutShortMessage),
                      std::filesystem::path(path).filename().string().c_str(), shortTrack + 1, file.GetImageSize());
        if (s_commandLineImport) {
            std::fprintf(stderr, "Brevano: %s\n", text);
        } else {
            ShowMessage(kMessageExclamation, text);
        }
    }
    return TRUE;
}
