/*
 * Defines a small exception hierarchy and the helper functions that raise it. A handler for the
 * base class receives all of the derived kinds, so handlers for specific kinds must come before
 * it. The file and archive kinds also carry a cause number and a file name for the catcher to
 * read.
 */
#pragma once
// The framework's exception family. Thrown by value and caught by reference (catch (const CUserException&)).
// File readers raise CUserException after setting the program's error code; the catcher reads the code.

#include <exception>
#include <string>

#include "platform/core/WinTypes.h"

class CException : public std::exception {
public:
    const char* what() const noexcept override { return "CException"; }
};

class CMemoryException : public CException {
public:
    const char* what() const noexcept override { return "out of memory"; }
};

class CUserException : public CException {
public:
    const char* what() const noexcept override { return "user exception"; }
};

class CFileException : public CException {
public:
    // Values follow declaration order, so inserting an entry renumbers those after it. A number
    // has meaning only with its own class: endOfFile is 14 here but 3 in CArchiveException.
    enum Cause {
        none = 0,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };

    CFileException(int cause = none, LONG osError = -1, std::string fileName = {})
        : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName))
    {
    }
    const char* what() const noexcept override { return "file exception"; }

    // Held as a plain int, so a value outside the enumeration is kept unchanged.
    int m_cause { none };
    LONG m_lOsError { -1 };
    std::string m_strFileName;
};

class CArchiveException : public CException {
public:
    enum Cause { none = 0, genericException, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };

    explicit CArchiveException(int cause = none, std::string fileName = {})
        : m_cause(cause), m_strFileName(std::move(fileName))
    {
    }
    const char* what() const noexcept override { return "archive exception"; }

    int m_cause { none };
    std::string m_strFileName;
};

// Being noreturn, these must leave by throwing; returning normally would be undefined behaviour.
[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowUserException();
[[noreturn]] void AfxThrowFileException(int cause, LONG osError = -1, const char* fileName = nullptr);
[[noreturn]] void AfxThrowArchiveException(int cause, const char* fileName = nullptr);
