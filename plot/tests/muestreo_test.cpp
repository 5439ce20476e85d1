// The sampling rules on formulas compiled by the library: bands where the
// curve oscillates within a column, gaps where it is not finite, and no
// line across a pole or a jump, while a steep rise stays joined.
#include "muestreo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// A compiled formula that passed the check, destroyed at the end.
std::shared_ptr<void> compila(const char *texto)
{
    static int errores;
    errores = 0;
    function_handle f = function_create(texto);
    function_syntax_check(f, [](const char *, int) { errores++; });
    EXPECT_EQ(errores, 0) << texto;
    return std::shared_ptr<void>(f, function_destroy);
}

struct Piezas {
    Muestreo m;
    std::vector<Tramo> tramos;
};

// The formula on linear axes, its coordinates its values.
Curva lineal(function_handle f) { return {f, {}, {}}; }

// The pieces of the curve as a picture of so many columns would draw them,
// with a visible leap of a hundredth of the height of y range -1..1.
Piezas curva(const char *texto, double desde, double hasta, int columnas = 50)
{
    const auto f = compila(texto);
    Muestreo m = muestrea(lineal(f.get()), desde, hasta, columnas);
    std::vector<Tramo> t = tramos(lineal(f.get()), m, 0.02);
    return {std::move(m), std::move(t)};
}

double x_de_columna(const Piezas &c, int columna)
{
    return c.m.desde + (columna + 0.5) * (c.m.hasta - c.m.desde) / c.m.columnas;
}

TEST(Sampling, TakesEvenlySpacedSamplesWithExactEnds)
{
    const std::vector<double> x = valores_x(-0.1, 0.7, 3);
    ASSERT_EQ(x.size(), 3u * muestras_por_columna + 1);
    EXPECT_EQ(x.front(), -0.1);
    EXPECT_EQ(x.back(), 0.7);
    for (std::size_t i = 1; i < x.size(); i++)
        EXPECT_NEAR(x[i] - x[i - 1], 0.8 / (x.size() - 1), 1e-15);
}

TEST(Sampling, EvaluatesEverySample)
{
    const auto f = compila("x*x-1");
    const Muestreo m = muestrea(lineal(f.get()), -2, 3, 4);
    const std::vector<double> x = valores_x(-2, 3, 4);
    ASSERT_EQ(m.y.size(), x.size());
    for (std::size_t i = 0; i < x.size(); i++)
        EXPECT_EQ(m.y[i], x[i] * x[i] - 1);
}

// Every column of a curve that oscillates faster than the columns shows the
// whole height of the oscillation, not a few points of it.
TEST(Sampling, FastOscillationFillsEachColumn)
{
    struct Caso {
        const char *formula;
        double desde, hasta, cerca_de_cero; // columns with |x| below it are checked
    };
    for (const Caso &k : {Caso{"sin(100*x)", -10, 10, 10}, Caso{"sin(1/x)", -1, 1, 0.05}}) {
        const Piezas c = curva(k.formula, k.desde, k.hasta);
        std::vector<double> menor(50, INFINITY), mayor(50, -INFINITY);
        for (const Tramo &t : c.tramos) {
            menor[t.columna] = std::min(menor[t.columna], t.menor);
            mayor[t.columna] = std::max(mayor[t.columna], t.mayor);
        }
        for (int col = 0; col < 50; col++) {
            if (std::fabs(x_de_columna(c, col)) >= k.cerca_de_cero)
                continue;
            EXPECT_LT(menor[col], -0.95) << k.formula << " column " << col;
            EXPECT_GT(mayor[col], 0.95) << k.formula << " column " << col;
        }
    }
}

TEST(Sampling, LeavesAGapWhereTheValueIsNotFinite)
{
    const Piezas c = curva("log(x)", -10, 10);
    ASSERT_FALSE(c.tramos.empty());
    for (const Tramo &t : c.tramos) {
        EXPECT_GE(t.columna, 25) << "a piece of log(x) left of 0";
        // The sample at x = 0 is -inf: the curve stops at the last finite one.
        EXPECT_GT(t.menor, std::log(20.0 / (50 * muestras_por_columna)) - 1e-9);
    }
}

// The largest step of a piece over y = 0: a piece that joins the branches
// of a pole runs from far below to far above.
double mayor_cruce(const Piezas &c)
{
    double r = 0;
    for (const Tramo &t : c.tramos)
        if (t.menor < 0 && t.mayor > 0)
            r = std::max(r, std::min(-t.menor, t.mayor));
    return r;
}

