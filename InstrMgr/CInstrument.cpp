/*
 * Answers name and drum questions for one instrument by trying the exact bank and patch, then
 * wildcard entries, then the store's default lists. The instrument only points at name lists and
 * never deletes them; ReleaseNameList takes a list out of every slot and map entry. Destruction
 * also updates the store, where the instrument list and the port and channel assignments still
 * point at this object.
 */
#include "InstrMgr/CInstrument.h"

#include "InstrMgr/CNameList.h"
#include "InstrMgr/InstrumentDefinitions.h"

CInstrument::CInstrument(const std::string& name)
    : m_name(CleanDefinitionName(name)),
      m_controllerNames(GetDefaultControllerNames()),
      m_rpnNames(GetDefaultRpnNames()),
      m_nrpnNames(GetDefaultNrpnNames())
{
}

CInstrument::~CInstrument()
{
    // Without a store there is no list or assignment to correct, so the destructor leaves at once.
    if (!InstrumentDefinitionsExist())
        return;
    RemoveInstrument(GetInstrumentList(), this);
    CInstrument* fallback = GetDefaultInstrument();
    if (fallback == this) {
        // The default instrument goes only when the store is freed: nothing may point at it after.
        InstrumentAssignments& assignments = GetInstrumentAssignments();
        // Counting down keeps the indexes still to be visited valid when an entry is removed.
        for (int i = assignments.GetCount() - 1; i >= 0; --i) {
            uint32_t key = 0;
            CInstrument* value = nullptr;
            assignments.GetAssocAt(i, &key, &value);
            if (value == this)
                assignments.RemoveKey(key);
        }
        return;
    }
    MoveAssignments(this, fallback);
}

void CInstrument::SetName(const std::string& name)
{
    m_name = CleanDefinitionName(name);
}

namespace {

// A null is never stored, so a successful lookup in GetPatchNames or GetNoteNames yields a list to
// return.
void SetOrRemove(CDict<int32_t, CNameList*>& map, int32_t key, CNameList* value)
{
    if (value)
        map.SetAt(key, value);
    else
        map.RemoveKey(key);
}

// Bank 5, patch 10 tries 0x000A0005, then 0xFFFF0005, then 0xFFFFFFFF. An entry for any bank with
// patch 10 is not tried.
template <class V> BOOL LookupNoteKeys(const CDict<int32_t, V>& map, int bank, int patch, V* value)
{
    return map.Lookup(CInstrument::NoteKey(bank, patch), value) || map.Lookup(CInstrument::NoteKey(bank, -1), value)
        || map.Lookup(CInstrument::NoteKey(-1, -1), value);
}

} // namespace

CNameList* CInstrument::GetPatchNames(int bank) const
{
    CNameList* list = nullptr;
    if (m_patchNames.Lookup(PatchKey(bank), &list) || m_patchNames.Lookup(PatchKey(-1), &list))
        return list;
    return GetDefaultPatchNames();
}

void CInstrument::SetPatchNames(int bank, CNameList* list)
{
    SetOrRemove(m_patchNames, PatchKey(bank), list);
}

CNameList* CInstrument::GetNoteNames(int bank, int patch) const
{
    CNameList* list = nullptr;
    if (LookupNoteKeys(m_noteNames, bank, patch, &list))
        return list;
    return GetDefaultNoteNames();
}

void CInstrument::SetNoteNames(int bank, int patch, CNameList* list)
{
    SetOrRemove(m_noteNames, NoteKey(bank, patch), list);
}

int CInstrument::IsDrumPatch(int bank, int patch) const
{
    // A stored 0 ends the search like any other value: with bank 1 flagged 1 and its patch 3
    // flagged 0, patch 3 gives 0 and patch 4 gives 1.
    int flag = 0;
    return LookupNoteKeys(m_drums, bank, patch, &flag) ? flag : 0;
}

void CInstrument::SetDrumPatch(int bank, int patch, int flag)
{
    // A 0 is kept: it can say that one patch of a drum bank is no drum.
    m_drums.SetAt(NoteKey(bank, patch), flag);
}

// Counts only pointers held here; default patch and note lists reached by fallback are not
// reported.
BOOL CInstrument::UsesNameList(const CNameList* list) const
{
    if (m_controllerNames == list || m_rpnNames == list || m_nrpnNames == list)
        return TRUE;
    for (const CDict<int32_t, CNameList*>* map : { &m_patchNames, &m_noteNames }) {
        for (int i = 0; i < map->GetCount(); ++i) {
            CNameList* value = nullptr;
            map->GetAssocAt(i, nullptr, &value);
            if (value == list)
                return TRUE;
        }
    }
    return FALSE;
}

void CInstrument::ReleaseNameList(const CNameList* list)
{
    if (m_controllerNames == list)
        m_controllerNames = GetDefaultControllerNames();
    if (m_rpnNames == list)
        m_rpnNames = GetDefaultRpnNames();
    if (m_nrpnNames == list)
        m_nrpnNames = GetDefaultNrpnNames();
    for (CDict<int32_t, CNameList*>* map : { &m_patchNames, &m_noteNames }) {
        // Runs from the end because RemoveKey shrinks the map during the walk.
        for (int i = map->GetCount() - 1; i >= 0; --i) {
            int32_t key = 0;
            CNameList* value = nullptr;
            map->GetAssocAt(i, &key, &value);
            if (value == list)
                map->RemoveKey(key);
        }
    }
}
