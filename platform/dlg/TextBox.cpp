/*
 * Keeps the text, selection, limit, undo and character formats of a single-line, multi-line or
 * rich text field. Until MakeWidget has made a Qt widget, text and selection live in m_text,
 * m_selStart and m_selEnd; after that the widget holds them, and the methods first ask which
 * widget there is. Positions given by callers count characters of the program's text, where a
 * multi-line edit ends its lines with two characters, so they go through ToNative and FromNative.
 * Text is ANSI outside and Unicode in the widget. Changes reach the owner through Changed, from
 * the widget's signal or directly when there is no widget.
 */
#include "platform/dlg/TextBox.h"

#include <algorithm>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include "platform/core/Ansi.h"
#include "platform/font/FontService.h"
#include "platform/gdi/GdiObjects.h"

// MakeWidget fills one of the two pointers, chosen by the kind. As QPointers they turn null when
// the widget is deleted elsewhere, so the tests on them stay meaningful.
struct TextBox::Native {
    QPointer<QLineEdit> line;
    QPointer<QTextEdit> text;
    QTextCharFormat defaultFormat; // the parts of the default character format set through SetCharFormat
    std::string defaultFace;       // the face the control's font was asked for by name
};

namespace {

// The native widget of multi-line and rich text, whose text area can be set apart from its frame.
class TextWidget : public QTextEdit {
public:
    // QAbstractScrollArea keeps setViewportMargins protected; this opens it to SetFormatRect,
    // which casts to this class. The multi-line widget must therefore be a TextWidget and not a
    // plain QTextEdit.
    void SetMargins(int left, int top, int right, int bottom) { setViewportMargins(left, top, right, bottom); }
};

QString ToQt(const std::string& ansi)
{
    return QString::fromStdString(AnsiToUtf8(ansi));
}

std::string FromQt(const QString& text)
{
    return Utf8ToAnsi(text.toStdString());
}

// Points of a character height in twips (1/20 point), and back, at the screen's 96 pixels an inch.
double TwipsToPixels(int twips)
{
    // An inch has 1440 twips, so 240 twips are 16 pixels.
    return twips * 96.0 / 1440.0;
}

int PixelsToTwips(double pixels)
{
    // One pixel is 15 twips, so 11 pixels give 165; heights that lie between two pixels cannot be
    // told apart this way.
    return static_cast<int>(std::lround(pixels * 1440.0 / 96.0));
}

QFont FontOf(HFONT handle)
{
    LOGFONT lf;
    // A null handle, or one that is not a font, leaves an all-zero description, which the lines
    // below turn into MS Sans Serif at normal weight and 11 pixels.
    if (!handle || GetObject(handle, sizeof lf, &lf) != sizeof lf)
        lf = LOGFONT {};
    QFont font(QString::fromStdString(ResolveFontFamily(lf.lfFaceName[0] ? lf.lfFaceName : "MS Sans Serif")));
    font.setWeight(QFont::Weight(lf.lfWeight <= 0 ? FW_NORMAL : std::clamp<int>(lf.lfWeight, 1, 1000)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    // The sign of the height is dropped: -13 and 13 both give 13 pixels, and 0 gives 11. QFont
    // refuses a pixel size of 0, hence the lower bound.
    font.setPixelSize(std::max(1, static_cast<int>(lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight ? lf.lfHeight : 11)));
    return font;
}

} // namespace

TextBox::TextBox(Kind kind) : m_kind(kind), m_native(std::make_unique<Native>()) {}

// Defined here because the unique_ptr can destroy a Native only where that type is complete.
TextBox::~TextBox() = default;

// Returns null when there is no QApplication, since widgets cannot exist without one; the box then
// goes on working with m_text. The caller takes over the widget, which the box only watches. The
// connected lambdas hold this, so the box has to live as long as the widget can send signals.
void* TextBox::MakeWidget(DWORD style, bool framed)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    if (m_kind == Kind::SingleLine) {
        auto* line = new QLineEdit;
        line->setFrame(framed);
        // The length limit comes before the text, so that the text taken over is cut to it.
        // QLineEdit's own limit of 32767 caps larger values.
        line->setMaxLength(std::min(m_limit, 32767));
        line->setText(ToQt(m_text));
        line->setReadOnly(m_readOnly);
        if (style & 0x0020) // ES_PASSWORD
            line->setEchoMode(QLineEdit::Password);
        line->setAlignment((style & 3) == 1 ? Qt::AlignHCenter : (style & 3) == 2 ? Qt::AlignRight : Qt::AlignLeft);
        // Connected only after the text is set, so taking over the existing text is not reported
        // as a change.
        QObject::connect(line, &QLineEdit::textChanged, [this] { Changed(); });
        m_native->line = line;
        return line;
    }
    auto* edit = new TextWidget;
    edit->setAcceptRichText(false);
    edit->setFrameStyle(framed ? (QFrame::StyledPanel | QFrame::Sunken) : QFrame::NoFrame);
    edit->document()->setDocumentMargin(1);
    edit->setReadOnly(m_readOnly);
    // Without automatic horizontal scrolling the lines wrap at the field's width.
    edit->setLineWrapMode((style & 0x0080) && m_kind == Kind::MultiLine ? QTextEdit::NoWrap : QTextEdit::WidgetWidth);
    edit->setHorizontalScrollBarPolicy((style & 0x00100000) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    edit->setVerticalScrollBarPolicy((style & 0x00200000) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Has to be set before the SetText below, which decides by this pointer whether the text goes
    // into the widget or into m_text.
    m_native->text = edit;
    const std::string text = m_text;
    {
        // Filling the widget with the text it takes over is not an edit, so neither the widget nor
        // its document may signal it.
        QSignalBlocker block(edit);
        QSignalBlocker blockDocument(edit->document());
        SetText(text);
    }
    QObject::connect(edit, &QTextEdit::textChanged, [this] { Changed(); });
    // The height goes out rounded up to whole pixels, so that an owner who sizes the field by it
    // does not cut off the last line.
    QObject::connect(edit->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
                     [this](const QSizeF& size) {
                         if (m_onHeight)
                             m_onHeight(static_cast<int>(std::ceil(size.height())));
                     });
    return edit;
}

void TextBox::SetFont(HFONT font)
{
    LOGFONT lf;
    // The face is remembered as it was asked for, because the widget's font has the installed
    // family in its place. FormatFrom gives this name back for text without a face of its own.
    if (font && GetObject(font, sizeof lf, &lf) == sizeof lf)
        m_native->defaultFace = lf.lfFaceName;
    QFont f = FontOf(font);
    if (m_native->line)
        m_native->line->setFont(f);
    if (m_native->text) {
        m_native->text->setFont(f);
        // The document's default font is what GetCharFormat fills missing properties from, so it
        // has to follow the widget's font.
        m_native->text->document()->setDefaultFont(f);
    }
}

void TextBox::Changed()
{
    if (m_onChange)
        m_onChange();
}

// ---------------------------------------------------------------------------------------------------------
// Positions: the program's index (lines ended by "\r\n" in a multi-line edit) and the widget's.

int TextBox::ToNative(int index) const
{
    // Rich text ends a line with a single character, just as the widget does, so only the
    // multi-line kind needs converting.
    if (m_kind != Kind::MultiLine || !m_native->text)
        return index;
    QTextDocument* doc = m_native->text->document();
    int win = 0;
    // Each block is walked with its length in the program's count, two more than its text. In
    // "ab\r\ncd" index 4, the "c", is widget position 3, and index 3, between "\r" and "\n",
    // becomes position 2. An index past the end gives the end of the last block.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const int length = b.length() - 1; // without the paragraph mark
        if (index <= win + length)
            return b.position() + (index - win);
        if (!b.next().isValid())
            return b.position() + length;
        if (index < win + length + 2)
            return b.position() + length; // inside the "\r\n": at the line's end
        win += length + 2;
    }
    return 0;
}

int TextBox::FromNative(int position) const
{
    if (m_kind != Kind::MultiLine || !m_native->text)
        return position;
    QTextDocument* doc = m_native->text->document();
    // The reverse of ToNative: in "ab\r\ncd" position 3 lies in block 1 and becomes index 4. A
    // position outside the document counts as the end of the text.
    QTextBlock b = doc->findBlock(position);
    if (!b.isValid())
        return Length();
    return position + b.blockNumber(); // one more character for each earlier line end
}

// ---------------------------------------------------------------------------------------------------------
// Text and selection

std::string TextBox::Text() const
{
    if (m_native->line)
        return FromQt(m_native->line->text());
    if (m_native->text) {
        std::string out;
        // These line ends must match what Length and the position conversions count, or an index
        // would point at the wrong character of this string.
        const char* lineEnd = m_kind == Kind::Rich ? "\r" : "\r\n";
        for (QTextBlock b = m_native->text->document()->begin(); b.isValid(); b = b.next()) {
            if (b != m_native->text->document()->begin())
                out += lineEnd;
            out += FromQt(b.text());
        }
        return out;
    }
    return m_text;
}

int TextBox::Length() const
{
    if (m_native->line)
        return static_cast<int>(m_native->line->text().size());
    if (m_native->text) {
        QTextDocument* doc = m_native->text->document();
        // Qt counts a paragraph mark after the last block as well, which is not part of the text.
        // For "ab\r\ncd" it counts 6, so 5 are left, and the one line break adds 1 for its second
        // character, giving 6.
        const int chars = doc->characterCount() - 1;
        return m_kind == Kind::MultiLine ? chars + doc->blockCount() - 1 : chars;
    }
    return static_cast<int>(m_text.size());
}

void TextBox::SetText(const std::string& text)
{
    // The limit counts the incoming characters, with "\r\n" as two, before the line ends are
    // converted.
    std::string limited = text.substr(0, static_cast<size_t>(std::max(0, m_limit)));
    if (m_native->line) {
        m_native->line->setText(ToQt(limited));
        return;
    }
    if (m_native->text) {
        // Line ends: "\r\n", and lone "\r" or "\n", all become the widget's paragraph marks.
        QString q;
        for (size_t i = 0; i < limited.size(); ++i) {
            char c = limited[i];
            if (c == '\r' || c == '\n') {
                if (c == '\r' && i + 1 < limited.size() && limited[i + 1] == '\n')
                    ++i;
                q += QChar('\n');
            } else {
                const char32_t cp = AnsiToUnicode(c);
                q += QString::fromUcs4(&cp, 1);
            }
        }
        QTextCursor cursor(m_native->text->document());
        cursor.beginEditBlock();
        cursor.select(QTextCursor::Document);
        cursor.insertText(q);
        cursor.endEditBlock();
        // New text starts with the caret at the top, unmodified and with nothing to undo, so that
        // Undo cannot bring the previous text back.
        cursor.setPosition(0);
        m_native->text->setTextCursor(cursor);
        m_native->text->document()->setModified(false);
        m_native->text->document()->clearUndoRedoStacks();
        return;
    }
    m_text = limited;
    // The old selection could lie past the end of the new text. No widget signals this change, so
    // it is reported directly.
    m_selStart = m_selEnd = 0;
    Changed();
}

void TextBox::GetSel(int& start, int& end) const
{
    if (m_native->line) {
        QLineEdit* e = m_native->line;
        // Without a selection both ends are the caret's position, which is how callers tell the
        // two cases apart.
        if (e->hasSelectedText()) {
            start = e->selectionStart();
            end = e->selectionEnd();
        } else {
            start = end = e->cursorPosition();
        }
        return;
    }
    if (m_native->text) {
        QTextCursor c = m_native->text->textCursor();
        start = FromNative(c.selectionStart());
        end = FromNative(c.selectionEnd());
        return;
    }
    // SetSel may have stored the ends in reverse; callers get them in order and rely on end -
    // start not being negative.
    start = std::min(m_selStart, m_selEnd);
    end = std::max(m_selStart, m_selEnd);
}

void TextBox::SetSel(int start, int end)
{
    const int length = Length();
    // A negative start drops the selection and leaves the caret at its end. A negative end, or one
    // that is too large, means the end of the text, so 0 and -1 select everything.
    if (start < 0) {
        int s = 0, e = 0;
        GetSel(s, e);
        start = end = e;
    }
    if (end < 0 || end > length)
        end = length;
    start = std::clamp(start, 0, length);
    if (m_native->line) {
        m_native->line->setSelection(start, end - start);
        if (start == end)
            m_native->line->setCursorPosition(end);
        return;
    }
    if (m_native->text) {
        QTextCursor c = m_native->text->textCursor();
        // The first call places the anchor and the second moves only the caret, so a start behind
        // the end selects backwards.
        c.setPosition(ToNative(start));
        c.setPosition(ToNative(end), QTextCursor::KeepAnchor);
        m_native->text->setTextCursor(c);
        return;
    }
    m_selStart = start;
    m_selEnd = end;
}

std::string TextBox::SelectedText() const
{
    int s = 0, e = 0;
    GetSel(s, e);
    return Text().substr(static_cast<size_t>(s), static_cast<size_t>(e - s));
}

void TextBox::ReplaceSel(const std::string& text, bool canUndo)
{
    int s = 0, e = 0;
    GetSel(s, e);
    // The selected characters make room for the new ones: with a limit of 10, a text of 8 and 3
    // selected, 10 - (8 - 3) = 5 characters fit, and the rest of the text is dropped silently.
    const int room = std::max(0, m_limit - (Length() - (e - s)));
    std::string piece = text.substr(0, static_cast<size_t>(room));
    if (m_native->line) {
        QLineEdit* line = m_native->line;
        line->setSelection(s, e - s);
        line->insert(ToQt(piece));
        if (!canUndo) {
            // A replacement that cannot be undone leaves no undo step behind.
            const QString now = line->text();
            const int caret = line->cursorPosition();
            // QLineEdit's setText clears the undo history but moves the caret to the end, so the
            // caret is put back. The insertion above has already been reported, and the blocked
            // signals keep the same text from being reported twice.
            QSignalBlocker block(line);
            line->setText(now);
            line->setCursorPosition(caret);
        }
        return;
    }
    if (m_native->text) {
        QString q;
        for (size_t i = 0; i < piece.size(); ++i) {
            char c = piece[i];
            if (c == '\r' || c == '\n') {
                if (c == '\r' && i + 1 < piece.size() && piece[i + 1] == '\n')
                    ++i;
                q += QChar::ParagraphSeparator;
            } else {
                const char32_t cp = AnsiToUnicode(c);
                q += QString::fromUcs4(&cp, 1);
            }
        }
        QTextCursor c = m_native->text->textCursor();
        QTextDocument* doc = m_native->text->document();
        const bool undo = doc->isUndoRedoEnabled();
        // Switching undo off also clears the steps recorded before, so the earlier history goes
        // with it. The former setting is restored after the insertion.
        if (!canUndo)
            doc->setUndoRedoEnabled(false);
        c.beginEditBlock();
        c.insertText(q);
        c.endEditBlock();
        if (!canUndo)
            doc->setUndoRedoEnabled(undo);
        // textCursor() hands out a copy, so the caret moves in the widget only when the cursor is
        // set back.
        m_native->text->setTextCursor(c);
        return;
    }
    m_text.replace(static_cast<size_t>(s), static_cast<size_t>(e - s), piece);
    m_selStart = m_selEnd = s + static_cast<int>(piece.size());
    Changed();
}

void TextBox::SetLimit(int maxChars)
{
    // Zero or less lifts the limit by setting the largest length the box counts with. A line edit
    // still stops at 32767.
    m_limit = maxChars <= 0 ? 0x7FFFFFFE : maxChars;
    if (m_native->line)
        m_native->line->setMaxLength(std::min(m_limit, 32767));
}

void TextBox::SetReadOnly(bool readOnly)
{
    // Remembered so that MakeWidget can pass it to a widget made later. It stops the user's
    // editing as well as Cut, Paste and Clear; SetText and ReplaceSel do not ask it, so the
    // program can still change the text.
    m_readOnly = readOnly;
    if (m_native->line)
        m_native->line->setReadOnly(readOnly);
    if (m_native->text)
        m_native->text->setReadOnly(readOnly);
}

// ---------------------------------------------------------------------------------------------------------
// Undo and the clipboard

bool TextBox::CanUndo() const
{
    // Only the widgets keep a history, so without one there is nothing to undo or redo.
    if (m_native->line)
        return m_native->line->isUndoAvailable();
    if (m_native->text)
        return m_native->text->document()->isUndoAvailable();
    return false;
}

bool TextBox::Undo()
{
    if (!CanUndo())
        return false;
    if (m_native->line)
        m_native->line->undo();
    else if (m_native->text)
        m_native->text->undo();
    return true;
}

bool TextBox::CanRedo() const
{
    if (m_native->line)
        return m_native->line->isRedoAvailable();
    if (m_native->text)
        return m_native->text->document()->isRedoAvailable();
    return false;
}

bool TextBox::Redo()
{
    if (!CanRedo())
        return false;
    if (m_native->line)
        m_native->line->redo();
    else if (m_native->text)
        m_native->text->redo();
    return true;
}

void TextBox::EmptyUndo()
{
    if (m_native->line) {
        QLineEdit* line = m_native->line;
        // QLineEdit has no call to drop its history, but setting the same text again does so. That
        // loses the selection, which is read before and restored after, and the blocked signals
        // keep it from looking like a change.
        int s = 0, e = 0;
        GetSel(s, e);
        QSignalBlocker block(line);
        line->setText(line->text());
        SetSel(s, e);
    }
    if (m_native->text)
        m_native->text->document()->clearUndoRedoStacks();
}

void TextBox::Copy()
{
    const std::string selected = SelectedText();
    // An empty selection leaves the clipboard as it was.
    if (selected.empty())
        return;
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        std::string text = selected;
        // Rich text separates its lines with a lone "\r", which other programs may not take for a
        // line end, so "a\rb" is copied as "a\r\nb".
        if (m_kind == Kind::Rich) {
            std::string crlf;
            for (char c : text)
                crlf += c == '\r' ? std::string("\r\n") : std::string(1, c);
            text = crlf;
        }
        clipboard->setText(ToQt(text));
    }
}

void TextBox::Cut()
{
    if (m_readOnly)
        return;
    // Copy has to run first, since Clear removes the selection it reads.
    Copy();
    Clear();
}

void TextBox::Paste()
{
    if (m_readOnly)
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    std::string text = FromQt(clipboard->text());
    if (m_kind == Kind::SingleLine) {
        // A single line takes the clipboard's first line.
        const size_t end = text.find_first_of("\r\n");
        if (end != std::string::npos)
            text.resize(end);
    }
    // Replaces the selection, or inserts at the caret, as a step that can be undone; the length
    // limit is applied in there.
    ReplaceSel(text, true);
}

void TextBox::Clear()
{
    if (m_readOnly)
        return;
    int s = 0, e = 0;
    GetSel(s, e);
    // Only selected text is removed; with a mere caret the text stays as it is.
    if (s != e)
        ReplaceSel("", true);
}

bool TextBox::CanPaste() const
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data && data->hasText() && !m_readOnly;
}

