// The formulas and values that the tests of generated code share: formulas
// in x that reach every path of the generators, formulas of the wider
// language over a table of variables, a constant and callbacks, and sample
// values.
#ifndef FORMULAS_NATIVAS_H
#define FORMULAS_NATIVAS_H

#include "funcion.h"

#include <array>
#include <string>
#include <vector>

// The formulas of the value, identity and bulk tests, and shapes that reach
// every path of the generators.
std::vector<std::string> formulas_nativas();

// Uniform values, values near 1 and 2 whose squares fall near rounding
// midpoints, magnitudes across the whole range, random bit patterns, and the
// special values.
std::vector<double> muestras_nativas();

// Variables x, y and z (values in that order), the constant k, and the
// callbacks f (2 arguments), t (3), o (8) and n (none).
extern const function_name tabla_nativa[8];

// Formulas over tabla_nativa: every built-in, comparisons, logic, if() and
// calls where C would not evaluate them.
const std::vector<const char *> &formulas_con_nombres();

// Calls of f so far.
extern long llamadas_nativas;

// A call of one of tabla_nativa's callbacks: which (0 to 3: f, t, o, n),
// and its arguments, the rest 0.
struct s_llamada_hecha {
    int cual;
    std::array<double, 8> argumentos;
};

// Where it is not null, every call of the callbacks is appended to it.
extern std::vector<s_llamada_hecha> *bitacora_nativa;

#endif
