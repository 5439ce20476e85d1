// The automatic y range: all of a tame curve, the bulk of one with poles,
// something readable for a flat one, and the user's fixed ends.
#include "rango.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

std::vector<double> muestras(const std::function<double(double)> &f, double desde = -10,
                             double hasta = 10, int n = 10000)
{
    std::vector<double> y;
    for (int i = 0; i <= n; i++)
        y.push_back(f(desde + (hasta - desde) * i / n));
    return y;
}

double parte_dentro(const std::vector<double> &y, const Rango &r)
{
    const auto dentro = std::count_if(y.begin(), y.end(), [&](double v) {
        return std::isfinite(v) && r.menor <= v && v <= r.mayor;
    });
    const auto finitos =
        std::count_if(y.begin(), y.end(), [](double v) { return std::isfinite(v); });
    return static_cast<double>(dentro) / static_cast<double>(finitos);
}

TEST(AutomaticRange, ShowsAllOfATameCurveWithAMargin)
{
    struct Caso {
        const char *nombre;
        std::function<double(double)> f;
        double menor, mayor; // the curve's extremes over -10..10
    };
    const Caso casos[] = {
        {"x^2", [](double x) { return x * x; }, 0, 100},
        {"sin", [](double x) { return std::sin(x); }, -1, 1},
        {"x^3", [](double x) { return x * x * x; }, -1000, 1000},
        {"exp", [](double x) { return std::exp(x); }, std::exp(-10), std::exp(10)},
        {"log, near 0 too", [](double x) { return std::log(x); }, std::log(0.002), std::log(10)},
    };
    for (const Caso &c : casos) {
        const Rango r = rango_automatico(muestras(c.f));
        const double margen = 0.05 * (c.mayor - c.menor);
        EXPECT_NEAR(r.menor, c.menor - margen, 1e-6 * (c.mayor - c.menor)) << c.nombre;
        EXPECT_NEAR(r.mayor, c.mayor + margen, 1e-6 * (c.mayor - c.menor)) << c.nombre;
    }
}

// Near a pole a few samples reach huge values; the range keeps to the bulk.
TEST(AutomaticRange, KeepsToTheBulkOfACurveWithPoles)
{
    for (const auto &f : std::vector<std::function<double(double)>>{
             [](double x) { return std::tan(x); }, [](double x) { return 1 / x; },
             [](double x) { return 1 / (x * x - 4); }}) {
        const std::vector<double> y = muestras(f);
        const Rango r = rango_automatico(y);
        EXPECT_LT(r.mayor - r.menor, 20);
        EXPECT_GE(parte_dentro(y, r), 0.9);
    }
    const Rango tan = rango_automatico(muestras([](double x) { return std::tan(x); }));
    EXPECT_GT(tan.mayor, 5); // tan is seen rising well past 1 on each branch
    EXPECT_LT(tan.menor, -5);
}

TEST(AutomaticRange, GivesAFlatCurveARangeAroundIt)
{
    const Rango tres = rango_automatico(std::vector<double>(100, 3.0));
    EXPECT_EQ(tres.menor, 1.5);
    EXPECT_EQ(tres.mayor, 4.5);
    const Rango cero = rango_automatico(std::vector<double>(100, 0.0));
    EXPECT_EQ(cero.menor, -0.5);
    EXPECT_EQ(cero.mayor, 0.5);
    // sin^2 + cos^2 differs from 1 by rounding only: that is no shape.
    const Rango uno = rango_automatico(
        muestras([](double x) { return std::sin(x) * std::sin(x) + std::cos(x) * std::cos(x); }));
    EXPECT_EQ(uno.menor, 0.5);
    EXPECT_EQ(uno.mayor, 1.5);
}

TEST(AutomaticRange, IgnoresWhatIsNotFinite)
{
    EXPECT_EQ(rango_automatico(std::vector<double>{NAN, INFINITY, -INFINITY}).menor, -1);
    EXPECT_EQ(rango_automatico(std::vector<double>{}).mayor, 1);
    const Rango r = rango_automatico(std::vector<double>{NAN, 1, 2, 3, INFINITY, -INFINITY});
    EXPECT_NEAR(r.menor, 0.9, 1e-12);
    EXPECT_NEAR(r.mayor, 3.1, 1e-12);
    const Rango solo = rango_automatico(std::vector<double>{NAN, NAN, 7, NAN});
    EXPECT_EQ(solo.menor, 3.5);
    EXPECT_EQ(solo.mayor, 10.5);
}

struct Curvita {
    std::function<double(double)> f;
    Polos polos;
};
const Polos sin_polos{false, false};
const Polos arriba_y_abajo{true, true};

