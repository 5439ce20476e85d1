// A picture as a list of drawing primitives, in pixels from its top left
// corner: the one description that the SVG writer and the cairo writer
// (PNG, PDF) both render, so that every format draws the same picture.
#ifndef FXPLOT_LAMINA_H
#define FXPLOT_LAMINA_H

#include <string>
#include <variant>
#include <vector>

struct Rgb {
    unsigned char r, g, b;
};

struct Punto {
    double x, y;
};

// A straight line of one pixel.
struct Segmento {
    Punto a, b;
    Rgb color;
    std::string clase; // "legend-sample" for a legend's sample, else empty
    double grosor = 1;
};

// A rectangle, filled or outlined.
struct Rectangulo {
    double x, y, ancho, alto;
    Rgb color;
    bool relleno;
    std::string id;
};

// A curve: polylines of the given width with round joins and caps, a lone
// point shown as a dot, clipped to the plotting area.
struct Trazo {
    std::vector<std::vector<Punto>> partes;
    Rgb color;
    double grosor;
    std::string id;
};

// A filled polygon, such as the triangle that marks where a curve leaves
// the y range.
struct Poligono {
    std::vector<Punto> puntos;
    Rgb color;
    std::string clase;
};

// A line of text in DejaVu Sans of the picture's size, its baseline at y,
// starting, centred or ending at x, turned by giro degrees about that
// point (-90 reads upwards).
struct Texto {
    enum Ancla { inicio, medio, fin };
    Punto p;
    std::string texto;
    Ancla ancla;
    std::string clase; // what it is: "tick-x", "tick-y", "legend", "title", "xlabel", "ylabel"
    double giro = 0;
};

using Primitiva = std::variant<Segmento, Rectangulo, Trazo, Poligono, Texto>;

struct Lamina {
    int ancho; // in pixels
    int alto;
    double letra;                      // the size of the text, in pixels
    std::string titulo;                // what the picture shows, in words
    Rectangulo area;                   // the plotting area, which clips the curves
    std::vector<Primitiva> primitivas; // in the order they are drawn, the later on top
};

// The font every writer asks for; the widths of its characters are what the
// layout measures texts by.
constexpr const char *familia_de_letra = "DejaVu Sans";

#endif
