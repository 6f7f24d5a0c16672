#pragma once
// The program's side of the instrument definitions: loads them (the user's MASTER.INS, else the one shipped beside
// the program) and the port and channel assignments (INSTRMAP.INI in the user's library folder), frees them, and
// answers the name questions of the MIDI side for an output port (its index in the output port table) and a
// channel (0-15). A pair without an assignment, or a port that is not in the table, gets "<default>".
//
// Packed patch value, as tracks and patch changes keep it: bits 0-7 the program (255 none), 8-15 the bank for
// bank-select method 3, 16-23 the bank select LSB, 24-31 the MSB; bits 8-31 all ones carry no bank select.

#include <cstdint>
#include <string>

#include "InstrMgr/IInstrMgrHostApp.h"
#include "InstrMgr/InstrumentDefinitions.h"
#include "platform/core/WinTypes.h"

class CInstrument;
class CNameList;

class CNameMgr : public IInstrMgrHostApp {
public:
    /// The program as the definitions' host
    int GetOutPortCount() const override;
    std::string GetOutPortName(int index) const override;
    // Sets the main frame's status text and repaints its status bar at once.
    void ShowStatus(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    void ShowMessageBox(const char* text) override;
    void OnDefinitionsSaved() override {}

    // Sets the store up, registers itself as the definitions' host and reads the definitions and the assignments,
    // once however often it is called; a missing MASTER.INS is reported in a message box and leaves the built-in
    // lists. Each call is paired with a FreeDefinitions; the last frees the store.
    void LoadDefinitions();
    void FreeDefinitions();
    BOOL IsLoaded() const { return m_loaded; }

    /// Assignments
    void AssignInstrument(int port, int channel, CInstrument* instrument);
    // The pair's instrument, else the default instrument (also for a negative port or a channel outside 0-15).
    CInstrument* GetAssignedInstrument(int port, int channel) const;
    BOOL IsInstrumentAssigned(const CInstrument* instrument) const;
    // Every pair of the instrument goes to the default instrument.
    void UnassignInstrument(const CInstrument* instrument);
    // Lines "<port x 256 + channel>=<exact instrument name>"; lines whose key is not such a number (a negative
    // one, a channel above 15, one that does not fit) or whose instrument is unknown are ignored, and pairs the
    // file does not name keep their instrument. FALSE when the file cannot be read.
    BOOL ReadInstrumentMap(const char* path);
    void ReadInstrumentMapText(const std::string& text);
    // Written through a safe save; FALSE (the old file kept) when it fails.
    BOOL WriteInstrumentMap(const char* path) const;
    std::string InstrumentMapText() const;

    /// Name look-ups
    // The assigned instrument's name; FALSE when it is "<default>".
    BOOL GetAssignedInstrumentName(int port, int channel, std::string* name) const;
    // The controller's name or number; TRUE.
    BOOL GetControllerName(int port, int channel, int controller, std::string* name) const;
    // Program 255: empty text and FALSE; else the name or number of the program in the bank's patch list.
    BOOL GetPatchName(int port, int channel, int32_t patchValue, std::string* name) const;
    // The key's name in the note list of the bank and program; pitch text with octave for a pitch-name list.
    BOOL GetNoteName(int port, int channel, int32_t patchValue, int key, std::string* name) const;
    // The bank by the instrument's bank-select method; -1 when the value carries no bank select.
    int16_t GetBankNumber(int port, int channel, int32_t patchValue) const;
    // The value with the bank encoded by the instrument's method (-1: no bank select) and the program kept.
    int32_t MakePatchValue(int port, int channel, int bank, int32_t patchValue) const;
    static int16_t GetProgramNumber(int32_t patchValue) { return static_cast<int8_t>(patchValue & 0xFF); }
    // The instrument's bank-to-patch-list map (keys as CInstrument::PatchKey).
    const CDict<int32_t, CNameList*>& GetPatchNameMap(int port, int channel) const;
    // The name of the patch list stored for exactly that bank; FALSE when the bank has none.
    BOOL GetBankName(int port, int channel, int bank, std::string* name) const;
    BOOL UsesPitchNames(int port, int channel, int32_t patchValue) const;

    // The port index look-ups take for an output port id: -1 (the default instrument) for a port the output port
    // table does not hold.
    static int OutputPortIndex(int16_t portId);

private:
    CNameList* NoteListFor(const CInstrument& instrument, int32_t patchValue) const;

    BOOL m_loaded { FALSE };
};

// The one name manager of the program.
CNameMgr& NameMgr();

// Where the definitions and the assignments are read and written: the user's library folder.
std::string UserDefinitionsPath();
std::string UserInstrumentMapPath();
// The shipped MASTER.INS: beside the program.
std::string ShippedDefinitionsPath();
// Test support: the shipped MASTER.INS is looked for in `folder` instead (empty: beside the program again).
void SetShippedDefinitionsFolder(const std::string& folder);
