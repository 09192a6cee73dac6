// Small helpers of the network screens: an edit box's text without its caret, and opening the error screen
// with its two lines and the screen it returns to.
#pragma once

#include <string>

class UIDialog;
struct UIControl;

// The edit box's text, a trailing caret "_" left out.
std::string EditText(const UIControl& edit);
// Sets the error screen's return screen, caption and message, then opens it.
void ShowNetError(UIDialog& dialog, const char* returnTo, const char* caption, const char* message);
