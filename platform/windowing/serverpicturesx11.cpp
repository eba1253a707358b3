// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windowing/serverpictures.h"

#include "platform/windowing/x11connection.h"

#include <QImage>
#include <QSysInfo>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// Showing a picture costs one small copy request, since its pixels already lie in a pixmap on the
// X server. createX11 checks the window's depth, pixel layout and sizes before it makes any server
// resource, uploads the pictures, and hands the ids to an X11Pictures. That object owns the
// pixmaps and the graphics context and frees them at its end; the connection and the window are
// only borrowed, so the connection must still be open then.
class X11Pictures : public ServerPictures
{
public:
    X11Pictures(xcb_connection_t *c, xcb_window_t window, QList<xcb_pixmap_t> pixmaps, xcb_gcontext_t gc,
                QSize size)
        : m_c(c)
        , m_window(window)
        , m_pixmaps(std::move(pixmaps))
        , m_gc(gc)
        , m_size(size)
    {
    }

    ~X11Pictures() override
    {
        for (xcb_pixmap_t pixmap : m_pixmaps)
            xcb_free_pixmap(m_c, pixmap);
        xcb_free_gc(m_c, m_gc);
        xcb_flush(m_c);
    }

    void show(int n) override
    {
        const auto w = quint16(m_size.width()), h = quint16(m_size.height());
        // Any index outside the list, not just -1, clears the window.
        if (n >= 0 && n < m_pixmaps.size()) {
            xcb_copy_area(m_c, m_pixmaps[n], m_window, m_gc, 0, 0, 0, 0, w, h);
        } else {
            const xcb_rectangle_t all{0, 0, w, h};
            // The context's foreground was set to the background colour, so a plain fill paints
            // it.
            xcb_poly_fill_rectangle(m_c, m_window, m_gc, 1, &all);
        }
        // xcb holds requests back in its own buffer; without a flush the frame could appear late.
        xcb_flush(m_c);
    }

private:
    xcb_connection_t *m_c;
    xcb_window_t m_window;
    QList<xcb_pixmap_t> m_pixmaps;
    xcb_gcontext_t m_gc;
    QSize m_size;
};

}

bool ServerPictures::x11Available()
{
    return X11Connection::get() != nullptr;
}

std::unique_ptr<ServerPictures> ServerPictures::createX11(QWidget *window, const QList<QPixmap> &pictures,
                                                          const QColor &background)
{
    xcb_connection_t *c = X11Connection::get();
    if (!c || !window->internalWinId() || pictures.isEmpty())
        return nullptr;
    const auto id = xcb_window_t(window->internalWinId());
    const QSize size = window->size() * window->devicePixelRatio();
    // This waits for the server's answer. The depth matters because an area can only be copied
    // between drawables of equal depth.
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
    if (!geometry)
        return nullptr;
    const quint8 depth = geometry->depth;
    std::free(geometry);
    // The pictures go as 32-bit pixels in the client's own byte order; any
    // other server, or a picture not one for one with the window, is painted.
    const xcb_setup_t *setup = xcb_get_setup(c);
    bool thirtyTwoBits = false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        thirtyTwoBits |= it.data->depth == depth && it.data->bits_per_pixel == 32;
    const bool sameOrder = (setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST)
                           == (QSysInfo::ByteOrder == QSysInfo::LittleEndian);
    if ((depth != 24 && depth != 32) || !thirtyTwoBits || !sameOrder)
        return nullptr;
    // The limit counts units of four bytes.
    const quint32 maxBytes = xcb_get_maximum_request_length(c) * 4;
    for (const QPixmap &picture : pictures) {
        // Each picture goes in a single request, with 64 bytes spare for its header: 800 by 600
        // needs 1920064.
        if (picture.size() != size || quint32(size.width() * size.height() * 4) + 64 > maxBytes)
            return nullptr;
    }

    const auto format = depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    const xcb_gcontext_t gc = xcb_generate_id(c);
    // Values follow the order of the mask bits: foreground, then graphics exposures, off so that
    // copies bring no events back. At depth 32 the top byte is alpha, so 0x102030 becomes
    // 0xFF102030 and stays opaque.
    const quint32 fill[] = {(background.rgb() & 0xFFFFFFu) | (depth == 32 ? 0xFF000000u : 0u), 0};
    xcb_create_gc(c, gc, id, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, fill);
    QList<xcb_pixmap_t> pixmaps;
    for (const QPixmap &picture : pictures) {
        const QImage image = picture.toImage().convertToFormat(format);
        const xcb_pixmap_t pixmap = xcb_generate_id(c);
        xcb_create_pixmap(c, depth, pixmap, id, quint16(size.width()), quint16(size.height()));
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, quint16(size.width()), quint16(size.height()), 0, 0,
                      0, depth, quint32(image.sizeInBytes()), image.constBits());
        pixmaps.append(pixmap);
    }
    xcb_flush(c);
    return std::make_unique<X11Pictures>(c, id, std::move(pixmaps), gc, size);
}
