#include "escribe_cairo.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cerrno>
#include <cstdio>

namespace {

void fuente(cairo_t *c, Rgb color)
{
    cairo_set_source_rgb(c, color.r / 255.0, color.g / 255.0, color.b / 255.0);
}

// One primitive drawn on the context, each kind by its overload.
struct Pinta {
    cairo_t *c;
    const Lamina &l;

    void operator()(const Segmento &s) const
    {
        cairo_move_to(c, s.a.x, s.a.y);
        cairo_line_to(c, s.b.x, s.b.y);
        cairo_set_line_width(c, s.grosor);
        cairo_set_line_cap(c, CAIRO_LINE_CAP_BUTT);
        fuente(c, s.color);
        cairo_stroke(c);
    }
    void operator()(const Rectangulo &r) const
    {
        cairo_rectangle(c, r.x, r.y, r.ancho, r.alto);
        fuente(c, r.color);
        if (r.relleno) {
            cairo_fill(c);
        } else {
            cairo_set_line_width(c, 1);
            cairo_set_line_join(c, CAIRO_LINE_JOIN_MITER);
            cairo_stroke(c);
        }
    }
    void operator()(const Trazo &t) const
    {
        cairo_save(c);
        cairo_rectangle(c, l.area.x, l.area.y, l.area.ancho, l.area.alto);
        cairo_clip(c);
        for (const std::vector<Punto> &parte : t.partes) {
            cairo_move_to(c, parte.front().x, parte.front().y);
            for (const Punto &p : parte)
                cairo_line_to(c, p.x, p.y); // a lone point: no length, and the round cap shows it
        }
        cairo_set_line_width(c, t.grosor);
        cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
        fuente(c, t.color);
        cairo_stroke(c);
        cairo_restore(c);
    }
    void operator()(const Poligono &p) const
    {
        for (const Punto &q : p.puntos)
            cairo_line_to(c, q.x, q.y);
        cairo_close_path(c);
        fuente(c, p.color);
        cairo_fill(c);
    }
    void operator()(const Texto &t) const
    {
        cairo_text_extents_t medida;
        cairo_text_extents(c, t.texto.c_str(), &medida);
        const double corre = t.ancla == Texto::inicio  ? 0
                             : t.ancla == Texto::medio ? medida.x_advance / 2
                                                       : medida.x_advance;
        cairo_save(c);
        cairo_translate(c, t.p.x, t.p.y);
        cairo_rotate(c, t.giro * 3.14159265358979323846 / 180);
        cairo_move_to(c, -corre, 0);
        fuente(c, {0, 0, 0});
        cairo_show_text(c, t.texto.c_str());
        cairo_new_path(c);
        cairo_restore(c);
    }
};

void dibuja(cairo_surface_t *superficie, const Lamina &l)
{
    cairo_t *c = cairo_create(superficie);
    cairo_select_font_face(c, familia_de_letra, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(c, l.letra);
    for (const Primitiva &p : l.primitivas)
        std::visit(Pinta{c, l}, p);
    cairo_destroy(c);
}

// cairo's streams write through this, into a file; the first failure is
// kept with its errno.
struct Archivo {
    std::FILE *f;
    int error = 0;
};

cairo_status_t escribe(void *cierre, const unsigned char *datos, unsigned int n)
{
    Archivo &a = *static_cast<Archivo *>(cierre);
    if (a.error == 0 && std::fwrite(datos, 1, n, a.f) != n)
        a.error = errno != 0 ? errno : EIO;
    return a.error == 0 ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

} // namespace

bool escribe_cairo(const Lamina &l, Formato formato, const std::string &destino)
{
    Archivo a{std::fopen(destino.c_str(), "wb")};
    if (a.f == nullptr)
        return false;
    cairo_status_t estado;
    if (formato == Formato::png) {
        cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, l.ancho, l.alto);
        dibuja(s, l);
        estado = cairo_surface_write_to_png_stream(s, escribe, &a);
        cairo_surface_destroy(s);
    } else {
        cairo_surface_t *s = cairo_pdf_surface_create_for_stream(escribe, &a, l.ancho, l.alto);
        cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_TITLE, l.titulo.c_str());
        cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_CREATOR, "fxplot");
        dibuja(s, l);
        cairo_surface_finish(s);
        estado = cairo_surface_status(s);
        cairo_surface_destroy(s);
    }
    const bool cerrado = std::fclose(a.f) == 0;
    if (a.error != 0)
        errno = a.error;
    else if (estado != CAIRO_STATUS_SUCCESS)
        errno = estado == CAIRO_STATUS_NO_MEMORY ? ENOMEM : EIO;
    return estado == CAIRO_STATUS_SUCCESS && a.error == 0 && cerrado;
}
