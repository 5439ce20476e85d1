// The character cells of the terminal picture and the dots inside them.
#ifndef FXPLOT_CELDAS_H
#define FXPLOT_CELDAS_H

#include <algorithm>
#include <cmath>

struct Forma {
    int ancho; // dots per cell
    int alto;
};

inline Forma forma(bool ascii) { return ascii ? Forma{1, 2} : Forma{2, 4}; }

// The dot where the coordinate v falls among total dots spanning
// menor..mayor, counted from the left, or from the top when desde_arriba;
// clamped to the dots. The curves, the axes and the ticks all take their
// places from here, so that a label stands where its value is drawn.
inline int punto_de(double v, double menor, double mayor, int total, bool desde_arriba)
{
    const double t = (desde_arriba ? mayor - v : v - menor) / (mayor - menor) * total;
    return static_cast<int>(std::clamp(std::floor(t), 0.0, total - 1.0));
}

// The cell, of celdas cells of puntos dots each, where v falls; -1 when v
// lies outside menor..mayor.
inline int celda_de(double v, double menor, double mayor, int celdas, int puntos, bool desde_arriba)
{
    if (!(menor <= v && v <= mayor))
        return -1;
    return punto_de(v, menor, mayor, celdas * puntos, desde_arriba) / puntos;
}

#endif
