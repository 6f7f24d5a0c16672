#pragma once
// The Expression dialog: an expression's font, size, style and text, and what it does when played (nothing, a
// tempo, a patch or a controller value). It edits a copy of an expression definition; OK writes it back.

#include <cstdint>

#include "edit/CStdDlg.h"
#include "items/ExpressionDefRecord.h"
#include "platform/core/WinTypes.h"

class CExprDlg : public CStdDlg {
public:
    static constexpr UINT kTemplate = 294;
    /// Control ids
    static constexpr int kFace = 3;
    static constexpr int kSize = 4;
    static constexpr int kStyle = 6;
    static constexpr int kText = 7;
    static constexpr int kNone = 12; // the kind's radio buttons are kNone + kind
    static constexpr int kTempoField = 16;
    static constexpr int kPatchCombo = 17;
    static constexpr int kControllerCombo = 18;
    static constexpr int kValueField = 19;
    // The names of the patches and controllers.
    static constexpr UINT kPatchNames = 5000;
    static constexpr UINT kControllerNames = 5400;

    explicit CExprDlg(CWnd* parent = nullptr);

    // Registers the dialog's template from the program's resources, once; false when it is missing or faulty.
    static bool RegisterTemplate();

    // Runs the dialog on a copy of the definition and writes it back on OK; whether OK was pressed. The device,
    // channel and flag are kept for the caller.
    BOOL Edit(BYTE* definition, int16_t device, int16_t channel, int flag);
    int GetKind() const { return m_kind; }
    int16_t GetDevice() const { return m_device; }
    int16_t GetChannel() const { return m_channel; }
    int GetFlag() const { return m_flag; }

    void InitItems() override;
    void OnItemHit(int id) override;

private:
    void SetKind(int kind);
    void EnableValues();
    void TakeChoices();

    BYTE m_def[ExpressionDefRecord::kSize] {};
    int m_kind { 0 };
    int16_t m_device { 0 };
    int16_t m_channel { 0 };
    int m_flag { 0 };
    bool m_ready { false };
};