// ---------------------------------------------------------------------------------------------------------
// Lines and positions

namespace {

// Lays the document out at least up to the block, so that its lines can be asked for.
void EnsureLayout(QTextDocument* doc, const QTextBlock& block)
{
    doc->documentLayout()->blockBoundingRect(block);
}

} // namespace

int TextBox::LineCount() const
{
    if (!m_native->text) {
        if (m_kind == Kind::SingleLine)
            return 1;
        int lines = 1;
        // A "\r\n" is counted at its "\n" alone, while a lone "\r" or "\n" counts by itself:
        // "a\r\nb\rc" has three lines.
        for (size_t i = 0; i < m_text.size(); ++i)
            if (m_text[i] == '\n' || (m_text[i] == '\r' && (i + 1 >= m_text.size() || m_text[i + 1] != '\n')))
                ++lines;
        return lines;
    }
    QTextDocument* doc = m_native->text->document();
    int lines = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        EnsureLayout(doc, b);
        // Lines are those on display, so a wrapped paragraph counts once for each row. A block
        // that reports no rows still takes up one.
        lines += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
    }
    return lines;
}

int TextBox::LineIndex(int line) const
{
    // A negative line means the one where the selection starts.
    if (line < 0)
        line = LineFromChar(-1);
    if (!m_native->text) {
        if (line == 0)
            return 0;
        int current = 0;
        for (size_t i = 0; i < m_text.size(); ++i) {
            if (m_text[i] == '\r' && i + 1 < m_text.size() && m_text[i + 1] == '\n')
                ++i;
            else if (m_text[i] != '\n' && m_text[i] != '\r')
                continue;
            if (++current == line)
                return static_cast<int>(i + 1);
        }
        return -1;
    }
    QTextDocument* doc = m_native->text->document();
    int current = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        EnsureLayout(doc, b);
        const int count = std::max(1, b.layout() ? b.layout()->lineCount() : 1);
        if (line < current + count) {
            int start = 0;
            if (b.layout() && b.layout()->lineCount() > 0)
                start = b.layout()->lineAt(line - current).textStart();
            return FromNative(b.position() + start);
        }
        current += count;
    }
    return -1;
}

