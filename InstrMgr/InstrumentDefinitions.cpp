/*
 * Owns the instrument definitions: a sorted array of name lists for each kind, a default list per
 * kind, the instruments and their assignments. Everything lives in one Store that
 * InitInstrumentDefinitions creates and FreeInstrumentDefinitions destroys. The arrays hold bare
 * pointers, and one list may stand under several kinds, so taking a list out of an array doesn't
 * delete it. Names are compared without regard to case for lists, but exactly for instruments.
 */
#include "InstrMgr/InstrumentDefinitions.h"

#include <array>
#include <memory>
#include <set>
#include <strings.h>

#include "InstrMgr/CGeneratedNameList.h"
#include "InstrMgr/CInstrument.h"
#include "InstrMgr/CNameList.h"

namespace {

struct Store {
    std::array<NameListArray, kNameListKinds> lists;
    std::array<CNameList*, kNameListKinds> defaults {};
    // The generated lists are members of the store and go away with it, so they must never be
    // deleted through the pointers in the arrays.
    CNumericNames0to127 numbers0to127;
    CNumericNames1to128 numbers1to128;
    CNumericNames0to16383 numbers0to16383;
    CDiatonicNoteNames diatonic;
    InstrumentList instruments;
    CInstrument* defaultInstrument { nullptr };
    InstrumentAssignments assignments;
};

// Null means that no definitions exist. Some of the functions below test for this, while the
// accessors that return references need a live store.
std::unique_ptr<Store> g_store;

int Index(NameListKind kind)
{
    return static_cast<int>(kind);
}

// The list a kind falls back to when its default goes.
CNameList* GeneratedDefault(NameListKind kind)
{
    // The pointers returned lead into the store, so they are valid only until it is freed.
    switch (kind) {
    case NameListKind::patch:
    case NameListKind::controller:
        return &g_store->numbers0to127;
    case NameListKind::note:
        return &g_store->diatonic;
    case NameListKind::rpn:
    case NameListKind::nrpn:
        return &g_store->numbers0to16383;
    }
    return nullptr;
}

} // namespace

void InitInstrumentDefinitions()
{
    // A second call keeps the existing definitions.
    if (g_store)
        return;
    // The store must be in g_store before the defaults are set, since GeneratedDefault reads it
    // from there.
    g_store = std::make_unique<Store>();
    Store& s = *g_store;
    // The same object goes into several arrays: numbers0to127 serves patches, notes and
    // controllers.
    InsertNameList(s.lists[Index(NameListKind::patch)], &s.numbers0to127);
    InsertNameList(s.lists[Index(NameListKind::patch)], &s.numbers1to128);
    InsertNameList(s.lists[Index(NameListKind::note)], &s.diatonic);
    InsertNameList(s.lists[Index(NameListKind::note)], &s.numbers0to127);
    InsertNameList(s.lists[Index(NameListKind::controller)], &s.numbers0to127);
    InsertNameList(s.lists[Index(NameListKind::rpn)], &s.numbers0to16383);
    InsertNameList(s.lists[Index(NameListKind::nrpn)], &s.numbers0to16383);
    for (int kind = 0; kind < kNameListKinds; ++kind)
        s.defaults[static_cast<size_t>(kind)] = GeneratedDefault(static_cast<NameListKind>(kind));
    s.defaultInstrument = new CInstrument(kDefaultInstrumentName);
    // From here the list holds the instrument that FreeInstrumentDefinitions deletes;
    // defaultInstrument is a second pointer to it.
    s.instruments.Add(s.defaultInstrument);
}

void FreeInstrumentDefinitions()
{
    // Taken out of reach first, so that the objects going away call back into no store.
    std::unique_ptr<Store> store = std::move(g_store);
    if (!store)
        return;
    for (int i = 0; i < store->instruments.GetCount(); ++i)
        delete store->instruments.GetAt(i);
    // The set makes sure that a list standing in several arrays is deleted once. Generated lists
    // are left out because they are destroyed with the store.
    std::set<CNameList*> lists;
    for (NameListArray& array : store->lists) {
        for (int i = 0; i < array.GetCount(); ++i) {
            CNameList* list = array.GetAt(i);
            if (!list->IsGenerated())
                lists.insert(list);
        }
    }
    for (CNameList* list : lists)
        delete list;
}

