// The part of the plane a picture shows, and the automatic choice of its
// y range.
#ifndef FXPLOT_RANGO_H
#define FXPLOT_RANGO_H

#include <optional>
#include <vector>

struct Rango {
    double menor;
    double mayor; // always above menor
};

struct Ventana {
    double desde; // the x range
    double hasta;
    Rango y;
};

// Whether the curve runs off to infinity at a pole inside the x range,
// upwards or downwards.
struct Polos {
    bool arriba = true;
    bool abajo = true;
};

// The y range that shows the samples y: all of them when their full spread
// is at most 4 times that of their central 90 % (the 5th to the 95th
// percentile). Otherwise, as near a pole, it keeps to 90 % of the samples:
// the narrowest stretch that holds them where the curve has poles both up and
// down, up to the 90th percentile where only up, from the 10th where only
// down; growth that is no pole is shown whole.
// Then it is widened by 5 % of its height on each side. Samples that are not
// finite, or beyond 1e300 in size, take no part; the percentiles come from at
// most about 4096 samples evenly spread. A flat curve gets a range around
// its value; no samples, -1 to 1.
Rango rango_automatico(const std::vector<double> &y, Polos polos = {});

// The y range with the ends the user fixed; the others automatic. An
// automatic end on the wrong side of a fixed one is moved past it.
Rango rango_y(const std::vector<double> &y, std::optional<double> ymin, std::optional<double> ymax,
              Polos polos = {});

#endif
