// Squares of a block of values, bit for bit pow's (forma/cuadrado.h says
// why the test is exact).
#ifndef CUADRADOS_H
#define CUADRADOS_H

namespace funcion_interno {

// The squares of the n values b into d, which may be b itself, each exactly
// pow(b[i], dos) for dos = 2.0. cuadrados picks the fastest of the others
// that the processor runs.
void cuadrados(const double *b, double *d, int n, double dos);
void cuadrados_sse2(const double *b, double *d, int n, double dos);
void cuadrados_avx2(const double *b, double *d, int n, double dos); // AVX2 and FMA only
bool con_avx2(); // whether the processor has both

} // namespace funcion_interno

#endif
