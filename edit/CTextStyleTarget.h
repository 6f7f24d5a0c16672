#pragma once
// What the text-style bar needs of the in-place text editor: the text's alignment and opacity, the selection's
// font and character format, and the focus. The editor of the text items implements it.

#include <cstdint>

#include "draw/FontSpec.h"
#include "platform/core/WinTypes.h"

// The character format of a selection: its face and its height in twips, each only when uniform over it.
struct TextSelectionFormat {
    char face[32] {};
    bool uniformFace { false };
    int32_t heightTwips { 0 };
    bool uniformSize { false };
};

class CTextStyleTarget {
public:
    virtual ~CTextStyleTarget() = default;
    // 0 left, 1 centre, 2 right.
    virtual int GetAlignment() const = 0;
    virtual BOOL IsOpaque() const = 0;
    // Font number, size in points, style bits 1 bold, 2 italic, 4 underline.
    virtual void GetSelectionFontSpec(FontSpec& spec) const = 0;
    virtual void SetSelectionFontSpec(const FontSpec& spec) = 0;
    virtual TextSelectionFormat GetSelectionFormat() const = 0;
    virtual void TakeFocus() = 0;
};
