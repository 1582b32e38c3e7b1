#pragma once

#include <functional>

class QWidget;

// Creates the eleven windows once, in their fixed order; the first is the main menu.
// Those with nothing to do at start-up are built at their first use.
void CreateWindows();
// Destroys them at the end of the run.
void DestroyWindows();

// Gives every window of the program, those to come included, the program's icon, on
// Linux; a Windows window shows the executable's own icon.
void ShowProgramIcon();

// The whole run of the program: start-up, the main menu, the message loop. The
// start-up benchmark passes a hook that runs once the menu's first frame is painted.
int RunProgram(int argc, char* argv[], std::function<void(QWidget* menu)> afterFirstPaint = {});
