// pow(b, 2) without calling pow, to the same bits. b*b is the double nearest
// the exact square; glibc's pow is accurate to within 0.54 ulp, of which
// 0.5 is its final rounding. So where the exact square lies within 0.46 ulp
// of b*b, no other double is as near to what pow computes, and pow returns
// b*b too. Nearer the midpoint between two doubles, pow may round the other
// way: call it. (Measured over 2e8 random b, pow differs from b*b only where
// the square lies beyond 0.49 ulp.)
#ifndef CUADRADO_H
#define CUADRADO_H

#include <cmath>

namespace funcion_interno {

// The exact b*b - p for p = b*b, by Dekker's product: b splits into two
// halves of 26 and 27 bits whose products are exact. Valid while b*b lies in
// the range that cuadrado_seguro accepts.
inline double error_de_cuadrado(double b, double p)
{
    const double c = 0x1.0000002p27 * b; // 2^27 + 1
    const double alto = c - (c - b);
    const double bajo = b - alto;
    return ((alto * alto - p) + 2 * alto * bajo) + bajo * bajo;
}

// Whether p, the rounded square, is certainly pow's result, given its exact
// error e: whether the exact square lies within 4/9 ulp of p, which is when
// p + 1.125 e still rounds to p. That holds at a power of two too, where the
// spacing below is half. The range leaves out what has no regular ulp (zero,
// subnormals, infinities, NaN) and squares whose error would itself
// underflow, or whose split above would overflow. Written without branches,
// so that a loop over it vectorizes.
// The constants of that test, by name, for every routine that repeats it.
constexpr double cuadrado_minimo = 0x1p-960;
constexpr double cuadrado_maximo = 0x1p1000;
constexpr double cuadrado_factor = 1.125;

inline bool cuadrado_seguro(double p, double e)
{
    return (p >= cuadrado_minimo) & (p < cuadrado_maximo) & (p + cuadrado_factor * e == p);
}

// dos is 2.0, passed in so that the compiler cannot turn pow into b*b.
inline double cuadrado(double b, double dos)
{
    const double p = b * b;
    return cuadrado_seguro(p, error_de_cuadrado(b, p)) ? p : std::pow(b, dos);
}

// The squares of the n values b into d, which may be b itself, each exactly
// pow(b[i], dos) for dos = 2.0. cuadrados picks the fastest of the others
// that the processor runs.
void cuadrados(const double *b, double *d, int n, double dos);
void cuadrados_sse2(const double *b, double *d, int n, double dos);
void cuadrados_avx2(const double *b, double *d, int n, double dos); // AVX2 and FMA only
bool con_avx2(); // whether the processor has both

} // namespace funcion_interno

#endif
