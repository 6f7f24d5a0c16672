#pragma once
// The splash window: a borderless picture shown while the program starts, read from "bvsplash.dib" beside the
// program, kept up for a minimum time and taken down when start-up ends. One at a time.

#include <string>

#include "platform/app/CWnd.h"

class CSplashWnd : public CWnd {
public:
    static constexpr const char* kPictureFile = "bvsplash.dib";
    static constexpr DWORD kStartupTime = 2500; // ms the splash stays up at least during start-up

    // Loads the picture from the file; the window is not made when it cannot be read.
    explicit CSplashWnd(std::string picturePath) : m_picturePath(std::move(picturePath)) {}

    int OnCreate(LPCREATESTRUCT cs) override;
    void OnPaint() override;
    void OnDestroy() override;

    HBITMAP GetPicture() const { return m_picture; }

private:
    std::string m_picturePath;
    HBITMAP m_picture { nullptr };
};

// Shows the splash picture of the program's folder, to stay up at least minimumMs; TRUE when a splash is up.
// Nothing shows on a display of fewer than 256 colours or without the picture file.
BOOL ShowSplash(DWORD minimumMs);
// The same with the picture read from the given file.
BOOL ShowSplashFrom(const std::string& picturePath, DWORD minimumMs);
// Takes the splash down, at once or after waiting out its minimum time; then the main window (when there is one)
// has the keyboard focus.
void HideSplash(BOOL immediately);
void SetSplashTopmost(BOOL topmost);
// The splash window that is up, or null.
CSplashWnd* GetSplashWnd();
// The path of the splash picture beside the running program.
std::string SplashPicturePath();
