/*
 * Turns the text form of dialog templates into DialogTemplate values and keeps them in a registry
 * by id. Tokenize cuts one line into tokens, ParseDialogTemplates picks the meaning of the line
 * from its first token, and ApplyWords turns style words into bits by looking them up in the word
 * tables. The registry is shared state under one mutex: the two Register functions fill it and
 * FindDialogTemplate hands out copies. A text is parsed to its end before anything of it is
 * registered, so a faulty text leaves the registry as it was.
 */
#include "platform/dlg/DialogTemplate.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/core/Ansi.h"
#include "platform/dlg/CButton.h"
#include "platform/dlg/CComboBox.h"
#include "platform/dlg/CEdit.h"
#include "platform/dlg/CListBox.h"
#include "platform/dlg/CProgressCtrl.h"
#include "platform/dlg/CRichEditCtrl.h"
#include "platform/dlg/CScrollBar.h"
#include "platform/dlg/CSpinButtonCtrl.h"
#include "platform/dlg/CStatic.h"
#include "platform/dlg/CTabCtrl.h"
#include "platform/dlg/CTreeCtrl.h"
#include "platform/dlg/DialogWindow.h"

namespace {

// One style word and its bits. ApplyWords first clears replaceMask from the style and then adds
// style, so a row with a mask switches a field of several bits to a new value. Extended bits are
// only added.
struct Word {
    const char* name;
    DWORD style;
    DWORD exStyle;
    // Bits the word replaces (a kind field), 0 for words that only add.
    DWORD replaceMask;
};

// Words of every control and of dialogs' style lines.
const Word kCommonWords[] = {
    { "visible", WS_VISIBLE, 0, 0 },
    { "disabled", WS_DISABLED, 0, 0 },
    { "group", WS_GROUP, 0, 0 },
    { "tabstop", WS_TABSTOP, 0, 0 },
    { "border", WS_BORDER, 0, 0 },
    { "vscroll", WS_VSCROLL, 0, 0 },
    { "hscroll", WS_HSCROLL, 0, 0 },
    { "clientedge", 0, WS_EX_CLIENTEDGE, 0 },
    { "staticedge", 0, WS_EX_STATICEDGE, 0 },
    { "transparent", 0, WS_EX_TRANSPARENT, 0 },
    { "noparentnotify", 0, WS_EX_NOPARENTNOTIFY, 0 },
};

// DS_ bits lie in the low 16 bits and WS_ bits in the high ones, so both fit in one style value.
// WS_MINIMIZEBOX and WS_MAXIMIZEBOX are the same bits as WS_GROUP and WS_TABSTOP on a dialog:
// "nogroup" after "minimizebox" on the same line takes the minimize box away again.
const Word kDialogWords[] = {
    { "popup", WS_POPUP, 0, 0 },
    { "child", WS_CHILD, 0, 0 },
    { "caption", WS_CAPTION, 0, 0 },
    { "sysmenu", WS_SYSMENU, 0, 0 },
    { "dlgframe", WS_DLGFRAME, 0, 0 },
    { "thickframe", WS_THICKFRAME, 0, 0 },
    { "minimizebox", WS_MINIMIZEBOX, 0, 0 },
    { "maximizebox", WS_MAXIMIZEBOX, 0, 0 },
    { "clipchildren", WS_CLIPCHILDREN, 0, 0 },
    { "clipsiblings", WS_CLIPSIBLINGS, 0, 0 },
    { "modalframe", DS_MODALFRAME, WS_EX_DLGMODALFRAME, 0 },
    { "absalign", DS_ABSALIGN, 0, 0 },
    { "sysmodal", DS_SYSMODAL, 0, 0 },
    { "3dlook", DS_3DLOOK, 0, 0 },
    { "nofailcreate", DS_NOFAILCREATE, 0, 0 },
    { "setfont", DS_SETFONT, 0, 0 },
    { "noidlemsg", DS_NOIDLEMSG, 0, 0 },
    { "setforeground", DS_SETFOREGROUND, 0, 0 },
    { "control", DS_CONTROL, WS_EX_CONTROLPARENT, 0 },
    { "center", DS_CENTER, 0, 0 },
    { "centermouse", DS_CENTERMOUSE, 0, 0 },
    { "contexthelp", DS_CONTEXTHELP, WS_EX_CONTEXTHELP, 0 },
    { "toolwindow", 0, WS_EX_TOOLWINDOW, 0 },
    { "controlparent", 0, WS_EX_CONTROLPARENT, 0 },
    { "topmost", 0, WS_EX_TOPMOST, 0 },
    { "windowedge", 0, WS_EX_WINDOWEDGE, 0 },
    { "appwindow", 0, WS_EX_APPWINDOW, 0 },
};

// None of these words touches the BS_TYPEMASK bits; the button's type comes from its kind alone.
// The alignments only add up: "left" with "right" gives the bits of BS_CENTER.
const Word kButtonWords[] = {
    { "lefttext", BS_LEFTTEXT, 0, 0 }, { "left", BS_LEFT, 0, 0 },         { "right", BS_RIGHT, 0, 0 },
    { "center", BS_CENTER, 0, 0 },     { "top", BS_TOP, 0, 0 },           { "bottom", BS_BOTTOM, 0, 0 },
    { "vcenter", BS_VCENTER, 0, 0 },   { "pushlike", BS_PUSHLIKE, 0, 0 }, { "multiline", BS_MULTILINE, 0, 0 },
    { "notify", BS_NOTIFY, 0, 0 },     { "flat", BS_FLAT, 0, 0 },         { "bitmap", BS_BITMAP, 0, 0 },
    { "icon", BS_ICON, 0, 0 },
};

// The type of a static control is a number in the low bits, not a set of flags, so the type words
// replace it. For example, "grayframe" (8) on a frame control (SS_BLACKFRAME, 7) must give 8;
// adding the bits would give 15, another type.
const Word kStaticWords[] = {
    { "left", SS_LEFT, 0, SS_TYPEMASK },
    { "center", SS_CENTER, 0, SS_TYPEMASK },
    { "right", SS_RIGHT, 0, SS_TYPEMASK },
    { "simple", SS_SIMPLE, 0, SS_TYPEMASK },
    { "leftnowordwrap", SS_LEFTNOWORDWRAP, 0, SS_TYPEMASK },
    { "blackrect", SS_BLACKRECT, 0, SS_TYPEMASK },
    { "grayrect", SS_GRAYRECT, 0, SS_TYPEMASK },
    { "whiterect", SS_WHITERECT, 0, SS_TYPEMASK },
    { "blackframe", SS_BLACKFRAME, 0, SS_TYPEMASK },
    { "grayframe", SS_GRAYFRAME, 0, SS_TYPEMASK },
    { "whiteframe", SS_WHITEFRAME, 0, SS_TYPEMASK },
    { "etchedhorz", SS_ETCHEDHORZ, 0, SS_TYPEMASK },
    { "etchedvert", SS_ETCHEDVERT, 0, SS_TYPEMASK },
    { "etchedframe", SS_ETCHEDFRAME, 0, SS_TYPEMASK },
    { "bitmap", SS_BITMAP, 0, SS_TYPEMASK },
    { "ownerdraw", SS_OWNERDRAW, 0, SS_TYPEMASK },
    { "noprefix", SS_NOPREFIX, 0, 0 },
    { "notify", SS_NOTIFY, 0, 0 },
    { "centerimage", SS_CENTERIMAGE, 0, 0 },
    { "sunken", SS_SUNKEN, 0, 0 },
    { "endellipsis", SS_ENDELLIPSIS, 0, 0 },
};

// Used by both the edit and the richedit kind. ES_LEFT is 0, so a field is left-aligned when
// neither "center" nor "right" is named.
const Word kEditWords[] = {
    { "center", ES_CENTER, 0, 0 },           { "right", ES_RIGHT, 0, 0 },
    { "multiline", ES_MULTILINE, 0, 0 },     { "uppercase", ES_UPPERCASE, 0, 0 },
    { "lowercase", ES_LOWERCASE, 0, 0 },     { "password", ES_PASSWORD, 0, 0 },
    { "autovscroll", ES_AUTOVSCROLL, 0, 0 }, { "autohscroll", ES_AUTOHSCROLL, 0, 0 },
    { "nohidesel", ES_NOHIDESEL, 0, 0 },     { "readonly", ES_READONLY, 0, 0 },
    { "wantreturn", ES_WANTRETURN, 0, 0 },   { "number", ES_NUMBER, 0, 0 },
};

// The low two bits hold the combo type as a number: simple 1, dropdown 2, dropdownlist 3. The
// combo kind starts as a dropdown, so "simple" has to clear the field first: (2 & ~3) | 1 is 1,
// while 2 | 1 would make a drop-down list.
const Word kComboWords[] = {
    { "simple", CBS_SIMPLE, 0, 0x3 },
    { "dropdown", CBS_DROPDOWN, 0, 0x3 },
    { "dropdownlist", CBS_DROPDOWNLIST, 0, 0x3 },
    { "ownerdrawfixed", CBS_OWNERDRAWFIXED, 0, 0 },
    { "ownerdrawvariable", CBS_OWNERDRAWVARIABLE, 0, 0 },
    { "autohscroll", CBS_AUTOHSCROLL, 0, 0 },
    { "sort", CBS_SORT, 0, 0 },
    { "hasstrings", CBS_HASSTRINGS, 0, 0 },
    { "nointegralheight", CBS_NOINTEGRALHEIGHT, 0, 0 },
    { "disablenoscroll", CBS_DISABLENOSCROLL, 0, 0 },
    { "uppercase", CBS_UPPERCASE, 0, 0 },
    { "lowercase", CBS_LOWERCASE, 0, 0 },
};

// LBS_NOTIFY is already among the list kind's defaults, so naming it there changes nothing.
const Word kListWords[] = {
    { "notify", LBS_NOTIFY, 0, 0 },
    { "sort", LBS_SORT, 0, 0 },
    { "noredraw", LBS_NOREDRAW, 0, 0 },
    { "multiplesel", LBS_MULTIPLESEL, 0, 0 },
    { "ownerdrawfixed", LBS_OWNERDRAWFIXED, 0, 0 },
    { "ownerdrawvariable", LBS_OWNERDRAWVARIABLE, 0, 0 },
    { "hasstrings", LBS_HASSTRINGS, 0, 0 },
    { "usetabstops", LBS_USETABSTOPS, 0, 0 },
    { "nointegralheight", LBS_NOINTEGRALHEIGHT, 0, 0 },
    { "multicolumn", LBS_MULTICOLUMN, 0, 0 },
    { "wantkeyboardinput", LBS_WANTKEYBOARDINPUT, 0, 0 },
    { "extendedsel", LBS_EXTENDEDSEL, 0, 0 },
    { "disablenoscroll", LBS_DISABLENOSCROLL, 0, 0 },
    { "nosel", LBS_NOSEL, 0, 0 },
};

// SBS_HORZ is 0 and adds no bit. Its mask is what lets "horz" undo an earlier "vert" on the same
// line.
const Word kScrollWords[] = { { "horz", SBS_HORZ, 0, SBS_VERT }, { "vert", SBS_VERT, 0, SBS_VERT } };
// The spin kind has no default style, so a spin control is vertical unless "horz" is named.
const Word kSpinWords[] = {
    { "wrap", UDS_WRAP, 0, 0 },
    { "setbuddyint", UDS_SETBUDDYINT, 0, 0 },
    { "alignright", UDS_ALIGNRIGHT, 0, 0 },
    { "alignleft", UDS_ALIGNLEFT, 0, 0 },
    { "autobuddy", UDS_AUTOBUDDY, 0, 0 },
    { "arrowkeys", UDS_ARROWKEYS, 0, 0 },
    { "horz", UDS_HORZ, 0, 0 },
    { "nothousands", UDS_NOTHOUSANDS, 0, 0 },
};
const Word kProgressWords[] = { { "smooth", PBS_SMOOTH, 0, 0 }, { "vertical", PBS_VERTICAL, 0, 0 } };
const Word kTabWords[] = {
    { "buttons", TCS_BUTTONS, 0, 0 },
    { "multiline", TCS_MULTILINE, 0, 0 },
    { "fixedwidth", TCS_FIXEDWIDTH, 0, 0 },
    { "focusnever", TCS_FOCUSNEVER, 0, 0 },
};
const Word kTreeWords[] = {
    { "hasbuttons", TVS_HASBUTTONS, 0, 0 },           { "haslines", TVS_HASLINES, 0, 0 },
    { "linesatroot", TVS_LINESATROOT, 0, 0 },         { "editlabels", TVS_EDITLABELS, 0, 0 },
    { "disabledragdrop", TVS_DISABLEDRAGDROP, 0, 0 }, { "showselalways", TVS_SHOWSELALWAYS, 0, 0 },
    { "checkboxes", TVS_CHECKBOXES, 0, 0 },           { "trackselect", TVS_TRACKSELECT, 0, 0 },
    { "singleexpand", TVS_SINGLEEXPAND, 0, 0 },       { "fullrowselect", TVS_FULLROWSELECT, 0, 0 },
};

// One control keyword: the window class it creates, the style it starts from and the words it
// understands besides the common ones. The parser adds WS_CHILD and WS_VISIBLE to the style
// itself.
struct Kind {
    const char* name;
    const char* className;
    DWORD style;
    const Word* words;
    size_t wordCount;
};

// Takes the row count from the array's type, so adding a row to a word table needs no other
// change. A pointer instead of an array does not compile.
template <size_t N> constexpr size_t Count(const Word (&)[N])
{
    return N;
}

// Names must be unique, since the search in ParseDialogTemplates runs on and the last match wins,
// and must not be "dialog", "end", "font", "style" or "exstyle", which are tested before the
// kinds. A default such as WS_BORDER or WS_VSCROLL cannot be taken away by a word; only
// visibility, tab stop, group and the masked fields can. Kinds without WS_TABSTOP, such as the
// radio buttons, are passed over by the Tab key unless the template adds "tabstop".
const Kind kKinds[] = {
    { "button", kButtonClassName, BS_PUSHBUTTON | WS_TABSTOP, kButtonWords, Count(kButtonWords) },
    { "defbutton", kButtonClassName, BS_DEFPUSHBUTTON | WS_TABSTOP, kButtonWords, Count(kButtonWords) },
    { "checkbox", kButtonClassName, BS_CHECKBOX | WS_TABSTOP, kButtonWords, Count(kButtonWords) },
    { "autocheckbox", kButtonClassName, BS_AUTOCHECKBOX | WS_TABSTOP, kButtonWords, Count(kButtonWords) },
    { "3state", kButtonClassName, BS_3STATE | WS_TABSTOP, kButtonWords, Count(kButtonWords) },
    { "auto3state", kButtonClassName, BS_AUTO3STATE | WS_TABSTOP, kButtonWords, Count(kButtonWords) },
    { "radio", kButtonClassName, BS_RADIOBUTTON, kButtonWords, Count(kButtonWords) },
    { "autoradio", kButtonClassName, BS_AUTORADIOBUTTON, kButtonWords, Count(kButtonWords) },
    { "groupbox", kButtonClassName, BS_GROUPBOX, kButtonWords, Count(kButtonWords) },
    { "ownerbutton", kButtonClassName, BS_OWNERDRAW | WS_TABSTOP, kButtonWords, Count(kButtonWords) },
    { "label", kStaticClassName, SS_LEFT | WS_GROUP, kStaticWords, Count(kStaticWords) },
    { "ctext", kStaticClassName, SS_CENTER | WS_GROUP, kStaticWords, Count(kStaticWords) },
    { "rtext", kStaticClassName, SS_RIGHT | WS_GROUP, kStaticWords, Count(kStaticWords) },
    { "ownerstatic", kStaticClassName, SS_OWNERDRAW, kStaticWords, Count(kStaticWords) },
    { "frame", kStaticClassName, SS_BLACKFRAME, kStaticWords, Count(kStaticWords) },
    { "edit", kEditClassName, ES_LEFT | WS_BORDER | WS_TABSTOP, kEditWords, Count(kEditWords) },
    { "combo", kComboBoxClassName, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, kComboWords, Count(kComboWords) },
    { "list", kListBoxClassName, LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, kListWords, Count(kListWords) },
    { "scrollbar", kScrollBarClassName, 0, kScrollWords, Count(kScrollWords) },
    { "spin", kSpinButtonClassName, 0, kSpinWords, Count(kSpinWords) },
    { "progress", kProgressClassName, WS_BORDER, kProgressWords, Count(kProgressWords) },
    { "tab", kTabControlClassName, WS_TABSTOP, kTabWords, Count(kTabWords) },
    { "tree", kTreeViewClassName, WS_BORDER | WS_TABSTOP, kTreeWords, Count(kTreeWords) },
    { "richedit", kRichEditClassName, ES_MULTILINE | WS_BORDER | WS_TABSTOP, kEditWords, Count(kEditWords) },
};

// One line cut into words, quoted texts and numbers.
struct Token {
    enum class Type { Word, Text, Number } type { Type::Word };
    // For a number this keeps the spelling of the source; for a text it is the content with the
    // escapes resolved.
    std::string text;
    long long number { 0 };
};

// Cuts one line, without its newline, into tokens and appends them to out. On a fault it answers
// false with the reason in error, and out may already hold the tokens before the fault. Blank and
// comment lines give no tokens and succeed.
bool Tokenize(std::string_view line, std::vector<Token>& out, std::string& error)
{
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // A comment may also follow other tokens, but only where a token could begin: a '#' inside
        // a quoted text or in the middle of a word belongs to it.
        if (c == '#')
            break;
        Token t;
        if (c == '"') {
            t.type = Token::Type::Text;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                // A backslash as the very last character has nothing to escape; it is kept, and
                // the text then fails as unterminated.
                if (d == '\\' && i < line.size()) {
                    const char e = line[i++];
                    d = e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
                    if (e != 'n' && e != 't' && e != 'r' && e != '"' && e != '\\') {
                        t.text += '\\';
                    }
                }
                t.text += d;
            }
            if (!closed) {
                error = "unterminated text";
                return false;
            }
        } else {
            const size_t start = i;
            // A quote also ends a word, so a text may follow a word without a blank between them.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '"' && line[i] != '\r')
                ++i;
            t.text = std::string(line.substr(start, i - start));
            const std::string& w = t.text;
            // w has at least one character here: the blanks, '#' and '"' that would stop the loop
            // at once were handled above.
            const bool negative = w[0] == '-';
            const std::string digits = negative ? w.substr(1) : w;
            char* end = nullptr;
            if (!digits.empty() && std::isdigit(static_cast<unsigned char>(digits[0]))) {
                errno = 0;
                // Base 0 lets the prefix choose the base: 0x10 is 16, 10 is 10 and 010 is octal,
                // thus 8.
                const long long v = std::strtoll(digits.c_str(), &end, 0);
                // The number must fill the whole word and fit in 32 bits. Since the sign was cut
                // off before, the same limit holds for the size of negative numbers.
                if (*end != 0 || errno != 0 || v > 0xFFFFFFFFll) {
                    error = "bad number \"" + w + "\"";
                    return false;
                }
                t.type = Token::Type::Number;
                t.number = negative ? -v : v;
            }
        }
        out.push_back(std::move(t));
    }
    return true;
}

