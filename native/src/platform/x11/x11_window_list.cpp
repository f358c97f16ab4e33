// SPDX-License-Identifier: MIT
#include "platform/x11/x11_window_list.hpp"

#include <X11/Xlib-xcb.h>
#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

namespace glimra::platform::x11 {

namespace {

// Replies are malloc'd by xcb; errors too.
struct Free {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, Free>;

// Blocks until the answer to one request is in. The result is null when the server answered with
// an error, so callers test it before they read a field. A cookie can be redeemed only once.
template <typename T, typename Cookie, typename Fn>
Reply<T> take(xcb_connection_t* c, Cookie cookie, Fn reply_fn) {
    xcb_generic_error_t* error = nullptr;
    Reply<T> reply(reply_fn(c, cookie, &error));
    std::free(error);  // a window gone meanwhile: no reply, and nothing else to do
    return reply;
}

// The enumerators index both atom_names and the array intern_atoms returns, so a new name goes at
// the same position in both lists, before AtomCount, which gives their size.
enum AtomName { WmState, NetFrameExtents, GtkFrameExtents, NetWmWindowType, AtomCount };
constexpr std::array<std::string_view, AtomCount> atom_names{
    "WM_STATE", "_NET_FRAME_EXTENTS", "_GTK_FRAME_EXTENTS", "_NET_WM_WINDOW_TYPE"};

// Sends all the requests before it waits for the first reply, so the names together cost about one
// round trip instead of one each.
std::array<xcb_atom_t, AtomCount> intern_atoms(xcb_connection_t* c) {
    std::array<xcb_intern_atom_cookie_t, AtomCount> cookies{};
    for (std::size_t i = 0; i < AtomCount; ++i) {
        cookies[i] = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(atom_names[i].size()),
                                     atom_names[i].data());
    }
    std::array<xcb_atom_t, AtomCount> atoms{};
    for (std::size_t i = 0; i < AtomCount; ++i) {
        auto reply = take<xcb_intern_atom_reply_t>(c, cookies[i], xcb_intern_atom_reply);
        // After a failure the slot holds the null atom. A property request made with it fails in
        // the server, which has_property and extents then read as an absent property.
        atoms[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
    return atoms;
}

// Only sends the request; the caller redeems the cookie later. `longs` counts 32-bit units of the
// value: 0 is enough to learn whether the property exists, 4 fetches a set of extents. Any type is
// accepted here, so a reader that cares must check it.
xcb_get_property_cookie_t ask_property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t atom,
                                       std::uint32_t longs) {
    return xcb_get_property(c, 0, w, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, longs);
}

// A missing property still gets a reply, with type None, while a vanished window gets no reply.
// Both count as false.
bool has_property(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    auto reply = take<xcb_get_property_reply_t>(c, cookie, xcb_get_property_reply);
    return reply && reply->type != XCB_ATOM_NONE;
}

// Four CARDINALs (left, right, top, bottom), or nothing.
std::optional<core::FrameExtents> extents(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    auto reply = take<xcb_get_property_reply_t>(c, cookie, xcb_get_property_reply);
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) < 16) {
        return std::nullopt;
    }
    // Points into the reply, which is freed on return, so the four numbers are copied out into the
    // result.
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // Clears the top bit so that no value turns negative in the signed result: 0xffffffff becomes
    // 0x7fffffff.
    auto side = [](std::uint32_t s) { return static_cast<std::int32_t>(s & 0x7fffffff); };
    return core::FrameExtents{side(v[0]), side(v[1]), side(v[2]), side(v[3])};
}

// Keeps the server's order, bottom of the stack first. A window that is gone gives an empty list,
// the same as one without children.
std::vector<xcb_window_t> children_of(xcb_connection_t* c, xcb_query_tree_cookie_t cookie) {
    auto reply = take<xcb_query_tree_reply_t>(c, cookie, xcb_query_tree_reply);
    if (!reply) return {};
    const auto* first = xcb_query_tree_children(reply.get());
    return {first, first + xcb_query_tree_children_length(reply.get())};
}

// One child of the root that shows on screen.
struct TopLevel {
    xcb_window_t window = XCB_WINDOW_NONE;
    core::Rect outer;                       // root pixels, border included
    xcb_window_t client = XCB_WINDOW_NONE;  // the window with WM_STATE, found below
    bool override_redirect = false;
    std::vector<xcb_window_t> searched;  // this level of the search for the client
};

// Reparenting managers put the client a level or two below the frame; deeper is no manager.
constexpr int client_search_depth = 3;

// Searches below all the frames at once, one level per pass. The top-levels themselves were
// already asked, so the first pass starts with their children: for frame > wrapper > client, pass
// one asks the wrapper and collects its children, and pass two finds the client. A client four
// levels below its frame is not found.
void find_clients(xcb_connection_t* c, std::vector<TopLevel>& tops, xcb_atom_t wm_state) {
    for (int depth = 0; depth < client_search_depth; ++depth) {
        struct Ask {
            // Points into `tops`, which must not grow or shrink while the asks are in use.
            TopLevel* top;
            xcb_window_t window;
            xcb_get_property_cookie_t state;
            xcb_query_tree_cookie_t tree;
        };
        std::vector<Ask> asks;
        for (auto& top : tops) {
            if (top.client != XCB_WINDOW_NONE) continue;
            for (xcb_window_t w : top.searched) {
                asks.push_back({&top, w, ask_property(c, w, wm_state, 0), xcb_query_tree(c, w)});
            }
            // Emptied once asked, so that the loop over the replies can fill it with the next
            // level down.
            top.searched.clear();
        }
        if (asks.empty()) return;
        for (auto& ask : asks) {
            // Both replies are taken before the check that may skip this entry; an unread one
            // would stay queued in the connection.
            const bool client = has_property(c, ask.state);
            auto below = children_of(c, ask.tree);
            // An earlier window of this level was already the client, so the first match in
            // stacking order wins.
            if (ask.top->client != XCB_WINDOW_NONE) continue;
            if (client) {
                ask.top->client = ask.window;
                ask.top->searched.clear();
            } else {
                ask.top->searched.insert(ask.top->searched.end(), below.begin(), below.end());
            }
        }
    }
}

}  // namespace

