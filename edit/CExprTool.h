#pragma once
// The expression tool places an expression built from the library entry chosen on the expression palette: its
// text, font, line and playback action, played 30 ticks ahead of its place.

#include <cstdint>

#include "edit/CEditTool.h"

class CExprTool : public CEditTool {
public:
    // Expressions play this many ticks before their place, so that a patch or controller change comes ahead of
    // the notes there.
    static constexpr int16_t kTimeOffset = -30;

    ~CExprTool() override;

    // Starts the tool with the 128-byte library entry (null: an empty entry).
    void BeginTool(CVesDoc* doc, CScoreItem* item, uint32_t commandId, const uint8_t* definition);
    void BeginTool(CVesDoc* doc, CScoreItem* item, uint32_t commandId) override;
    void PrepareItem() override;
};