// Applies the tokens from index from onward to style and exStyle, strictly from left to right, so
// of two words that contradict each other the later one wins. On false the two values may be
// partly changed and the caller has to drop them. With stoppedAt given, the word "items" ends the
// styles and its index is stored, or tokens.size() when it is absent; without stoppedAt, "items"
// is an unknown style.
bool ApplyWords(const std::vector<Token>& tokens, size_t from, const Word* words, size_t count, bool common,
                DWORD& style, DWORD& exStyle, std::string& error, size_t* stoppedAt = nullptr)
{
    for (size_t i = from; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.type == Token::Type::Number) {
            // A bare number always goes into style, never into exStyle; the caller handling an
            // exstyle line moves it over.
            style |= static_cast<DWORD>(t.number);
            continue;
        }
        if (t.type != Token::Type::Word) {
            error = "unexpected text \"" + t.text + "\"";
            return false;
        }
        // Only the bare word counts. A quoted "items" is a text and was refused just above.
        if (stoppedAt && t.text == "items") {
            *stoppedAt = i;
            return true;
        }
        // These three words only clear bits already in style. On a control that includes the
        // defaults of its kind; on a dialog's style line only the words before it on that line.
        if (t.text == "hidden") {
            style &= ~WS_VISIBLE;
            continue;
        }
        if (t.text == "notabstop") {
            style &= ~WS_TABSTOP;
            continue;
        }
        if (t.text == "nogroup") {
            style &= ~WS_GROUP;
            continue;
        }
        bool found = false;
        auto apply = [&](const Word* list, size_t n) {
            for (size_t k = 0; k < n && !found; ++k) {
                if (t.text == list[k].name) {
                    style = (style & ~list[k].replaceMask) | list[k].style;
                    exStyle |= list[k].exStyle;
                    found = true;
                }
            }
        };
        // The kind's own table is searched first, and found keeps the common table from applying
        // the same word a second time.
        apply(words, count);
        if (common)
            apply(kCommonWords, Count(kCommonWords));
        if (!found) {
            error = "unknown style \"" + t.text + "\"";
            return false;
        }
    }
    if (stoppedAt)
        *stoppedAt = tokens.size();
    return true;
}

