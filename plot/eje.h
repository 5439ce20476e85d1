// An axis of the picture: how a value of the plane becomes a coordinate
// along it. Everything that is drawn, sampled, ranged or ticked works in
// coordinates, which are linear in the picture; only the formula and the
// labels see the values.
#ifndef FXPLOT_EJE_H
#define FXPLOT_EJE_H

struct Eje {
    // By powers of ten: the coordinate is log10 of the value, and values
    // that are not above 0 have none (NaN).
    bool log = false;
    // On a linear axis the coordinate is the value times 2^-potencia: values
    // near the largest doubles are scaled down, exactly, so that the
    // difference of two coordinates, and a margin on it, stay finite.
    int potencia = 0;

    double coordenada(double valor) const;
    double valor(double coordenada) const;
};

// Linear coordinates at most this large in size keep every difference and
// margin the drawing takes finite; the scale that brings the largest
// sample there.
constexpr double coordenada_maxima = 0x1p1000;
int potencia_para(double mayor_valor);

#endif
