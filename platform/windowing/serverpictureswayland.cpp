// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windowing/serverpictures.h"

#include <QGuiApplication>
#include <QImage>
#include <QSysInfo>
#include <QWidget>
#include <QWindow>
#include <QtGlobal>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace {

// The globals the pictures need, bound on a queue of our own so that the
// round trip and the few events they bring leave Qt's queue alone.
struct Globals
{
    wl_compositor *compositor = nullptr;
    uint32_t compositorVersion = 0;
    wl_subcompositor *subcompositor = nullptr;
    wl_shm *shm = nullptr;
};

void registryGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version)
{
    auto *globals = static_cast<Globals *>(data);
    if (!std::strcmp(interface, wl_compositor_interface.name) && !globals->compositor) {
        // 3 sets the buffer scale; nothing newer is used.
        globals->compositorVersion = qMin(version, 3u);
        globals->compositor = static_cast<wl_compositor *>(
            wl_registry_bind(registry, name, &wl_compositor_interface, globals->compositorVersion));
    } else if (!std::strcmp(interface, wl_subcompositor_interface.name) && !globals->subcompositor) {
        globals->subcompositor =
            static_cast<wl_subcompositor *>(wl_registry_bind(registry, name, &wl_subcompositor_interface, 1));
    } else if (!std::strcmp(interface, wl_shm_interface.name) && !globals->shm) {
        globals->shm = static_cast<wl_shm *>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    }
}

void registryGlobalRemove(void *, wl_registry *, uint32_t)
{
}

const wl_registry_listener registryListener = {registryGlobal, registryGlobalRemove};

