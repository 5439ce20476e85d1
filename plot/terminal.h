// Drawing curves with characters: Unicode braille cells of 2x4 dots, or
// ASCII cells of 1x2 dots, inside a frame with the labels of both ranges.
#ifndef FXPLOT_TERMINAL_H
#define FXPLOT_TERMINAL_H

#include "muestreo.h"
#include "rango.h"

#include <string>
#include <vector>

// How the picture is drawn.
struct Estilo {
    bool ascii = false;
    bool color = false;               // ANSI colours, one for each curve
    std::vector<std::string> leyenda; // the formulas; shown above the frame when more than one
};

// The places of a picture of ancho x alto cells. From the top: the legend's
// lines when there are several curves, the frame's top border, the rows of
// the plotting area, the bottom border and the line of x labels. The y
// labels stand right-aligned in the margin left of the frame.
struct Marco {
    int margen;  // the cells left of the frame: the widest y label and a blank
    int celdas;  // the cells across the plotting area, inside the frame
    int filas;   // its rows
    int leyenda; // the lines above the frame
};

// The frame for the formulas of a legend and y labels of the given width
// at most; the margin never narrower than for labels of 8 cells.
Marco marco_terminal(int ancho, int alto, const std::vector<std::string> &leyenda,
                     int ancho_de_etiquetas);

// The plotting area of a frame, in dots.
struct Puntos {
    int columnas;
    int filas;
};
Puntos area_terminal(const Marco &m, bool ascii);

// The labels of the y range: the top and the bottom row, and the row of
// y = 0 where it is inside; the 0 takes the place of an end whose row it
// shares. The labels' width is that of the widest.
struct EtiquetaY {
    int fila;
    std::string texto;
};
std::vector<EtiquetaY> etiquetas_y(const Rango &y, int filas, bool ascii);
int ancho_de(const std::vector<EtiquetaY> &etiquetas);

// The picture, alto lines of at most ancho cells each, every line ended by
// "\n" and without trailing blanks; m is the frame of the picture, for the
// width of its etiquetas_y, and the pieces of each curve must come from a
// sampling with area_terminal(m, e.ascii).columnas columns. A cell drawn by
// several curves takes the colour of the last.
std::string dibuja_terminal(const std::vector<std::vector<Tramo>> &curvas, const Ventana &v,
                            const Marco &m, int ancho, int alto, const Estilo &e);

#endif
