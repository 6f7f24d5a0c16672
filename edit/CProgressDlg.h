#pragma once
// The modeless progress dialog of long operations that run without a message loop: a bar, a message line and a
// status line, stepped by the operation, which stops when the user holds the mouse button down on Cancel. A
// template without a bar (the wait box) shows only its text, and every setter leaves it alone.

#include "edit/CStdDlg.h"

class CProgressCtrl;

class CProgressDlg : public CStdDlg {
public:
    /// Templates
    static constexpr UINT kConvertingMidiFile = 255;
    static constexpr UINT kExtractingParts = 267;
    static constexpr UINT kWritingMidiFile = 268;
    static constexpr UINT kConvertingRecording = 276;
    /// Control ids
    static constexpr int kCancel = 2;
    static constexpr int kMessage = 3;
    static constexpr int kStatus = 4;
    static constexpr int kBar = 5;

    CProgressDlg() = default;
    ~CProgressDlg() override;

    // The templates, registered from the program's resources the first time; false when missing or faulty.
    static bool RegisterTemplates();
    // A step of the current dialog: FALSE while the user is cancelling it; TRUE with none open. The long passes of
    // the model reach it through their progress hook.
    static BOOL StepOpenDialog();

    // Shows the dialog and makes it the current one; false when it could not be made.
    BOOL Open(UINT templateId);
    void Close();
    void SetRange(int low, int high);
    // Both answer FALSE while the user is cancelling.
    BOOL SetPos(int position);
    BOOL StepIt();
    void SetMessage(UINT stringId);
    void SetStatusInt(int number);
    void SetStatusText(const char* text);
    void SetStatusString(UINT stringId);
    BOOL IsCancelPressed();

    bool HasBar() const { return m_bar != nullptr; }

private:
    CWnd* m_bar { nullptr };
};

// The progress dialog open now, or null.
extern CProgressDlg* g_progressDlg;
