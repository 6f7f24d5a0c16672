#pragma once
// The palette tool in use, program-wide: the palettes set it; items whose drags depend on the tool read it.

// Command ids of tools that items ask about.
constexpr int kSelectTool = 901;
constexpr int kScaleTool = 902;

int GetCurrentToolId();
void SetCurrentToolId(int id);
