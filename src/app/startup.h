#pragma once

// Creates the eleven windows once, in their fixed order; the first is the main menu.
void CreateWindows();
// Destroys them at the end of the run.
void DestroyWindows();
