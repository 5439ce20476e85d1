// The marks that tell the curves of the terminal picture apart, and the
// legend that shows them beside the formulas.
#ifndef FXPLOT_LEYENDA_H
#define FXPLOT_LEYENDA_H

#include <string>
#include <vector>

// The mark of each curve after the first, drawn every few cells along it;
// none of them a glyph of the frame, the axes, the arrows or the ASCII dots.
constexpr const char *marcas_de_curva[] = {"", "*", "o", "#", "@", "$", "%", "&"};

// The cells between two marks of a curve.
constexpr int entre_marcas = 8;

// A curve's sample in the legend: its line with its mark in the middle,
// "─*─", or "-*-" in ASCII.
constexpr int ancho_de_muestra = 3;
std::string muestra(int curva, bool ascii);

// Where each formula of the legend goes: its line, its column and its
// text, cut short, the cut marked with corte, when a line cannot hold it
// whole. On one line from the frame's left border when all fit there;
// otherwise as many lines as it takes, from the left edge, each entry kept
// whole on a line.
struct Entrada {
    int linea;
    int columna;
    std::string texto;
};
std::vector<Entrada> reparte_leyenda(const std::vector<std::string> &formulas, int margen,
                                     int ancho, const char *corte);

#endif
