#include "platform/file/SafeSave.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/file/CFile.h"
#include "platform/file/FilePath.h"

namespace {

std::mutex g_safeSaveResponderLock;
SaveStepResponder g_safeSaveResponder;

int Ask(SaveStep step, int index)
{
    SaveStepResponder responder;
    {
        std::lock_guard<std::mutex> lock(g_safeSaveResponderLock);
        responder = g_safeSaveResponder;
    }
    return responder ? responder(step, index) : 0;
}

// The file of the save counts its writes, so that any one of them can be made to fail.
class SaveFile : public CFile {
public:
    void Write(const void* buffer, UINT count) override
    {
        if (const int err = Ask(SaveStep::write, m_writes++)) {
            AfxThrowFileException(FileExceptionCause(err), err, GetFilePath().c_str());
        }
        CFile::Write(buffer, count);
    }

private:
    int m_writes { 0 };
};

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// 0, or the errno of a folder that could not be put on the disk. A file system that cannot sync folders at all
// has nothing to wait for.
int SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    int err = 0;
    if (fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP) {
        err = errno;
    }
    ::close(fd);
    return err;
}

BOOL Fail(CFileException* error, int err, const char* path)
{
    if (error) {
        error->m_cause = FileExceptionCause(err);
        error->m_lOsError = err;
        error->m_strFileName = path ? path : "";
    }
    return FALSE;
}

} // namespace

std::string FinalLinkTarget(const char* path)
{
    std::string current = path ? NativePath(path) : "";
    // As many links as the system itself follows before it gives up.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            break;
        }
        char target[PATH_MAX];
        const ssize_t n = readlink(current.c_str(), target, sizeof target - 1);
        if (n <= 0) {
            break;
        }
        target[n] = '\0';
        current = target[0] == '/' ? std::string(target) : FolderOf(current) + '/' + target;
    }
    return ProgramPath(current);
}

BOOL SaveFileSafely(const char* path, const std::function<void(CFile&)>& write, CFileException* error)
{
    if (!path || !*path) {
        return Fail(error, ENOENT, path);
    }
    // Worked on in the file system's own names; the file itself is made through CFile, which takes the program's.
    const std::string target = NativePath(FinalLinkTarget(path));
    const std::string folder = FolderOf(target);
    struct stat old {};
    const bool hasOld = stat(target.c_str(), &old) == 0;
    if (hasOld && !S_ISREG(old.st_mode)) {
        return Fail(error, S_ISDIR(old.st_mode) ? EISDIR : EACCES, path);
    }
    // A file the user may not write stays as it is, although the folder would let a new one take its place.
    if (hasOld && access(target.c_str(), W_OK) != 0) {
        return Fail(error, errno, path);
    }

    SaveFile file;
    std::string temp;
    int err = Ask(SaveStep::open, 0);
    for (int n = 0; err == 0 && temp.empty() && n < 100; ++n) {
        // Built by appending: the optimiser warns falsely about overlapping copies in a chain of + on strings.
        std::string name = target;
        name += ".saving";
        if (n != 0) {
            name += '-';
            name += std::to_string(n);
        }
        CFileException openError;
        if (file.CreateNew(ProgramPath(name).c_str(), hasOld ? static_cast<int>(old.st_mode & 07777) : -1, &openError)) {
            temp = name;
        } else if (openError.m_lOsError != EEXIST) {
            err = static_cast<int>(openError.m_lOsError);
        }
    }
    if (err == 0 && temp.empty()) {
        err = EEXIST;
    }
    if (err != 0) {
        return Fail(error, err, path);
    }

    auto giveUp = [&](int cause) {
        file.Abort();
        ::unlink(temp.c_str());
        return Fail(error, cause, path);
    };
    try {
        write(file);
        if (const int flushErr = Ask(SaveStep::flush, 0)) {
            return giveUp(flushErr);
        }
        file.SyncToDisk();
        file.Close();
    } catch (const CFileException& e) {
        return giveUp(e.m_lOsError > 0 ? static_cast<int>(e.m_lOsError) : EIO);
    } catch (const CException&) {
        return giveUp(EIO);
    } catch (...) {
        file.Abort();
        ::unlink(temp.c_str());
        throw;
    }
    // The new file's name must be on the disk before it replaces the old one.
    if (const int syncErr = SyncFolder(folder)) {
        ::unlink(temp.c_str());
        return Fail(error, syncErr, path);
    }
    err = Ask(SaveStep::rename, 0);
    if (err == 0 && std::rename(temp.c_str(), target.c_str()) != 0) {
        err = errno;
    }
    if (err != 0) {
        ::unlink(temp.c_str());
        return Fail(error, err, path);
    }
    // Once renamed the new file stands; a folder that cannot be put on the disk now is still reported, since the
    // save may not last a crash.
    if (const int syncErr = SyncFolder(folder)) {
        return Fail(error, syncErr, path);
    }
    return TRUE;
}

SaveStepResponder SetSaveStepResponder(SaveStepResponder responder)
{
    std::lock_guard<std::mutex> lock(g_safeSaveResponderLock);
    return std::exchange(g_safeSaveResponder, std::move(responder));
}
