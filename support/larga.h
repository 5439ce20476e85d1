// The text of the benchmark's long formula: 75 terms of four kinds, of
// alternating sign, 996 characters. The benchmark and fxplot's cost
// measurement both draw on it.
#ifndef LARGA_H
#define LARGA_H

#include <string>

constexpr int terminos_largos = 75;

// Term k, as text.
inline std::string termino_largo(int k)
{
    const std::string c = std::to_string(k);
    switch (k % 4) {
    case 0:
        return "sin(x*" + c + ")/" + c;
    case 1:
        return "sqrt(x+" + c + ")*" + c;
    case 2:
        return "(x-" + c + ")/(x*x+" + c + ")";
    default:
        return "exp(-x/" + c + ")";
    }
}

inline std::string formula_larga()
{
    std::string s = termino_largo(1);
    for (int k = 2; k <= terminos_largos; k++)
        s.append(k % 2 ? "+" : "-").append(termino_largo(k));
    return s;
}

#endif
