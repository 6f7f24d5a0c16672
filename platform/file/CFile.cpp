/*
 * Wraps a stdio stream as a file object that raises exceptions, and offers the same calls over a
 * byte vector. On disk, Open or CreateNew sets the stream, the path quoted in later exceptions and
 * the last-operation mark together, or leaves the object closed. Read and Write consult that mark
 * before touching the stream, and Seek clears it. System errors go through one errno table,
 * whether handed back or thrown. The memory version uses no stream, just the vector and a position
 * that may lie past its end.
 */
#include "platform/file/CFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <fcntl.h>
#include <new>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file/FilePath.h"

namespace {
// A missing folder on the way is a bad path; only a missing last component is a missing file.
int CauseOfOpenFailure(const char* fileName, int err)
{
    if (err != ENOENT)
        return FileExceptionCause(err);
    std::string folder(fileName);
    const size_t slash = folder.find_last_of('/');
    if (slash == std::string::npos)
        return CFileException::fileNotFound;
    // "/tmp/x/a.txt" leaves "/tmp/x", but "/a.txt" must keep its one slash, or the folder name
    // would be empty.
    folder.resize(slash == 0 ? 1 : slash);
    struct stat st {};
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? CFileException::fileNotFound
                                                                 : CFileException::badPath;
}
} // namespace

int FileExceptionCause(int err)
{
    switch (err) {
    case ENOENT:
        return CFileException::fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
        return CFileException::badPath;
    case EMFILE:
    case ENFILE:
        return CFileException::tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EBADF: // reading a file opened only for writing, or the other way round
    case EISDIR:
        return CFileException::accessDenied;
    case ENOSPC:
    case EDQUOT: // over the user's quota: as full as a full disk for the user
        return CFileException::diskFull;
    default:
        return CFileException::genericException;
    }
}

CFile::CFile(const char* fileName, UINT openFlags)
{
    // A destructor does not run when its constructor throws; nothing leaks, because a failed Open
    // holds no stream.
    CFileException error;
    if (!Open(fileName, openFlags, &error))
        throw error;
}

CFile::~CFile()
{
    if (m_file)
        std::fclose(m_file);
}

BOOL CFile::Open(const char* fileName, UINT openFlags, CFileException* error)
{
    if (m_file)
        Abort();
    if (!fileName || !*fileName) {
        if (error) {
            error->m_cause = CFileException::badPath;
            error->m_lOsError = ENOENT;
            error->m_strFileName = fileName ? fileName : "";
        }
        return FALSE;
    }
    const UINT access = openFlags & 0x3;
    const bool create = (openFlags & modeCreate) != 0;
    const bool keep = (openFlags & modeNoTruncate) != 0;
    const char* mode = "rb";
    if (access == modeWrite || access == modeReadWrite) {
        // Create with write (0x1001) gives "wb", which empties an existing file; adding
        // modeNoTruncate (0x3001) gives "r+b", which keeps its bytes.
        if (create && !keep)
            mode = access == modeWrite ? "wb" : "w+b";
        else
            mode = "r+b";
    }
    // The name is the program's text; the file system's name is its UTF-8.
    const std::string native = NativePath(fileName);
    std::FILE* f = std::fopen(native.c_str(), mode);
    // "r+b" never creates, so a missing file needs a second try. Any other error must not get
    // here, since "wb" would empty a file that exists.
    if (!f && create && keep && errno == ENOENT)
        f = std::fopen(native.c_str(), access == modeWrite ? "wb" : "w+b");
    if (!f) {
        // Saved first, because finding the cause calls stat, which can change errno.
        const int err = errno;
        if (error) {
            error->m_cause = CauseOfOpenFailure(native.c_str(), err);
            error->m_lOsError = err;
            error->m_strFileName = fileName;
        }
        return FALSE;
    }
    struct stat st {};
    // fopen can open a folder for reading and fail only at the first read, so folders are refused
    // here.
    if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        if (error) {
            error->m_cause = CFileException::accessDenied;
            error->m_lOsError = EISDIR;
            error->m_strFileName = fileName;
        }
        return FALSE;
    }
    m_file = f;
    m_path = fileName;
    m_lastOp = LastOp::none;
    return TRUE;
}

