#pragma once
// The MIDI data editor of one measure of one track: a graph of one kind of performance data (velocities, wheel,
// channel pressure, one controller, tempo). This class sets up the editor's starting state: the measure and track
// it shows, the zoom that fits the measure into the graph, the value range and the scroll ranges.

#include <cstdint>

#include "app/CStdDlg.h"

class CBar;
class CTrack;
class CTrkBar;
class CVesDoc;

class CEditDataDlg : public CStdDlg {
public:
    static constexpr UINT kTemplate = 295;
    static constexpr int kKindCombo = 6;
    static constexpr int kControllerCombo = 7;
    static constexpr int kBeatRuler = 8;
    static constexpr int kValueScale = 9;
    static constexpr int kGraph = 10;
    static constexpr int kVScroll = 11;
    static constexpr int kHScroll = 12;
    static constexpr int kTrackName = 20;
    static constexpr int kBarNumber = 21;
    // The data kinds, in the order of the kind combo.
    enum DataKind { kVelocity, kWheel, kChannelPressure, kControl, kTempo };

    // The editor's choices, kept for the program's run: the data kind, the controller and the tool.
    struct Choices {
        int32_t kind { kVelocity };
        int32_t controller { 0 };
        int32_t tool { 0 };
    };
    static Choices& ProgramChoices();

    explicit CEditDataDlg(CVesDoc* doc);

    // Registers the template when needed and runs the editor; true on OK.
    bool Run();
    // The editor changed the score: OK becomes available.
    void MarkChanged();

    void InitItems() override;

    int32_t GetZoomX() const { return m_zoomX; }
    int32_t GetZoomY() const { return m_zoomY; }
    int32_t GetRange() const { return m_range; }
    int32_t GetBarLength() const { return m_barLength; }
    const RECT& GetGraphRect() const { return m_graph; }

private:
    CVesDoc* m_doc;
    bool m_changed { false };
    int32_t m_zoomX { 100 };
    int32_t m_zoomY { 150 };
    int32_t m_range { 128 };
    int32_t m_barLength { 0 };
    int32_t m_beatLength { 0 };
    int32_t m_beats { 0 };
    int32_t m_scrolledWidth { 0 };
    RECT m_graph {};
    CBar* m_bar { nullptr };
    CTrkBar* m_trkBar { nullptr };
    CTrack* m_track { nullptr };
};