// Works in three rounds: ask about each child of the root and drop what does not show, find the
// client inside each remaining frame, then ask for the clients' places and extents.
std::vector<core::ScreenWindow> list_windows(X11Connection& connection) {
    // Held until the return, because each later step sends or reads on this one connection.
    auto lock = connection.lock();
    xcb_connection_t* c = XGetXCBConnection(connection.display());
    const xcb_window_t root = static_cast<xcb_window_t>(connection.root());
    // Xlib may hold requests of ours not yet sent; they go before these.
    XFlush(connection.display());
    const auto atoms = intern_atoms(c);

    const auto stacked = children_of(c, xcb_query_tree(c, root));  // bottom first
    struct First {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_get_property_cookie_t state, type;
        xcb_get_property_cookie_t wm_class;
        xcb_query_tree_cookie_t tree;
    };
    std::vector<First> first;
    first.reserve(stacked.size());
    for (xcb_window_t w : stacked) {
        // Kept in the same order as `stacked`, so first[i] holds the cookies for stacked[i].
        // WM_CLASS is a predefined atom and needs no interning.
        first.push_back({xcb_get_window_attributes(c, w), xcb_get_geometry(c, w),
                         ask_property(c, w, atoms[WmState], 0),
                         ask_property(c, w, atoms[NetWmWindowType], 0),
                         ask_property(c, w, XCB_ATOM_WM_CLASS, 0), xcb_query_tree(c, w)});
    }
    std::vector<TopLevel> tops;
    for (std::size_t i = 0; i < stacked.size(); ++i) {
        auto& ask = first[i];
        auto attributes = take<xcb_get_window_attributes_reply_t>(c, ask.attributes,
                                                                  xcb_get_window_attributes_reply);
        auto geometry = take<xcb_get_geometry_reply_t>(c, ask.geometry, xcb_get_geometry_reply);
        const bool client = has_property(c, ask.state);
        const bool typed = has_property(c, ask.type);
        const bool classed = has_property(c, ask.wm_class);
        auto below = children_of(c, ask.tree);
        if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
            attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY) {
            continue;
        }
        TopLevel top;
        top.window = stacked[i];
        top.override_redirect = attributes->override_redirect != 0;
        // X reports the size without the border, but x and y are the border's outer corner. A
        // 100x50 window with a border of 2 becomes 104x54 at the same x and y.
        const std::uint32_t border = geometry->border_width;
        top.outer = {geometry->x, geometry->y, geometry->width + 2 * border,
                     geometry->height + 2 * border};
        // WM_STATE on the root's own child means that no frame was put around it, so it is its own
        // client.
        if (client) {
            top.client = stacked[i];
        } else if (top.override_redirect) {
            // A menu or a tooltip names its kind or its program; a bare one is the compositor's
            // overlay or a screen saver, which covers everything and is no window to take.
            if (!typed && !classed) continue;
            top.client = stacked[i];
        } else {
            // An ordinary window without WM_STATE may be a manager's frame, so its children become
            // the first level for find_clients.
            top.searched = std::move(below);
        }
        tops.push_back(std::move(top));
    }
    find_clients(c, tops, atoms[WmState]);

    struct Last {
        // Points into `tops`, which stays unchanged from here on.
        const TopLevel* top;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t place;
        xcb_get_property_cookie_t net, gtk;
    };
    std::vector<Last> last;
    for (const auto& top : tops) {
        // A manager's own window with no client in it (Openbox has none that show) is no window.
        if (top.client == XCB_WINDOW_NONE) continue;
        // The geometry's own position is relative to the client's parent, which may be a frame.
        // Translating the client's 0,0 gives its place on the root however deep it sits, so only
        // the size is used from the geometry.
        last.push_back({&top, xcb_get_geometry(c, top.client),
                        xcb_translate_coordinates(c, top.client, root, 0, 0),
                        ask_property(c, top.client, atoms[NetFrameExtents], 4),
                        ask_property(c, top.client, atoms[GtkFrameExtents], 4)});
    }
    std::vector<core::ScreenWindow> windows;
    for (auto it = last.rbegin(); it != last.rend(); ++it) {  // topmost first
        auto geometry = take<xcb_get_geometry_reply_t>(c, it->geometry, xcb_get_geometry_reply);
        auto place =
            take<xcb_translate_coordinates_reply_t>(c, it->place, xcb_translate_coordinates_reply);
        const auto net = extents(c, it->net);
        const auto gtk = extents(c, it->gtk);
        if (!geometry || !place) continue;
        const core::Rect client{place->dst_x, place->dst_y, geometry->width, geometry->height};
        // GTK draws its own shadow inside a window that decorates itself.
        const core::Rect visible = gtk ? core::shrunk(client, *gtk) : client;
        // The outer window stands as the frame when a reparented client announces no extents of
        // its own.
        core::Rect frame = it->top->outer;
        if (net) {
            // Grown from the area without GTK's shadow, so the shadow does not count towards the
            // frame.
            frame = core::grown(visible, *net);
        } else if (it->top->client == it->top->window) {
            // With no frame window around it, a client that draws a shadow ends at its visible
            // area; any other keeps its outer rectangle, X border included.
            frame = gtk ? visible : it->top->outer;
        }
        windows.push_back({frame, visible});
    }
    return windows;
}

}  // namespace glimra::platform::x11
