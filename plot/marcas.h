// Ticks: round values along an axis, for the terminal's labels and the
// picture's alike.
#ifndef FXPLOT_MARCAS_H
#define FXPLOT_MARCAS_H

#include "eje.h"

#include <functional>
#include <vector>

// Whether a set of ticks, their values in increasing order, fits where it
// goes: its labels kept apart.
using Caben = std::function<bool(const std::vector<double> &valores)>;

// The densest set of round ticks within the coordinates menor..mayor of the
// axis e that caben accepts, or none. The sets tried, from the densest:
// on a linear axis the multiples of a step of 1, 2 or 5 times a power of
// ten, the step growing; on a log axis every power of ten, then every 2nd,
// 5th, 10th, 20th... of them, and first, where fewer than two powers lie
// inside, 1 to 9, then 1, 2 and 5, times each power of ten.
// Sets of more than 4 * maximo ticks are skipped, and so are those whose
// values the doubles cannot tell apart.
std::vector<double> marcas(double menor, double mayor, const Eje &e, int maximo,
                           const Caben &caben);

#endif
