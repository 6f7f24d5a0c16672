#pragma once
// The main frame's status bar: besides the framework's message pane it shows the active score's view zoom,
// track, voice, bar and page in panes of its own (three menu panes, two number fields and two page-step
// buttons). A pane is written only when its value changed; the cache is reset whenever the document changes.

#include <cstdint>

#include "app/CPaneBtn.h"
#include "app/CSBNumeric.h"
#include "edit/CCmdBtn.h"
#include "platform/app/CStatusBar.h"

class CVesDoc;

// A menu-button pane of the status bar: a click opens its pop-up menu under the pane.
class CSBMenu : public CMenuBtn {
public:
    CSBMenu() = default;
    void SetDocument(CVesDoc* doc) { m_doc = doc; }
    CVesDoc* GetDocument() const { return m_doc; }
    void OnClick(int x, int y, UINT flags) override;
    const char* GetShownText() const { return m_shown; }
    void ShowText(const char* text);

private:
    CVesDoc* m_doc { nullptr };
    char m_shown[kTextSize] {};
};

// A page-step button: each press steps one page, and holding it steps on about 7.5 pages a second.
class CPageBtn : public CPaneBtn {
public:
    CPageBtn() = default;
    void SetDocument(CVesDoc* doc) { m_doc = doc; }
    void SetStep(int step) { m_step = static_cast<int16_t>(step); }
    BOOL IsButtonEnabled() const { return m_enabled != 0; }
    void DrawFace() override;
    void OnClick(int x, int y) override;

private:
    CVesDoc* m_doc { nullptr };
    int16_t m_step { 1 };
};

class CStatBar : public CStatusBar {
public:
    static constexpr UINT kViewMenu = 131;
    static constexpr UINT kVoiceMenu = 135;
    static constexpr int kMessagePane = 11;

    CStatBar();
    ~CStatBar() override;

    // The status bar of the main frame, null until its panes are made.
    static CStatBar* Get();

    // The twelve indicator ids, in pane order.
    static const UINT* Indicators();
    static int IndicatorCount();

    // Makes the pane windows over the value panes; once, after the bar exists.
    BOOL CreatePanes();
    void SetDocument(CVesDoc* doc);
    CVesDoc* GetDocument() const { return m_doc; }
    void UpdatePanes();

    CSBMenu& GetViewPane() { return m_viewPane; }
    CSBMenu& GetTrackPane() { return m_trackPane; }
    CSBMenu& GetVoicePane() { return m_voicePane; }
    CSBNumeric& GetBarField() { return m_barField; }
    CSBNumeric& GetPageField() { return m_pageField; }
    CPageBtn& GetPreviousPage() { return m_previousPage; }
    CPageBtn& GetNextPage() { return m_nextPage; }
    // How many times each pane's value was written since the bar was made (zoom, track, voice, bar, page).
    int GetWriteCount(int value) const { return m_writes[value]; }

private:
    int16_t m_cachedTrack { -1 };
    int16_t m_cachedVoice { -1 };
    int16_t m_cachedBar { -1 };
    int16_t m_cachedPage { -1 };
    int16_t m_cachedZoom { -1 };
    CVesDoc* m_doc { nullptr };
    CSBMenu m_viewPane;
    CSBMenu m_trackPane;
    CSBMenu m_voicePane;
    CSBNumeric m_pageField;
    CSBNumeric m_barField;
    CPageBtn m_previousPage;
    CPageBtn m_nextPage;
    int m_writes[5] {};
};

// Registers the pop-up menus of the view and voice panes.
void RegisterStatusBarMenus();
