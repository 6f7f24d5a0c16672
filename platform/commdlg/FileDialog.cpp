/*
 * Turns a file request into one normalised path, or a cancel. The answer comes from an installed
 * responder if there is one, otherwise from the Qt dialog when dialogs can be shown. Both answers
 * then pass through the same steps: completing a relative name, adding the default extension and
 * checking existence. The responder is the only shared state and is guarded by a mutex. Names are
 * converted to the disk's form only where Qt or the file system needs them.
 */
#include "platform/commdlg/FileDialog.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include <QFile>
#include <QFileDialog>
#include <QStringList>

#include "platform/commdlg/GuiHost.h"
#include "platform/core/Ansi.h"
#include "platform/file/FilePath.h"

namespace {

std::mutex g_responderLock;
FileDialogResponder g_responder;

QString FromAnsi(const std::string& text)
{
    return QString::fromStdString(AnsiToUtf8(text));
}

// "desc" and "*.a;*.b" become "desc (*.a *.b)", the form the Qt dialog reads its patterns from.
QStringList QtNameFilters(const std::string& filter)
{
    QStringList list;
    for (const auto& [description, pattern] : ParseFileFilter(filter)) {
        QString patterns = FromAnsi(pattern);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        list << FromAnsi(description) + QStringLiteral(" (") + patterns.simplified() + QLatin1Char(')');
    }
    return list;
}

// The folder in the program's text.
std::string StartFolder(const FileDialogRequest& request)
{
    if (!request.initialDir.empty())
        return request.initialDir;
    std::error_code error;
    // The error-code overload yields an empty path instead of throwing when the current directory
    // cannot be read.
    return ProgramPath(std::filesystem::current_path(error).string());
}

QString NativeName(const std::string& programPath)
{
    return QFile::decodeName(NativePath(programPath).c_str());
}

// The request and the answer are the program's text; the dialog shows and answers the file system's names.
std::optional<std::string> ShowQtDialog(const FileDialogRequest& request)
{
    std::optional<std::string> answer;
    RunOnGuiThread([&] {
        QString title = FromAnsi(request.title);
        if (title.isEmpty())
            title = request.save ? QStringLiteral("Save As") : QStringLiteral("Open");
        QFileDialog dialog(nullptr, title, NativeName(StartFolder(request)));
        dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(!request.save && (request.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                                                : QFileDialog::AnyFile);
        // Qt asks before replacing a file by default, so the question is switched off unless the
        // request wants it.
        if (request.save && !(request.flags & OFN_OVERWRITEPROMPT))
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        const QStringList filters = QtNameFilters(request.filter);
        if (!filters.isEmpty())
            dialog.setNameFilters(filters);
        if (!request.defaultExt.empty())
            dialog.setDefaultSuffix(FromAnsi(request.defaultExt));
        if (!request.fileName.empty())
            dialog.selectFile(NativeName(request.fileName));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            answer = ProgramPath(QFile::encodeName(dialog.selectedFiles().front()).toStdString());
        return 0;
    });
    return answer;
}

} // namespace

// Fields are collected first and then paired, so "A|*.a|B||" gives the fields A, *.a and B, and
// the single pair (A, *.a). The last field needs no separator after it.
std::vector<std::pair<std::string, std::string>> ParseFileFilter(const std::string& filter)
{
    std::vector<std::string> fields;
    size_t start = 0;
    while (start < filter.size()) {
        // The explicit length of 2 keeps the NUL in the set of separators; built from the bare
        // literal, the string would end before it.
        size_t end = filter.find_first_of(std::string("|\0", 2), start);
        if (end == std::string::npos)
            end = filter.size();
        if (end == start)
            break; // an empty field ends the list
        fields.push_back(filter.substr(start, end - start));
        start = end + 1;
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    for (size_t i = 0; i + 1 < fields.size(); i += 2)
        pairs.emplace_back(fields[i], fields[i + 1]);
    return pairs;
}

BOOL RunFileDialog(const FileDialogRequest& request, std::string& path)
{
    FileDialogResponder responder;
    {
        std::lock_guard<std::mutex> lock(g_responderLock);
        // Copied under the lock and called after its release, so a responder may itself install
        // another without deadlocking.
        responder = g_responder;
    }
    std::optional<std::string> answer;
    if (responder)
        answer = responder(request);
    else if (CanShowDialogs())
        answer = ShowQtDialog(request);
    if (!answer || answer->empty())
        return FALSE;

    namespace fs = std::filesystem;
    fs::path chosen(*answer);
    if (chosen.is_relative())
        chosen = fs::path(StartFolder(request)) / chosen;
    chosen = chosen.lexically_normal();
    // A path ending in a separator names a folder, not a file, and counts as a cancel.
    if (!chosen.has_filename())
        return FALSE;
    // With "lib" as the default, "parts" becomes "parts.lib" while "parts.old" stays. This comes
    // before the existence check, which must test the final name.
    if (!request.defaultExt.empty() && !chosen.filename().has_extension())
        chosen += "." + request.defaultExt;
    std::error_code error;
    // The disk is asked by its own name for the file, while the caller gets the program's text. A
    // failed lookup counts as no such file rather than throwing.
    if (!request.save && (request.flags & OFN_FILEMUSTEXIST) && !fs::is_regular_file(NativePath(chosen.string()), error))
        return FALSE;
    path = chosen.string();
    return TRUE;
}

FileDialogResponder SetFileDialogResponder(FileDialogResponder responder)
{
    std::lock_guard<std::mutex> lock(g_responderLock);
    std::swap(g_responder, responder);
    return responder;
}
