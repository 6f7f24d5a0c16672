#pragma once
// Test doubles of the palettes' neighbours: a MIDI output that records the short messages sent, an expression
// library of numbered names, a transport engine that records what it is handed, and a text editor over a rich
// edit that the text-style bar serves.

#include <cstdint>
#include <string>
#include <vector>

#include "app/CExprTools.h"
#include "edit/CTextStyleTarget.h"
#include "midi/EngineLinks.h"
#include "platform/dlg/CRichEditCtrl.h"

namespace testsupport {

struct ShortMessage {
    int16_t port;
    uint8_t status, data1, data2;
    bool operator==(const ShortMessage&) const = default;
};

// Records every short message while alive.
class RecordingMidiOutput {
public:
    RecordingMidiOutput();
    ~RecordingMidiOutput();
    RecordingMidiOutput(const RecordingMidiOutput&) = delete;
    RecordingMidiOutput& operator=(const RecordingMidiOutput&) = delete;
    std::vector<ShortMessage> sent;

private:
    ShortMessageSender m_previous;
};

// An expression library of `count` entries named "Expr 0", "Expr 1" ...; edits are counted and report a change.
class NumberedExpressions {
public:
    explicit NumberedExpressions(int count);
    ~NumberedExpressions();
    NumberedExpressions(const NumberedExpressions&) = delete;
    NumberedExpressions& operator=(const NumberedExpressions&) = delete;
    std::vector<int> edited;

private:
    ExpressionSource m_previous;
};

// A transport engine that records the punch records and commands handed to it, in a state the test sets.
class RecordingTransport {
public:
    RecordingTransport();
    ~RecordingTransport();
    RecordingTransport(const RecordingTransport&) = delete;
    RecordingTransport& operator=(const RecordingTransport&) = delete;
    int state { 0 };
    std::vector<PunchRecord> punches;
    std::vector<bool> punchOn;
    std::vector<unsigned> commands;

private:
    TransportEngine m_previous;
};

// The text editor of the text-style bar over a rich edit: its selection's character format, an alignment and an
// opacity the test sets, and the focus.
class RichEditTextTarget : public CTextStyleTarget {
public:
    explicit RichEditTextTarget(CRichEditCtrl& edit) : m_edit(edit) {}
    int GetAlignment() const override { return alignment; }
    BOOL IsOpaque() const override { return opaque; }
    void GetSelectionFontSpec(FontSpec& spec) const override;
    void SetSelectionFontSpec(const FontSpec& spec) override;
    TextSelectionFormat GetSelectionFormat() const override;
    void TakeFocus() override;

    int alignment { 0 };
    BOOL opaque { FALSE };
    int focusTaken { 0 };

private:
    CRichEditCtrl& m_edit;
};

} // namespace testsupport