BOOL InstrumentDefinitionsExist()
{
    return g_store ? TRUE : FALSE;
}

InstrumentList& GetInstrumentList()
{
    // Dereferences the store unchecked, so InitInstrumentDefinitions must have run.
    return g_store->instruments;
}

CInstrument* GetDefaultInstrument()
{
    return g_store ? g_store->defaultInstrument : nullptr;
}

InstrumentAssignments& GetInstrumentAssignments()
{
    return g_store->assignments;
}

NameListArray& GetNameLists(NameListKind kind)
{
    return g_store->lists[static_cast<size_t>(Index(kind))];
}
NameListArray& GetPatchNameLists()
{
    return GetNameLists(NameListKind::patch);
}
NameListArray& GetNoteNameLists()
{
    return GetNameLists(NameListKind::note);
}
NameListArray& GetControllerNameLists()
{
    return GetNameLists(NameListKind::controller);
}
NameListArray& GetRpnNameLists()
{
    return GetNameLists(NameListKind::rpn);
}
NameListArray& GetNrpnNameLists()
{
    return GetNameLists(NameListKind::nrpn);
}

CNameList* GetDefaultNames(NameListKind kind)
{
    return g_store ? g_store->defaults[static_cast<size_t>(Index(kind))] : nullptr;
}

void SetDefaultNames(NameListKind kind, CNameList* list)
{
    if (!g_store || list == nullptr)
        return;
    g_store->defaults[static_cast<size_t>(Index(kind))] = list;
    CInstrument* instrument = g_store->defaultInstrument;
    if (instrument == nullptr)
        return;
    // The default instrument follows the new controller, RPN and NRPN defaults. For patch and note
    // names only the table of defaults changes.
    if (kind == NameListKind::controller)
        instrument->SetControllerNames(list);
    else if (kind == NameListKind::rpn)
        instrument->SetRpnNames(list);
    else if (kind == NameListKind::nrpn)
        instrument->SetNrpnNames(list);
}

CNameList* GetDefaultPatchNames()
{
    return GetDefaultNames(NameListKind::patch);
}
void SetDefaultPatchNames(CNameList* list)
{
    SetDefaultNames(NameListKind::patch, list);
}
CNameList* GetDefaultNoteNames()
{
    return GetDefaultNames(NameListKind::note);
}
void SetDefaultNoteNames(CNameList* list)
{
    SetDefaultNames(NameListKind::note, list);
}
CNameList* GetDefaultControllerNames()
{
    return GetDefaultNames(NameListKind::controller);
}
void SetDefaultControllerNames(CNameList* list)
{
    SetDefaultNames(NameListKind::controller, list);
}
CNameList* GetDefaultRpnNames()
{
    return GetDefaultNames(NameListKind::rpn);
}
void SetDefaultRpnNames(CNameList* list)
{
    SetDefaultNames(NameListKind::rpn, list);
}
CNameList* GetDefaultNrpnNames()
{
    return GetDefaultNames(NameListKind::nrpn);
}
void SetDefaultNrpnNames(CNameList* list)
{
    SetDefaultNames(NameListKind::nrpn, list);
}

BOOL FindNameListKind(const CNameList* list, NameListKind* kind)
{
    // A list held under several kinds answers with the lowest-numbered one; when none holds it,
    // *kind is left as it was.
    for (int k = 0; k < kNameListKinds; ++k) {
        const NameListArray& array = GetNameLists(static_cast<NameListKind>(k));
        for (int i = 0; i < array.GetCount(); ++i) {
            if (array.GetAt(i) == list) {
                *kind = static_cast<NameListKind>(k);
                return TRUE;
            }
        }
    }
    return FALSE;
}

