#pragma once
// Progress bars: a bar filled to show a position within a 32-bit range, moved to a position, by an offset or by a
// step (a step past the end starts again at the beginning). The framework's CProgressCtrl over them.

#include "platform/app/CWnd.h"

// Window class of progress bars.
constexpr const char* kProgressClassName = "Progress";

constexpr DWORD PBS_SMOOTH = 0x0001;
constexpr DWORD PBS_VERTICAL = 0x0004;

constexpr UINT PBM_SETRANGE = WM_USER + 1;
constexpr UINT PBM_SETPOS = WM_USER + 2;
constexpr UINT PBM_DELTAPOS = WM_USER + 3;
constexpr UINT PBM_SETSTEP = WM_USER + 4;
constexpr UINT PBM_STEPIT = WM_USER + 5;
constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
constexpr UINT PBM_GETRANGE = WM_USER + 7;
constexpr UINT PBM_GETPOS = WM_USER + 8;

struct PBRANGE {
    int iLow { 0 };
    int iHigh { 0 };
};

class CProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    CProgressCtrl() = default;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    void SetRange(short lower, short upper);
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    // Each answers the position before.
    int SetPos(int pos);
    int GetPos() const;
    int OffsetPos(int offset);
    int SetStep(int step);
    int StepIt();
};
