#pragma once
// What the instrument definitions and their dialogs ask of the program: its MIDI output ports, a status text, a
// message box and word that the definitions file was saved. The name manager is the program's host; it registers
// itself when it loads the definitions.

#include <string>

class IInstrMgrHostApp {
public:
    virtual ~IInstrMgrHostApp() = default;

    // The entries of the MIDI output port table, in its order.
    virtual int GetOutPortCount() const = 0;
    virtual std::string GetOutPortName(int index) const = 0;
    // The main window's status text, printf-formatted into at most 255 characters and shown at once; a null format
    // clears it.
    virtual void ShowStatus(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
    // An OK message box with the text.
    virtual void ShowMessageBox(const char* text) = 0;
    virtual void OnDefinitionsSaved() = 0;
};

// The registered host, null before the definitions are first loaded.
void SetInstrMgrHost(IInstrMgrHostApp* host);
IInstrMgrHostApp* GetInstrMgrHost();