BOOL CFile::CreateNew(const char* fileName, int permissions, CFileException* error)
{
    if (m_file)
        Abort();
    const std::string native = fileName ? NativePath(fileName) : std::string();
    auto fail = [&](int err) {
        if (error) {
            error->m_cause = !native.empty() ? CauseOfOpenFailure(native.c_str(), err) : CFileException::badPath;
            error->m_lOsError = err;
            error->m_strFileName = fileName ? fileName : "";
        }
        return FALSE;
    };
    if (!fileName || !*fileName)
        return fail(ENOENT);
    // With exact permissions the file starts private to its owner until fchmod widens it. The mask
    // cuts what open is given but not fchmod: 0664 under mask 022 would otherwise end as 0644.
    const mode_t mode = permissions < 0 ? 0666 : 0600;
    const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return fail(errno);
    if (permissions >= 0 && fchmod(fd, static_cast<mode_t>(permissions) & 07777) != 0) {
        // Kept before close and unlink can overwrite errno. The unlink removes only this call's
        // own file, as O_EXCL refuses an existing name.
        const int err = errno;
        ::close(fd);
        ::unlink(native.c_str());
        return fail(err);
    }
    // From here a successful stream owns the descriptor and fclose closes it; on failure it must
    // still be closed by hand.
    std::FILE* f = fdopen(fd, "wb");
    if (!f) {
        const int err = errno;
        ::close(fd);
        ::unlink(native.c_str());
        return fail(err);
    }
    m_file = f;
    m_path = fileName;
    m_lastOp = LastOp::none;
    return TRUE;
}

void CFile::Close()
{
    if (!m_file)
        return;
    std::FILE* f = m_file;
    // Cleared before fclose, which ends the stream even when it fails, so the destructor cannot
    // close it again after the throw.
    m_file = nullptr;
    if (std::fclose(f) != 0)
        ThrowFromErrno(CFileException::hardIO);
}

void CFile::Abort()
{
    // fclose may still write out buffered bytes; its result is ignored, so a failure there goes
    // unnoticed.
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}

UINT CFile::Read(void* buffer, UINT count)
{
    if (!m_file)
        AfxThrowFileException(CFileException::genericException, -1, m_path.c_str());
    if (count == 0)
        return 0;
    SwitchTo(LastOp::read);
    // Cleared so that an old error number is not mistaken for this read's; if it stays 0, the
    // cause passed below is used.
    errno = 0;
    size_t n = std::fread(buffer, 1, count, m_file);
    if (n < count && std::ferror(m_file))
        ThrowFromErrno(CFileException::hardIO);
    return static_cast<UINT>(n);
}

void CFile::Write(const void* buffer, UINT count)
{
    if (!m_file)
        AfxThrowFileException(CFileException::genericException, -1, m_path.c_str());
    if (count == 0)
        return;
    SwitchTo(LastOp::write);
    errno = 0;
    if (std::fwrite(buffer, 1, count, m_file) != count)
        ThrowFromErrno(CFileException::diskFull);
}

LONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    if (!m_file)
        AfxThrowFileException(CFileException::genericException, -1, m_path.c_str());
    int whence = from == current ? SEEK_CUR : from == end ? SEEK_END : SEEK_SET;
    if (fseeko(m_file, static_cast<off_t>(offset), whence) != 0)
        AfxThrowFileException(CFileException::badSeek, errno, m_path.c_str());
    // Seeking is itself the positioning call stdio asks for, so either a read or a write may
    // follow directly.
    m_lastOp = LastOp::none;
    return static_cast<LONGLONG>(ftello(m_file));
}

ULONGLONG CFile::GetLength() const
{
    if (!m_file)
        AfxThrowFileException(CFileException::genericException, -1, m_path.c_str());
    // fstat sees only what has reached the system, so bytes still in the stream's buffer would be
    // missing from the length.
    std::fflush(m_file);
    struct stat st {};
    if (fstat(fileno(m_file), &st) != 0)
        ThrowFromErrno(CFileException::genericException);
    return static_cast<ULONGLONG>(st.st_size);
}

void CFile::SetLength(ULONGLONG length)
{
    if (!m_file)
        AfxThrowFileException(CFileException::genericException, -1, m_path.c_str());
    // Pending bytes go out first; flushed after the cut, they could lengthen the file again.
    std::fflush(m_file);
    if (ftruncate(fileno(m_file), static_cast<off_t>(length)) != 0)
        ThrowFromErrno(CFileException::hardIO);
}

