// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmark's floor: the game's visible work at its least, in plain
// XCB. The nine frames go to the X server once, as pixmaps; a press of A
// shows them one CopyArea each, 101 ms apart, waiting in poll() for the
// next deadline; then the frame area is cleared and the count drawn in red.
// Qt only decodes the pictures before the window opens.
//   floor

#include <QCoreApplication>
#include <QImage>

#include <xcb/xcb.h>

#include <poll.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// The challenge window's layout in pixels, at 15 twips each: 12765 / 15 = 851 wide, frame area at
// 1920 / 15 = 128, count box at 7560 / 15 = 504. A change there must be repeated here for the
// comparison to hold.
constexpr int WindowWidth = 851, WindowHeight = 733;
constexpr int FrameX = 128, FrameY = 408, FrameWidth = 160, FrameHeight = 120;
constexpr int CountX = 504, CountY = 312, CountWidth = 97, CountHeight = 41;
constexpr auto FrameTime = std::chrono::milliseconds(101);
constexpr int Frames = 9;
constexpr uint32_t Background = 0xF0F0F0, White = 0xFFFFFF, Red = 0xFF0000;

// XCB hands replies over as malloc'd memory that the caller must free; a null reply is left alone.
template<typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// A small state machine on one thread: m_shown is 0 when idle and 1 to 9 while that frame is up. A
// key press in handle starts a run, timeouts in run advance it through step, and the last step
// returns it to idle.
class Floor
{
public:
    Floor()
    {
        m_c = xcb_connect(nullptr, nullptr);
        // xcb_connect does not return null on failure; the error has to be asked of the
        // connection.
        if (xcb_connection_has_error(m_c)) {
            std::fprintf(stderr, "floor: no X server\n");
            std::exit(1);
        }
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_window = xcb_generate_id(m_c);
        // The values must follow the order of their mask bits, background pixel before event mask.
        // The background is also what xcb_clear_area later paints.
        const uint32_t values[] = {Background, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_EXPOSURE};
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, m_screen->root, 0, 0, WindowWidth, WindowHeight, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                          values);
        const std::string title = "floor";
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            title.size(), title.data());
        const xcb_atom_t netName = atom("_NET_WM_NAME");
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, netName, atom("UTF8_STRING"), 8, title.size(),
                            title.data());
        // How the benchmark finds the window of the process it started.
        const uint32_t pid = uint32_t(getpid());
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
        m_keyA = keycodeOf('a');
        uploadFrames();
        m_gc = xcb_generate_id(m_c);
        xcb_create_gc(m_c, m_gc, m_window, 0, nullptr);
        m_font = xcb_generate_id(m_c);
        const std::string font = "fixed";
        xcb_open_font(m_c, m_font, font.size(), font.data());
        // Mapped last, so the pictures are already queued to the server ahead of the window's
        // appearance and no upload falls into a run.
        xcb_map_window(m_c, m_window);
        xcb_flush(m_c);
    }

    int run()
    {
        pollfd fd{xcb_get_file_descriptor(m_c), POLLIN, 0};
        for (;;) {
            // The queue is emptied before poll because XCB may already have read events off the
            // socket; poll would not wake for those.
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_c)) {
                handle(event);
                std::free(event);
            }
            if (xcb_connection_has_error(m_c))
                return 0;
            // Idle, poll waits without limit. During a run the time left is rounded up, since a
            // timeout leads to step with no further look at the clock: 36.2 ms left waits 37,
            // where 36 would step early. A deadline already past gives 0.
            int timeout = -1;
            if (m_shown > 0) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_next - Clock::now()).count();
                timeout = left > 0 ? int(left) : 0;
            }
            // Only a timeout returns 0. After an event or an interrupting signal the loop goes
            // round and works out the remaining time afresh.
            if (poll(&fd, 1, timeout) == 0)
                step();
        }
    }

