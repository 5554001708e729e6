/*
 * Gets Qt windows to show greys on 8-bit X displays, in two steps at different times. First a
 * short connection of its own searches the display for a grey-scale visual and returns it as
 * command-line arguments, which Qt reads only while the application object is constructed. Later,
 * with that object in place, an event filter waits for native top-level windows and attaches one
 * shared grey ramp to those on such a visual. Both steps judge visuals by the same test.
 */
#include "grey_display.h"

#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#if TEXMAP_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace texmap {

#if TEXMAP_HAVE_XCB

namespace {

constexpr int kGreyLevels = 256;

// A visual record does not carry its depth, so the depth comes from the enclosing list. When the
// id is not found, *depth stays as the caller set it.
const xcb_visualtype_t* FindVisual(const xcb_screen_t* screen, xcb_visualid_t id, uint8_t* depth) {
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == id) {
                *depth = d.data->depth;
                return v.data;
            }
    return nullptr;
}

// Accepts a null visual, so a failed lookup simply counts as not grey. Static grey is refused: its
// colour cells are read-only, and the ramp has to be written.
bool IsGrey8(const xcb_visualtype_t* visual, uint8_t depth) {
    return visual != nullptr && depth == 8 && visual->_class == XCB_VISUAL_CLASS_GRAY_SCALE &&
           visual->colormap_entries == kGreyLevels;
}

// The grey colour map that the top-level windows on one connection share,
// made at the first window that needs it.
class TGreyColourMap : public QObject {
public:
    explicit TGreyColourMap(xcb_connection_t* connection) : QObject(qGuiApp), connection_(connection) {
        qGuiApp->installEventFilter(this);
    }

    // Waits for SurfaceCreated because the X window must exist before its attributes can change.
    // Returning false on every path lets the event reach its window.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::PlatformSurface ||
            static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() !=
                QPlatformSurfaceEvent::SurfaceCreated)
            return false;
        auto* window = qobject_cast<QWindow*>(watched);
        if (window != nullptr && window->parent() == nullptr) Give(xcb_window_t(window->winId()));
        return false;
    }

private:
    void Give(xcb_window_t window) {
        // The reply is malloc'ed by xcb and freed here; it is null if the request failed, and the
        // window is then left alone.
        const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr),
            &std::free);
        if (attributes == nullptr) return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        uint8_t depth = 0;
        const xcb_visualtype_t* visual = FindVisual(screen, attributes->visual, &depth);
        if (!IsGrey8(visual, depth)) return;
        if (map_ == 0) {
            map_ = xcb_generate_id(connection_);
            xcb_create_colormap(connection_, XCB_COLORMAP_ALLOC_ALL, map_, screen->root, attributes->visual);
            xcb_coloritem_t ramp[kGreyLevels];
            for (int level = 0; level < kGreyLevels; ++level) {
                // Stretches 8 bits to X's 16 bits a channel: 0 stays 0, 128 becomes 32896 and 255
                // becomes 65535, full white.
                const auto value = uint16_t(level * 257);
                ramp[level] = {uint32_t(level), value, value, value,
                               XCB_COLOR_FLAG_RED | XCB_COLOR_FLAG_GREEN | XCB_COLOR_FLAG_BLUE, 0};
            }
            xcb_store_colors(connection_, map_, kGreyLevels, ramp);
        }
        xcb_change_window_attributes(connection_, window, XCB_CW_COLORMAP, &map_);
        // A window manager installs the colour map of the window with the
        // focus; without one nobody would.
        xcb_install_colormap(connection_, map_);
        // xcb buffers requests, so without this they could wait unsent.
        xcb_flush(connection_);
    }

    xcb_connection_t* connection_;
    xcb_colormap_t map_ = 0;
};

}  // namespace

std::vector<std::string> GreyVisualArguments() {
    if (std::getenv("DISPLAY") == nullptr) return {};
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    std::vector<std::string> arguments;
    if (!xcb_connection_has_error(connection)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        uint8_t depth = 0;
        const xcb_visualtype_t* root = FindVisual(screen, screen->root_visual, &depth);
        if (screen->root_depth == 8 && !IsGrey8(root, depth)) {
            // The break leaves only the inner loop; the arguments.empty() test ends the outer one.
            for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem && arguments.empty(); xcb_depth_next(&d))
                for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                    if (IsGrey8(v.data, d.data->depth)) {
                        char id[16];
                        std::snprintf(id, sizeof id, "0x%x", unsigned(v.data->visual_id));
                        arguments = {"-visual", id};
                        break;
                    }
        }
    }
    // Also needed after a failed connect, which still returns an object to release.
    xcb_disconnect(connection);
    return arguments;
}

void GiveGreyWindowsAGreyColourMap() {
    // Only the xcb platform's windows are X windows. The offscreen platform
    // answers as an X11 application too, with no connection until it makes
    // an OpenGL context, and window ids of its own.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // The application owns the filter as its parent. Windows created before this call get no map.
    if (x11 != nullptr) new TGreyColourMap(x11->connection());
}

#else

std::vector<std::string> GreyVisualArguments() { return {}; }
void GiveGreyWindowsAGreyColourMap() {}

#endif

}  // namespace texmap
