#pragma once
// Root of every edit task: one command or mouse interaction on a score. It keeps the id of the command or palette
// tool that made it (which also names it in the Undo and Redo menus) and receives the page pane's mouse phases.

#include <cstdint>

#include "platform/core/CRect.h"

class CMouseTask {
public:
    CMouseTask() = default;
    virtual ~CMouseTask() = default;
    CMouseTask(const CMouseTask&) = delete;
    CMouseTask& operator=(const CMouseTask&) = delete;

    uint32_t GetCommandID() const { return m_commandId; }
    void SetCommandID(uint32_t id) { m_commandId = id; }

    /// The three mouse phases the page pane drives; a task that does not track the mouse ignores them.
    virtual void OnButtonDown(CPoint) {}
    virtual void OnMouseMove(CPoint, CPoint, CPoint) {}
    virtual void OnButtonUp(CPoint, CPoint, CPoint) {}

private:
    uint32_t m_commandId { 0 };
};