int TextBox::LineFromChar(int index) const
{
    if (index < 0) {
        int s = 0, e = 0;
        GetSel(s, e);
        index = s;
    }
    if (!m_native->text) {
        if (m_kind == Kind::SingleLine)
            return 0;
        int line = 0;
        for (int i = 0; i < index && i < static_cast<int>(m_text.size()); ++i) {
            if (m_text[i] == '\r' && i + 1 < static_cast<int>(m_text.size()) && m_text[i + 1] == '\n') {
                if (i + 1 < index)
                    ++line;
                ++i;
            } else if (m_text[i] == '\n' || m_text[i] == '\r') {
                ++line;
            }
        }
        return line;
    }
    QTextDocument* doc = m_native->text->document();
    const int position = ToNative(std::min(index, Length()));
    int line = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        EnsureLayout(doc, b);
        QTextLayout* layout = b.layout();
        const int count = std::max(1, layout ? layout->lineCount() : 1);
        // A block's length includes its paragraph mark, so a position at the end of its text still
        // falls into it. The last block takes whatever is left.
        if (position < b.position() + b.length() || !b.next().isValid()) {
            if (layout && layout->lineCount() > 0) {
                QTextLine l = layout->lineForTextPosition(std::min(position - b.position(), b.length() - 1));
                return line + (l.isValid() ? l.lineNumber() : count - 1);
            }
            return line;
        }
        line += count;
    }
    return std::max(0, line - 1);
}

