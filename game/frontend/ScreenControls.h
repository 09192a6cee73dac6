// Small pieces the front-end screens share: captions, visibility, opening another screen, the paged list
// arrows.
#pragma once

class UIDialog;
struct UIControl;

// Sets the caption of a control; a control without a caption (no Text in its file) is skipped, logged.
void SetCaption(UIDialog& dialog, const char* control, const char* text);
void SetCaptionf(UIDialog& dialog, const char* control, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void ShowControl(UIDialog& dialog, const char* control, bool visible);
// Opens the named screen (the active dialog is replaced).
void OpenScreen(UIDialog& dialog, const char* name);
// Opens ErrorMsg with its two lines; its OK leads to the screen named returnTo.
void ShowErrorMessage(UIDialog& dialog, const char* returnTo, const char* line1, const char* line2);

// The up arrow shows while the list's first shown row is above 0, the down arrow while rows remain below
// the shown ones.
void RefreshListArrows(UIDialog& dialog, UIControl* list, const char* up, const char* down);
// First shown row -= rows shown, not below 0.
void PageListUp(UIControl* list);
// First shown row += rows shown, unless that passes the last row.
void PageListDown(UIControl* list);
