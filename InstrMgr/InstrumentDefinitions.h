#pragma once
// The instrument definitions store, one per process: the name lists of each kind, the generated lists, the
// default list of each kind, the instruments (the first one "<default>") and the port and channel assignments.
// Everything here runs on the GUI thread.

#include <cstdint>
#include <string>

#include "foundation/CDict.h"
#include "foundation/CWArray.h"
#include "platform/core/WinTypes.h"

class CInstrument;
class CNameList;

using NameListArray = CWArray<CNameList*>;
using InstrumentList = CWArray<CInstrument*>;
// Keyed by output port index x 256 + channel.
using InstrumentAssignments = CDict<uint32_t, CInstrument*>;

enum class NameListKind { patch, note, controller, rpn, nrpn };
constexpr int kNameListKinds = 5;

constexpr const char* kDefaultInstrumentName = "<default>";

// Sets the store up (the generated lists, the defaults, the "<default>" instrument); does nothing when it exists.
void InitInstrumentDefinitions();
// Frees every instrument, list and assignment.
void FreeInstrumentDefinitions();
BOOL InstrumentDefinitionsExist();

InstrumentList& GetInstrumentList();
CInstrument* GetDefaultInstrument();
InstrumentAssignments& GetInstrumentAssignments();

NameListArray& GetNameLists(NameListKind kind);
NameListArray& GetPatchNameLists();
NameListArray& GetNoteNameLists();
NameListArray& GetControllerNameLists();
NameListArray& GetRpnNameLists();
NameListArray& GetNrpnNameLists();

CNameList* GetDefaultNames(NameListKind kind);
// The controller, RPN and NRPN defaults are set on the default instrument too.
void SetDefaultNames(NameListKind kind, CNameList* list);
CNameList* GetDefaultPatchNames();
void SetDefaultPatchNames(CNameList* list);
CNameList* GetDefaultNoteNames();
void SetDefaultNoteNames(CNameList* list);
CNameList* GetDefaultControllerNames();
void SetDefaultControllerNames(CNameList* list);
CNameList* GetDefaultRpnNames();
void SetDefaultRpnNames(CNameList* list);
CNameList* GetDefaultNrpnNames();
void SetDefaultNrpnNames(CNameList* list);

// The kind of array a list sits in; FALSE when it sits in none.
BOOL FindNameListKind(const CNameList* list, NameListKind* kind);

// By name, without regard to case; the name is compared as lists keep it (cleaned).
BOOL FindNameList(const NameListArray& array, const std::string& name, CNameList** list);
// At its place in name order; FALSE (the caller keeps the list) when the name is taken.
BOOL InsertNameList(NameListArray& array, CNameList* list);
// Also clears the based-on link of every list of the array that pointed at it.
void RemoveNameList(NameListArray& array, CNameList* list);
// Moves a list whose name changed to its place in name order; the lists based on it keep their link.
void ResortNameList(NameListArray& array, CNameList* list);

// By exact name.
BOOL FindInstrument(const InstrumentList& list, const std::string& name, CInstrument** instrument);
// Appends unless the name is taken (FALSE then; the caller keeps the instrument).
BOOL AddInstrument(InstrumentList& list, CInstrument* instrument);
void RemoveInstrument(InstrumentList& list, CInstrument* instrument);
BOOL IsNameListInUse(const InstrumentList& list, const CNameList* nameList);
void ReleaseNameListEverywhere(const InstrumentList& list, const CNameList* nameList);
// Every assignment of one instrument given to another.
void MoveAssignments(const CInstrument* from, CInstrument* to);
// What a name list going away does first: a default of its kind falls back to the kind's generated list,
// instruments drop it, the arrays forget it and lists based on it lose that link.
void ForgetNameList(CNameList* list);
