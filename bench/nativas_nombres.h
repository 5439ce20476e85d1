// The benchmark's formulas with names written in C++, as a program made for
// one of them would compute them: v holds the variables in the order the
// benchmark declares them, x first.
#ifndef NATIVAS_NOMBRES_H
#define NATIVAS_NOMBRES_H

// The constants of the formulas with names, of full precision.
constexpr double constante_a = 0.7390851332151607;  // cos(a) = a
constexpr double constante_b = 1.618033988749895;   // the golden ratio
constexpr double constante_c = -0.5772156649015329; // minus Euler's constant

using s_nativa_nombres = double (*)(const double *v);

extern const s_nativa_nombres nativa_onda, nativa_onda_variables, nativa_productos, nativa_norma,
    nativa_dos_pi, nativa_cinco;

#endif
