#include "InstrMgr/CChordLib.h"

#include <algorithm>
#include <vector>

#include "items/CSuffix.h"
#include "score/ItemFactory.h"

CChordLib::CChordLib()
{
    std::vector<BYTE> memory(ItemRecord::kObjectWord + SuffixRecord::kStoredSize, 0);
    CSuffix* triad = new (memory.data()) CSuffix;
    const int tones[] = { 0, 4, 7 };
    triad->SetChord(0, 3, tones);
    AddEntry(triad);
}

uint16_t CChordLib::MakeChordCode(int reference, const int8_t* tones, int count)
{
    const int n = std::min(count, 12);
    if (n < 1)
        return 0;
    uint16_t code = 0;
    const int base = ((reference % 12) + 12) % 12;
    for (int i = 0; i < n; ++i)
        code |= static_cast<uint16_t>(1u << (((tones[i] - base) % 12 + 144) % 12));
    if (((tones[0] - tones[n - 1]) % 12) == 0 && n > 1)
        code |= 0x1000;
    return code;
}

CSuffix* CChordLib::GetEntry(int i) const
{
    if (i < 0 || i >= m_entries.GetCount())
        return nullptr;
    return static_cast<CSuffix*>(m_entries.GetAt(i));
}

CSuffix* CChordLib::AddEntry(const CSuffix* record)
{
    void* added = m_entries.Add(record);
    return added ? static_cast<CSuffix*>(CreateItem(kSuffixItem, added)) : nullptr;
}

int CChordLib::FindChord(uint16_t code) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (GetEntry(i)->GetCode() == code)
            return i;
    return -1;
}

CSuffix* CChordLib::GetChord(uint16_t code) const
{
    return GetEntry(FindChord(code));
}

int CChordLib::FindChordFrom(int reference, const int8_t* tones, int count) const
{
    return FindChord(MakeChordCode(reference, tones, count));
}

int CChordLib::FindChordForTones(const int8_t* tones, int count) const
{
    return count > 0 ? FindChordFrom(tones[0], tones, count) : -1;
}

int CChordLib::RecognizeChord(const int* pitches, int count, int* root, int* bass, uint16_t* code) const
{
    const int n = std::clamp(count, 0, 12);
    if (n == 0)
        return -1;
    int8_t tones[12];
    for (int i = 0; i < n; ++i)
        tones[i] = static_cast<int8_t>(pitches[i] % 12 + 12 * (pitches[i] / 12 - pitches[0] / 12));
    int found = FindChordForTones(tones, n);
    int rootCandidate = pitches[0];
    for (int i = 1; i < n && found < 0; ++i) {
        const int e = FindChordFrom(tones[i], tones, n);
        if (e >= 0 && GetEntry(e)->GetRootOffset() == 0) {
            found = e;
            rootCandidate = pitches[i];
        }
    }
    // The lowest note set aside as a bass.
    for (int i = 1; i < n && found < 0; ++i) {
        const int e = FindChordFrom(tones[i], tones + 1, n - 1);
        if (e >= 0 && GetEntry(e)->GetRootOffset() == 0) {
            found = e;
            rootCandidate = pitches[i];
        }
    }
    if (found < 0)
        return -1;
    if (bass)
        *bass = pitches[0] % 12;
    if (root)
        *root = (rootCandidate + GetEntry(found)->GetRootOffset()) % 12;
    if (code)
        *code = GetEntry(found)->GetCode();
    return found;
}

int CChordLib::GetStyleChoice(int quality) const
{
    return m_styleChoices[std::clamp(quality, 0, 3)];
}

CChordLib& GetChordLib()
{
    static CChordLib library;
    return library;
}
