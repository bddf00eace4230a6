#pragma once
// Modal message boxes through SDL, and the engine's headless switch.
//
// A box blocks until the user closes it, which a run without a user must
// never do. So when the engine is headless, or there is no display to show a
// box on, the box is written to the log and to standard error instead, and
// ShowMessageBox returns at once. The same happens when SDL cannot show it.
//
// Headless is on after NSetHeadless(true) or when the environment variable
// QV_HEADLESS is "1" when a box is asked for. Tests and tools that may reach
// a box (start-up warnings, shader errors) switch it on.

enum NMessageBoxType {
    MESSAGEBOX_PLAIN = 0,  // no icon type; any value other than 1-3 acts the same
    MESSAGEBOX_ERROR = 1,
    MESSAGEBOX_WARNING = 2,
    MESSAGEBOX_INFORMATION = 3,
};

// Shows a modal box with SDL's single "OK" button and returns when it is
// closed. Nothing happens when message or title is null.
void ShowMessageBox(const char* message, const char* title, int type);

// The process-wide headless switch. Safe from any thread.
void NSetHeadless(bool headless);
// True when switched on, or when QV_HEADLESS is "1".
bool NIsHeadless();
