#pragma once
// An instrument of the instrument definitions: which name lists name its patches (per bank), its notes (per bank
// and patch), its controllers, RPNs and NRPNs, which of its patches are drum patches, and how it selects banks.
// Banks and patches are signed 16-bit numbers; -1 stands for any bank or any patch ("*" in files).

#include <cstdint>
#include <string>

#include "foundation/CDict.h"
#include "platform/core/WinTypes.h"

class CNameList;

class CInstrument {
public:
    // Starts with the store's current default controller, RPN and NRPN lists.
    explicit CInstrument(const std::string& name);
    // Leaves the instrument list; every port and channel it was assigned to gets the default instrument.
    ~CInstrument();
    CInstrument(const CInstrument&) = delete;
    CInstrument& operator=(const CInstrument&) = delete;

    const std::string& GetName() const { return m_name; }
    // Kept cleaned, as the store compares names.
    void SetName(const std::string& name);

    // Map keys: the patch map's bank in the low 16 bits with 0xFFFF above; the note and drum maps' bank in the
    // low 16 bits and patch in the high 16 bits.
    static int32_t PatchKey(int bank) { return static_cast<int32_t>(0xFFFF0000u | (static_cast<uint32_t>(bank) & 0xFFFF)); }
    static int32_t NoteKey(int bank, int patch)
    {
        return static_cast<int32_t>((static_cast<uint32_t>(patch) << 16) | (static_cast<uint32_t>(bank) & 0xFFFF));
    }
    static int KeyBank(int32_t key) { return static_cast<int16_t>(static_cast<uint32_t>(key) & 0xFFFF); }
    static int KeyPatch(int32_t key) { return static_cast<int16_t>(static_cast<uint32_t>(key) >> 16); }

    // The bank's list, else the any-bank list, else the store's default patch list.
    CNameList* GetPatchNames(int bank) const;
    // A null list removes the entry.
    void SetPatchNames(int bank, CNameList* list);
    // (bank, patch), else (bank, any patch), else (any bank, any patch), else the default note list.
    CNameList* GetNoteNames(int bank, int patch) const;
    void SetNoteNames(int bank, int patch, CNameList* list);
    // The same three keys as the note lists, else 0.
    int IsDrumPatch(int bank, int patch) const;
    void SetDrumPatch(int bank, int patch, int flag);

    CNameList* GetControllerNames() const { return m_controllerNames; }
    void SetControllerNames(CNameList* list) { m_controllerNames = list; }
    CNameList* GetRpnNames() const { return m_rpnNames; }
    void SetRpnNames(CNameList* list) { m_rpnNames = list; }
    CNameList* GetNrpnNames() const { return m_nrpnNames; }
    void SetNrpnNames(CNameList* list) { m_nrpnNames = list; }
    int GetBankSelMethod() const { return m_bankSelMethod; }
    void SetBankSelMethod(int method) { m_bankSelMethod = method; }
    int GetUsesNotesAsControllers() const { return m_usesNotesAsControllers; }
    void SetUsesNotesAsControllers(int flag) { m_usesNotesAsControllers = flag; }

    const CDict<int32_t, CNameList*>& GetPatchNameMap() const { return m_patchNames; }
    const CDict<int32_t, CNameList*>& GetNoteNameMap() const { return m_noteNames; }
    const CDict<int32_t, int>& GetDrumMap() const { return m_drums; }

    BOOL UsesNameList(const CNameList* list) const;
    // Drops every reference to the list: controller, RPN and NRPN lists go back to the store's defaults, map
    // entries naming it are removed.
    void ReleaseNameList(const CNameList* list);

private:
    std::string m_name;
    CDict<int32_t, CNameList*> m_patchNames;
    CDict<int32_t, CNameList*> m_noteNames;
    CDict<int32_t, int> m_drums;
    CNameList* m_controllerNames;
    CNameList* m_rpnNames;
    CNameList* m_nrpnNames;
    int m_bankSelMethod { 0 };
    int m_usesNotesAsControllers { 0 };
};
