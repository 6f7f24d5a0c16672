#pragma once
// Score > Layout Page: sets measures per system and systems per page for the current page (or it and every page
// after it), then deals the whole score's measures out over systems and systems over pages again. One undo step.

#include <cstdint>
#include <vector>

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CPageLayoutTask : public CCruise {
public:
    static constexpr UINT kCommand = Cmd::kLayoutPage;
    static constexpr int kMaxSystems = 4096;
    static constexpr int kMaxPages = 1024;

    CPageLayoutTask() = default;

    // The choices of the dialog; FALSE when it is cancelled.
    BOOL DoDialog() override;
    // Raises the memory exception when a copy, a measure, a system or a page cannot be had, or when the plan
    // would need more than 4096 systems or 1024 pages. Choices the pages have already are no Undo step.
    void Execute() override;
    // The systems and pages stand as the person laid them out: printing keeps them.
    bool LeavesLayoutFresh() const override { return true; }

    // Systems per page and measures per system, 0 leaving them as they are.
    void SetChoices(int systems, int bars, bool allRemaining)
    {
        m_systems = static_cast<int16_t>(systems);
        m_bars = static_cast<int16_t>(bars);
        m_allRemaining = allRemaining;
    }

private:
    // Whether the pages the choices reach have those counts already, in their systems and their settings.
    bool FindsTheChoicesInPlace(int pageIndex) const;
    std::vector<int> PlanSystems(int firstLine, int endLine) const;
    std::vector<int> PlanPages(int systemCount) const;
    void ApplyPlan(const std::vector<int>& systems, const std::vector<int>& pages);

    bool m_allRemaining { false };
    int16_t m_systems { 0 };
    int16_t m_bars { 0 };
    int16_t m_defaultBars { 0 };
    int16_t m_defaultSystems { 0 };
};
