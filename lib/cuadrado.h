// pow(b, 2) without calling pow, to the same bits. b*b is the double nearest
// the exact square; glibc's pow is accurate to within 0.54 ulp. So where the
// exact square lies well inside the rounding interval around b*b, no other
// double is within pow's error of it, and pow must return b*b too. Where it
// lies near the interval's edge, pow may round the other way: call it.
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
// error e: whether the exact square lies within 0.4 ulp of p, which is when
// p + 1.25 e still rounds to p. That holds at a power of two too, where the
// spacing below is half. The range leaves out what has no regular ulp (zero,
// subnormals, infinities, NaN) and squares whose error would itself
// underflow, or whose split above would overflow. Written without branches,
// so that a loop over it vectorizes.
inline bool cuadrado_seguro(double p, double e)
{
    return (p >= 0x1p-960) & (p < 0x1p1000) & (p + 1.25 * e == p);
}

// dos is 2.0, passed in so that the compiler cannot turn pow into b*b.
inline double cuadrado(double b, double dos)
{
    const double p = b * b;
    return cuadrado_seguro(p, error_de_cuadrado(b, p)) ? p : std::pow(b, dos);
}

} // namespace funcion_interno

#endif