int TextBox::LineLength(int index) const
{
    if (m_kind == Kind::SingleLine)
        return Length();
    // The index is a character's, not a line number. For the negative case, take "hello\r\nworld"
    // with 2 to 9 selected: 2 characters stand before the selection, and 7 + 5 - 9 = 3 after it,
    // so the answer is 5.
    if (index < 0) {
        // The unselected characters of the lines the selection touches.
        int s = 0, e = 0;
        GetSel(s, e);
        const int first = LineFromChar(s), last = LineFromChar(e);
        const int firstStart = LineIndex(first);
        const int lastStart = LineIndex(last);
        return (s - firstStart) + (lastStart + LineLength(lastStart) - e);
    }
    const int line = LineFromChar(index);
    const int start = LineIndex(line);
    // LineIndex gives -1 after the last line, whose end is then the end of the text. A wrapped row
    // has no end mark, so nothing is taken off it below.
    const int next = LineIndex(line + 1);
    std::string text = Text();
    int end = next < 0 ? static_cast<int>(text.size()) : next;
    // Without the line's end mark.
    while (end > start && (text[static_cast<size_t>(end - 1)] == '\n' || text[static_cast<size_t>(end - 1)] == '\r'))
        --end;
    return std::max(0, end - start);
}

std::string TextBox::Line(int line) const
{
    const int start = LineIndex(line);
    // A line past the last is returned as an empty string, the same as an empty line.
    if (start < 0)
        return std::string();
    return Text().substr(static_cast<size_t>(start), static_cast<size_t>(LineLength(start)));
}

