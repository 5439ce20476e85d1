// The square's exactness test where it is hardest: values whose exact squares
// lie near a rounding midpoint, or near where the test turns from b*b to pow,
// at exponents across the accepted range and past its ends. The square of one
// value and both loops over a block must give pow's bits. (tests/
// cuadrados_check.cpp runs the same over far more values.)
#include "cuadrados_medios.h"
#include "ejecuta/cuadrados.h"
#include "forma/cuadrado.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using namespace funcion_interno;

volatile double c2 = 2.0; // so that the compiler cannot turn pow into b*b

bool iguales(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

struct Banda {
    const char *nombre;
    double desde, hasta; // fractions of the spacing of the doubles
};

// Values of each remainder's significands at exponents from the bottom of
// the accepted range (squares from 2^-256) and below it to the top (squares
// up to 2^256) and above it.
std::vector<double> valores(const std::vector<std::uint64_t> &restos)
{
    static const int exponentes[] = {-129, -128, -127, -90, -33, -2,  -1, 0,
                                     1,    2,    31,   90,  126, 127, 128};
    std::vector<double> xs;
    bool negativo = false;
    for (std::uint64_t resto : restos)
        for (std::uint64_t m : significandos_con_resto(resto))
            for (int k : exponentes) {
                xs.push_back(con_exponente(m, k, negativo));
                negativo = !negativo;
            }
    return xs;
}

// Remainders with fractions spread over a band, half of them for squares of
// 106 bits and half for squares of 105.
std::vector<std::uint64_t> restos_en(const Banda &banda)
{
    std::mt19937_64 azar(2026);
    std::uniform_real_distribution<double> fraccion(banda.desde, banda.hasta);
    std::vector<std::uint64_t> restos;
    for (int i = 0; i < 400; i++)
        restos.push_back(resto_cercano(fraccion(azar), 52 + i % 2));
    return restos;
}

// The odd remainders nearest the midpoint, on both sides, for both lengths.
std::vector<std::uint64_t> restos_junto_al_medio()
{
    std::vector<std::uint64_t> restos;
    for (int n : {52, 53}) {
        const std::uint64_t medio = std::uint64_t{1} << (n - 1);
        for (std::uint64_t j = 0; j < 200; j++) {
            restos.push_back(medio + 8 * j + 1);
            restos.push_back(medio - 8 * j - 7);
        }
    }
    return restos;
}

void compara_con_pow(const std::vector<double> &xs)
{
    ASSERT_FALSE(xs.empty());
    const double dos = c2;
    std::vector<double> sse2(xs.size()), avx2(xs.size());
    for (size_t i = 0; i < xs.size(); i += 256) {
        const int n = static_cast<int>(std::min<size_t>(256, xs.size() - i));
        cuadrados_sse2(xs.data() + i, sse2.data() + i, n, dos);
        if (con_avx2())
            cuadrados_avx2(xs.data() + i, avx2.data() + i, n, dos);
    }
    int diferentes = 0;
    for (size_t i = 0; i < xs.size(); i++) {
        const double esperado = std::pow(xs[i], dos), uno = cuadrado(xs[i], dos);
        const bool bien = iguales(uno, esperado) && iguales(sse2[i], esperado) &&
                          (!con_avx2() || iguales(avx2[i], esperado));
        if (!bien && diferentes++ < 3)
            ADD_FAILURE() << "b=" << std::hexfloat << xs[i] << ": " << uno << ", " << sse2[i]
                          << " and " << avx2[i] << " instead of " << esperado;
    }
    EXPECT_EQ(diferentes, 0);
}

TEST(SquaresNearMidpoints, GivePowsBitsBesideTheMidpoint)
{
    compara_con_pow(valores(restos_junto_al_medio()));
}

TEST(SquaresNearMidpoints, GivePowsBitsInEveryBand)
{
    const double giro = 0.5 / cuadrado_factor; // where the test turns
    const Banda bandas[] = {
        {"where the test turns, below the midpoint", giro - 0.002, giro + 0.002},
        {"where the test turns, above the midpoint", 1 - giro - 0.002, 1 - giro + 0.002},
        {"between the turn and the midpoint", giro, 1 - giro},
        {"squares the test accepts", 0.40, giro},
        {"all within a tenth of the midpoint", 0.4, 0.6},
    };
    for (const Banda &banda : bandas) {
        SCOPED_TRACE(banda.nombre);
        compara_con_pow(valores(restos_en(banda)));
    }
}

// The constructions place squares where they are meant to: a test of the
// tests' own tool.
TEST(SquaresNearMidpoints, AreBuiltWhereTheyAreMeant)
{
    for (const double f : {0.25, 0.48, 0.499999, 0.500001, 0.52, 0.75})
        for (int n : {52, 53}) {
            const std::uint64_t resto = resto_cercano(f, n);
            int hallados = 0;
            for (std::uint64_t m : significandos_con_resto(resto)) {
                const u128 cuadrado = u128{m} * m;
                const int largo = cuadrado >> 105 ? 53 : 52;
                if (largo != n)
                    continue;
                EXPECT_EQ(static_cast<std::uint64_t>(cuadrado % (std::uint64_t{1} << n)), resto);
                // In halves of the spacing from the nearest double.
                const double cerca = 2 * std::min(f, 1 - f);
                EXPECT_NEAR(distancia_al_medio(con_exponente(m, 3, false)), cerca, 1e-6)
                    << f << " " << n;
                hallados++;
            }
            EXPECT_GE(hallados, 1) << f << " " << n;
        }
}

} // namespace
