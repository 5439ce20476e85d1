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
