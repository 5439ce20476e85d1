// Drawing curves with characters: Unicode braille cells of 2x4 dots, or
// ASCII cells of 1x2 dots, inside a frame with round ticks on both ranges,
// under a title and a legend that tells the curves apart by their marks.
#ifndef FXPLOT_TERMINAL_H
#define FXPLOT_TERMINAL_H

#include "muestreo.h"
#include "rango.h"
#include "textos.h"

#include <string>
#include <vector>

// How the picture is drawn.
struct Estilo {
    bool ascii = false;
    bool color = false; // ANSI colours, one for each curve
};

// The places of a picture of ancho x alto cells. From the top: the title's
// line, the legend's lines, the y axis's label's line, the frame's top
// border, the rows of the plotting area, the bottom border, the line of x
// labels and the x axis's label's line, each line of a text only when
// there is that text. The y labels stand right-aligned in the margin left
// of the frame.
struct Marco {
    int margen; // the cells left of the frame: the widest y label and a blank
    int celdas; // the cells across the plotting area, inside the frame
    int filas;  // its rows; below 1 when the texts leave no room
    int titulo; // the lines of each text
    int leyenda;
    int etiqueta_y;
    int etiqueta_x;
};

// The frame for these texts and y labels of the given width at most; the
// margin never narrower than for labels of 8 cells.
Marco marco_terminal(int ancho, int alto, const Textos &t, int ancho_de_etiquetas);

// What takes the lines of a frame whose texts leave no row for the curves,
// as "the legend (3 lines), the frame and its x labels (3)"; an empty text
// when there is a row.
std::string sin_sitio(const Marco &m);

// The plotting area of a frame, in dots.
struct Puntos {
    int columnas;
    int filas;
};
Puntos area_terminal(const Marco &m, bool ascii);

// The labels of the y range, a row each, from the top: the top and the
// bottom rows' values, 0 on its row where it is inside, and round values
// between, at least two rows apart from each other and from those. A round
// value in an end's row takes the end's place.
struct EtiquetaY {
    int fila;
    std::string texto;
};
std::vector<EtiquetaY> etiquetas_y(const Rango &y, const Eje &e, int filas, bool ascii);
int ancho_de(const std::vector<EtiquetaY> &etiquetas);

// The labels under the frame: the ends of the x range under its corners and
// round values between, each centred on its column, at least two blanks
// apart; and the plotting area's columns of the round values, for their
// tick marks.
struct EtiquetaX {
    int columna; // of its first character in the line
    std::string texto;
};
struct LineaX {
    std::vector<EtiquetaX> etiquetas;
    std::vector<int> marcas;
};
LineaX etiquetas_x(const Ventana &v, const Marco &m, bool ascii);

// The picture, alto lines of at most ancho cells each, every line ended by
// "\n" and without trailing blanks; m is the frame of the picture, for the
// width of its etiquetas_y, and the pieces of each curve must come from a
// sampling with area_terminal(m, e.ascii).columnas columns. A cell drawn by
// several curves takes the colour of the last. Every curve after the first
// carries its mark (* o # @ $ % &) every few cells along it, and the
// legend shows each curve's line with its mark.
std::string dibuja_terminal(const std::vector<std::vector<Tramo>> &curvas, const Ventana &v,
                            const Marco &m, int ancho, const Estilo &e, const Textos &t);

#endif
