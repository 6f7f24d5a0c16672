#pragma once
// The number editors opened over a track list cell: CTVNumeric for Vol, Pan, Key+ and Voices, CPatchNumeric for
// Patch, which shows patch names. The editor draws on its grid, hands its keys to the grid first (Space and the
// arrows act there) and stores its value into the track when it ends; it then deletes itself.

#include <cstddef>
#include <cstdint>

#include "edit/CNumeric.h"

class CTrackView;

class CTVNumeric : public CNumeric {
public:
    CTVNumeric() = default;
    ~CTVNumeric() override;

    void SetCell(CTrackView* view, int16_t track, int16_t voice);
    void Draw() override;
    BOOL OnChar(UINT key, UINT keyData) override;
    // Stores the value into the track, ends the entry and deletes the editor.
    void EndEdit() override;
    // The key as the number field takes it (digits, steps), the grid's keys left out.
    BOOL EditorChar(UINT key, UINT keyData) { return CNumeric::OnChar(key, keyData); }
    int16_t GetTrack() const { return m_track; }
    int16_t GetVoice() const { return m_voice; }

protected:
    CTrackView* m_view { nullptr };
    int16_t m_track { 0 };
    int16_t m_voice { 0 };
};

class CPatchNumeric : public CTVNumeric {
public:
    // The shown value once it is no longer the one the editor opened with.
    static constexpr int16_t kChanged = 32767;

    // Port, channel, the opening value (program + 1) and the voice's patch name (empty when it has none, which is
    // then drawn italic until the value changes).
    void SetPatch(int16_t port, int16_t channel, int16_t initial, const char* name, bool named);
    void FormatValue(char* buffer, size_t size) override;
    // The chosen program's patch value (-1 for "None").
    int32_t GetPatch() const;
    bool WasChanged() const { return m_initial == kChanged; }

private:
    int16_t m_port { 0 };
    int16_t m_channel { 0 };
    int16_t m_initial { 0 };
    char m_name[64] {};
};