// No sample falls on a pole here (1/3 of 50 * 64 samples is no whole
// number), so every break below comes from the test between samples.
TEST(Sampling, DoesNotJoinTheBranchesOfAPoleOrAJump)
{
    for (const char *formula : {"1/x", "tan(x)", "-1/(x-0.5)", "abs(x)/x"}) {
        const Piezas c = curva(formula, -1, 2);
        EXPECT_LT(mayor_cruce(c), 0.5) << formula;
    }
    // The breaks are where the poles are: each of the two branches of 1/x
    // reaches far from the axis.
    const Piezas c = curva("1/x", -1, 2);
    double menor = 0, mayor = 0;
    for (const Tramo &t : c.tramos) {
        menor = std::min(menor, t.menor);
        mayor = std::max(mayor, t.mayor);
    }
    EXPECT_LT(menor, -100);
    EXPECT_GT(mayor, 100);
}

TEST(Sampling, JoinsASteepButContinuousRise)
{
    // The first two rise from -1 to 1 within far less than one sample spacing.
    for (const char *formula : {"tanh(20000*x)", "x/sqrt(x*x+1e-12)", "tanh(200*x)"}) {
        const Piezas c = curva(formula, -1, 2);
        EXPECT_GT(mayor_cruce(c), 0.9) << formula;
    }
}

TEST(Sampling, ShowsALoneFiniteValue)
{
    // sqrt(-x*x) is finite at x = 0 only, which is a sample here.
    const Piezas c = curva("sqrt(-x*x)", -1, 1, 3);
    ASSERT_EQ(c.tramos.size(), 1u);
    EXPECT_EQ(c.tramos[0].desde, c.tramos[0].hasta);
    EXPECT_EQ(c.tramos[0].mayor, 0);
}

TEST(Sampling, PiecesFollowTheSamplesInOrder)
{
    const Piezas c = curva("sin(x)*x", -10, 10, 7);
    ASSERT_EQ(c.tramos.size(), 7u); // one per column: the curve is smooth
    for (std::size_t k = 0; k < c.tramos.size(); k++) {
        const Tramo &t = c.tramos[k];
        EXPECT_EQ(t.columna, static_cast<int>(k));
        EXPECT_EQ(t.desde, k * muestras_por_columna);
        EXPECT_EQ(t.hasta, (k + 1) * muestras_por_columna);
        EXPECT_EQ(t.primero, c.m.y[t.desde]);
        EXPECT_EQ(t.ultimo, c.m.y[t.hasta]);
        for (std::size_t i = t.desde; i <= t.hasta; i++) {
            EXPECT_LE(t.menor, c.m.y[i]);
            EXPECT_GE(t.mayor, c.m.y[i]);
        }
    }
}

// The links, sample i to i + 1 between two finite samples, that no piece
// joins: the breaks of the curve.
std::vector<std::size_t> cortes(const Piezas &c)
{
    std::vector<char> unido(c.m.y.size(), 0);
    for (const Tramo &t : c.tramos)
        for (std::size_t i = t.desde; i < t.hasta; i++)
            unido[i] = 1;
    std::vector<std::size_t> r;
    for (std::size_t i = 0; i + 1 < c.m.y.size(); i++)
        if (!unido[i] && std::isfinite(c.m.y[i]) && std::isfinite(c.m.y[i + 1]))
            r.push_back(i);
    return r;
}

// Poles and jumps break the curve at the link that holds them, and nowhere
// else; steep but continuous rises never break it.
TEST(Sampling, BreaksAtLeapsOnlyAsATableOfKnownCurvesSays)
{
    constexpr double pi = 3.14159265358979323846;
    struct Caso {
        const char *formula;
        double desde, hasta;
        std::vector<double> saltos; // the x of every pole and jump
    };
    const Caso casos[] = {
        {"1/(x-0.3)", -1, 2, {0.3}},
        {"tan(x)", -5, 5, {-3 * pi / 2, -pi / 2, pi / 2, 3 * pi / 2}},
        {"abs(x-0.3)/(x-0.3)", -1, 2, {0.3}},
        {"abs(x-0.3)/(x-0.3)*0.5+x", -1, 2, {0.3}},
        // A jump six times the steps of the steep line it sits on.
        {"abs(x-0.3)/(x-0.3)*0.235+100*x", -1, 2, {0.3}},
        {"0-1/(x+0.56)", -1, 2, {-0.56}},
        {"tanh(20000*x)", -1, 2, {}},
        {"x/sqrt(x*x+1e-12)", -1, 2, {}},
        {"tanh(200*x)", -1, 2, {}},
        {"exp(20*x)", -1, 1, {}},
        {"x^3*1000", -1, 2, {}},
        {"sin(x)", -10, 10, {}},
    };
    for (const Caso &k : casos) {
        const Piezas c = curva(k.formula, k.desde, k.hasta);
        const std::size_t n = c.m.y.size() - 1;
        std::vector<std::size_t> esperados;
        for (double x : k.saltos)
            esperados.push_back(static_cast<std::size_t>((x - k.desde) / (k.hasta - k.desde) * n));
        EXPECT_EQ(cortes(c), esperados) << k.formula;
    }
}

