#pragma once
// CStdArray keeps records of one size back to back in one movable global-memory block and writes and
// reads them as one tagged chunk. It is the base of every record array; every operation is virtual so
// that arrays of variable-size records can change what one record is (they set the record size from
// GetItemSize before each operation).
//
// A record address is valid only until the next change of the array: the block moves when it grows.
// Indices: InsertAt and SetAt with an index outside 0..count append, so the block is never written past;
// RemoveAt and GetCopy ignore an index outside the records; GetAt does no check. Record arguments may lie
// inside the array itself: their bytes are taken at their new place after the block grew.
// Reading: ReadHeader checks the header and keeps it pending; ReadData commits it only once the records
// are in, so a refused chunk (error 101) or a failed read leaves the array exactly as it was.

#include <cstddef>
#include <memory>

#include "platform/core/WinTypes.h"

class CFile;

// The record-array chunk: a 12-byte little-endian header, then the byte length's worth of records.
struct StdArrayChunk {
    static constexpr int kTagOffset = 0;        // 32-bit tag, read and not compared
    static constexpr int kRecordSizeOffset = 4; // signed 16-bit
    static constexpr int kCountOffset = 6;      // signed 16-bit
    static constexpr int kLengthOffset = 8;     // signed 32-bit byte length N
    static constexpr int kHeaderSize = 12;      // the N record bytes follow
};

// Root of the record arrays: no data, a first operation that does nothing and a second that arrays
// override as Add.
class CVirtualClass {
public:
    virtual void NoOp() {}
    virtual void* Add(const void* record);
    virtual ~CVirtualClass() = default;
};

class CStdArray : public CVirtualClass {
public:
    using RecordFn = void (*)(void* record);
    using RecordArgFn = void (*)(void* record, void* arg);
    using RecordTest = BOOL (*)(void* record);
    using RecordArgTest = BOOL (*)(void* record, void* arg);

    // Record size 0, count 0, byte size 0, an empty locked block. The owner sets the record size.
    CStdArray();
    ~CStdArray() override;
    CStdArray(const CStdArray&) = delete;
    CStdArray& operator=(const CStdArray&) = delete;

    /// Growing and shrinking. Growth answers null or FALSE when memory runs out, with the array unchanged.
    // Appends a copy of record; the address of the new last record.
    void* Add(const void* record) override;
    virtual void RemoveAll();
    // Removes the record at that address; an address outside the records is ignored.
    virtual void Remove(void* record);
    // A new record at index (an appended one starts zeroed, an inserted one holds the bytes that were there).
    virtual void* InsertAt(int index);
    virtual void* InsertCopyAt(int index, const void* record);
    virtual void RemoveAt(int index);
    // A new record in front of the record at that address (at the end when it is the end of the records);
    // null for an address outside the records.
    virtual void* InsertBefore(void* record);

    /// Access.
    virtual void* GetAt(int index) const;
    virtual void GetCopy(int index, void* destination);
    virtual SHORT GetCount() const { return m_count; }
    virtual LONG GetByteSize() const { return m_byteSize; }
    virtual SHORT GetRecordSize() const { return m_recordSize; }
    virtual void SetRecordSize(SHORT size) { m_recordSize = size; }
    // Gives the block exactly byteSize bytes; the byte size field is not changed. FALSE when that fails.
    virtual BOOL Reallocate(LONG byteSize);
    // Replaces record index with a copy of record; the count is kept. FALSE when memory runs out.
    virtual BOOL SetAt(int index, const void* record);
    // Sizes the block and the byte size to count records (new bytes zeroed); the count is not changed.
    virtual BOOL SetSize(int count);
    // Size of the record at that address: the record size here.
    virtual SHORT GetItemSize(const void* record);

    /// The chunk. Readers raise CUserException with error 101 for a damaged chunk and CMemoryException
    /// with error 100 when memory runs out; file exceptions pass through. Writers use CFile::Write.
    virtual void Read(CFile& file);
    virtual void ReadHeader(CFile& file);
    virtual void ReadData(CFile& file);
    virtual void Write(CFile& file, DWORD tag) const;
    virtual void WriteHeader(CFile& file, DWORD tag) const;
    virtual void WriteData(CFile& file) const;

    /// Copies.
    // Gives dst this array's fields and a copy of its records in dst's own block; FALSE when memory runs out.
    virtual BOOL CopyTo(CStdArray& dst) const;
    // A new array of the same class with its own copy of the records; null when memory runs out.
    virtual std::unique_ptr<CStdArray> Clone() const;

    /// Walks over the records in index order; records without data behind them are not visited.
    virtual void ForEach(RecordFn fn);
    virtual void ForEachArg(RecordArgFn fn, void* arg);
    virtual void* FindFirst(RecordTest test);
    virtual void* FindFirstArg(RecordArgTest test, void* arg);

    // Size of the concrete array object; every subclass answers its own.
    virtual size_t GetObjectSize() const { return sizeof(CStdArray); }

protected:
    // A chunk header as read from a file.
    struct ChunkHeader {
        SHORT recordSize{0};
        SHORT count{0};
        LONG byteSize{0};
    };

    // Whether a header's fields agree with each other. Here: none negative, and the byte length is
    // count x record size, or 0 (a count without data, kept as it stands). Arrays of variable-size
    // records replace this check.
    virtual BOOL ValidateHeader(SHORT recordSize, SHORT count, LONG length) const;
    // A new, empty array of this object's class; every subclass that Clone must copy answers its own.
    virtual std::unique_ptr<CStdArray> NewEmpty() const;
    // Copies this array's fields (not its block) to dst; subclasses with fields of their own add them.
    virtual void CopyFieldsTo(CStdArray& dst) const;

    // The header read by ReadHeader (its byte size may be adjusted by a subclass before ReadData).
    ChunkHeader& PendingHeader() { return m_pendingHeader; }
    // The pending header, or the array's own fields when none is pending; nothing is pending afterwards.
    ChunkHeader TakePendingHeader();
    // Makes block (locked, holding the records) the array's block and header its fields; the old block is freed.
    void AdoptBlock(HGLOBAL block, const ChunkHeader& header);
    static void WriteChunkHeader(CFile& file, DWORD tag, SHORT recordSize, SHORT count, LONG byteSize);

    // The block's present address.
    BYTE* Base() const;
    // Offset of p in the block, or -1 when p lies outside it.
    LONG BlockOffset(const void* p) const;

    HGLOBAL m_block{nullptr};
    SHORT m_recordSize{0};
    SHORT m_count{0};
    LONG m_byteSize{0};

private:
    // Opens record-size bytes at offset (0..byte size) and counts one record; null when that fails.
    BYTE* InsertAtOffset(LONG offset);
    BYTE* InsertCopy(int index, const void* record);
    // Offset of record index, kept within the records' bytes.
    LONG RecordOffset(int index) const;
    // Whether record index has data behind it (its start lies inside the records' bytes).
    bool HasData(int index) const;

    ChunkHeader m_pendingHeader;
    bool m_headerPending{false};
};