int TextBox::FirstVisibleLine() const
{
    if (!m_native->text)
        return 0;
    QTextEdit* edit = m_native->text;
    const QPointF top(0, edit->verticalScrollBar()->value());
    // The scroll position is the document's height at the top edge of the view. The nearest
    // character there is looked up and turned into a line number, so wrapped rows count here too.
    int position = edit->document()->documentLayout()->hitTest(top, Qt::FuzzyHit);
    return position < 0 ? 0 : LineFromChar(FromNative(position));
}

bool TextBox::PosFromChar(int index, POINT& point) const
{
    if (m_native->line) {
        QLineEdit* line = m_native->line;
        const QRect inner = line->contentsRect();
        QFontMetricsF m(line->font());
        const double x = m.horizontalAdvance(line->text().left(std::clamp(index, 0, Length())));
        // Worked out from the font: the width of the text before the index plus 2 pixels for the
        // field's inner margin, with the line centred vertically.
        point = POINT { inner.left() + 2 + static_cast<LONG>(x),
                        inner.top() + (inner.height() - line->fontMetrics().height()) / 2 };
        return true;
    }
    if (!m_native->text)
        return false;
    QTextEdit* edit = m_native->text;
    QTextDocument* doc = edit->document();
    const int position = ToNative(std::clamp(index, 0, Length()));
    QTextBlock b = doc->findBlock(position);
    if (!b.isValid())
        b = doc->lastBlock();
    EnsureLayout(doc, b);
    const QRectF blockRect = doc->documentLayout()->blockBoundingRect(b);
    QTextLayout* layout = b.layout();
    double x = 0, y = 0;
    if (layout && layout->lineCount() > 0) {
        // Past the rows' text the last row is used, so an index at the very end still gets a
        // point.
        QTextLine l = layout->lineForTextPosition(std::min(position - b.position(), b.length() - 1));
        if (!l.isValid())
            l = layout->lineAt(layout->lineCount() - 1);
        x = l.cursorToX(position - b.position());
        y = l.y();
    }
    const QPoint origin = edit->viewport()->geometry().topLeft();
    // From the document to the widget: the view's origin is added and the scrolling taken off. A
    // height of 100 in the document, scrolled by 60 with the view starting at 2, is at 42.
    // CharFromPos does the same in reverse.
    point =
        POINT { static_cast<LONG>(std::floor(blockRect.left() + x)) + origin.x() - edit->horizontalScrollBar()->value(),
                static_cast<LONG>(std::floor(blockRect.top() + y)) + origin.y() - edit->verticalScrollBar()->value() };
    return true;
}

