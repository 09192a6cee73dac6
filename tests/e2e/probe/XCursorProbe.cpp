// Prints what the X server shows as the pointer's cursor right now: its width, its height and how many
// of its pixels are not fully transparent ("16 16 75"). A hidden cursor is an empty one. Exit code 1 when
// the display or the XFIXES extension cannot be reached.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    int eventBase = 0, errorBase = 0;
    if (!XFixesQueryExtension(display, &eventBase, &errorBase))
        return 1;
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image)
        return 1;
    int opaque = 0;
    for (int i = 0; i < image->width * image->height; ++i)
        opaque += (image->pixels[i] >> 24) & 0xFF ? 1 : 0;
    std::printf("%d %d %d\n", image->width, image->height, opaque);
    XFree(image);
    XCloseDisplay(display);
    return 0;
}