BOOL FindNameList(const NameListArray& array, const std::string& name, CNameList** list)
{
    // The name sought is cleaned before the comparison; the names in the array are taken as they
    // are.
    const std::string cleaned = CleanDefinitionName(name);
    for (int i = 0; i < array.GetCount(); ++i) {
        if (strcasecmp(array.GetAt(i)->GetListName().c_str(), cleaned.c_str()) == 0) {
            *list = array.GetAt(i);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL InsertNameList(NameListArray& array, CNameList* list)
{
    int at = 0;
    while (at < array.GetCount()) {
        // The array is kept sorted by name, so the first greater name marks the place: "Drums"
        // goes between "Bass" and "Piano", at 1. A name differing only in case counts as a
        // duplicate and is refused, and the caller still has the list to deal with.
        const int order = strcasecmp(array.GetAt(at)->GetListName().c_str(), list->GetListName().c_str());
        if (order == 0)
            return FALSE;
        if (order > 0)
            break;
        ++at;
    }
    return array.InsertAt(at, list);
}

void RemoveNameList(NameListArray& array, CNameList* list)
{
    // Runs backwards so that a removal doesn't shift entries still to be visited. Lists in this
    // array that were based on the removed one lose their base, so no pointer to it remains there.
    for (int i = array.GetCount() - 1; i >= 0; --i) {
        if (array.GetAt(i) == list)
            array.RemoveAt(i);
        else if (array.GetAt(i)->GetBasedOn() == list)
            array.GetAt(i)->SetBasedOn(nullptr);
    }
}

void ResortNameList(NameListArray& array, CNameList* list)
{
    // Taken out first, because a renamed list may stand in the wrong place and the search below
    // needs the others in order.
    for (int i = array.GetCount() - 1; i >= 0; --i)
        if (array.GetAt(i) == list)
            array.RemoveAt(i);
    int at = 0;
    // Unlike InsertNameList this accepts an equal name and places the list after it, so a list
    // taken out always goes back.
    while (at < array.GetCount() && strcasecmp(array.GetAt(at)->GetListName().c_str(), list->GetListName().c_str()) <= 0)
        ++at;
    array.InsertAt(at, list);
}

BOOL FindInstrument(const InstrumentList& list, const std::string& name, CInstrument** instrument)
{
    for (int i = 0; i < list.GetCount(); ++i) {
        // An exact comparison: "Piano" and "piano" are two instruments.
        if (list.GetAt(i)->GetName() == name) {
            *instrument = list.GetAt(i);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL AddInstrument(InstrumentList& list, CInstrument* instrument)
{
    CInstrument* present = nullptr;
    // On a duplicate name the instrument isn't added, and the caller keeps it.
    if (FindInstrument(list, instrument->GetName(), &present))
        return FALSE;
    return list.Add(instrument);
}

void RemoveInstrument(InstrumentList& list, CInstrument* instrument)
{
    for (int i = list.GetCount() - 1; i >= 0; --i) {
        // Only the pointer goes: the instrument isn't deleted, and assignments to it stay until
        // MoveAssignments redirects them.
        if (list.GetAt(i) == instrument)
            list.RemoveAt(i);
    }
}

BOOL IsNameListInUse(const InstrumentList& list, const CNameList* nameList)
{
    for (int i = 0; i < list.GetCount(); ++i) {
        if (list.GetAt(i)->UsesNameList(nameList))
            return TRUE;
    }
    return FALSE;
}

void ReleaseNameListEverywhere(const InstrumentList& list, const CNameList* nameList)
{
    for (int i = 0; i < list.GetCount(); ++i)
        list.GetAt(i)->ReleaseNameList(nameList);
}

void MoveAssignments(const CInstrument* from, CInstrument* to)
{
    InstrumentAssignments& assignments = GetInstrumentAssignments();
    for (int i = 0; i < assignments.GetCount(); ++i) {
        uint32_t key = 0;
        CInstrument* value = nullptr;
        assignments.GetAssocAt(i, &key, &value);
        // Sets only keys already present, so the entries keep their number while the loop walks
        // them by index.
        if (value == from)
            assignments.SetAt(key, to);
    }
}

void ForgetNameList(CNameList* list)
{
    if (!g_store)
        return;
    for (int kind = 0; kind < kNameListKinds; ++kind) {
        // Defaults go back to the generated lists first. For controller, RPN and NRPN names this
        // also points the default instrument at the replacement before the remaining references
        // are released.
        if (g_store->defaults[static_cast<size_t>(kind)] == list)
            SetDefaultNames(static_cast<NameListKind>(kind), GeneratedDefault(static_cast<NameListKind>(kind)));
    }
    ReleaseNameListEverywhere(g_store->instruments, list);
    // Every kind is searched, since the list may stand in more than one array. The list itself
    // isn't deleted here.
    for (NameListArray& array : g_store->lists)
        RemoveNameList(array, list);
}