int TextBox::CharFromPos(POINT point) const
{
    if (m_native->line)
        return m_native->line->cursorPositionAt(QPoint(point.x, point.y));
    if (!m_native->text)
        return 0;
    QTextEdit* edit = m_native->text;
    const QPoint origin = edit->viewport()->geometry().topLeft();
    const QPointF doc(point.x - origin.x() + edit->horizontalScrollBar()->value(),
                      point.y - origin.y() + edit->verticalScrollBar()->value());
    // The fuzzy test takes the nearest character for a point beside the text. If none is found,
    // the answer is the end of the text.
    const int position = edit->document()->documentLayout()->hitTest(doc, Qt::FuzzyHit);
    return position < 0 ? Length() : FromNative(position);
}

void TextBox::SetFormatRect(const RECT* rect)
{
    // Kept even without a multi-line widget, since FormatRect gives back the rectangle exactly as
    // it was set.
    m_hasFormatRect = rect != nullptr;
    if (rect)
        m_formatRect = *rect;
    auto* edit = static_cast<TextWidget*>(m_native->text.data());
    if (!edit)
        return;
    if (!rect) {
        edit->SetMargins(0, 0, 0, 0);
        return;
    }
    // The margins put the text area on the rectangle inside the widget's frame.
    const QRect inner = edit->contentsRect();
    // Each margin is the distance from the frame's inside to the rectangle, and a rectangle
    // reaching beyond it gives 0. With right() 197 and a rectangle ending at 190, the right margin
    // is 197 + 1 - 190 = 8.
    edit->SetMargins(std::max<int>(0, rect->left - inner.left()), std::max<int>(0, rect->top - inner.top()),
                     std::max<int>(0, inner.right() + 1 - rect->right),
                     std::max<int>(0, inner.bottom() + 1 - rect->bottom));
}

