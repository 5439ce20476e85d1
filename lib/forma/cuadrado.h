// pow(b, 2) without calling pow, to the same bits. p = b*b is the double
// nearest the exact square s, and the error e = s - p is exact (below). Where
// s lies near enough to p, glibc's pow returns p too; nearer the midpoint
// between two doubles pow may round the other way, so it is called there.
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
// error e: whether p + 1.041 e still rounds to p, so that s lies within 0.48
// ulp of p, and p is in [2^-256, 2^256). Written without branches, so that a
// loop over it vectorizes. The range leaves out what has no regular ulp
// (zero, subnormals, infinities, NaN), squares whose error would underflow or
// whose split above would overflow, and squares so far from 1 that pow's
// logarithm adds much error (see the proof).
//
// The proof, from the error analysis in the comments of glibc's pow
// (sysdeps/ieee754/dbl-64/e_pow.c, glibc 2.28 and later, which comes from
// Arm's optimized-routines; its math/exp_data.c gives the polynomial's error
// over pow's reduced argument).
// pow(b, 2) = exp(2 log|b|), rounded once. Its errors, as relative errors
// times 2^53 (which bound errors in ulps; the source counts them so):
// - log: hi + lo = log|b| within relative 1.5 * 2^-68 (1.3 * 2^-68 with
//   fma). Doubling it is exact with fma; without fma one addition, hi - lhi +
//   lo, rounds: below 2^-79 relative more. The exponent is thus off by at
//   most |ln s| (1.5 * 2^-68 + 2^-79), and so is the result, relatively:
//   |ln s| * (1.5 * 2^-15 + 2^-26) ulp.
// - exp: "worst case error is less than 0.5 + 1.11/N + (abs poly error *
//   2^53) ulp", 0.25/N more without fma, N = 128, poly error 1.09 * 2^-65
//   for |r| < ln2/256 + 2^-15 (the reduced argument with pow's tail). The 0.5
//   is the final rounding; before it, the value w is off by at most
//   1.36/128 + 1.09 * 2^-12 = 0.010892 ulp.
// For 2^-256 <= p < 2^256, |ln s| <= 256 ln 2 = 177.45. pow takes its main
// path, the one analysed, where 2^-54 <= |2 log|b|| < 512: so for every such
// b but 1 and -1, whose square pow returns exactly (negative b go the way of
// |b|). So |w - s| <= E * 2^-53 * s with E = 0.010892 + 177.45 * (1.5 *
// 2^-15 + 2^-26) = 0.010892 + 0.008126 = 0.019018 (products of the two
// errors, and 1.041 being a double a little below 1.041, are below 10^-15).
// Let h be half the spacing of the doubles on e's side of p. The test holds
// only if the rounded 1.041 e is at most h (fused into the addition, the
// exact one must be), so |e| <= h (1 + 2^-52) / 1.041.
// And E * 2^-53 * s <= 2 E h: for p in [2^k, 2^(k+1)), h = 2^(k-53) and s <
// 2^(k+1), or below p = 2^k, h = 2^(k-54) and s < 2^k. So
//   |w - p| <= |e| + |w - s| <= h ((1 + 2^-52) / 1.041 + 2 * 0.019018)
//            = 0.99865 h < h,
// and w rounds to p, with no tie: pow returns p.
// Where the test fails, about 1 - 1/1.041 = 4 % of full-precision squares
// (1 - 1/1.125 = 11 % with the former 0.54 ulp bound), pow is called.
// tests/cuadrados_check.cpp compares this with pow over many random and
// constructed squares.
// The constants of that test, by name, for every routine that repeats it.
constexpr double cuadrado_minimo = 0x1p-256;
constexpr double cuadrado_maximo = 0x1p256;
constexpr double cuadrado_factor = 1.041;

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

} // namespace funcion_interno

#endif