// Each piece's envelope is that of its samples, breaks or not.
TEST(Sampling, PiecesSpanTheirSamplesExactly)
{
    for (const char *formula : {"1/(x-0.3)", "tan(x)", "sin(100*x)", "abs(x)/x"}) {
        const Piezas c = curva(formula, -1, 2, 7);
        for (const Tramo &t : c.tramos) {
            const auto c0 = static_cast<std::size_t>(t.columna) * muestras_por_columna;
            EXPECT_GE(t.desde, c0);
            EXPECT_LE(t.desde, t.hasta);
            EXPECT_LE(t.hasta, c0 + muestras_por_columna);
            EXPECT_EQ(t.primero, c.m.y[t.desde]);
            EXPECT_EQ(t.ultimo, c.m.y[t.hasta]);
            double menor = INFINITY, mayor = -INFINITY;
            for (std::size_t i = t.desde; i <= t.hasta; i++) {
                menor = std::min(menor, c.m.y[i]);
                mayor = std::max(mayor, c.m.y[i]);
            }
            EXPECT_EQ(t.menor, menor) << formula;
            EXPECT_EQ(t.mayor, mayor) << formula;
        }
    }
}

// A curve whose values all lie within one dot is drawn flat at their
// middle, one row of dots, even where a constant lies on a dot's border;
// one that spans more than a dot keeps its shape.
TEST(Sampling, DrawsACurveWithinOneDotFlat)
{
    struct Caso {
        const char *formula;
        double visible; // one dot
        bool plana;
    };
    const Caso casos[] = {
        {"sin(x)^2+cos(x)^2", 1.0 / 28, true},
        {"1e-14*x+1", 1.0 / 28, true},
        {"x*0+2.5", 1.0 / 28, true},
        {"x/1000", 1.0 / 28, true}, // from -0.01 to 0.01: under one dot of 1/28
        {"x/100", 1.0 / 28, false},
        {"1e-10*x+1", 1e-12, false},
    };
    for (const Caso &k : casos) {
        const auto f = compila(k.formula);
        const Muestreo m = muestrea(lineal(f.get()), -10, 10, 20);
        const std::vector<Tramo> t = tramos(lineal(f.get()), m, k.visible);
        double menor = INFINITY, mayor = -INFINITY, extremos = -INFINITY, bajo = INFINITY;
        for (const Tramo &p : t) {
            menor = std::min({menor, p.menor, p.primero, p.ultimo});
            mayor = std::max({mayor, p.mayor, p.primero, p.ultimo});
        }
        for (double y : m.y) {
            bajo = std::min(bajo, y);
            extremos = std::max(extremos, y);
        }
        if (k.plana) {
            EXPECT_EQ(menor, mayor) << k.formula;
            EXPECT_EQ(menor, bajo / 2 + extremos / 2) << k.formula;
        } else {
            EXPECT_EQ(menor, bajo) << k.formula;
            EXPECT_EQ(mayor, extremos) << k.formula;
        }
    }
}

// Poles upwards and downwards, told from peaks, jumps and growth that is no
// pole.
TEST(Poles, AsATableOfKnownCurvesSays)
{
    struct Caso {
        const char *formula;
        double desde, hasta;
        bool arriba, abajo;
    };
    const Caso casos[] = {
        {"tan(x)", -10, 10, true, true},
        {"tan(x)^2", -10, 10, true, false},
        {"1/x", -10, 10, true, true}, // a sample falls on the pole: infinite
        {"1/(x-0.3)", -1, 2, true, true},
        {"1/(x-0.3)^2", -1, 2, true, false},
        {"0-1/(x-0.3)^2", -1, 2, false, true},
        {"1/sqrt(abs(x-0.3))", -1, 2, true, false},
        {"exp(1/(x-0.3))", -1, 2, true, false},
        {"x^x", -10, 10, false, false},
        {"exp(x)", -10, 10, false, false},
        {"exp(0-1000*x*x)", -1, 2, false, false},
        {"1/(x*x+1e-10)", -1, 2, false,
         false}, // a finite peak, far narrower than the samples' spacing
        {"x/sqrt(x*x+1e-12)", -1, 2, false, false},
        {"abs(x-0.3)/(x-0.3)", -1, 2, false, false},
        {"sin(x)", -10, 10, false, false},
        {"sqrt(x)", -10, 10, false, false},
        // A logarithm's singularity grows by as much at each narrowing, no faster.
        {"log(abs(x-0.3))", -1, 2, false, false},
        {"0-log(abs(x-0.3))", -1, 2, false, false},
    };
    for (const Caso &k : casos) {
        const auto f = compila(k.formula);
        const Muestreo m = muestrea(lineal(f.get()), k.desde, k.hasta, 50);
        const Polos p = polos(lineal(f.get()), m);
        EXPECT_EQ(p.arriba, k.arriba) << k.formula;
        EXPECT_EQ(p.abajo, k.abajo) << k.formula;
    }
}

} // namespace