// Rectangles are stored in shorts. Values outside are refused rather than cut: 65535 would
// otherwise turn into -1.
bool IsShort(long long v)
{
    return v >= -32768 && v <= 32767;
}

// Guards g_registry. It is not recursive, so a function holding it must not call
// FindDialogTemplate or the Register functions.
std::mutex g_registryLock;
std::map<UINT, DialogTemplate> g_registry;

} // namespace

// Works line by line, with inDialog telling whether a "dialog" line is still waiting for its
// "end". Templates collect in parsed and move to out only after the last line has passed. A null
// or empty text is valid and gives no templates.
bool ParseDialogTemplates(const char* text, std::vector<DialogTemplate>& out, std::string& error)
{
    std::vector<DialogTemplate> parsed;
    std::string_view rest = text ? std::string_view(text) : std::string_view();
    int lineNumber = 0;
    bool inDialog = false;
    bool styled = false;
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineNumber) + ": " + what;
        return false;
    };
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        // The last line may lack its newline; rest then becomes empty and the loop ends. As lines
        // are cut before quotes are looked at, a quoted text cannot run over a line end. The '\r'
        // of a CRLF text stays in the line and counts as a blank in Tokenize.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        ++lineNumber;
        std::vector<Token> tokens;
        std::string what;
        if (!Tokenize(line, tokens, what))
            return fail(what);
        if (tokens.empty())
            continue;
        const Token& head = tokens[0];
        if (head.type != Token::Type::Word)
            return fail("a line starts with a keyword");
        if (head.text == "dialog") {
            if (inDialog)
                return fail("\"dialog\" before \"end\"");
            // The size is tested first, so the indexes after it exist: keyword, id, caption and
            // four numbers make 7.
            if (tokens.size() != 7 || tokens[1].type != Token::Type::Number || tokens[2].type != Token::Type::Text)
                return fail("expected: dialog <id> \"<caption>\" <x> <y> <width> <height>");
            for (size_t k = 3; k < 7; ++k)
                if (tokens[k].type != Token::Type::Number || !IsShort(tokens[k].number))
                    return fail("bad dialog rectangle");
            // A negative id would wrap to a large UINT. The upper bound needs no test, as Tokenize
            // refuses numbers above 32 bits.
            if (tokens[1].number < 0)
                return fail("bad dialog id");
            DialogTemplate t;
            t.id = static_cast<UINT>(tokens[1].number);
            t.caption = tokens[2].text;
            t.x = static_cast<short>(tokens[3].number);
            t.y = static_cast<short>(tokens[4].number);
            t.cx = static_cast<short>(tokens[5].number);
            t.cy = static_cast<short>(tokens[6].number);
            // The defaults of a dialog without a "style" line. The first style line replaces them.
            t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
            t.exStyle = WS_EX_DLGMODALFRAME;
            parsed.push_back(std::move(t));
            inDialog = true;
            styled = false;
            continue;
        }
        if (!inDialog)
            return fail("\"" + head.text + "\" outside a dialog");
        // Valid for this pass only: the next "dialog" line may move the vector's elements.
        DialogTemplate& t = parsed.back();
        if (head.text == "end") {
            if (tokens.size() != 1)
                return fail("\"end\" stands alone");
            inDialog = false;
            continue;
        }
        if (head.text == "font") {
            if (tokens.size() != 3 || tokens[1].type != Token::Type::Number || tokens[2].type != Token::Type::Text ||
                tokens[1].number < 1 || tokens[1].number > 72)
                return fail("expected: font <points> \"<face>\"");
            t.pointSize = static_cast<int>(tokens[1].number);
            t.faceName = tokens[2].text;
            continue;
        }
        if (head.text == "style" || head.text == "exstyle") {
            DWORD style = 0, ex = 0;
            if (!ApplyWords(tokens, 1, kDialogWords, Count(kDialogWords), true, style, ex, what))
                return fail(what);
            if (head.text == "style") {
                // A style line names the whole style; the font is always the template's.
                if (!styled) {
                    // "style popup caption" thus gives just those two and DS_SETFONT, with no
                    // system menu or modal frame left from the defaults. Further style lines of
                    // the same dialog add to the first. Only the default's WS_EX_DLGMODALFRAME is
                    // dropped from exStyle, so other bits of an earlier exstyle line stay; the
                    // word "modalframe" brings it back through ex.
                    t.style = DS_SETFONT;
                    t.exStyle &= ~WS_EX_DLGMODALFRAME;
                    styled = true;
                }
                t.style |= style;
                t.exStyle |= ex;
            } else {
                // Bare numbers arrive in style, so without merging both values "exstyle 0x8" would
                // have no effect.
                t.exStyle |= ex | style;
            }
            continue;
        }
        // A control.
        const Kind* kind = nullptr;
        std::string className;
        // "class:" with nothing after it falls through to the unknown keyword fault. A class named
        // this way has no table of its own, so it takes just the common words and bare numbers.
        if (head.text.rfind("class:", 0) == 0 && head.text.size() > 6) {
            className = head.text.substr(6);
        } else {
            for (const Kind& k : kKinds)
                if (head.text == k.name)
                    kind = &k;
            if (!kind)
                return fail("unknown keyword \"" + head.text + "\"");
            className = kind->className;
        }
        if (tokens.size() < 7 || tokens[1].type != Token::Type::Number || tokens[6].type != Token::Type::Text)
            return fail("expected: " + head.text + " <id> <x> <y> <width> <height> \"<text>\" [style ...]");
        // -1 is the id of controls that need none, such as most labels. The upper limit is there
        // because the id travels as a 16-bit word when the control is created.
        if (tokens[1].number < -1 || tokens[1].number > 0xFFFF)
            return fail("bad control id");
        for (size_t k = 2; k < 6; ++k)
            if (tokens[k].type != Token::Type::Number || !IsShort(tokens[k].number))
                return fail("bad control rectangle");
        DialogItemTemplate item;
        item.className = className;
        item.id = static_cast<int>(tokens[1].number);
        item.x = static_cast<short>(tokens[2].number);
        item.y = static_cast<short>(tokens[3].number);
        item.cx = static_cast<short>(tokens[4].number);
        item.cy = static_cast<short>(tokens[5].number);
        item.text = tokens[6].text;
        item.style = WS_CHILD | WS_VISIBLE | (kind ? kind->style : 0);
        size_t itemsAt = tokens.size();
        if (!ApplyWords(tokens, 7, kind ? kind->words : nullptr, kind ? kind->wordCount : 0, true, item.style,
                        item.exStyle, what, &itemsAt))
            return fail(what);
        // Without "items", itemsAt equals tokens.size() and the loop does not run.
        for (size_t k = itemsAt + 1; k < tokens.size(); ++k) {
            if (tokens[k].type != Token::Type::Text)
                return fail("entries after \"items\" are texts");
            item.entries.push_back(tokens[k].text);
        }
        t.items.push_back(std::move(item));
    }
    if (inDialog) {
        ++lineNumber;
        return fail("missing \"end\"");
    }
    out.insert(out.end(), parsed.begin(), parsed.end());
    return true;
}