wl_display *waylandDisplay()
{
    if (!qGuiApp || !QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return nullptr;
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    return native ? static_cast<wl_display *>(native->nativeResourceForIntegration("wl_display")) : nullptr;
}

// The pictures live in the compositor, so that a frame reaches the screen
// without the window itself being drawn or committed. The background is a
// desynchronised subsurface of the window, and each picture a subsurface
// of the background, its buffer attached once. A frame raises its picture
// above the others (the clear puts them all beneath the background) with
// one commit: no buffer is attached again, so the compositor has none to
// release, and no release wakes the program's Wayland threads and then
// its main thread. None of the surfaces takes input: the pointer goes on
// to the window beneath.
class WaylandPictures : public ServerPictures
{
public:
    WaylandPictures(QWidget *widget, wl_display *display)
        : m_widget(widget)
        , m_display(display)
        , m_queue(wl_display_create_queue(display))
    {
        auto *wrapper = static_cast<wl_display *>(wl_proxy_create_wrapper(display));
        wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(wrapper), m_queue);
        m_registry = wl_display_get_registry(wrapper);
        wl_proxy_wrapper_destroy(wrapper);
        wl_registry_add_listener(m_registry, &registryListener, &m_globals);
    }

    // The globals, after one round trip; false where the compositor does
    // not answer.
    const Globals *globals()
    {
        return wl_display_roundtrip_queue(m_display, m_queue) >= 0 ? &m_globals : nullptr;
    }

    ~WaylandPictures() override
    {
        for (const Piece &piece : std::as_const(m_pictures)) {
            wl_subsurface_destroy(piece.subsurface);
            wl_surface_destroy(piece.surface);
        }
        if (m_subsurface)
            wl_subsurface_destroy(m_subsurface);
        if (m_surface)
            wl_surface_destroy(m_surface);
        for (wl_buffer *buffer : std::as_const(m_buffers))
            wl_buffer_destroy(buffer);
        if (m_globals.shm)
            wl_shm_destroy(m_globals.shm);
        if (m_globals.subcompositor)
            wl_subcompositor_destroy(m_globals.subcompositor);
        if (m_globals.compositor)
            wl_compositor_destroy(m_globals.compositor);
        wl_registry_destroy(m_registry);
        wl_display_flush(m_display);
        wl_event_queue_destroy(m_queue);
    }

    // Makes the buffers, the surface and its place; false where any of it fails.
    bool make(wl_surface *parent, const QList<QPixmap> &pictures, const QColor &background, int scale)
    {
        const QSize size = pictures.first().size();
        const int stride = size.width() * 4;
        const qsizetype bytesEach = qsizetype(stride) * size.height();
        const qsizetype bytes = bytesEach * (pictures.size() + 1);
        const int fd = memfd_create("quorvel-frames", MFD_CLOEXEC);
        if (fd < 0)
            return false;
        if (ftruncate(fd, off_t(bytes)) != 0) {
            close(fd);
            return false;
        }
        void *memory = mmap(nullptr, size_t(bytes), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (memory == MAP_FAILED) {
            close(fd);
            return false;
        }
        // ARGB8888 is the 32-bit word AARRGGBB in the client's order: Qt's
        // RGB32 (alpha always 0xff) on a little-endian machine. Said to be
        // opaque (a format without alpha, or an opaque region), the pictures
        // beneath the top one would be hidden, and a compositor that tells a
        // surface when it leaves the screen (wlroots' scene, sway 1.8 on)
        // would send two events for every frame, waking the program for each.
        auto *pixels = static_cast<uchar *>(memory);
        for (qsizetype n = 0; n < pictures.size(); ++n) {
            QImage into(pixels + n * bytesEach, size.width(), size.height(), stride, QImage::Format_RGB32);
            const QImage picture = pictures[n].toImage().convertToFormat(QImage::Format_RGB32);
            for (int y = 0; y < size.height(); ++y)
                std::memcpy(into.scanLine(y), picture.constScanLine(y), size_t(stride));
        }
        QImage(pixels + pictures.size() * bytesEach, size.width(), size.height(), stride, QImage::Format_RGB32)
            .fill(background.rgb());
        munmap(memory, size_t(bytes));

        wl_shm_pool *pool = wl_shm_create_pool(m_globals.shm, fd, int32_t(bytes));
        close(fd);
        for (qsizetype n = 0; n <= pictures.size(); ++n) {
            m_buffers.append(wl_shm_pool_create_buffer(pool, int32_t(n * bytesEach), size.width(), size.height(),
                                                       stride, WL_SHM_FORMAT_ARGB8888));
        }
        wl_shm_pool_destroy(pool);

        m_size = size / scale;
        m_surface = surface(m_buffers.last(), scale);
        m_subsurface = wl_subcompositor_get_subsurface(m_globals.subcompositor, m_surface, parent);
        wl_subsurface_set_desync(m_subsurface);
        for (qsizetype n = 0; n < pictures.size(); ++n) {
            Piece piece;
            piece.surface = surface(m_buffers[n], scale);
            // Synchronised: its picture and its place take effect with the
            // background's commits.
            piece.subsurface = wl_subcompositor_get_subsurface(m_globals.subcompositor, piece.surface, m_surface);
            wl_subsurface_place_below(piece.subsurface, m_surface);
            wl_surface_commit(piece.surface);
            m_pictures.append(piece);
        }
        place();
        wl_surface_commit(m_surface);
        // One round trip: an error the compositor raises shows here, before
        // the pictures are relied on.
        return wl_display_roundtrip_queue(m_display, m_queue) >= 0;
    }

    void show(int n) override
    {
        if (n >= 0 && n < m_pictures.size()) {
            if (m_raised.contains(n) && m_raised.last() == n)
                return;
            wl_subsurface_place_above(m_pictures[n].subsurface,
                                      m_raised.isEmpty() ? m_surface : m_pictures[m_raised.last()].surface);
            m_raised.removeAll(n);
            m_raised.append(n);
        } else {
            if (m_raised.isEmpty())
                return;
            for (int raised : std::as_const(m_raised))
                wl_subsurface_place_below(m_pictures[raised].subsurface, m_surface);
            m_raised.clear();
        }
        // What lies over the background has changed, though no pixel of it has.
        wl_surface_damage(m_surface, 0, 0, m_size.width(), m_size.height());
        wl_surface_commit(m_surface);
        wl_display_flush(m_display);
        // Whatever the compositor sends on our queue (a surface entering an
        // output) needs no answer, only to be taken off it.
        wl_display_dispatch_queue_pending(m_display, m_queue);
    }

    void place() override
    {
        // Surface coordinates of the top-level start at its client-side
        // decoration, where Qt draws one.
        QWidget *window = m_widget->window();
        QPoint at = m_widget->mapTo(window, QPoint(0, 0));
        if (QWindow *handle = window->windowHandle())
            at += QPoint(handle->frameMargins().left(), handle->frameMargins().top());
        if (at == m_at)
            return;
        m_at = at;
        // Takes effect with the window's next commit, which Qt makes when it
        // moves anything.
        wl_subsurface_set_position(m_subsurface, at.x(), at.y());
    }

private:
    struct Piece
    {
        wl_surface *surface;
        wl_subsurface *subsurface;
    };

    // A surface showing buffer, that takes no input.
    wl_surface *surface(wl_buffer *buffer, int scale)
    {
        wl_surface *made = wl_compositor_create_surface(m_globals.compositor);
        wl_region *none = wl_compositor_create_region(m_globals.compositor);
        wl_surface_set_input_region(made, none);
        wl_region_destroy(none);
        if (scale != 1)
            wl_surface_set_buffer_scale(made, scale);
        wl_surface_attach(made, buffer, 0, 0);
        wl_surface_damage(made, 0, 0, m_size.width(), m_size.height());
        return made;
    }

    QWidget *m_widget;
    wl_display *m_display;
    wl_event_queue *m_queue;
    wl_registry *m_registry = nullptr;
    Globals m_globals;
    QList<wl_buffer *> m_buffers; // the pictures, then the background
    wl_surface *m_surface = nullptr; // the background's
    wl_subsurface *m_subsurface = nullptr;
    QList<Piece> m_pictures;
    QList<int> m_raised; // the pictures above the background, the topmost last
    QSize m_size;
    QPoint m_at{-1, -1};
};

}

