#pragma once
// Test support: the instrument definitions store written out as plain lines, so that a test compares everything
// the store holds in one expectation. Generated lists and the "<default>" instrument's own settings are left out.
//   "defaults <patch>|<note>|<controller>|<rpn>|<nrpn>"
//   "<kind letter P N C R Q> <list>[<-<base>] {n=text|...}"  (every stored name, past the list's size too)
//   "I <instrument> m<bank method> u<uses notes> c=<controller> r=<rpn> q=<nrpn> P<bank>=<list> K<bank>,<patch>=<list>
//    D<bank>,<patch>=<flag>"  (maps in key order, * for any)

#include <string>

// Sets the store up afresh for a test and frees it at the end.
class DefinitionsScope {
public:
    DefinitionsScope();
    ~DefinitionsScope();
    DefinitionsScope(const DefinitionsScope&) = delete;
    DefinitionsScope& operator=(const DefinitionsScope&) = delete;
};

std::string DumpDefinitions();