private:
    // Asks and waits for the answer, a round trip per call, so it is used only during set-up. The
    // 0 has the server create the atom if it does not exist yet.
    xcb_atom_t atom(const char *name)
    {
        Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, std::strlen(name), name), nullptr), &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    xcb_keycode_t keycodeOf(xcb_keysym_t keysym)
    {
        const xcb_setup_t *setup = xcb_get_setup(m_c);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        Reply<xcb_get_keyboard_mapping_reply_t> map(
            xcb_get_keyboard_mapping_reply(m_c, xcb_get_keyboard_mapping(m_c, setup->min_keycode, count), nullptr),
            &std::free);
        if (!map)
            return 0;
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(map.get());
        for (int k = 0; k < count; ++k) {
            // Only the first keysym of each key is compared, the unshifted one. With a lowest
            // keycode of 8 and 7 keysyms per key, k = 30 reads entry 210 and stands for keycode
            // 38.
            if (syms[k * map->keysyms_per_keycode] == keysym)
                return xcb_keycode_t(setup->min_keycode + k);
        }
        // X keycodes start at 8, so 0 matches no key press.
        return 0;
    }

    void uploadFrames()
    {
        xcb_gcontext_t gc = xcb_generate_id(m_c);
        for (int n = 0; n < Frames; ++n) {
            // RGB32 has 4 bytes a pixel, so a 160 by 120 picture is 76800 bytes. The put below
            // names the pixmap's size, not the image's, so the pictures must have exactly that
            // size.
            const QImage image = QImage(QStringLiteral(":/assets/frames/frame%1.jpg").arg(n + 1))
                                         .convertToFormat(QImage::Format_RGB32);
            m_frames[n] = xcb_generate_id(m_c);
            xcb_create_pixmap(m_c, m_screen->root_depth, m_frames[n], m_window, FrameWidth, FrameHeight);
            // A graphics context fits any drawable of the same screen and depth, so the one made
            // on the first pixmap serves all nine.
            if (n == 0)
                xcb_create_gc(m_c, gc, m_frames[n], 0, nullptr);
            xcb_put_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_frames[n], gc, FrameWidth, FrameHeight, 0, 0, 0,
                          m_screen->root_depth, image.sizeInBytes(), image.constBits());
        }
        xcb_free_gc(m_c, gc);
    }

    void handle(xcb_generic_event_t *event)
    {
        // The top bit marks events sent by another client; without it, synthetic key presses are
        // handled like real ones.
        switch (event->response_type & ~0x80) {
        case XCB_KEY_PRESS:
            // A press during a run is dropped, as are the repeats of a held key.
            if (reinterpret_cast<xcb_key_press_event_t *>(event)->detail == m_keyA && m_shown == 0) {
                m_shown = 1;
                drawFrame();
                m_next = Clock::now() + FrameTime;
            }
            break;
        case XCB_EXPOSE:
            // The count tells how many more Expose events follow, so a burst is answered by one
            // redraw, at its last event.
            if (reinterpret_cast<xcb_expose_event_t *>(event)->count == 0) {
                if (m_shown > 0)
                    drawFrame();
                drawCount();
            }
            break;
        }
    }

    // Called at each deadline. Eight calls bring up frames 2 to 9 and the ninth clears the area,
    // so a run lasts 9 x 101 = 909 ms from the press.
    void step()
    {
        if (m_shown < Frames) {
            ++m_shown;
            drawFrame();
            // Counted from the previous deadline, not from now, so a late wake-up does not push
            // back the rest of the run.
            m_next += FrameTime;
            return;
        }
        m_shown = 0;
        ++m_runs;
        xcb_clear_area(m_c, 0, m_window, FrameX, FrameY, FrameWidth, FrameHeight);
        drawCount();
    }

    // Needs m_shown to be at least 1; both callers see to that.
    void drawFrame()
    {
        xcb_copy_area(m_c, m_frames[m_shown - 1], m_window, m_gc, 0, 0, FrameX, FrameY, FrameWidth, FrameHeight);
        xcb_flush(m_c);
    }

    void drawCount()
    {
        uint32_t white[] = {White};
        // Changes the foreground of the same context that drawFrame uses, which is harmless there
        // because a copy ignores it.
        xcb_change_gc(m_c, m_gc, XCB_GC_FOREGROUND, white);
        const xcb_rectangle_t box{CountX, CountY, CountWidth, CountHeight};
        xcb_poly_fill_rectangle(m_c, m_window, m_gc, 1, &box);
        if (m_runs > 0) {
            // Again in the order of the mask bits: foreground, background, font.
            uint32_t red[] = {Red, White, m_font};
            xcb_change_gc(m_c, m_gc, XCB_GC_FOREGROUND | XCB_GC_BACKGROUND | XCB_GC_FONT, red);
            const std::string text = std::to_string(m_runs);
            xcb_image_text_8(m_c, text.size(), m_window, m_gc, CountX + 4, CountY + CountHeight / 2 + 4,
                             text.data());
        }
        xcb_flush(m_c);
    }

    xcb_connection_t *m_c = nullptr;
    xcb_screen_t *m_screen = nullptr;
    xcb_window_t m_window = 0;
    xcb_gcontext_t m_gc = 0;
    xcb_font_t m_font = 0;
    xcb_keycode_t m_keyA = 0;
    std::array<xcb_pixmap_t, Frames> m_frames{};
    int m_shown = 0;
    int m_runs = 0;
    // Holds a deadline only while m_shown is above 0.
    Clock::time_point m_next;
};

}

int main(int argc, char *argv[])
{
    // Only for the pictures' decoder; no platform, no window of Qt's.
    QCoreApplication app(argc, argv);
    Floor floor;
    return floor.run();
}