bool RegisterDialogResources(const char* text, std::string* error)
{
    std::vector<DialogTemplate> parsed;
    std::string what;
    if (!ParseDialogTemplates(text, parsed, what)) {
        if (error)
            *error = what;
        return false;
    }
    // The parsing is done before the lock is taken, and all templates go in under one lock, so
    // another thread finds either none or all of this text's changes. If an id occurs twice in the
    // text, the later template wins.
    std::lock_guard<std::mutex> lock(g_registryLock);
    for (DialogTemplate& t : parsed)
        g_registry[t.id] = std::move(t);
    return true;
}

void RegisterDialogTemplate(const DialogTemplate& dialogTemplate)
{
    std::lock_guard<std::mutex> lock(g_registryLock);
    g_registry[dialogTemplate.id] = dialogTemplate;
}

// Answers a copy, so the caller may keep and change it after the lock is gone, even when the id is
// registered anew meanwhile.
std::optional<DialogTemplate> FindDialogTemplate(UINT id)
{
    std::lock_guard<std::mutex> lock(g_registryLock);
    auto it = g_registry.find(id);
    if (it == g_registry.end())
        return std::nullopt;
    return it->second;
}

std::optional<DialogTemplate> FindDialogTemplate(const char* name)
{
    // Null must be caught first, since IS_INTRESOURCE also holds for it and would look up id 0.
    if (!name)
        return std::nullopt;
    // An id packed into the pointer, as MAKEINTRESOURCE does. The value is no address and must not
    // be read as a string.
    if (IS_INTRESOURCE(name))
        return FindDialogTemplate(static_cast<UINT>(reinterpret_cast<uintptr_t>(name)));
    // "#<number>" names a numbered template.
    if (name[0] == '#' && name[1]) {
        char* end = nullptr;
        // "#101" finds id 101. "#12a" stops at the 'a' and "#70000" is over 16 bits, so both find
        // nothing, as does a plain name, because templates are registered by number.
        const unsigned long id = std::strtoul(name + 1, &end, 10);
        if (*end == 0 && id <= 0xFFFF)
            return FindDialogTemplate(static_cast<UINT>(id));
    }
    return std::nullopt;
}
