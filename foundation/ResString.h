#pragma once
// Loading texts of the program's string table into callers' buffers: plain texts, tool-tip parts,
// file-dialog filters, colon-separated fields and lyric connectors. Every loader writes at most the
// buffer size it is given and always terminates inside it.

#include <cstddef>

#include "platform/core/WinTypes.h"

// The buffer size loaders assume when the caller passes none.
constexpr size_t kResStringSize = 256;

// Registers the program's built-in string table with the platform on the first call; every loader calls it.
void EnsureStringTable();
// Registers the built-in table again (replacing whatever table was set) and empties the string cache.
void RegisterStringTable();

// Copies string id into buffer; a text longer than the buffer is cut, a missing string gives empty text.
// Answers the buffer.
char* LoadResString(UINT id, char* buffer, size_t size = kResStringSize);

// The text of string id through the string cache, valid for the life of the program; "" when missing.
const char* LoadCachedString(UINT id);

// Copies the part of string id after its first newline (the tool-tip part), or the whole string when it
// has none; empty text when the string is missing. TRUE when the string exists.
BOOL LoadTipString(UINT id, char* buffer, size_t size = kResStringSize);

// Turns string id ("desc^pattern^desc^pattern") into a file-dialog filter list: each '^' becomes a NUL and a
// final NUL ends the list. TRUE only when the text is complete pairs of non-empty fields and the list fits.
// The buffer always holds a well-formed list: the complete pairs before anything malformed, or no pair
// when the string is missing or the list does not fit.
BOOL LoadFilterString(UINT id, char* buffer, size_t size);

// Copies field `field` (counted from 0; fields separated by ':') of string 5300 + row into buffer; a field
// beyond the last gives empty text. FALSE, with empty text, when the string is missing or empty.
BOOL GetStringResField(int row, int field, char* buffer, size_t size = kResStringSize);

// Copies the text of lyric connector n (string 9000 + n: 0 "_", 1 "-", 2 "^") into buffer. Answers the buffer.
char* LoadLyricMark(int n, char* buffer, size_t size = kResStringSize);
