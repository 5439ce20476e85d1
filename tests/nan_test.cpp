// Where two NaNs meet, the first operand's comes out, quieted, as addsd
// gives it: one value at a time and in bulk, interpreted and switched to
// machine code, so that one handle gives one answer whatever path it takes.
#include "ejecuta/nativo.h"
#include "forma/formula.h"
#include "funcion.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace funcion_interno;

double nan_de(std::uint64_t bits) { return std::bit_cast<double>(bits); }

std::uint64_t bits_de(double v) { return std::bit_cast<std::uint64_t>(v); }

constexpr std::uint64_t silencioso = 0x0008000000000000;

struct CasoNan {
    const char *texto;
    char sale;          // the variable whose NaN comes out: 'x' or 'y'
    bool signo = false; // with its sign flipped
};

// Each value of a handle, by every path it has: one at a time and in bulk.
std::vector<std::uint64_t> por_cada_camino(function_handle h, double x, double y)
{
    const double v[] = {x, y};
    const double xs[] = {x, x, x}, ys[] = {y, y, y};
    const double *columnas[] = {xs, ys};
    double fx[3];
    function_calculate_many_values(columnas, fx, 3, h);
    return {bits_de(function_calculate_values(v, h)), bits_de(fx[0]), bits_de(fx[2])};
}

TEST(NaN, TheFirstOperandsComesOutOnEveryPath)
{
    const function_name tabla[] = {{"x", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr},
                                   {"y", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr}};
    const CasoNan casos[] = {
        {"x+y", 'x'},         {"y+x", 'y'},         {"x-y", 'x'},        {"x*y", 'x'},
        {"y*x", 'y'},         {"x/y", 'x'},         {"y/x", 'y'},        {"(x+1)*(y+2)", 'x'},
        {"(y+2)*(x+1)", 'y'}, {"x*2+y*3", 'x'},     {"-x+y", 'x', true}, {"x+y+x", 'x'},
        {"2*x+y", 'x'},       {"(x*x)/(y*y)", 'x'}, {"x/4+y", 'x'},      {"x^2+y", 'x'},
    };
    // A quiet NaN of either sign and a signalling one, with payloads apart.
    const double x_nans[] = {nan_de(0x7ff8000000000123), nan_de(0x7ff0000000000123)};
    const double y_nans[] = {nan_de(0xfff8000000000456), nan_de(0x7ff0000000000456)};
    for (const CasoNan &c : casos)
        for (double x : x_nans)
            for (double y : y_nans) {
                function_handle interpretada = function_create_names(c.texto, tabla, 2);
                function_handle nativa = function_create_names(c.texto, tabla, 2);
                formula_de(static_cast<const s_arbol *>(interpretada))->por_evaluar = -1;
                const bool cambia = nativo_ahora(nativa);
                const std::uint64_t signo = c.signo ? std::uint64_t{1} << 63 : 0;
                const std::uint64_t sale = (bits_de(c.sale == 'x' ? x : y) ^ signo) | silencioso;
                for (function_handle h : {interpretada, nativa})
                    for (std::uint64_t b : por_cada_camino(h, x, y))
                        EXPECT_EQ(b, sale)
                            << c.texto << (h == nativa && cambia ? ", machine code" : "") << ", x "
                            << std::hex << bits_de(x) << ", y " << bits_de(y);
                function_destroy(interpretada);
                function_destroy(nativa);
            }
}

} // namespace
