#pragma once
// The score's arrays of structure records: tracks, pages, systems, a system's staves, measures and one track's
// measures. Each keeps records of one size, builds its own record class over them and writes them under its element
// tag. A record may be followed in the file by nested data of its own (a system by its staves, a measure by its
// items, a track measure by its item list), so the array chunk's byte length counts the records alone and the
// records are read one by one. Elements are numbered in order and the last carries the last-record flag.

#include <cstdint>

#include "score/CItemArray.h"

class CArrayItem;
class CBar;
class CLine;
class CPage;
class CStaff;
class CTrack;
class CTrkBar;

class CScoreArray : public CItemArray {
public:
    CScoreArray();
    // Releases what each element owns (a system's staves, a measure's items, a track measure's buffer).
    ~CScoreArray() override;

    // Records lie at a fixed stride.
    void* GetAt(int index) const override;
    SHORT GetItemSize(const void* record) override;
    size_t GetObjectSize() const override { return sizeof(CScoreArray); }
    CScoreItem* ConstructElement(void* record) override;

    // The element tag written with the array and the memory size of one element.
    virtual DWORD GetElementTag() const;
    virtual int16_t GetElementSize() const;

    // A new blank element at index (appended for an index outside the array), its class built and its size and
    // type set; the elements are renumbered. Null when memory runs out.
    CArrayItem* NewElement(int index);
    // Appends `count` blank elements as NewElement does, the block grown and the elements numbered once for all of
    // them, so building a long score is not quadratic. FALSE, with the array as it was, when memory runs out or the
    // count would pass the array's limit.
    BOOL AppendElements(int count);
    // Link value = index, the last-record flag on the last element only.
    void Renumber();
    // Lets every element release what it owns.
    void DestroyElements();

    /// The chunk. Reading refuses, with error 101, a chunk whose tag is not `tag` (0: any), whose count or byte
    /// length does not agree with its records, or an element that cannot be read; the array is then as it was.
    void ReadArray(CFile& file, DWORD tag);
    void WriteArray(CFile& file, DWORD tag) const;
    void Read(CFile& file) override { ReadArray(file, 0); }
    void Write(CFile& file, DWORD tag) const override { WriteArray(file, tag); }

    // Copies the records, and gives every copied element its own copy of what the source element owns.
    BOOL CopyTo(CStdArray& dst) const override;

protected:
    std::unique_ptr<CStdArray> NewEmpty() const override;
    // Replaces what dstElement shares with srcElement by a copy of its own; FALSE when memory runs out (dstElement
    // then owns nothing). Arrays whose elements own nothing answer TRUE.
    virtual BOOL CopyOwned(void* srcElement, void* dstElement) const;
    // Makes dstElement forget what it owns without releasing it.
    virtual void ForgetOwned(void* element) const;

private:
    // Stored size of one element: its memory size without the object word.
    int16_t StoredElementSize() const;
};

class CTrackArray : public CScoreArray {
public:
    CTrackArray();
    DWORD GetElementTag() const override;
    int16_t GetElementSize() const override;
    CScoreItem* ConstructElement(void* record) override;
    size_t GetObjectSize() const override { return sizeof(CTrackArray); }
    CTrack* GetTrack(int i) const { return static_cast<CTrack*>(GetAt(i)); }

protected:
    std::unique_ptr<CStdArray> NewEmpty() const override;
};

class CPageArray : public CScoreArray {
public:
    CPageArray();
    DWORD GetElementTag() const override;
    int16_t GetElementSize() const override;
    CScoreItem* ConstructElement(void* record) override;
    size_t GetObjectSize() const override { return sizeof(CPageArray); }
    CPage* GetPage(int i) const { return static_cast<CPage*>(GetAt(i)); }

protected:
    std::unique_ptr<CStdArray> NewEmpty() const override;
};

class CStaffArray : public CScoreArray {
public:
    CStaffArray();
    DWORD GetElementTag() const override;
    int16_t GetElementSize() const override;
    CScoreItem* ConstructElement(void* record) override;
    size_t GetObjectSize() const override { return sizeof(CStaffArray); }
    CStaff* GetStaff(int i) const { return static_cast<CStaff*>(GetAt(i)); }

protected:
    std::unique_ptr<CStdArray> NewEmpty() const override;
};

class CLineArray : public CScoreArray {
public:
    CLineArray();
    DWORD GetElementTag() const override;
    int16_t GetElementSize() const override;
    CScoreItem* ConstructElement(void* record) override;
    size_t GetObjectSize() const override { return sizeof(CLineArray); }
    CLine* GetLine(int i) const { return static_cast<CLine*>(GetAt(i)); }

protected:
    std::unique_ptr<CStdArray> NewEmpty() const override;
    BOOL CopyOwned(void* srcElement, void* dstElement) const override;
    void ForgetOwned(void* element) const override;
};

class CBarArray : public CScoreArray {
public:
    CBarArray();
    DWORD GetElementTag() const override;
    int16_t GetElementSize() const override;
    CScoreItem* ConstructElement(void* record) override;
    size_t GetObjectSize() const override { return sizeof(CBarArray); }
    CBar* GetBar(int i) const { return static_cast<CBar*>(GetAt(i)); }

protected:
    std::unique_ptr<CStdArray> NewEmpty() const override;
    BOOL CopyOwned(void* srcElement, void* dstElement) const override;
    void ForgetOwned(void* element) const override;
};

class CTrkBarArray : public CScoreArray {
public:
    CTrkBarArray();
    DWORD GetElementTag() const override;
    int16_t GetElementSize() const override;
    CScoreItem* ConstructElement(void* record) override;
    size_t GetObjectSize() const override { return sizeof(CTrkBarArray); }
    CTrkBar* GetTrkBar(int i) const { return static_cast<CTrkBar*>(GetAt(i)); }

protected:
    std::unique_ptr<CStdArray> NewEmpty() const override;
    BOOL CopyOwned(void* srcElement, void* dstElement) const override;
    void ForgetOwned(void* element) const override;
};
