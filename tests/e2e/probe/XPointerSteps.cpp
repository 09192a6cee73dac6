// Moves the pointer in steps, each from the centre of a window and left where it was moved until the program
// that owns the window has put it back (korvane centres the pointer each frame, after reading the move), or
// a time limit has passed, when it is put back here. One run makes every step of a cursor's way, where a
// command-line tool would be started two or more times a step.
//   x_pointer_steps <window> <centre x> <centre y> <limit ms> [<dx> <dy>]...
// The window's id (decimal or 0x hexadecimal, as xdotool gives it), its centre in its own coordinates, the
// time limit of each step and the steps' moves from the centre. Prints "read" or "unread" a line for each
// step (a step of no move is unread). Exit code 1 when the display cannot be reached, 2 for bad arguments.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// The pointer's place on the root window; false when it is on another screen.
bool PointerPlace(Display* display, Window window, int& x, int& y) {
    Window root = 0, child = 0;
    int windowX = 0, windowY = 0;
    unsigned mask = 0;
    return XQueryPointer(display, window, &root, &child, &x, &y, &windowX, &windowY, &mask) != 0;
}

// Moves the pointer to (x, y) of the window.
void MoveTo(Display* display, Window window, int x, int y) {
    XWarpPointer(display, None, window, 0, 0, 0, 0, x, y);
    XSync(display, False);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5 || (argc - 5) % 2 != 0)
        return 2;
    char* end = nullptr;
    const Window window = std::strtoul(argv[1], &end, 0);
    if (!end || *end != '\0' || window == 0)
        return 2;
    const int centreX = std::atoi(argv[2]), centreY = std::atoi(argv[3]);
    const auto limit = std::chrono::milliseconds(std::atoi(argv[4]));
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    const Window root = DefaultRootWindow(display);
    for (int i = 5; i + 1 < argc; i += 2) {
        const int dx = std::atoi(argv[i]), dy = std::atoi(argv[i + 1]);
        bool read = false;
        if (dx != 0 || dy != 0) {
            // The place the move leaves the pointer at, on the root window: the step is read once the pointer
            // is anywhere else.
            int movedX = 0, movedY = 0;
            Window child = 0;
            XTranslateCoordinates(display, window, root, centreX + dx, centreY + dy, &movedX, &movedY,
                                  &child);
            MoveTo(display, window, centreX + dx, centreY + dy);
            const auto until = std::chrono::steady_clock::now() + limit;
            for (;;) {
                int x = 0, y = 0;
                if (PointerPlace(display, window, x, y) && (x != movedX || y != movedY)) {
                    read = true;
                    break;
                }
                if (std::chrono::steady_clock::now() >= until)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        if (!read)
            MoveTo(display, window, centreX, centreY);
        std::printf("%s\n", read ? "read" : "unread");
    }
    XCloseDisplay(display);
    return 0;
}
