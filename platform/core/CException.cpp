/*
 * Turns C-style arguments into exception objects and throws them by value; a null file name
 * becomes an empty string before the exception is built.
 */
#include "platform/core/CException.h"

void AfxThrowMemoryException() { throw CMemoryException(); }

void AfxThrowUserException() { throw CUserException(); }

void AfxThrowFileException(int cause, LONG osError, const char* fileName)
{
    throw CFileException(cause, osError, fileName ? std::string(fileName) : std::string());
}

void AfxThrowArchiveException(int cause, const char* fileName)
{
    throw CArchiveException(cause, fileName ? std::string(fileName) : std::string());
}
