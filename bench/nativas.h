// The benchmark's formulas written in C++, as a program made for one of them
// would compute them: one value, and a block of values in one loop.
#ifndef NATIVAS_H
#define NATIVAS_H

#include <cstddef>
#include <string>
#include <vector>

struct s_nativa {
    double (*uno)(double);
    void (*muchos)(const double *nx, double *fx, std::size_t n);
};

extern const s_nativa nativa_cuadrado, nativa_polinomio, nativa_trigonometrica, nativa_racional,
    nativa_raices, nativa_campana, nativa_mixta, nativa_larga;

// A formula of the benchmarks: its name, its text and the same in C++ (none
// for a shape of the compile benchmark). The texts mean the same in every
// grammar measured: no chained "^" (muparser and exprtk group it from the
// right) and no sign in front of a power (tinyexpr reads -a^b as (-a)^b).
struct s_formula_medida {
    const char *nombre;
    std::string texto;
    s_nativa nativa;
};

// The formulas in x that the benchmarks time, each with its C++.
const std::vector<s_formula_medida> &formulas_medidas();

#endif
