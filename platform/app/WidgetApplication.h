#pragma once
// The application object of a windowed run: the GUI application with its widgets' part (styles, palettes). Kept
// apart because the widget library is loaded for windowed runs only.

class QGuiApplication;

QGuiApplication* MakeWidgetApplication(int& argc, char** argv);
