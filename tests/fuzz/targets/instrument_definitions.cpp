// Instrument definition files as the program reads them: a whole ".ins" file into a fresh store, an import of
// some of a file's instruments into definitions that already have lists, instruments and assignments, or an
// INSTRMAP.INI read over those definitions. What was read writes a file that reads back and writes the same bytes;
// an import changes no default list and leaves every port and channel on an instrument that exists; an assignment
// read names a port and a channel 0-15.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "InstrMgr/CInstrument.h"
#include "InstrMgr/CNameMgr.h"
#include "InstrMgr/InstrumentDefinitions.h"
#include "InstrMgr/InstrumentFile.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

// The user's definitions an import goes into.
const char* const kUserDefinitions = ".Patch Names\n[General MIDI]\n0=Mine\n[Old]\n1=Old one\n"
                                     ".Controller Names\n[Standard]\n7=Volume\n"
                                     ".Instrument Definitions\n[Beta]\nPatch[*]=Old\n[General MIDI]\n";

void CheckWrittenReadsBack()
{
    const std::string written = InstrumentDefinitionsText();
    FreeInstrumentDefinitions();
    InitInstrumentDefinitions();
    ReadInstrumentDefinitionsText(written);
    if (InstrumentDefinitionsText() != written)
        fuzz::Fail("instrument definitions written, read and written again differ");
}

void AssignSome()
{
    CInstrument* beta = nullptr;
    CInstrument* melodic = nullptr;
    FindInstrument(GetInstrumentList(), "Beta", &beta);
    FindInstrument(GetInstrumentList(), "General MIDI", &melodic);
    GetInstrumentAssignments().SetAt(256 + 4, beta);
    GetInstrumentAssignments().SetAt(9, melodic);
}

void CheckMapReadsBack()
{
    const InstrumentAssignments& assignments = GetInstrumentAssignments();
    for (int i = 0; i < assignments.GetCount(); ++i) {
        uint32_t key = 0;
        assignments.GetAssocAt(i, &key, nullptr);
        if (key % 256 > 15 || key / 256 > 0x7FFF)
            fuzz::Fail("an assignment names no port and channel");
    }
    const std::string written = NameMgr().InstrumentMapText();
    GetInstrumentAssignments().RemoveAll();
    NameMgr().ReadInstrumentMapText(written);
    if (NameMgr().InstrumentMapText() != written)
        fuzz::Fail("an instrument map written, read and written again differs");
}

void CheckAssignments()
{
    const InstrumentAssignments& assignments = GetInstrumentAssignments();
    const InstrumentList& instruments = GetInstrumentList();
    for (int i = 0; i < assignments.GetCount(); ++i) {
        CInstrument* instrument = nullptr;
        assignments.GetAssocAt(i, nullptr, &instrument);
        bool present = false;
        for (int k = 0; k < instruments.GetCount(); ++k)
            present = present || instruments.GetAt(k) == instrument;
        if (!present)
            fuzz::Fail("a port and channel are left on an instrument that is gone");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpProgram();
    if (size < 1)
        return 0;
    const int mode = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    FreeInstrumentDefinitions();
    InitInstrumentDefinitions();
    if ((mode & 3) == 2) {
        ReadInstrumentDefinitionsText(kUserDefinitions);
        AssignSome();
        NameMgr().ReadInstrumentMapText(text);
        CheckAssignments();
        CheckMapReadsBack();
        FreeInstrumentDefinitions();
        return 0;
    }
    if ((mode & 1) == 0) {
        const std::string path = (std::filesystem::path(fuzz::ScratchFolder()) / "input.ins").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        if (!ReadInstrumentDefinitions(path.c_str()))
            fuzz::Fail("a file that exists could not be read");
    } else {
        ReadInstrumentDefinitionsText(kUserDefinitions);
        AssignSome();
        CNameList* defaults[kNameListKinds];
        for (int kind = 0; kind < kNameListKinds; ++kind)
            defaults[kind] = GetDefaultNames(static_cast<NameListKind>(kind));
        // The instruments the user ticked: the mode's bits 1-7 pick among the file's names.
        std::vector<std::string> names;
        ReadInstrumentNamesText(text, &names);
        std::vector<std::string> chosen;
        for (size_t i = 0; i < names.size(); ++i) {
            if ((mode >> (1 + i % 7)) & 1)
                chosen.push_back(names[i]);
        }
        ImportInstrumentsText(text, chosen);
        for (int kind = 0; kind < kNameListKinds; ++kind) {
            if (GetDefaultNames(static_cast<NameListKind>(kind)) != defaults[kind])
                fuzz::Fail("an import changed a default list");
        }
        CheckAssignments();
    }
    CheckWrittenReadsBack();
    FreeInstrumentDefinitions();
    return 0;
}
