// A plain X11 window of the end-to-end tests' own, with the title given as its argument:
// the window manager makes it full screen and back when the tests ask (wmctrl).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdio>

int main(int argc, char** argv) {
    const char* title = argc > 1 ? argv[1] : "Plain Window";
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        fprintf(stderr, "plain-window: cannot open the display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 40, 40, 400, 300, 0,
                                        BlackPixel(display, screen), WhitePixel(display, screen));
    XStoreName(display, window, title);
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify) {
            printf("0x%lx\n", static_cast<unsigned long>(window));
            fflush(stdout);
        }
    }
}
