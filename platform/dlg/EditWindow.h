#pragma once
// Inside the dialog layer (not for the editor's code): the window procedure of edit controls over the shared
// text core; rich edit controls build on it.

#include <memory>

#include "platform/dlg/ControlWindow.h"
#include "platform/dlg/TextBox.h"

class EditWindow : public ControlWindow {
public:
    explicit EditWindow(HWND hwnd);
    ~EditWindow() override;

    LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnCreate(const CREATESTRUCT& cs) override;
    void OnFontChanged() override;
    UINT DialogCode() const override;
    // The kind of text core the style asks for.
    virtual TextBox::Kind BoxKind(DWORD style) const;
    // Whether changes of the text are told to the parent (EN_CHANGE).
    virtual bool ReportsChanges() const { return true; }

    TextBox& Box() { return *m_box; }
    // Where the client area starts in the window (the native widget's coordinates).
    POINT ClientOffset() const;

    int m_quiet { 0 };
    bool m_modified { false };

private:
    void TextChanged();

    std::unique_ptr<TextBox> m_box;
};
