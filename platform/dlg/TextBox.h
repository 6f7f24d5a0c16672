#pragma once
// Inside the dialog layer (not for the editor's code): the text core that edit and rich edit controls share, over
// a native text widget: the text with its line breaks, the selection, replacement, undo, the clipboard, line and
// position queries and, for rich text, character and paragraph formats. Positions count characters of the
// program's text form: a multi-line edit ends lines with "\r\n" (two positions), rich text with "\r" (one).
// Without a window system the text and the selection are kept here, and layout questions answer nothing.

#include <functional>
#include <memory>
#include <string>

#include "platform/core/CRect.h"
#include "platform/core/WinTypes.h"
#include "platform/gdi/GdiTypes.h"

class TextBox {
public:
    enum class Kind { SingleLine, MultiLine, Rich };

    explicit TextBox(Kind kind);
    ~TextBox();
    TextBox(const TextBox&) = delete;
    TextBox& operator=(const TextBox&) = delete;

    Kind GetKind() const { return m_kind; }
    // Makes the native widget (hosted by the control) for the edit style; null without a window system.
    void* MakeWidget(DWORD style, bool framed);
    // Called when the text changes through the widget (typing, undo, the clipboard) or through this object.
    void SetChangeHandler(std::function<void()> handler) { m_onChange = std::move(handler); }
    // Called when the height the whole text needs changes (rich text).
    void SetHeightHandler(std::function<void(int height)> handler) { m_onHeight = std::move(handler); }
    // Sets the native widget's font from a font handle.
    void SetFont(HFONT font);

    /// Text and selection
    std::string Text() const;
    void SetText(const std::string& text);
    int Length() const;
    void GetSel(int& start, int& end) const;
    // start -1 removes the selection (the caret stays); end -1 (or past the end) means the end of the text.
    void SetSel(int start, int end);
    std::string SelectedText() const;
    // Replaces the selection and leaves the caret after the new text; kept to the limit.
    void ReplaceSel(const std::string& text, bool canUndo);
    void SetLimit(int maxChars);
    int Limit() const { return m_limit; }
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return m_readOnly; }

    /// Undo and the clipboard
    bool CanUndo() const;
    bool Undo();
    bool CanRedo() const;
    bool Redo();
    void EmptyUndo();
    void Cut();
    void Copy();
    void Paste();
    void Clear();
    bool CanPaste() const;

    /// Lines and positions (positions in the widget's coordinates)
    int LineCount() const;
    int LineIndex(int line) const;
    int LineFromChar(int index) const;
    int LineLength(int index) const;
    std::string Line(int line) const;
    int FirstVisibleLine() const;
    // The top-left corner of the character's cell; false when it cannot be told.
    bool PosFromChar(int index, POINT& point) const;
    int CharFromPos(POINT point) const;
    // The formatting rectangle (widget coordinates): where text is laid out. Null restores the whole widget.
    void SetFormatRect(const RECT* rect);
    RECT FormatRect() const;

    /// Rich text formats
    struct CharFormat {
        std::string face;
        int heightTwips { 0 };
        bool bold { false };
        bool italic { false };
        bool underline { false };
        bool strikeOut { false };
        COLORREF color { 0 };
    };
    // The format of the selection's first character (of the character before an empty selection, of the first
    // character at position 0) or the default format; consistent says which parts hold for the whole selection
    // (bits: 1 face, 2 height, 4 bold, 8 italic, 16 underline, 32 strike-out, 64 colour).
    CharFormat GetCharFormat(bool selection, UINT* consistent = nullptr) const;
    // Applies the parts named by the bits (as above) to the selection, or as the default format.
    void SetCharFormat(bool selection, const CharFormat& format, UINT parts);
    // Paragraph alignment of the selected paragraphs: 1 left, 2 right, 3 centre.
    int Alignment() const;
    void SetAlignment(int alignment);
    // The height the whole text needs, in pixels.
    int ContentHeight() const;

private:
    struct Native;
    int ToNative(int index) const;
    int FromNative(int position) const;
    void Changed();

    Kind m_kind;
    std::unique_ptr<Native> m_native;
    std::function<void()> m_onChange;
    std::function<void(int)> m_onHeight;
    // Without a widget.
    std::string m_text;
    int m_selStart { 0 };
    int m_selEnd { 0 };
    int m_limit { 0x7FFFFFFE };
    bool m_readOnly { false };
    bool m_hasFormatRect { false };
    RECT m_formatRect;
};
