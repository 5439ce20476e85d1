// The part of the plane a picture shows, and the automatic choice of its
// y range.
#ifndef FXPLOT_RANGO_H
#define FXPLOT_RANGO_H

#include "eje.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

struct Rango {
    double menor;
    double mayor; // always above menor
};

// The window, in the coordinates of its axes (eje.h).
struct Ventana {
    double desde; // the x range
    double hasta;
    Rango y;
    Eje eje_x;
    Eje eje_y;
};

// Whether the curve runs off to infinity at a pole inside the x range,
// upwards or downwards.
struct Polos {
    bool arriba = true;
    bool abajo = true;
};

// The samples of one curve, and its poles.
struct Serie {
    std::span<const double> y;
    Polos polos;
};

// The stretch of y a curve asks for: all its finite samples when it has no
// pole, or when their full spread is at most 4 times that of their central
// 90 % (the 5th to the 95th percentile). Otherwise, as near a pole, it
// keeps to 90 % of the samples: the narrowest stretch that holds them where
// the curve has poles both up and down, up to the 90th percentile where only
// up, from the 10th where only down. The percentiles come from at most about
// 4096 samples evenly spread. Nothing (menor > mayor) when no sample is
// finite.
Rango extension(std::span<const double> y, Polos polos);

// The automatic y range of several curves: the union of their extensions.
// Where that would crush the extensions of the curves with poles to under
// about a tenth of its height (a twelfth), it is cut to twelve times their
// height around them,
// the rest of it shared between the two sides as the curves without poles
// reach out; cortadas names, by their index, the curves the cut leaves
// partly outside. Then it is widened by 5 % of its height on each side. A
// flat union, whose spread is within 1e-12 of its size, gets a range around
// its value; no finite sample at all, -1 to 1.
struct Eleccion {
    Rango y;
    std::vector<std::size_t> cortadas;
};
Eleccion rango_automatico(const std::vector<Serie> &series);

// One curve's automatic range; with poles both up and down unless told.
Rango rango_automatico(std::span<const double> y, Polos polos = {});

// The y range with the ends the user fixed; the others automatic. An
// automatic end on the wrong side of a fixed one is moved past it.
Eleccion rango_y(const std::vector<Serie> &series, std::optional<double> ymin,
                 std::optional<double> ymax);

#endif
