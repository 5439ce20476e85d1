// Values whose exact squares lie where one chooses between two doubles, near
// the rounding midpoint above all: the hardest cases for telling that b*b is
// pow(b, 2). Built from odd significands m, whose squares m*m have 105 or 106
// bits, of which the double keeps the leading 53: the bits below them (the
// remainder) place the exact square between two doubles.
#ifndef CUADRADOS_MEDIOS_H
#define CUADRADOS_MEDIOS_H

#include <cstdint>
#include <vector>

// Squares of significands whole: 106 bits.
__extension__ typedef unsigned __int128 u128;

// The odd m in [2^52, 2^53) whose squares leave the remainder resto below
// their leading 53 bits, modulo 2^53 for squares of 106 bits and 2^52 for
// squares of 105 bits (resto < 2^52 for those). resto must be 1 modulo 8, as
// every odd square is. At most two of each length.
std::vector<std::uint64_t> significandos_con_resto(std::uint64_t resto);

// The remainder modulo 2^n nearest fraccion * 2^n that an odd square can
// leave: 1 modulo 8.
std::uint64_t resto_cercano(double fraccion, int n);

// How far b*b lies from the double nearest it, in halves of the spacing of
// the doubles on that side: 0 for an exact square, near 1 at a midpoint.
// Exact for the b whose squares lie in normal range.
double distancia_al_medio(double b);

// ±m * 2^(k-52): m placed in [2^k, 2^(k+1)), negative when negativo.
double con_exponente(std::uint64_t m, int k, bool negativo);

#endif