// The rules of the range over several curves: every curve without poles
// whole, unless it would leave the bulk of the curves with poles under about
// a tenth of the height; then cut, and named.
TEST(AutomaticRange, OfSeveralCurvesAsATableSays)
{
    struct Caso {
        const char *que;
        std::vector<Curvita> curvas;
        double menor, mayor; // what the range must hold
        std::vector<std::size_t> cortadas;
    };
    const auto tan = [](double x) { return std::tan(x); };
    const Caso casos[] = {
        {"tan(x) and x^2",
         {{tan, arriba_y_abajo}, {[](double x) { return x * x; }, sin_polos}},
         0,
         100,
         {}},
        {"1/x and x: the bulk of 1/x is a tenth of the height",
         {{[](double x) { return 1 / x; }, arriba_y_abajo},
          {[](double x) { return x; }, sin_polos}},
         -10,
         10,
         {}},
        {"samples near 1e301, none left out",
         {{[](double x) { return 1e300 * x; }, sin_polos}},
         -1e301,
         1e301,
         {}},
        {"two curves without poles",
         {{[](double x) { return x * x * x; }, sin_polos},
          {[](double x) { return -1000 - x; }, sin_polos}},
         -1010,
         1000,
         {}},
        {"tan(x) and 1000*x: cut",
         {{tan, arriba_y_abajo}, {[](double x) { return 1000 * x; }, sin_polos}},
         -6,
         6,
         {1}},
        {"x, then tan(x) and 1000*x+5000: cut, the second named",
         {{[](double x) { return x; }, sin_polos},
          {tan, arriba_y_abajo},
          {[](double x) { return 1000 * x + 5000; }, sin_polos}},
         -10,
         10,
         {2}},
    };
    for (const Caso &c : casos) {
        std::vector<std::vector<double>> y;
        std::vector<Serie> series;
        for (const Curvita &k : c.curvas)
            y.push_back(muestras(k.f));
        for (std::size_t k = 0; k < y.size(); k++)
            series.push_back({y[k], c.curvas[k].polos});
        const Eleccion e = rango_automatico(series);
        EXPECT_LE(e.y.menor, c.menor) << c.que;
        EXPECT_GE(e.y.mayor, c.mayor) << c.que;
        EXPECT_EQ(e.cortadas, c.cortadas) << c.que;
        if (c.cortadas.empty())
            continue;
        // Cut to twelve times the poles' bulk, and 5 % more at each end.
        Rango bulto{INFINITY, -INFINITY};
        for (std::size_t k = 0; k < y.size(); k++)
            if (c.curvas[k].polos.arriba) {
                const Rango r = extension(y[k], c.curvas[k].polos);
                bulto = {std::min(bulto.menor, r.menor), std::max(bulto.mayor, r.mayor)};
            }
        EXPECT_NEAR(e.y.mayor - e.y.menor, 1.1 * 12 * (bulto.mayor - bulto.menor), 1e-9) << c.que;
    }
}

// The cut shares the height between the sides as the curves reach out: a
// curve without poles that only rises takes all of it upwards.
TEST(AutomaticRange, CutsTowardsWhereTheCurvesReach)
{
    const std::vector<double> tan = muestras([](double x) { return std::tan(x); });
    const std::vector<double> sube = muestras([](double x) { return 1000 * x + 20000; });
    const Eleccion e = rango_automatico({{tan, arriba_y_abajo}, {sube, sin_polos}});
    const Rango bulto = extension(tan, arriba_y_abajo);
    const double altura = bulto.mayor - bulto.menor;
    EXPECT_NEAR(e.y.menor, bulto.menor - 0.05 * 12 * altura, 1e-9);
    EXPECT_NEAR(e.y.mayor, bulto.menor + 12 * altura + 0.05 * 12 * altura, 1e-9);
}

TEST(FixedRange, KeepsTheEndsGivenAndMovesTheOthersPastThem)
{
    const std::vector<double> y = muestras([](double x) { return std::sin(x); }); // -1.1..1.1
    struct Caso {
        std::optional<double> ymin, ymax;
        double menor, mayor;
    };
    for (const Caso &c : {Caso{-5, 7, -5, 7}, Caso{0, std::nullopt, 0, 1.1},
                          Caso{std::nullopt, 0.5, -1.1, 0.5}, Caso{100, std::nullopt, 100, 200},
                          Caso{std::nullopt, -4, -8, -4}, Caso{std::nullopt, 0.25, -1.1, 0.25}}) {
        const Rango r = rango_y({{y, Polos{}}}, c.ymin, c.ymax).y;
        EXPECT_NEAR(r.menor, c.menor, 1e-6);
        EXPECT_NEAR(r.mayor, c.mayor, 1e-6);
    }
}

} // namespace
