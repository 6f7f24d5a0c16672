#pragma once
// The Expression Playback dialog: what one expression does when the score plays: nothing, a tempo, a patch
// change or a controller value. It edits a copy of the 128-byte expression record; OK writes the action back,
// with the playback bytes the other kinds used cleared.

#include <cstdint>

#include "edit/CStdDlg.h"
#include "items/ExpressionDefRecord.h"

class CPlayDlg : public CStdDlg {
public:
    static constexpr UINT kTemplateId = 221;
    static constexpr int kNone = 3; // radio buttons 3-6: kind = id - 3
    static constexpr int kTempoRadio = 4;
    static constexpr int kPatchRadio = 5;
    static constexpr int kControllerRadio = 6;
    static constexpr int kTempoField = 7;
    static constexpr int kPatchBox = 8;
    static constexpr int kControllerBox = 9;
    static constexpr int kValueField = 10;
    static constexpr int kMinTempo = 10;
    static constexpr int kMaxTempo = 500;
    static constexpr int kDefaultTempo = 120;

    enum Kind : int { kNoAction = 0, kTempo = 1, kPatch = 2, kController = 3 };

    // Runs the dialog on the record; TRUE on OK, the record then holding the action chosen.
    BOOL Edit(BYTE* record);

    int GetKind() const { return m_kind; }
    int GetController() const { return m_controller; }
    int32_t GetPatch() const { return m_patch; }

    void InitItems() override;
    void OnItemHit(int id) override;
    void DrawUserItem(int id) override;

private:
    void SetKind(int kind);
    POINT BelowItem(int id) const;

    int16_t m_controller { 0 };
    int32_t m_patch { 0 };
    BYTE m_record[ExpressionDefRecord::kSize] {};
    int m_kind { kNoAction };
};
