#pragma once
// The program's preferences block: one record of settings that many parts of the program read, kept whole as it is
// stored. Its defaults are set before the program starts; reading and writing it in the registry come with the
// preferences dialog.

#include <cstdint>

#include "app/PreferencesRecord.h"
#include "platform/core/LittleEndian.h"
#include "platform/core/WinTypes.h"

class CPreferences {
public:
    // A block with the defaults.
    CPreferences();

    // Fills a block of PreferencesRecord::kSize bytes with the defaults: size, version, the listed values, zeros
    // elsewhere. Font numbers stay 0 until the program's font table looks the faces up.
    static void SetDefaults(BYTE* block);

    BYTE* Bytes() { return m_block; }
    const BYTE* Bytes() const { return m_block; }

    /// Layout defaults (twips)
    int16_t GetStaffDistance() const;
    int16_t GetSystemDistance() const;
    int16_t GetGroupDistance() const;
    const BYTE* GetDefaultEngraving() const { return m_block + PreferencesRecord::kEngraving; }

    /// Devices
    // Whether devices missing on this machine are moved to the remapping port and channel.
    bool GetRemapUnknown() const { return LoadU16(m_block + PreferencesRecord::kRemapUnknown) != 0; }
    void SetRemapUnknown(bool on) { StoreU16(m_block + PreferencesRecord::kRemapUnknown, on ? 1 : 0); }
    int16_t GetRemapPort() const { return LoadI16(m_block + PreferencesRecord::kRemapPort); }
    void SetRemapPort(int16_t port) { StoreI16(m_block + PreferencesRecord::kRemapPort, port); }
    int16_t GetRemapChannel() const { return LoadI16(m_block + PreferencesRecord::kRemapChannel); }
    void SetRemapChannel(int16_t channel) { StoreI16(m_block + PreferencesRecord::kRemapChannel, channel); }
    // The four settings that name an output port: both metronome clicks, the keyboard-thru port and the remapping
    // port. Index 0-3.
    static constexpr int kDefaultDeviceCount = 4;
    int16_t GetDefaultDevice(int index) const;
    void SetDefaultDevice(int index, int16_t port);

private:
    BYTE m_block[PreferencesRecord::kSize] {};
};

// The program's one preferences block.
CPreferences& Prefs();
