// Watches the X display for the first window of a process and reports, on standard output,
// when it was mapped and when clock text first appeared in it. Times are CLOCK_MONOTONIC
// nanoseconds, the clock Node's process.hrtime reads, so the caller can subtract its own
// exec time.
//
//   paint-probe PID [--text MIN_PIXELS] [--timeout SECONDS]
//
//   mapped NS XID X Y WIDTH HEIGHT     the window became viewable (root coordinates)
//   text NS PIXELS                     at least MIN_PIXELS near-white opaque pixels painted
//   timeout mapped|text                nothing of the kind within the timeout (status 1)
//
// The window's contents are read only when the X server reports damage to it (and every
// 100 ms besides), so the probe costs nearly nothing while the program starts.
#include <poll.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

namespace {

std::int64_t now_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// Windows come and go while we look: a vanished one is simply skipped.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

std::optional<unsigned long> window_pid(Display* display, Window window, Atom pid_atom) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &remaining, &data) != Success) {
        return std::nullopt;
    }
    std::optional<unsigned long> pid;
    if (data && type == XA_CARDINAL && format == 32 && count == 1) {
        pid = *reinterpret_cast<unsigned long*>(data);
    }
    if (data) XFree(data);
    return pid;
}

// The viewable window of at least 50 x 50 that carries _NET_WM_PID == pid (GTK's leader
// window carries it too, but is never mapped).
Window find_window(Display* display, Window parent, unsigned long pid, Atom pid_atom) {
    Window root_return = 0, parent_return = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root_return, &parent_return, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, children[i], &attributes)) continue;
        if (attributes.map_state != IsViewable) continue;
        if (attributes.width >= 50 && attributes.height >= 50 &&
            window_pid(display, children[i], pid_atom) == pid) {
            found = children[i];
        } else {
            found = find_window(display, children[i], pid, pid_atom);
        }
    }
    if (children) XFree(children);
    return found;
}

int channel_value(unsigned long pixel, unsigned long mask) {
    if (!mask) return 255;
    int shift = 0;
    while (!(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return int(((pixel >> shift) & mask) * 255 / mask);
}

// Near-white, near-opaque pixels: the cores of the clock's white digits. The dark
// background, the dimmer labels and the transparent margin never qualify.
long count_text_pixels(Display* display, Window window) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) return -1;
    XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height,
                              AllPlanes, ZPixmap);
    if (!image) return -1;
    const Visual* visual = attributes.visual;
    const unsigned long rgb = visual->red_mask | visual->green_mask | visual->blue_mask;
    const unsigned long alpha_mask =
        attributes.depth == 32 ? (0xffffffffUL & ~rgb) : 0;  // 24-bit windows are opaque
    long count = 0;
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            if (channel_value(pixel, alpha_mask) >= 235 &&
                channel_value(pixel, visual->red_mask) >= 235 &&
                channel_value(pixel, visual->green_mask) >= 235 &&
                channel_value(pixel, visual->blue_mask) >= 235) {
                ++count;
            }
        }
    }
    XDestroyImage(image);
    return count;
}

struct Options {
    unsigned long pid = 0;
    long text_pixels = 0;  // 0: only wait for the window
    double timeout_s = 30;
};

std::optional<Options> parse(int argc, char** argv) {
    Options options;
    if (argc < 2) return std::nullopt;
    char* end = nullptr;
    options.pid = std::strtoul(argv[1], &end, 10);
    if (*end || options.pid == 0) return std::nullopt;
    for (int i = 2; i < argc; i += 2) {
        if (i + 1 >= argc) return std::nullopt;
        const std::string name = argv[i];
        if (name == "--text") {
            options.text_pixels = std::strtol(argv[i + 1], &end, 10);
        } else if (name == "--timeout") {
            options.timeout_s = std::strtod(argv[i + 1], &end);
        } else {
            return std::nullopt;
        }
        if (*end) return std::nullopt;
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = parse(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: %s PID [--text MIN_PIXELS] [--timeout SECONDS]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "paint-probe: cannot open display %s\n", XDisplayName(nullptr));
        return 2;
    }
    XSetErrorHandler(ignore_x_error);
    int damage_event = 0, damage_error = 0;
    if (!XDamageQueryExtension(display, &damage_event, &damage_error)) {
        std::fprintf(stderr, "paint-probe: the X server has no DAMAGE extension\n");
        return 2;
    }
    const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
    const Window root = DefaultRootWindow(display);
    const std::int64_t deadline = now_ns() + std::int64_t(options->timeout_s * 1e9);

    Window window = 0;
    while (!(window = find_window(display, root, options->pid, pid_atom))) {
        if (now_ns() > deadline) {
            std::printf("timeout mapped\n");
            return 1;
        }
        timespec pause{0, 5'000'000};
        nanosleep(&pause, nullptr);
    }
    const std::int64_t mapped_at = now_ns();
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
    std::printf("mapped %lld %lu %d %d %d %d\n", static_cast<long long>(mapped_at), window, x, y,
                attributes.width, attributes.height);
    std::fflush(stdout);
    if (options->text_pixels <= 0) return 0;

    const Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
    XSync(display, False);
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    for (;;) {
        // The frame is judged as of the moment its damage reached us.
        const std::int64_t seen_at = now_ns();
        const long pixels = count_text_pixels(display, window);
        if (pixels >= options->text_pixels) {
            std::printf("text %lld %ld\n", static_cast<long long>(seen_at), pixels);
            return 0;
        }
        if (seen_at > deadline) {
            std::printf("timeout text\n");
            return 1;
        }
        if (!XPending(display)) poll(&connection, 1, 100);
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == damage_event + XDamageNotify) {
                XDamageSubtract(display, damage, None, None);
            }
        }
    }
}
