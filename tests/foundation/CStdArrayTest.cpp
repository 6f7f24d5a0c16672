/*
 * Exercises the record array from the outside: records go in through the growing calls, chunks go
 * out and come back through in-memory files, and the helpers turn an array's state into strings or
 * a snapshot that can be compared whole. ChunkBytes builds chunks by hand, so a header can
 * disagree with the data behind it, and two file subclasses make reads fall short or raise an
 * exception. Failure tests take a snapshot, arm one failing allocation or damaged chunk, and then
 * expect the same snapshot again. Allocation failures and the error code are shared state outside
 * the array, so tests that set them put them back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "foundation/CStdArray.h"
#include "foundation/ErrorCode.h"
#include "platform/core/CException.h"
#include "platform/core/LittleEndian.h"
#include "platform/file/CFile.h"
#include "platform/mem/GlobalMemory.h"
#include "tests/support/AllocFailureReset.h"

namespace {

// A record array of its own class, as the system's arrays are, that lets tests see its block.
class CTestArray : public CStdArray {
public:
    // The default of 0 lets NewEmpty build an object without arguments; the record size then has
    // to come from whatever is copied into it.
    explicit CTestArray(SHORT recordSize = 0) { SetRecordSize(recordSize); }
    // Comparing handles shows whether an operation kept the block or replaced it, which equal
    // contents alone would not reveal.
    HGLOBAL Block() const { return m_block; }
    size_t GetObjectSize() const override { return sizeof(CTestArray); }

protected:
    std::unique_ptr<CStdArray> NewEmpty() const override
    {
        // With nothrow a failed allocation gives a null pointer instead of std::bad_alloc, so
        // running out of memory here can be answered with null like any other failed clone.
        return std::unique_ptr<CStdArray>(new (std::nothrow) CTestArray);
    }
};

// A subclass that forgot to make its own kind.
class CForgetfulArray : public CStdArray {};

// Reads at most `limit` bytes per call, as a file that ends early under its reported length would.
class CShortReadFile : public CMemFile {
public:
    CShortReadFile(std::vector<BYTE> bytes, UINT limit) : CMemFile(std::move(bytes)), m_limit(limit) {}
    // The cap applies to each call, not to the file as a whole. With a limit of 16 a 12-byte
    // header still arrives complete, while a 30-byte data read delivers only 16.
    UINT Read(void* buffer, UINT count) override { return CMemFile::Read(buffer, count < m_limit ? count : m_limit); }

private:
    UINT m_limit;
};

// Raises a file exception on any read after the header.
class CFailingDataFile : public CMemFile {
public:
    using CMemFile::CMemFile;
    UINT Read(void* buffer, UINT count) override
    {
        // The position is tested before reading, so a header read starting at 0 goes through and
        // the first read starting at byte 12 or later throws.
        if (GetPosition() >= StdArrayChunk::kHeaderSize)
            AfxThrowFileException(CFileException::hardIO);
        return CMemFile::Read(buffer, count);
    }
};

// Stored little-endian, this gives the bytes P, A, G, E at the start of a chunk, as the expected
// chunks below spell out.
constexpr DWORD kTag = MakeTag("PAGE");

std::string Rec(char fill, int size = 10)
{
    // Parentheses pick the count-and-character constructor; braces would make a two-character
    // string. Size 0 gives an empty string, which the tests with record size 0 use.
    return std::string(static_cast<size_t>(size), fill);
}

// The records as text, one string per record of the array's record size.
std::vector<std::string> Records(const CStdArray& a)
{
    std::vector<std::string> out;
    const auto* base = static_cast<const char*>(a.GetAt(0));
    // Walks by byte size and not by count, because the two can differ after SetSize or after
    // reading a chunk without data. Three 10-byte records give offsets 0, 10 and 20. The test for
    // a positive record size keeps a step of 0 from looping forever.
    for (LONG off = 0; a.GetRecordSize() > 0 && off < a.GetByteSize(); off += a.GetRecordSize())
        out.emplace_back(base + off, static_cast<size_t>(a.GetRecordSize()));
    return out;
}

// Add receives only a pointer, so each string must hold at least one full record of the array's
// current record size. A failed assertion here leaves this helper only; the calling test goes on.
void Fill(CStdArray& a, std::initializer_list<std::string> records)
{
    for (const std::string& r : records)
        ASSERT_NE(a.Add(r.data()), nullptr);
}

std::vector<BYTE> WriteChunk(const CStdArray& a, DWORD tag = kTag)
{
    CMemFile file;
    a.Write(file, tag);
    return file.Data();
}

// Lays out tag at 0, record size at 4, count at 6 and data length at 8, then dataBytes letters.
// The length field and the real amount of data are separate arguments so that a test can make them
// disagree. The letters run a to z and start over, so 30 bytes end in "abcd".
std::vector<BYTE> ChunkBytes(SHORT recordSize, SHORT count, LONG length, size_t dataBytes)
{
    std::vector<BYTE> bytes(StdArrayChunk::kHeaderSize + dataBytes);
    StoreU32(&bytes[0], kTag);
    StoreI16(&bytes[4], recordSize);
    StoreI16(&bytes[6], count);
    StoreI32(&bytes[8], length);
    for (size_t i = 0; i < dataBytes; ++i)
        bytes[StdArrayChunk::kHeaderSize + i] = static_cast<BYTE>('a' + i % 26);
    return bytes;
}

// Everything a caller can see of an array.
struct Snapshot {
    SHORT recordSize;
    SHORT count;
    LONG byteSize;
    std::vector<BYTE> bytes;
    // Compares the fields one by one, including the record bytes, so a single EXPECT_EQ shows that
    // nothing visible has changed.
    bool operator==(const Snapshot&) const = default;
};

Snapshot Snap(const CStdArray& a)
{
    const auto* base = static_cast<const BYTE*>(a.GetAt(0));
    // With a byte size of 0 the range is empty and base is not read, so an array without records
    // can be captured too.
    return {a.GetRecordSize(), a.GetCount(), a.GetByteSize(),
            std::vector<BYTE>(base, base + (a.GetByteSize() > 0 ? a.GetByteSize() : 0))};
}

std::string Describe(const Snapshot& s)
{
    return "size " + std::to_string(s.recordSize) + " count " + std::to_string(s.count) + " bytes " +
           std::to_string(s.byteSize);
}

} // namespace

TEST(CStdArray, NewArrayWritesA12ByteChunk)
{
    CStdArray a;
    // Tag, then a record size and count of two bytes each and a length of four, all zero.
    const std::vector<BYTE> expected = {'P', 'A', 'G', 'E', 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(WriteChunk(a), expected);
}

TEST(CStdArray, ThreeTenByteRecordsRoundTrip)
{
    CStdArray a;
    a.SetRecordSize(10);
    Fill(a, {Rec('x'), Rec('y'), Rec('z')});

    const std::vector<BYTE> chunk = WriteChunk(a);
    ASSERT_EQ(chunk.size(), 42u);
    const std::vector<BYTE> header(chunk.begin(), chunk.begin() + 12);
    // The numbers are little-endian: record size 10, count 3, length 30. With the 30 data bytes
    // that makes the 42 above.
    EXPECT_EQ(header, (std::vector<BYTE>{'P', 'A', 'G', 'E', 10, 0, 3, 0, 30, 0, 0, 0}));
    EXPECT_EQ(std::string(chunk.begin() + 12, chunk.end()), Rec('x') + Rec('y') + Rec('z'));

    CMemFile file(chunk);
    // No record size is set here; it has to come from the chunk.
    CStdArray b;
    b.Read(file);
    EXPECT_EQ(Snap(b), Snap(a));
    // Reading must stop exactly behind the chunk, so that whatever follows in the same file can be
    // read next.
    EXPECT_EQ(file.GetPosition(), 42u);
    EXPECT_EQ(WriteChunk(b), chunk);
}

TEST(CStdArray, ChunkWithACountButNoDataKeepsTheCount)
{
    struct Case {
        const char* name;
        SHORT recordSize;
        SHORT count;
    };
    const Case cases[] = {{"nonzero record size", 10, 4}, {"record size 0", 0, 5}};
    for (const Case& c : cases) {
        CMemFile file(ChunkBytes(c.recordSize, c.count, 0, 0));
        CStdArray a;
        a.SetRecordSize(7);
        // Starts with a record of another size, so that anything left over from before the read
        // would show in the checks below.
        Fill(a, {Rec('q', 7)});
        a.Read(file);
        EXPECT_EQ(a.GetRecordSize(), c.recordSize) << c.name;
        EXPECT_EQ(a.GetCount(), c.count) << c.name;
        EXPECT_EQ(a.GetByteSize(), 0) << c.name;
        // The count survives being written again, although there are no bytes behind it.
        EXPECT_EQ(WriteChunk(a), ChunkBytes(c.recordSize, c.count, 0, 0)) << c.name;

        // Records without data are neither visited nor copied out, and growth stays inside the block.
        int visits = 0;
        a.ForEachArg([](void*, void* n) { ++*static_cast<int*>(n); }, &visits);
        EXPECT_EQ(visits, 0) << c.name;
        std::string out = "untouched";
        a.GetCopy(0, out.data());
        EXPECT_EQ(out, "untouched") << c.name;
        a.RemoveAt(0);
        const std::string rec = Rec('n', c.recordSize);
        ASSERT_NE(a.Add(rec.data()), nullptr) << c.name;
        // The byte size covers just the record that was added: 10 in the first case, not the 50
        // that four counted records plus one would suggest. With record size 0 it stays 0.
        EXPECT_EQ(a.GetByteSize(), c.recordSize) << c.name;
    }
}

TEST(CStdArray, SetAtOnTheLastRecordKeepsTheCount)
{
    CStdArray a;
    a.SetRecordSize(10);
    Fill(a, {Rec('a'), Rec('b'), Rec('c')});
    const std::string replacement = Rec('Z');
    EXPECT_TRUE(a.SetAt(2, replacement.data()));
    EXPECT_EQ(Records(a), (std::vector<std::string>{Rec('a'), Rec('b'), Rec('Z')}));
    EXPECT_EQ(a.GetByteSize(), 30);
}

TEST(CStdArray, RemoveAtOutsideTheRecordsDoesNothing)
{
    CStdArray a;
    a.SetRecordSize(10);
    Fill(a, {Rec('a'), Rec('b')});
    const Snapshot before = Snap(a);
    // With two records, 2 is the first index out of range; 32767 is the largest value a 16-bit
    // count could hold.
    for (int index : {2, 3, -1, 32767}) {
        a.RemoveAt(index);
        EXPECT_EQ(Snap(a), before) << "index " << index;
    }
    a.RemoveAt(0);
    EXPECT_EQ(Records(a), (std::vector<std::string>{Rec('b')}));
}

TEST(CStdArray, InsertAndGetCopyMoveWholeRecords)
{
    CStdArray a;
    a.SetRecordSize(4);
    Fill(a, {"aaaa", "cccc"});
    // InsertAt opens a gap and leaves filling it to the caller: "aaaa cccc" becomes "aaaa cccc
    // cccc" until the memcpy below writes the middle record.
    auto* opened = static_cast<char*>(a.InsertAt(1));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(std::string(opened, 4), "cccc") << "an inserted record holds the bytes that were there";
    std::memcpy(opened, "bbbb", 4);
    const std::string d = "dddd";
    // The count is 3 by now, so index 3 appends; the next call then shifts everything back by one
    // record.
    ASSERT_NE(a.InsertCopyAt(3, d.data()), nullptr);
    ASSERT_NE(a.InsertCopyAt(0, d.data()), nullptr);
    EXPECT_EQ(Records(a), (std::vector<std::string>{"dddd", "aaaa", "bbbb", "cccc", "dddd"}));

    auto* appended = static_cast<char*>(a.InsertAt(5));
    ASSERT_NE(appended, nullptr);
    EXPECT_EQ(std::string(appended, 4), std::string(4, '\0')) << "an appended record starts zeroed";

    // GetCopy writes the 4 bytes of a record and no terminator; the fifth byte keeps the one from
    // this initializer, which EXPECT_STREQ needs.
    char out[5] = "----";
    a.GetCopy(2, out);
    EXPECT_STREQ(out, "bbbb");
    a.Remove(a.GetAt(0));
    EXPECT_EQ(Records(a), (std::vector<std::string>{"aaaa", "bbbb", "cccc", "dddd", std::string(4, '\0')}));
    a.RemoveAll();
    // RemoveAll drops the records but keeps the record size of 4.
    EXPECT_EQ(Snap(a), (Snapshot{4, 0, 0, {}}));
}

// Indices beyond the count (or negative) append rather than writing past the block.
TEST(CStdArray, InsertAtAndSetAtBeyondTheCountAppend)
{
    struct Case {
        const char* name;
        int index;
        bool viaSetAt;
    };
    const Case cases[] = {
        {"InsertAt far beyond", 50, false}, {"InsertAt just beyond", 3, false}, {"InsertAt negative", -4, false},
        {"SetAt at the count", 2, true},    {"SetAt far beyond", 50, true},     {"SetAt negative", -1, true},
    };
    for (const Case& c : cases) {
        CStdArray a;
        a.SetRecordSize(10);
        Fill(a, {Rec('a'), Rec('b')});
        const std::string rec = Rec('N');
        if (c.viaSetAt) {
            EXPECT_TRUE(a.SetAt(c.index, rec.data())) << c.name;
        } else {
            auto* p = static_cast<char*>(a.InsertAt(c.index));
            // Whatever index was asked for, the new record must be the third one, directly behind
            // the two that exist.
            ASSERT_EQ(p, a.GetAt(2)) << c.name;
            std::memcpy(p, rec.data(), 10);
        }
        EXPECT_EQ(Records(a), (std::vector<std::string>{Rec('a'), Rec('b'), Rec('N')})) << c.name;
    }
}

// A record of the array itself as the source: the block moves when it grows, so the source is taken
// at its new place. Under AddressSanitizer a stale read fails here.
TEST(CStdArray, SourceRecordInsideTheSameArray)
{
    struct Case {
        const char* name;
        enum { add, insertCopy, setAt } op;
        int index;
        int source;
        std::vector<std::string> expected;
    };
    const std::string a = Rec('a'), b = Rec('b'), c = Rec('c');
    // The expected lists name the source by its value before the call. For "InsertCopyAt before
    // source", c sits at index 2, moves to 3 when the gap opens at 0, and must still be what lands
    // in the gap, giving c, a, b, c. Copying from the old offset after the shift would pick up b
    // instead.
    const Case cases[] = {
        {"Add first", Case::add, 0, 0, {a, b, c, a}},
        {"Add last", Case::add, 0, 2, {a, b, c, c}},
        {"InsertCopyAt before source", Case::insertCopy, 0, 2, {c, a, b, c}},
        {"InsertCopyAt at source", Case::insertCopy, 1, 1, {a, b, b, c}},
        {"InsertCopyAt after source", Case::insertCopy, 3, 0, {a, b, c, a}},
        {"InsertCopyAt beyond count", Case::insertCopy, 9, 1, {a, b, c, b}},
        {"SetAt from later record", Case::setAt, 0, 2, {c, b, c}},
        {"SetAt from earlier record", Case::setAt, 2, 0, {a, b, a}},
        {"SetAt onto itself", Case::setAt, 1, 1, {a, b, c}},
    };
    for (const Case& t : cases) {
        CStdArray arr;
        arr.SetRecordSize(10);
        Fill(arr, {a, b, c});
        // Taken before the operation on purpose: once the block grows, this address may no longer
        // belong to the array.
        const void* source = arr.GetAt(t.source);
        bool ok = false;
        switch (t.op) {
        case Case::add:
            ok = arr.Add(source) != nullptr;
            break;
        case Case::insertCopy:
            ok = arr.InsertCopyAt(t.index, source) != nullptr;
            break;
        case Case::setAt:
            ok = arr.SetAt(t.index, source) != FALSE;
            break;
        }
        EXPECT_TRUE(ok) << t.name;
        EXPECT_EQ(Records(arr), t.expected) << t.name;
    }
}

TEST(CStdArray, InsertBeforeARecordOfTheArray)
{
    CStdArray a;
    a.SetRecordSize(10);
    Fill(a, {Rec('a'), Rec('b'), Rec('c')});
    auto* p = static_cast<char*>(a.InsertBefore(a.GetAt(1)));
    ASSERT_EQ(p, a.GetAt(1));
    std::memcpy(p, Rec('X').data(), 10);
    EXPECT_EQ(Records(a), (std::vector<std::string>{Rec('a'), Rec('X'), Rec('b'), Rec('c')}));

    // Computed after the first insertion, since that may have moved the block. It points one past
    // the four records, at offset 40, which is the one address without a record that InsertBefore
    // accepts here.
    auto* end = static_cast<char*>(a.GetAt(0)) + a.GetByteSize();
    p = static_cast<char*>(a.InsertBefore(end));
    ASSERT_EQ(p, a.GetAt(4)) << "the end of the records appends";
    EXPECT_EQ(std::string(p, 10), std::string(10, '\0'));

    const Snapshot before = Snap(a);
    char outside[10] = {};
    EXPECT_EQ(a.InsertBefore(outside), nullptr);
    a.Remove(outside);
    EXPECT_EQ(Snap(a), before) << "addresses outside the array are refused";
}

TEST(CStdArray, GrowthThatRunsOutOfMemoryLeavesTheArrayUnchanged)
{
    AllocFailureReset reset;
    struct Case {
        const char* name;
        bool (*op)(CStdArray&);
    };
    // Static, so that the lambdas can use it without capturing; a lambda with a capture would not
    // convert to the plain function pointer in Case.
    static const std::string rec = Rec('N');
    const Case cases[] = {
        {"Add", [](CStdArray& a) { return a.Add(rec.data()) != nullptr; }},
        {"Add of own record", [](CStdArray& a) { return a.Add(a.GetAt(0)) != nullptr; }},
        {"InsertAt", [](CStdArray& a) { return a.InsertAt(1) != nullptr; }},
        {"InsertCopyAt", [](CStdArray& a) { return a.InsertCopyAt(0, rec.data()) != nullptr; }},
        {"InsertBefore", [](CStdArray& a) { return a.InsertBefore(a.GetAt(1)) != nullptr; }},
        {"SetAt", [](CStdArray& a) { return a.SetAt(1, rec.data()) != FALSE; }},
        {"SetSize", [](CStdArray& a) { return a.SetSize(20) != FALSE; }},
        {"Reallocate", [](CStdArray& a) { return a.Reallocate(500) != FALSE; }},
    };
    for (const Case& c : cases) {
        CStdArray a;
        a.SetRecordSize(10);
        Fill(a, {Rec('a'), Rec('b')});
        const Snapshot before = Snap(a);
        // The first argument is how many allocations still succeed, the second how many fail after
        // that; 0, 0 switches failing off.
        SetAllocFailure(0, 1);
        EXPECT_FALSE(c.op(a)) << c.name;
        SetAllocFailure(0, 0);
        EXPECT_EQ(Snap(a), before) << c.name;
        // Running the same operation again shows that the failed try left the array usable and not
        // merely looking unchanged.
        EXPECT_TRUE(c.op(a)) << c.name << " succeeds once memory is there";
    }
}

// A block that cannot shrink keeps spare bytes, but the byte size still follows the records.
TEST(CStdArray, RemoveKeepsTheByteSizeWhenTheBlockCannotShrink)
{
    AllocFailureReset reset;
    CStdArray a;
    a.SetRecordSize(10);
    Fill(a, {Rec('a'), Rec('b'), Rec('c')});
    SetAllocFailure(0, 1);
    // Removing a record makes the block smaller, and that resize is what fails here. The removal
    // must still take effect.
    a.RemoveAt(0);
    SetAllocFailure(0, 0);
    EXPECT_EQ(Records(a), (std::vector<std::string>{Rec('b'), Rec('c')}));
    EXPECT_EQ(a.GetByteSize(), 20);
    // The chunk must carry 20 data bytes; spare bytes at the end of the block do not belong in the
    // file, or the length would no longer match 2 x 10.
    CMemFile file(WriteChunk(a));
    CStdArray b;
    b.Read(file);
    EXPECT_EQ(Snap(b), Snap(a));
}

TEST(CStdArray, SetSizeSizesTheBlockAndLeavesTheCount)
{
    CStdArray a;
    a.SetRecordSize(6);
    Fill(a, {Rec('a', 6)});
    // The argument counts records, so 3 x 6 gives 18 bytes: the first record is kept, the 12 new
    // bytes are zero, and the count stays 1.
    ASSERT_TRUE(a.SetSize(3));
    EXPECT_EQ(a.GetByteSize(), 18);
    EXPECT_EQ(a.GetCount(), 1);
    const auto* p = static_cast<const char*>(a.GetAt(0));
    EXPECT_EQ(std::string(p, 18), Rec('a', 6) + std::string(12, '\0'));
    EXPECT_FALSE(a.SetSize(-1));
    EXPECT_EQ(a.GetByteSize(), 18);
}

// Damaged chunk headers are refused with error 101 and leave the array exactly as it was.
TEST(CStdArray, DamagedChunksAreRefusedAndLeaveTheArrayAsItWas)
{
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        UINT readLimit; // 0: reads deliver all they can
    };
    std::vector<BYTE> truncatedHeader = ChunkBytes(10, 3, 30, 30);
    // Cuts the header in the middle of the count field, which occupies bytes 6 and 7.
    truncatedHeader.resize(7);
    // A valid chunk has length = count x record size, here 3 x 10 = 30, and that many bytes left
    // in the file. The huge case meets the first rule, 30000 x 30000 = 900000000, and is refused
    // because only 16 bytes follow. The last case has a correct header and enough data, and fails
    // because a read delivers 16 of the 30 bytes.
    const Case cases[] = {
        {"negative record size", ChunkBytes(-10, 3, 30, 30), 0},
        {"negative count", ChunkBytes(10, -3, 30, 30), 0},
        {"negative length", ChunkBytes(10, 3, -30, 0), 0},
        {"length above count x size", ChunkBytes(10, 3, 31, 31), 0},
        {"length below count x size", ChunkBytes(10, 3, 29, 29), 0},
        {"data with count 0", ChunkBytes(10, 0, 10, 10), 0},
        {"data with record size 0", ChunkBytes(0, 3, 30, 30), 0},
        {"length beyond the file", ChunkBytes(10, 3, 30, 20), 0},
        {"huge length beyond the file", ChunkBytes(30000, 30000, 900000000, 16), 0},
        {"truncated header", truncatedHeader, 0},
        {"empty file", {}, 0},
        {"short data read", ChunkBytes(10, 3, 30, 30), 16},
    };
    for (const Case& c : cases) {
        CTestArray a(4);
        Fill(a, {"abcd", "efgh"});
        const Snapshot before = Snap(a);
        const HGLOBAL block = a.Block();
        const int blocks = GlobalBlockCount();
        CShortReadFile file(c.bytes, c.readLimit ? c.readLimit : 0xFFFFFFFFu);
        // Cleared for each case, so that the code checked below was set by this read and not by
        // the one before.
        SetErrorCode(kErrNone);
        EXPECT_THROW(a.Read(file), CUserException) << c.name;
        EXPECT_EQ(GetErrorCode(), kErrNotReadable) << c.name;
        EXPECT_EQ(Snap(a), before) << c.name << ": " << Describe(Snap(a));
        // The same handle shows that the old block was kept, not freed and rebuilt with equal
        // contents.
        EXPECT_EQ(a.Block(), block) << c.name;
        EXPECT_EQ(GlobalBlockCount(), blocks) << c.name << ": no block left behind";
    }
    SetErrorCode(kErrNone);
}

TEST(CStdArray, FileExceptionDuringTheDataReadPassesThroughAndChangesNothing)
{
    CTestArray a(4);
    Fill(a, {"abcd"});
    const Snapshot before = Snap(a);
    const int blocks = GlobalBlockCount();
    // The header itself is valid, so the read gets as far as the records before the exception
    // comes. It must arrive as a CFileException, not turned into the CUserException used for
    // damaged chunks.
    CFailingDataFile file(ChunkBytes(10, 3, 30, 30));
    EXPECT_THROW(a.Read(file), CFileException);
    EXPECT_EQ(Snap(a), before);
    EXPECT_EQ(GlobalBlockCount(), blocks);
}

TEST(CStdArray, ReadDataOutOfMemoryRaisesTheMemoryError)
{
    AllocFailureReset reset;
    CTestArray a(4);
    Fill(a, {"abcd"});
    const Snapshot before = Snap(a);
    // The chunk is sound and the file is built before the failure is armed, so memory is the only
    // thing that can go wrong in the read.
    CMemFile file(ChunkBytes(10, 3, 30, 30));
    SetErrorCode(kErrNone);
    SetAllocFailure(0, 1);
    EXPECT_THROW(a.Read(file), CMemoryException);
    EXPECT_EQ(GetErrorCode(), kErrOutOfMemory);
    EXPECT_EQ(Snap(a), before);
    SetErrorCode(kErrNone);
}

// ReadHeader alone changes nothing that callers see; ReadData commits the header with the records.
TEST(CStdArray, HeaderStaysPendingUntilItsDataIsRead)
{
    CStdArray a;
    a.SetRecordSize(4);
    Fill(a, {"abcd"});
    CMemFile file(ChunkBytes(10, 3, 30, 30));
    a.ReadHeader(file);
    EXPECT_EQ(a.GetCount(), 1);
    EXPECT_EQ(a.GetRecordSize(), 4);
    // Continues at byte 12, where ReadHeader left the file, so both calls need the same file in
    // this order.
    a.ReadData(file);
    EXPECT_EQ(a.GetCount(), 3);
    EXPECT_EQ(a.GetRecordSize(), 10);
    EXPECT_EQ(std::string(static_cast<const char*>(a.GetAt(0)), 30), "abcdefghijklmnopqrstuvwxyzabcd");
}

// Arrays of variable-size records change the header check; the file-length check still holds.
TEST(CStdArray, SubclassesCanAcceptOtherHeaders)
{
    class CLooseArray : public CStdArray {
    protected:
        // Drops the rule that length equals count x record size. Two records of size 10 with 25
        // bytes, refused by the base class, are then accepted.
        BOOL ValidateHeader(SHORT, SHORT count, LONG length) const override { return count >= 0 && length >= 0; }
    };
    CLooseArray a;
    CMemFile good(ChunkBytes(10, 2, 25, 25));
    a.Read(good);
    EXPECT_EQ(a.GetCount(), 2);
    EXPECT_EQ(a.GetByteSize(), 25);

    // Announces 25 bytes but holds 24, which the looser header check does not excuse; the array
    // keeps the 25 bytes read before.
    CMemFile tooLong(ChunkBytes(10, 2, 25, 24));
    EXPECT_THROW(a.Read(tooLong), CUserException);
    EXPECT_EQ(a.GetByteSize(), 25);
    SetErrorCode(kErrNone);
}

TEST(CStdArray, CloneIsAnIndependentCopyOfTheSameClass)
{
    CTestArray a(10);
    Fill(a, {Rec('a'), Rec('b')});
    std::unique_ptr<CStdArray> copy = a.Clone();
    ASSERT_NE(copy, nullptr);
    // Dereferencing the pointer makes typeid report the class of the object itself rather than the
    // pointer's declared type.
    EXPECT_EQ(typeid(*copy), typeid(CTestArray));
    EXPECT_EQ(copy->GetObjectSize(), sizeof(CTestArray));
    auto& clone = static_cast<CTestArray&>(*copy);
    EXPECT_NE(clone.Block(), a.Block());
    EXPECT_EQ(Snap(clone), Snap(a));

    // Each array is changed in its own way, so a shared block would show up in both lists.
    const std::string z = Rec('z');
    ASSERT_TRUE(clone.SetAt(0, z.data()));
    ASSERT_NE(a.Add(z.data()), nullptr);
    EXPECT_EQ(Records(a), (std::vector<std::string>{Rec('a'), Rec('b'), Rec('z')}));
    EXPECT_EQ(Records(clone), (std::vector<std::string>{Rec('z'), Rec('b')}));

    // It inherits NewEmpty, which does not make a CForgetfulArray. Clone has to notice the
    // difference in class and answer null rather than hand back a plain array.
    CForgetfulArray forgetful;
    EXPECT_EQ(forgetful.Clone(), nullptr) << "a copy of the wrong class is refused";
    EXPECT_EQ(CStdArray().GetObjectSize(), sizeof(CStdArray));
}

// Every allocation of a clone may fail; each failure answers null and leaves no block behind.
TEST(CStdArray, CloneOutOfMemoryAnswersNull)
{
    AllocFailureReset reset;
    CTestArray a(10);
    Fill(a, {Rec('a'), Rec('b')});
    const int blocks = GlobalBlockCount();
    for (int skip = 0; skip < 4; ++skip) {
        SetAllocFailure(skip, 1);
        std::unique_ptr<CStdArray> copy = a.Clone();
        SetAllocFailure(0, 0);
        // A larger skip may lie beyond the last allocation the clone makes. The clone then
        // succeeds and must be a complete copy.
        if (copy) {
            EXPECT_EQ(Snap(*copy), Snap(a)) << "skip " << skip;
        }
        // A successful copy is released first, so that the block count below is the same whether
        // or not the clone worked.
        copy.reset();
        EXPECT_EQ(GlobalBlockCount(), blocks) << "skip " << skip;
    }
    SetAllocFailure(0, 1);
    EXPECT_EQ(a.Clone(), nullptr) << "the object itself";
}

TEST(CStdArray, CopyToKeepsTheDestinationsBlock)
{
    AllocFailureReset reset;
    CTestArray a(10);
    Fill(a, {Rec('a'), Rec('b')});
    CTestArray dst(4);
    Fill(dst, {"wxyz"});
    const HGLOBAL block = dst.Block();

    SetAllocFailure(0, 1);
    // Taken with the failure already armed, so the test relies on the snapshot's own vector not
    // using it up; CopyTo has to be the call that meets it.
    const Snapshot before = Snap(dst);
    EXPECT_FALSE(a.CopyTo(dst));
    SetAllocFailure(0, 0);
    EXPECT_EQ(Snap(dst), before);

    EXPECT_TRUE(a.CopyTo(dst));
    // The destination grows from 4 to 20 bytes and still keeps its handle.
    EXPECT_EQ(dst.Block(), block);
    EXPECT_EQ(Snap(dst), Snap(a));
    // Copying an array onto itself must succeed and leave the records alone, although source and
    // destination are the same block.
    EXPECT_TRUE(a.CopyTo(a));
    EXPECT_EQ(Records(a), (std::vector<std::string>{Rec('a'), Rec('b')}));
}

TEST(CStdArray, WalksVisitRecordsInOrderAndFindStopsAtTheFirstMatch)
{
    CStdArray a;
    a.SetRecordSize(2);
    Fill(a, {"a1", "b2", "c3", "b4"});
    std::string seen;
    // Records have no terminator, so the length of 2 is passed explicitly.
    a.ForEachArg([](void* r, void* s) { static_cast<std::string*>(s)->append(static_cast<char*>(r), 2); }, &seen);
    EXPECT_EQ(seen, "a1b2c3b4");

    // The callback gets the record in place, not a copy, so its change stays in the array.
    a.ForEach([](void* r) { static_cast<char*>(r)[0] = 'x'; });
    EXPECT_EQ(Records(a), (std::vector<std::string>{"x1", "x2", "x3", "x4"}));

    // The second characters are now 1, 2, 3 and 4. Three records match, and the one at index 1
    // comes first.
    EXPECT_EQ(a.FindFirst([](void* r) -> BOOL { return static_cast<char*>(r)[1] >= '2'; }), a.GetAt(1));
    EXPECT_EQ(a.FindFirst([](void*) -> BOOL { return FALSE; }), nullptr);
    char wanted = '3';
    EXPECT_EQ(a.FindFirstArg(
                  [](void* r, void* w) -> BOOL { return static_cast<char*>(r)[1] == *static_cast<char*>(w); }, &wanted),
              a.GetAt(2));
}

TEST(CStdArray, DestroyingAnArrayFreesItsBlock)
{
    const int blocks = GlobalBlockCount();
    {
        CStdArray a;
        a.SetRecordSize(100);
        for (int i = 0; i < 50; ++i)
            ASSERT_NE(a.InsertAt(0), nullptr);
        // Fifty insertions at the front grow one block to 5000 bytes; none of the growth steps may
        // leave an old block behind.
        EXPECT_EQ(GlobalBlockCount(), blocks + 1);
        std::unique_ptr<CStdArray> copy = a.Clone();
        EXPECT_EQ(GlobalBlockCount(), blocks + 2);
    }
    EXPECT_EQ(GlobalBlockCount(), blocks);
}

TEST(CStdArray, CountIsLimitedTo16Bits)
{
    CStdArray a;
    // Records of size 0 take no bytes, so only the count can reach its limit, and index -1 appends
    // each time.
    a.SetRecordSize(0);
    for (int i = 0; i < 32767; ++i)
        ASSERT_NE(a.InsertAt(-1), nullptr) << i;
    EXPECT_EQ(a.GetCount(), 32767);
    // One more record would take the signed 16-bit count past 32767 and make it negative, so the
    // insertion is refused and the count stays as it is.
    EXPECT_EQ(a.InsertAt(-1), nullptr);
    EXPECT_EQ(a.GetCount(), 32767);
}