ULONGLONG CFile::GetPosition() const
{
    if (!m_file)
        AfxThrowFileException(CFileException::genericException, -1, m_path.c_str());
    return static_cast<ULONGLONG>(ftello(m_file));
}

void CFile::Flush()
{
    if (m_file && std::fflush(m_file) != 0)
        ThrowFromErrno(CFileException::diskFull);
}

void CFile::SyncToDisk()
{
    if (!m_file)
        AfxThrowFileException(CFileException::genericException, -1, m_path.c_str());
    errno = 0;
    // fflush hands the bytes to the system and fsync puts them on the disk, so the order matters;
    // a failed flush skips fsync and keeps its errno.
    if (std::fflush(m_file) != 0 || fsync(fileno(m_file)) != 0)
        ThrowFromErrno(CFileException::hardIO);
}

void CFile::SwitchTo(LastOp op)
{
    // Moving by 0 from the current place satisfies stdio without changing the position.
    if (m_lastOp != LastOp::none && m_lastOp != op && fseeko(m_file, 0, SEEK_CUR) != 0)
        ThrowFromErrno(CFileException::badSeek);
    m_lastOp = op;
}

void CFile::ThrowFromErrno(int cause) const
{
    int err = errno;
    // The given cause is only a fallback for errno 0: a Write failing with EIO raises
    // genericException, not diskFull, as the table has no entry for EIO.
    AfxThrowFileException(err ? FileExceptionCause(err) : cause, err, m_path.c_str());
}

BOOL CMemFile::Open(const char*, UINT, CFileException*)
{
    // Name and flags are ignored and the bytes are kept, so what was written can be read back from
    // the start.
    m_position = 0;
    return TRUE;
}

UINT CMemFile::Read(void* buffer, UINT count)
{
    // The position may lie past the end after a Seek; stopping here keeps the subtraction below
    // from wrapping.
    if (m_position >= m_data.size() || count == 0)
        return 0;
    size_t n = std::min<size_t>(count, m_data.size() - m_position);
    std::memcpy(buffer, m_data.data() + m_position, n);
    m_position += n;
    return static_cast<UINT>(n);
}

void CMemFile::Write(const void* buffer, UINT count)
{
    if (count == 0)
        return;
    // With 4 bytes, position 6 and count 3, the vector grows to 9 and bytes 4 and 5 become zero.
    // Writing inside the data leaves the size alone.
    if (m_position + count > m_data.size())
        Resize(m_position + count);
    std::memcpy(m_data.data() + m_position, buffer, count);
    m_position += count;
}

void CMemFile::LoadFrom(CFile& source)
{
    const ULONGLONG length = source.GetLength();
    const ULONGLONG position = source.GetPosition();
    const ULONGLONG left = position < length ? length - position : 0;
    // The rest is fetched by a single Read, whose count is a UINT, so a larger remainder cannot be
    // asked for.
    if (left > std::numeric_limits<UINT>::max())
        AfxThrowMemoryException();
    Resize(left);
    // A file that changed length meanwhile keeps what could be read.
    const UINT read = left == 0 ? 0 : source.Read(m_data.data(), static_cast<UINT>(left));
    m_data.resize(read);
    m_position = 0;
}

LONGLONG CMemFile::Seek(LONGLONG offset, UINT from)
{
    LONGLONG base = from == current ? static_cast<LONGLONG>(m_position)
                    : from == end   ? static_cast<LONGLONG>(m_data.size())
                                    : 0;
    LONGLONG target = base + offset;
    // Only a place before the start is refused: with 10 bytes, -3 from the end gives 7, and +5
    // gives 15, where reads return 0.
    if (target < 0)
        AfxThrowFileException(CFileException::badSeek, -1, nullptr);
    m_position = static_cast<size_t>(target);
    return target;
}

void CMemFile::SetLength(ULONGLONG length)
{
    Resize(length);
    // Shortening pulls the position back: 10 bytes at position 8, cut to 5, leaves it at 5.
    if (m_position > m_data.size())
        m_position = m_data.size();
}

void CMemFile::Resize(ULONGLONG length)
{
    // Growing past what memory holds is the framework's memory exception, not a library one.
    try {
        // Compared in full width before the cast, which could cut a 64-bit length short where
        // size_t is narrower.
        if (length > m_data.max_size())
            AfxThrowMemoryException();
        m_data.resize(static_cast<size_t>(length));
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    } catch (const std::length_error&) {
        AfxThrowMemoryException();
    }
}
