// The derivatives of derivadas_bench's formulas by x, written in C++ as a
// program made for one of them would compute them: v holds the variables
// in the order the benchmark declares them, x first.
#ifndef DERIVADAS_NATIVAS_H
#define DERIVADAS_NATIVAS_H

using s_derivada_nativa = double (*)(const double *v);

extern const s_derivada_nativa derivada_onda, derivada_norma, derivada_cinco, derivada_campana,
    derivada_producto, derivada_larga;

// The number of factors (x+1)*(x+2)*... of the product.
constexpr int factores_producto = 20;

#endif
