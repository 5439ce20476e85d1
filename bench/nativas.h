// The benchmark's formulas written in C++, as a program made for one of them
// would compute them: one value, and a block of values in one loop.
#ifndef NATIVAS_H
#define NATIVAS_H

#include <cstddef>

struct s_nativa {
    double (*uno)(double);
    void (*muchos)(const double *nx, double *fx, std::size_t n);
};

extern const s_nativa nativa_cuadrado, nativa_polinomio, nativa_trigonometrica, nativa_racional,
    nativa_raices, nativa_campana, nativa_mixta, nativa_larga;

#endif