bool ServerPictures::waylandAvailable()
{
    return waylandDisplay() != nullptr && QSysInfo::ByteOrder == QSysInfo::LittleEndian;
}

std::unique_ptr<ServerPictures> ServerPictures::createWayland(QWidget *widget, const QList<QPixmap> &pictures,
                                                              const QColor &background)
{
    wl_display *display = waylandDisplay();
    QWindow *window = widget->window()->windowHandle();
    if (!display || !window || pictures.isEmpty())
        return nullptr;
    auto *parent = static_cast<wl_surface *>(
        QGuiApplication::platformNativeInterface()->nativeResourceForWindow("surface", window));
    if (!parent) {
        qWarning("Frames: drawn by the program, as the window has no Wayland surface");
        return nullptr;
    }
    // Whole device pixels only: a fractional scale would need a viewport.
    const qreal ratio = widget->devicePixelRatio();
    const int scale = qRound(ratio);
    if (scale < 1 || !qFuzzyCompare(ratio, qreal(scale))) {
        qInfo("Frames: drawn by the program, as the window's scale %g is not a whole number", ratio);
        return nullptr;
    }
    const QSize size = widget->size() * scale;
    for (const QPixmap &picture : pictures) {
        if (picture.size() != size) {
            qInfo("Frames: drawn by the program, as the pictures do not match the window's pixels");
            return nullptr;
        }
    }

    auto made = std::make_unique<WaylandPictures>(widget, display);
    const Globals *globals = made->globals();
    if (!globals) {
        qWarning("Frames: drawn by the program, as the compositor did not answer");
        return nullptr;
    }
    if (!globals->compositor || !globals->shm || !globals->subcompositor) {
        qInfo("Frames: drawn by the program, as the compositor offers no %s",
              !globals->subcompositor ? "subsurfaces" : "shared-memory buffers");
        return nullptr;
    }
    if (globals->compositorVersion < 3 && scale != 1) {
        qInfo("Frames: drawn by the program, as the compositor cannot scale buffers");
        return nullptr;
    }
    if (!made->make(parent, pictures, background, scale)) {
        qWarning("Frames: drawn by the program, as their buffers could not be made");
        return nullptr;
    }
    return made;
}
