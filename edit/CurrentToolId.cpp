/*
 * Keeps one tool id, stored unchecked, beginning with the select tool.
 */
#include "edit/CurrentToolId.h"

namespace {
int g_currentTool = kSelectTool;
} // namespace

int GetCurrentToolId()
{
    return g_currentTool;
}

void SetCurrentToolId(int id)
{
    g_currentTool = id;
}
