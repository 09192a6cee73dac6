// A small helper of the network screens: opening the error screen with its two lines and the screen it
// returns to.
#pragma once

class UIDialog;

// Sets the error screen's return screen, caption and message, then opens it.
void ShowNetError(UIDialog& dialog, const char* returnTo, const char* caption, const char* message);
