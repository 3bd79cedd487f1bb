#include "design/kit/DesktopCompositing.h"

#include <QGuiApplication>

#if PENNAFOR_HAS_XCB && QT_CONFIG(xcb)
#include <QByteArray>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#endif

namespace pennafor {

namespace {

std::optional<bool>& forced()
{
    static std::optional<bool> answer;
    return answer;
}

#if PENNAFOR_HAS_XCB && QT_CONFIG(xcb)
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

/// Whether a compositing manager owns "_NET_WM_CM_S<n>" for the screen the
/// app opened, which $DISPLAY names.
bool x11Composes(xcb_connection_t* connection)
{
    int screen = 0;
    char* host = nullptr;
    int display = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screen))
        std::free(host);
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    const std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, quint16(name.size()), name.constData()), nullptr));
    // No answer from the server: the usual desktop, which composes.
    if (!atom)
        return true;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, FreeReply> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr));
    return !owner || owner->owner != XCB_NONE;
}
#endif

} // namespace

bool DesktopCompositing::active()
{
    if (forced())
        return *forced();
#if PENNAFOR_HAS_XCB && QT_CONFIG(xcb)
    // Only on the X11 platform itself: the offscreen one answers to X11's
    // interface too, without a connection.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (xcb_connection_t* connection = x11 ? x11->connection() : nullptr)
            return x11Composes(connection);
    }
#endif
    return true;
}

void DesktopCompositing::force(std::optional<bool> answer)
{
    forced() = answer;
}

} // namespace pennafor
