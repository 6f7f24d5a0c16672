#pragma once
// The transport bar: Record, Play From Beginning, Stop and Play, and two buttons that show (and, with the MIDI
// engine, choose) the MIDI thru port and channel and the thru patch. It builds the punch record, keeps the
// buttons' pictures and checks in step with the transport and hands the commands to the transport engine.

#include <cstdint>

#include "app/CToolBox.h"
#include "edit/CCmdBtn.h"
#include "foundation/CommandIds.h"
#include "midi/EngineLinks.h"

class CVesDoc;

// A thru button: its face is the name of the thru port (or instrument) or of the thru patch.
class CThruBtn : public CCmdBtn {
public:
    static constexpr UINT kPort = 2550;
    static constexpr UINT kPatch = 2551;

    void SetDocument(CVesDoc* document) { m_document = document; }
    void DrawFace() override;
    void OnClick(int x, int y, UINT flags) override;
    // The text the face shows and whether it names something that exists.
    bool GetFaceText(char* buffer, size_t size) const;

private:
    CVesDoc* m_document { nullptr };
};

class CTransport : public CToolBox {
public:
    static constexpr UINT kResource = 2500;
    // Child, top alignment, bottom border, fly-by prompts, tool tips, dynamic size.
    static constexpr DWORD kStyle = 0x40002834;
    static constexpr UINT kRecord = Cmd::kRecord;
    static constexpr UINT kStop = Cmd::kStop;
    static constexpr UINT kPlay = Cmd::kPlay;
    static constexpr UINT kFromBeginning = Cmd::kPlayFromBeginning;
    // Button places once the spare button is gone.
    static constexpr int kRecordButton = 0;
    static constexpr int kFromBeginningButton = 2;
    static constexpr int kStopButton = 4;
    static constexpr int kPlayButton = 6;
    static constexpr int kRecordImage = 0;
    static constexpr int kLitRecordImage = 4;
    static constexpr int kFloatingWidth = 296;
    static constexpr int kFloatingHeight = 45;

    // The punch points and whether punch recording is on (no window shows them yet).
    struct PunchFields {
        int16_t measure { 0 };
        int16_t beat { 0 };
    };

    CTransport();

    BOOL Create(CFrameWnd* parent, const RECT& rect, UINT resourceId);
    void SetDocument(CVesDoc* document);
    void Refresh(UINT code);
    void SelectCommand(UINT id) override { Refresh(id); }
    // Floats the bar at a screen point in its floating layout.
    void Float(POINT at);

    void SetPunch(bool on, PunchFields in, PunchFields out);
    // The punch record the transport gets when it starts, and whether punch recording is on.
    PunchRecord BuildPunchRecord(bool& punchOn) const;
    const PunchRecord& GetLastPunch() const { return m_lastPunch; }

    CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
    CThruBtn& PortButton() { return m_thruPort; }
    CThruBtn& PatchButton() { return m_thruPatch; }
    bool IsFloatingLayout() const { return m_floatingLayout; }

protected:
    void DrawItems(CDC* dc) override;
    // A double click on the docked bar away from its buttons floats it below where it stood: only floating does
    // it show the thru buttons.
    void OnLButtonDblClk(UINT flags, CPoint point) override;

private:
    void SetTransportState(UINT command);
    void ApplyLayout(bool floating);

    CThruBtn m_thruPort;
    CThruBtn m_thruPatch;
    PunchFields m_punchIn;
    PunchFields m_punchOut;
    bool m_punchOn { false };
    int16_t m_countOff { 0 };
    CVesDoc* m_document { nullptr };
    PunchRecord m_lastPunch;
    bool m_floatingLayout { false };
    bool m_floatPending { false };
};

// The program's transport bar.
CTransport& TheTransport();