RECT TextBox::FormatRect() const
{
    if (m_hasFormatRect)
        return m_formatRect;
    if (m_native->text) {
        const QRect r = m_native->text->viewport()->geometry();
        return RECT { r.left(), r.top(), r.right() + 1, r.bottom() + 1 };
    }
    if (m_native->line) {
        const QRect r = m_native->line->contentsRect();
        return RECT { r.left(), r.top(), r.right() + 1, r.bottom() + 1 };
    }
    return RECT {};
}

// ---------------------------------------------------------------------------------------------------------
// Rich text formats

namespace {

// The height a format was given in twips, kept with it so that it reads back exactly as it was given.
constexpr int kTwipsProperty = QTextFormat::UserProperty + 1;

TextBox::CharFormat FormatFrom(const QTextCharFormat& f, const QFont& fallback, const std::string& defaultFace)
{
    TextBox::CharFormat out;
    // Properties the format does not set itself are filled in from the fallback font.
    const QFont font = f.font().resolve(fallback);
    QStringList families = f.fontFamilies().toStringList();
    // Text without a face of its own is in the control's font, named as it was asked for.
    out.face = !families.isEmpty()    ? FromQt(families.first())
               : !defaultFace.empty() ? defaultFace
                                      : FromQt(font.family());
    // A font set in points has no pixel size, so it is converted at 72 points an inch: 9 points
    // are 12 pixels.
    const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
    // The stored height wins because the pixel size is rounded: 200 twips are drawn at 13 pixels,
    // which would read back as 195.
    out.heightTwips = f.hasProperty(kTwipsProperty) ? f.intProperty(kTwipsProperty) : PixelsToTwips(pixels);
    out.bold = font.weight() >= QFont::DemiBold;
    out.italic = font.italic();
    out.underline = font.underline();
    out.strikeOut = font.strikeOut();
    const QColor c = f.foreground().color();
    out.color = f.hasProperty(QTextFormat::ForegroundBrush)
                    ? RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()))
                    : 0;
    return out;
}

// A face name as asked for is kept as the family the widget reports, so that reading it back gives the same name;
// the font it draws with is the installed family that stands for it.
void ApplyFormat(QTextCharFormat& f, const TextBox::CharFormat& format, UINT parts)
{
    // The bits of parts are 1 face, 2 height, 4 bold, 8 italic, 16 underline, 32 strike-out and 64
    // colour. Differences and SetCharFormat use the same bits, so a new one has to be added in all
    // three.
    if (parts & 1) {
        f.setFontFamilies({ ToQt(format.face), QString::fromStdString(ResolveFontFamily(format.face.c_str())) });
    }
    if (parts & 2) {
        QFont font = f.font();
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(TwipsToPixels(format.heightTwips)))));
        // Only properties set on the font are taken over; without this flag the height alone would
        // also fix the face, weight and slant.
        f.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
        f.setProperty(kTwipsProperty, format.heightTwips);
    }
    if (parts & 4)
        f.setFontWeight(format.bold ? QFont::Bold : QFont::Normal);
    if (parts & 8)
        f.setFontItalic(format.italic);
    if (parts & 16)
        f.setFontUnderline(format.underline);
    if (parts & 32)
        f.setFontStrikeOut(format.strikeOut);
    if (parts & 64)
        f.setForeground(QColor(GetRValue(format.color), GetGValue(format.color), GetBValue(format.color)));
}

