#pragma once

#include <functional>
#include <memory>

class QWidget;

namespace mirtal {
class MapWindow;
}

// Creates the eleven windows once, in their fixed order; the first is the main menu.
// Those with nothing to do at start-up are built at their first use.
void CreateWindows();
// The computed map's window, handed the emission window's last complete pass through the
// application, so that neither window knows the other.
std::unique_ptr<mirtal::MapWindow> MakeMapWindow();

// Destroys them at the end of the run.
void DestroyWindows();

// Gives every window of the program, those to come included, the program's icon, on
// Linux; a Windows window shows the executable's own icon.
void ShowProgramIcon();

// The whole run of the program: start-up, the main menu, the message loop. The
// start-up benchmark passes a hook that runs once the menu's first frame is painted.
int RunProgram(int argc, char* argv[], std::function<void(QWidget* menu)> afterFirstPaint = {});
