#include "app/ProgramParts.h"

#include <memory>

#include "InstrMgr/CAllotLib.h"
#include "InstrMgr/CDrumLib.h"
#include "InstrMgr/CFontLib.h"
#include "app/CChordLibPart.h"
#include "app/CExprLibPart.h"
#include "app/CInstLibPart.h"
#include "app/CLibraryPart.h"
#include "app/CNoteSize.h"
#include "app/CStepWnd.h"
#include "app/MidiOptions.h"
#include "edit/CLyricWnd.h"
#include "midi/CMidi.h"
#include "midi/CTapeDeck.h"
#include "platform/app/CFrameWnd.h"
#include "platform/win/Window.h"
#include "score/CVesDoc.h"

namespace {

// The MIDI engine's devices, the chosen port lists (asking when none is chosen), thru and the activity monitor.
class CMidiPart : public CShellPart {
public:
    const char* GetName() const override { return kMidiPartName; }
    BOOL Create(CFrameWnd*) override
    {
        if (CMidi* midi = GetMidi())
            midi->OpenDevices();
        InstallMidiInterface();
        InstallTapeDeck();
        StartMidiInterface();
        return TRUE;
    }
    void SetDocument(CVesDoc* doc) override { GetTapeDeck().SetDocument(doc); }
    void Destroy() override { CloseMidiInterface(); }
};

// The floating lyrics window: given the active score, shown by its Window command, hidden with the last score.
class CLyricsPart : public CShellPart {
public:
    const char* GetName() const override { return kLyricsPartName; }
    BOOL Create(CFrameWnd* mainFrame) override
    {
        m_window = std::make_unique<CLyricWnd>();
        return m_window->Create(mainFrame);
    }
    void SetDocument(CVesDoc* doc) override
    {
        if (m_window && m_window->m_hWnd)
            m_window->SetDocument(doc);
    }
    void OnLastDocumentClosed() override { Hide(); }
    void Hide() override
    {
        if (m_window && m_window->m_hWnd && m_window->IsWindowVisible())
            m_window->Hide();
    }
    void Destroy() override
    {
        if (m_window && m_window->m_hWnd)
            m_window->DestroyWindow();
        m_window.reset();
    }
    BOOL OnCommand(UINT id) override
    {
        if (id != CLyricWnd::kShowCommand || !m_window || !m_window->m_hWnd)
            return FALSE;
        m_window->Show();
        return TRUE;
    }
    int IsCommandChecked(UINT id) const override
    {
        if (id != CLyricWnd::kShowCommand || !m_window || !m_window->m_hWnd)
            return -1;
        return m_window->IsWindowVisible() ? 1 : 0;
    }

private:
    std::unique_ptr<CLyricWnd> m_window;
};

// The Step Input window: given the active score, shown by its Window command, draining played steps while idle.
class CStepInputPart : public CShellPart {
public:
    const char* GetName() const override { return kStepInputPartName; }
    BOOL Create(CFrameWnd* mainFrame) override
    {
        m_window = std::make_unique<CStepWnd>();
        return m_window->Create(mainFrame);
    }
    void SetDocument(CVesDoc* doc) override
    {
        if (m_window)
            m_window->Attach(doc);
    }
    void OnIdle() override
    {
        if (m_window && m_window->m_hWnd && m_window->IsWindowVisible())
            m_window->DrainStepInput();
    }
    void OnToolWindowHint(int kind, int hint) override
    {
        if (kind == CVesDoc::kStepInputWindow && m_window && m_window->m_hWnd && m_window->IsWindowVisible())
            m_window->OnDocumentHint(hint);
    }
    void OnLastDocumentClosed() override { Hide(); }
    void Hide() override
    {
        if (m_window && m_window->m_hWnd && m_window->IsWindowVisible())
            m_window->Hide();
    }
    void Destroy() override { m_window.reset(); }
    BOOL OnCommand(UINT id) override
    {
        if (id != CStepWnd::kShowCommand || !m_window || !m_window->m_hWnd)
            return FALSE;
        m_window->ShowStepInput();
        return TRUE;
    }
    int IsCommandChecked(UINT id) const override
    {
        if (id != CStepWnd::kShowCommand || !m_window || !m_window->m_hWnd)
            return -1;
        return m_window->IsWindowVisible() ? 1 : 0;
    }

private:
    std::unique_ptr<CStepWnd> m_window;
};

// The plain note-size palette: made hidden at start-up beside the Step Input window and taken down at exit. No
// command shows it yet; it keeps its options for the note entry that will read them.
class CInsertPalettePart : public CShellPart {
public:
    const char* GetName() const override { return kInsertPalettePartName; }
    BOOL Create(CFrameWnd* mainFrame) override
    {
        m_window = std::make_unique<CNoteSize>();
        return m_window->Create(mainFrame);
    }
    void Destroy() override { m_window.reset(); }

private:
    std::unique_ptr<CNoteSize> m_window;
};

} // namespace

void AddProgramParts(CShellParts& parts)
{
    parts.Add(std::make_unique<CMidiPart>());
    // The libraries read their default files once the MIDI side is up; the other kinds join in their order.
    parts.Add(std::make_unique<CLibraryPart>(LibraryKind::kAllotment, kAllotmentPartName,
                                             [] { return std::make_unique<CAllotLib>(); }));
    parts.Add(std::make_unique<CChordLibPart>());
    parts.Add(std::make_unique<CLibraryPart>(LibraryKind::kDrumMap, kDrumMapPartName,
                                             [] { return std::make_unique<CDrumLib>(); }));
    parts.Add(std::make_unique<CExprLibPart>());
    // After the drum map: the built-in percussion instruments take its drums in use.
    parts.Add(std::make_unique<CInstLibPart>());
    parts.Add(std::make_unique<CLibraryPart>(LibraryKind::kFontMap, kFontMapPartName,
                                             [] { return std::make_unique<CFontLib>(); }));
    parts.Add(std::make_unique<CLyricsPart>());
    parts.Add(std::make_unique<CInsertPalettePart>());
    parts.Add(std::make_unique<CStepInputPart>());
    // The views' windows (piano roll, track list, chord palette) come last, in that order.
    CVesDoc::AddToolWindowParts(parts);
}
