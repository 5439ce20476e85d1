// Which of a formula's errors are shown: in the order of the text, one per
// position, at most five, and how many positions are left.
#include "compila.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Errors, InTextOrderOnePerPositionAtMostFive)
{
    struct Caso {
        std::vector<Error> reportados;
        std::vector<Error> mostrados;
        int mas;
    };
    const Caso casos[] = {
        {{}, {}, 0},
        {{{"a", 3}}, {{"a", 3}}, 0},
        // The order the library walked in: the first report at a position stays.
        {{{"a", 12}, {"b", 11}, {"c", 10}, {"d", 10}, {"e", 6}, {"f", 6}, {"g", 10}},
         {{"e", 6}, {"c", 10}, {"b", 11}, {"a", 12}},
         0},
        {{{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3}, {"e", 4}},
         {{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3}, {"e", 4}},
         0},
        {{{"g", 6}, {"f", 5}, {"e", 4}, {"d", 3}, {"c", 2}, {"b", 1}, {"a", 0}, {"x", 0}},
         {{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3}, {"e", 4}},
         2},
    };
    for (const Caso &c : casos) {
        const Seleccion s = elige_errores(c.reportados);
        EXPECT_EQ(s.errores, c.mostrados);
        EXPECT_EQ(s.mas, c.mas);
    }
}

TEST(Errors, EveryReportOfTheCheckIsGathered)
{
    Compilada c = compila("sin(x, *3, x+)", {});
    EXPECT_EQ(c.errores, (std::vector<Error>{{"Wrong Number Of Arguments", 0},
                                             {"Missing First Operator", 7},
                                             {"Missing Second Operator", 12}}));
    function_destroy(c.f);
    Compilada bien = compila("a*x + b", {{"a", 2}, {"b", -1}});
    EXPECT_TRUE(bien.errores.empty());
    double x = 3, y = 0;
    function_calculate_many(&x, &y, 1, bien.f);
    EXPECT_EQ(y, 2 * 3.0 + -1);
    function_destroy(bien.f);
}

} // namespace
