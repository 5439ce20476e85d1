// Ticks: the round values of an axis, and the terminal's labels on them,
// each where its value is drawn and kept apart from the others.
#include "marcas.h"
#include "terminal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

Eje lineal() { return {}; }
Eje logaritmico() { return {true, 0}; }

// The densest set of at most n ticks, among those marcas tries.
std::vector<double> hasta_n(double menor, double mayor, const Eje &e, std::size_t n)
{
    return marcas(menor, mayor, e, static_cast<int>(n),
                  [&](const std::vector<double> &v) { return v.size() <= n; });
}

TEST(Ticks, AreRoundValuesOfTheAxis)
{
    struct Caso {
        const char *que;
        double menor, mayor; // coordinates: log10 of the values on a log axis
        Eje eje;
        std::size_t como_mucho;
        std::vector<double> marcas;
    };
    const Caso casos[] = {
        {"steps of 5", -10, 10, lineal(), 5, {-10, -5, 0, 5, 10}},
        {"steps of 2", -10, 10, lineal(), 11, {-10, -8, -6, -4, -2, 0, 2, 4, 6, 8, 10}},
        {"steps of 0.2", 0, 1, lineal(), 6, {0, 0.2, 0.4, 0.6000000000000001, 0.8, 1}},
        {"years", 2019.5, 2026.5, lineal(), 7, {2020, 2021, 2022, 2023, 2024, 2025, 2026}},
        {"none inside", 0.1, 0.9, lineal(), 0, {}},
        {"powers of ten", -2, 2, logaritmico(), 5, {0.01, 0.1, 1, 10, 100}},
        {"every other power", -2, 2, logaritmico(), 3, {0.01, 1, 100}},
        {"powers of ten, though 1, 2 and 5 times them would fit",
         -1,
         1,
         logaritmico(),
         7,
         {0.1, 1, 10}},
        {"1, 2, 5 where one power of ten lies inside",
         std::log10(0.3),
         std::log10(8),
         logaritmico(),
         4,
         {0.5, 1, 2, 5}},
        {"under a decade, 1 to 9",
         std::log10(2),
         std::log10(8),
         logaritmico(),
         9,
         {2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Caso &c : casos) {
        const std::vector<double> v = hasta_n(c.menor, c.mayor, c.eje, c.como_mucho);
        ASSERT_EQ(v.size(), c.marcas.size()) << c.que;
        for (std::size_t k = 0; k < v.size(); k++)
            EXPECT_NEAR(v[k], c.marcas[k], 1e-12 * std::max(1.0, std::fabs(c.marcas[k]))) << c.que;
    }
}

// Ticks near the largest doubles, on a scaled axis, are still round values.
TEST(Ticks, OnAScaledAxisAreRoundValues)
{
    const Eje e{false, 16};
    const std::vector<double> v = hasta_n(e.coordenada(-1.5e308), e.coordenada(1.5e308), e, 3);
    EXPECT_EQ(v, (std::vector<double>{-1e308, 0, 1e308}));
}

TEST(Labels, OfTheYRangeAsATableSays)
{
    struct Caso {
        const char *que;
        Rango y; // in coordinates
        Eje eje;
        int filas;
        std::vector<EtiquetaY> esperadas;
    };
    // Braille rows of 4 dots. 0..10 in 10 rows: steps of 2 would put 0 and
    // 2 in neighbouring rows, so steps of 5; the ends are round already.
    const Caso casos[] = {
        {"0 to 10", {0, 10}, lineal(), 10, {{0, "10"}, {5, "5"}, {9, "0"}}},
        {"-1 to 1", {-1, 1}, lineal(), 8, {{0, "1"}, {4, "0"}, {7, "-1"}}},
        // 80 dots over 7.34: 3 falls in dot 7, row 1, beside the end's row,
        // and -3 in row 18: both left out; -1 in dot 50, row 12.
        {"ends that are no round values",
         {-3.67, 3.67},
         lineal(),
         20,
         {{0, "3.67"}, {4, "2"}, {7, "1"}, {10, "0"}, {12, "-1"}, {15, "-2"}, {19, "-3.67"}}},
        {"powers of ten",
         {-2, 2},
         logaritmico(),
         9,
         {{0, "100"}, {2, "10"}, {4, "1"}, {6, "0.1"}, {8, "0.01"}}},
    };
    for (const Caso &c : casos) {
        const std::vector<EtiquetaY> r = etiquetas_y(c.y, c.eje, c.filas, false);
        ASSERT_EQ(r.size(), c.esperadas.size()) << c.que;
        for (std::size_t k = 0; k < r.size(); k++) {
            EXPECT_EQ(r[k].fila, c.esperadas[k].fila) << c.que << " " << k;
            EXPECT_EQ(r[k].texto, c.esperadas[k].texto) << c.que << " " << k;
        }
    }
}

TEST(Labels, OfTheXRangeAsATableSays)
{
    struct Caso {
        const char *que;
        Ventana v;
        int celdas;
        std::vector<EtiquetaX> esperadas; // the column of each text's start
        std::vector<int> marcas;          // the plotting area's columns of the ticks
    };
    // A margin of 9 cells: the frame's left border at column 9, the area
    // from 10. -5 falls in the area's column 15, so its "5" stands at 25.
    const Caso casos[] = {
        {"-10 to 10",
         {-10, 10, {-1, 1}, lineal(), lineal()},
         61,
         {{9, "-10"}, {24, "-5"}, {40, "0"}, {55, "5"}, {70, "10"}},
         {15, 30, 45}},
        {"0.01 to 100 by powers of ten",
         {-2, 2, {-1, 1}, logaritmico(), lineal()},
         49,
         {{9, "0.01"}, {21, "0.1"}, {34, "1"}, {45, "10"}, {57, "100"}},
         {12, 24, 36}},
        {"too narrow for more than the ends",
         {0, 1, {-1, 1}, lineal(), lineal()},
         6,
         {{9, "0"}, {16, "1"}},
         {}},
    };
    for (const Caso &c : casos) {
        const Marco m{9, c.celdas, 10, 0, 0, 0, 0};
        const LineaX l = etiquetas_x(c.v, m, false);
        ASSERT_EQ(l.etiquetas.size(), c.esperadas.size()) << c.que;
        for (std::size_t k = 0; k < l.etiquetas.size(); k++) {
            EXPECT_EQ(l.etiquetas[k].columna, c.esperadas[k].columna) << c.que << " " << k;
            EXPECT_EQ(l.etiquetas[k].texto, c.esperadas[k].texto) << c.que << " " << k;
        }
        EXPECT_EQ(l.marcas, c.marcas) << c.que;
    }
}

// Over many ranges and widths: x labels never overlap, keep two blanks
// between them and stay in the line; y labels of round values keep a row
// between them.
TEST(Labels, AreKeptApartOverManyRanges)
{
    const double extremos[][2] = {{-10, 10},    {0, 1},      {2020, 2026},      {-1e-7, 3e-7},
                                  {1e20, 3e20}, {-3.3, 7.1}, {123456, 123457.5}};
    for (const auto &x : extremos) {
        for (int celdas : {20, 31, 61, 120}) {
            const Marco m{9, celdas, 10, 0, 0, 0, 0};
            const LineaX l = etiquetas_x({x[0], x[1], {x[0], x[1]}, lineal(), lineal()}, m, false);
            ASSERT_GE(l.etiquetas.size(), 1u);
            for (std::size_t k = 1; k < l.etiquetas.size(); k++) {
                const EtiquetaX &a = l.etiquetas[k - 1], &b = l.etiquetas[k];
                EXPECT_GE(b.columna - (a.columna + static_cast<int>(a.texto.size())), 2)
                    << x[0] << ".." << x[1] << " in " << celdas << ": " << a.texto << " "
                    << b.texto;
            }
            const EtiquetaX &u = l.etiquetas.back();
            EXPECT_LE(u.columna + static_cast<int>(u.texto.size()), 9 + celdas + 2);
            for (int filas : {1, 5, 12, 40}) {
                const std::vector<EtiquetaY> y = etiquetas_y({x[0], x[1]}, lineal(), filas, false);
                for (std::size_t k = 1; k < y.size(); k++)
                    EXPECT_GT(y[k].fila, y[k - 1].fila);
                for (std::size_t k = 2; k + 1 < y.size(); k++)
                    EXPECT_GE(y[k].fila - y[k - 1].fila, 2)
                        << x[0] << ".." << x[1] << " in " << filas << " rows";
            }
        }
    }
}

} // namespace