// Returns the bits of the parts that differ, numbered as in ApplyFormat: formats apart in bold and
// colour give 4 + 64 = 68, and 0 means they are equal.
UINT Differences(const TextBox::CharFormat& a, const TextBox::CharFormat& b)
{
    UINT d = 0;
    if (a.face != b.face)
        d |= 1;
    if (a.heightTwips != b.heightTwips)
        d |= 2;
    if (a.bold != b.bold)
        d |= 4;
    if (a.italic != b.italic)
        d |= 8;
    if (a.underline != b.underline)
        d |= 16;
    if (a.strikeOut != b.strikeOut)
        d |= 32;
    if (a.color != b.color)
        d |= 64;
    return d;
}

} // namespace

TextBox::CharFormat TextBox::GetCharFormat(bool selection, UINT* consistent) const
{
    // All seven parts count as consistent until the loop over the selection finds a difference, so
    // a default format or a single character reports 0x7F.
    if (consistent)
        *consistent = 0x7F;
    QTextEdit* edit = m_native->text;
    if (!edit)
        return CharFormat {};
    QTextDocument* doc = edit->document();
    const QFont base = doc->defaultFont();
    if (!selection)
        return FormatFrom(m_native->defaultFormat, base, m_native->defaultFace);
    QTextCursor c = edit->textCursor();
    const int start = c.selectionStart(), end = c.selectionEnd();
    // The format of the first selected character: the cursor's format just after it.
    QTextCursor probe(doc);
    probe.setPosition(start == end ? start : start + 1);
    // A caret at the very start has no character before it, so the first character's format stands
    // in, if there is one.
    if (start == end && start == 0 && doc->characterCount() > 1)
        probe.setPosition(1);
    CharFormat first =
        FormatFrom(start == end && start != 0 ? c.charFormat() : probe.charFormat(), base, m_native->defaultFace);
    if (consistent && end > start + 1) {
        UINT differs = 0;
        // A cursor's format is that of the character before it. For a selection from 3 to 6 the
        // first character was read at 4, so 5 and 6 are left to compare.
        for (int p = start + 2; p <= end; ++p) {
            probe.setPosition(p);
            differs |= Differences(first, FormatFrom(probe.charFormat(), base, m_native->defaultFace));
        }
        *consistent = 0x7F & ~differs;
    }
    return first;
}

void TextBox::SetCharFormat(bool selection, const CharFormat& format, UINT parts)
{
    QTextEdit* edit = m_native->text;
    if (!edit)
        return;
    QTextCharFormat f;
    ApplyFormat(f, format, parts);
    if (!selection) {
        QTextCharFormat all;
        ApplyFormat(all, format, parts);
        // Merging keeps the parts set by earlier calls, so the default format builds up over
        // several calls.
        m_native->defaultFormat.merge(all);
        // The default format is that of text typed where no other format applies, and of an empty field.
        QFont font = edit->document()->defaultFont();
        if (parts & 1)
            font.setFamily(QString::fromStdString(ResolveFontFamily(format.face.c_str())));
        if (parts & 2)
            font.setPixelSize(std::max(1, static_cast<int>(std::lround(TwipsToPixels(format.heightTwips)))));
        if (parts & 4)
            font.setBold(format.bold);
        if (parts & 8)
            font.setItalic(format.italic);
        if (parts & 16)
            font.setUnderline(format.underline);
        edit->document()->setDefaultFont(font);
        // The default font carries no colour, and an empty field has no text to format, so the
        // whole format is also set for what will be typed next.
        if (edit->document()->isEmpty())
            edit->mergeCurrentCharFormat(all);
        return;
    }
    // With a selection this changes the selected text, and only in the parts named; with a mere
    // caret it applies to text typed there next.
    edit->mergeCurrentCharFormat(f);
}

int TextBox::Alignment() const
{
    QTextEdit* edit = m_native->text;
    if (!edit)
        return 1;
    const Qt::Alignment a = edit->alignment();
    // The answers are 1 left, 2 right and 3 centred. SetAlignment takes the same numbers and
    // treats any other as left.
    return (a & Qt::AlignHCenter) ? 3 : (a & Qt::AlignRight) ? 2 : 1;
}

void TextBox::SetAlignment(int alignment)
{
    if (QTextEdit* edit = m_native->text)
        edit->setAlignment(alignment == 3 ? Qt::AlignHCenter : alignment == 2 ? Qt::AlignRight : Qt::AlignLeft);
}

int TextBox::ContentHeight() const
{
    QTextEdit* edit = m_native->text;
    if (!edit)
        return 0;
    QTextDocument* doc = edit->document();
    // The document is laid out step by step, so its size is complete only once the last block has
    // been reached.
    EnsureLayout(doc, doc->lastBlock());
    return static_cast<int>(std::ceil(doc->documentLayout()->documentSize().height()));
}
