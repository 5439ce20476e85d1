// The numbers of the labels: plain where they fit, as many digits as tell
// neighbours apart and keep each in its interval; ×10ⁿ in SVG pictures.
#include "numero.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Numbers, WithSoManyDigits)
{
    struct Caso {
        double v;
        int digitos;
        const char *texto;
    };
    const Caso casos[] = {
        {2020, 3, "2020"},
        {12345, 3, "12345"},
        {1234567, 3, "1234567"},
        {12345678, 3, "1.23e+07"},
        {1.05e10, 3, "1.05e+10"},
        {1.0000001, 3, "1"},
        {1.0000001, 8, "1.0000001"},
        {-0.05, 3, "-0.05"},
        {0.000123456, 3, "0.000123"},
        {0.0000123456, 3, "1.23e-05"},
        {0, 3, "0"},
        {-0.0, 3, "0"},
        {9.996, 3, "10"},
        {999999.7, 3, "1000000"},
        {-1.5, 3, "-1.5"},
        {2.5e-300, 3, "2.5e-300"},
        {1.0999999, 3, "1.1"},
        {-6.98594, 3, "-6.99"},
        {0.1 + 0.2, 17, "0.30000000000000004"},
        {-1e300, 3, "-1e+300"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(con_digitos(c.v, c.digitos), c.texto) << c.v << " with " << c.digitos;
}

TEST(Numbers, LabelsTellNeighboursApart)
{
    struct Caso {
        std::vector<double> valores;
        std::vector<Intervalo> dentro;
        std::vector<std::string> textos;
    };
    const Caso casos[] = {
        {{2020, 2026}, {}, {"2020", "2026"}},
        {{1, 1.0000001}, {}, {"1", "1.0000001"}},
        {{1.0001, 1.0002}, {}, {"1.0001", "1.0002"}},
        {{7, 7}, {}, {"7", "7"}}, // equal values keep equal labels
        {{105, 0, -5}, {}, {"105", "0", "-5"}},
        {{-10, 12345}, {}, {"-10", "12345"}},
        {{1e20, 3e20}, {}, {"1e+20", "3e+20"}},
        {{1.0000000000000002, 1}, {}, {"1.0000000000000002", "1"}},
        // Each label inside its interval: 1004 would leave the top row.
        {{1003.7, 1000.5}, {{1003.34, 1003.7}, {1000.5, 1000.86}}, {"1003.7", "1000.5"}},
        {{6.98594, -6.98594}, {{5.4, 7}, {-7, -5.4}}, {"6.99", "-6.99"}},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(etiquetas(c.valores, c.dentro), c.textos) << c.textos[0];
}

// One minus sign in a picture's labels, U+2212, plain or with a power of ten.
TEST(Numbers, SvgLabelsArePlainOrPowersOfTen)
{
    struct Caso {
        std::vector<double> valores;
        std::vector<std::string> textos;
    };
    const Caso casos[] = {
        {{0, 200, 400, 600, 800, 1000}, {"0", "200", "400", "600", "800", "1000"}},
        {{-10, -5, 0, 5, 10}, {"−10", "−5", "0", "5", "10"}},
        {{-3e9, -1e9, 0}, {"−3×10⁹", "−10⁹", "0"}},
        {{-0.25, 0.25}, {"−0.25", "0.25"}},
        {{0, 5e8, 1e9, 1.5e9}, {"0", "5×10⁸", "10⁹", "1.5×10⁹"}},
        {{-1e-9, 0, 1e-9}, {"−10⁻⁹", "0", "10⁻⁹"}},
        {{2e6, 4e6}, {"2000000", "4000000"}},
        {{1e7, 2e7}, {"10⁷", "2×10⁷"}},
        {{0.0001, 0.0002}, {"0.0001", "0.0002"}},
        {{1, 1.00000002, 1.00000004}, {"1", "1.00000002", "1.00000004"}},
        {{0.1 * 3, 0.4}, {"0.3", "0.4"}},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(etiquetas_svg(c.valores), c.textos) << c.textos[1];
}

} // namespace
