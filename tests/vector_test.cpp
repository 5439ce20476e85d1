// Code for blocks of values against one call at a time, bit for bit, NaNs
// included: every formula of the generated code's tests, at block sizes 1 to
// 17, 255, 256, 257 and 4099, in place and not, in arrays aligned and not,
// with the processor's best vectors and with SSE2 forced. The caller's
// functions are called for exactly the values, and with exactly the
// arguments, that one call at a time calls them with, and in lazy branches
// as often as C calls them. Also fmin's and fmax's zeros and NaNs and the
// NaN of two operands.
#include "bloques.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

using namespace funcion_interno;
using namespace bloques;

namespace {

class VectorFormulas : public testing::TestWithParam<std::tuple<std::string, e_juego>> {
  protected:
    void SetUp() override
    {
        if (!nativo_activo())
            GTEST_SKIP() << "no generated code in this build or this run";
    }
};

TEST_P(VectorFormulas, GiveTheBitsOfOneCallAtATime)
{
    const auto &[texto, juego] = GetParam();
    function_handle h = function_create(texto.c_str());
    ASSERT_TRUE(nativo_ahora(h)) << texto;
    const s_codigo c(h, juego);
    ASSERT_TRUE(c.hay()) << texto;
    const std::vector<std::vector<double>> columnas = {equis()};
    std::vector<double> esperados;
    for (double x : columnas[0])
        esperados.push_back(function_calculate(x, h)); // the code of one value
    for (const s_corrida &corrida : corridas(1)) {
        const size_t m = corrida.tamano <= 17 ? cortos : columnas[0].size();
        const std::vector<double> fx = corre(c, columnas, m, corrida);
        const long i = primera_diferencia(fx, {esperados.begin(), esperados.begin() + m});
        if (i >= 0)
            ADD_FAILURE() << texto << " (" << nombre(juego) << ", blocks of " << corrida.tamano
                          << (corrida.en_sitio >= 0 ? ", in place" : "")
                          << ") at x=" << hex(columnas[0][i]) << ": " << hex(fx[i])
                          << " instead of " << hex(esperados[i]);
    }
    function_destroy(h);
}

INSTANTIATE_TEST_SUITE_P(EveryFormula, VectorFormulas,
                         testing::Combine(testing::ValuesIn(formulas_nativas()),
                                          testing::ValuesIn(juegos)));

class VectorNames : public testing::TestWithParam<std::tuple<const char *, e_juego>> {
  protected:
    void SetUp() override
    {
        if (!nativo_activo())
            GTEST_SKIP() << "no generated code in this build or this run";
    }
    void TearDown() override { bitacora_nativa = nullptr; }
};

TEST_P(VectorNames, GiveTheBitsAndCallsOfOneCallAtATime)
{
    const auto &[texto, juego] = GetParam();
    function_handle h = function_create_names(texto, tabla_nativa, std::size(tabla_nativa));
    ASSERT_TRUE(nativo_ahora(h)) << texto;
    const s_codigo c(h, juego);
    ASSERT_TRUE(c.hay()) << texto;
    const std::vector<std::vector<double>> columnas = columnas_xyz();
    for (const s_corrida &corrida : corridas(3)) {
        const size_t m = corrida.tamano <= 17 ? cortos : columnas[0].size();
        std::vector<s_llamada_hecha> de_uno, de_bloques;
        bitacora_nativa = &de_uno;
        std::vector<double> esperados;
        for (size_t i = 0; i < m; i++) {
            const double v[] = {columnas[0][i], columnas[1][i], columnas[2][i]};
            esperados.push_back(function_calculate_values(v, h));
        }
        bitacora_nativa = &de_bloques;
        const std::vector<double> fx = corre(c, columnas, m, corrida);
        bitacora_nativa = nullptr;
        const long i = primera_diferencia(fx, esperados);
        if (i >= 0)
            ADD_FAILURE() << texto << " (" << nombre(juego) << ", blocks of " << corrida.tamano
                          << ", in place over " << corrida.en_sitio << ") at "
                          << hex(columnas[0][i]) << ", " << hex(columnas[1][i]) << ", "
                          << hex(columnas[2][i]) << ": " << hex(fx[i]) << " instead of "
                          << hex(esperados[i]);
        EXPECT_TRUE(ordenadas(de_uno) == ordenadas(de_bloques))
            << texto << " (" << nombre(juego) << ", blocks of " << corrida.tamano
            << "): " << de_bloques.size() << " calls instead of " << de_uno.size();
    }
    function_destroy(h);
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, VectorNames,
                         testing::Combine(testing::ValuesIn(formulas_con_nombres()),
                                          testing::ValuesIn(juegos)));

// Values whose pairs reach fmin's and fmax's every rule and the NaN of two
// operands: zeros of both signs, NaNs of both signs, quiet and signalling,
// with payloads of their own, infinities, a subnormal and ordinary values.
std::vector<double> especiales()
{
    std::vector<double> v = {0.0,
                             -0.0,
                             1.0,
                             -1.0,
                             2.5,
                             5e-324,
                             -5e-324,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    for (std::uint64_t nan : {0x7ff8000000000001ull, 0xfff8000000000002ull, 0x7ff0000000000003ull,
                              0xfff0000000000004ull, 0x7ff8000000000000ull})
        v.push_back(std::bit_cast<double>(nan));
    return v;
}

// Every pair of especiales, as columns x and y, and z the pair's index.
std::vector<std::vector<double>> pares()
{
    const std::vector<double> e = especiales();
    std::vector<std::vector<double>> c(3);
    for (double a : e)
        for (double b : e) {
            c[0].push_back(a);
            c[1].push_back(b);
            c[2].push_back(static_cast<double>(c[2].size()));
        }
    return c;
}

// A formula over x, y and z with the C++ that gives its bits, NaNs
// included, where that is the library's documented rule.
struct s_regla {
    const char *texto;
    double (*c)(double x, double y);
};

// The C library's fmin and fmax, called: g++ would take its builtins as
// commutative and may swap their operands, which changes the zero and the
// NaN they give.
double (*volatile c_fmin)(double, double) = ::fmin;
double (*volatile c_fmax)(double, double) = ::fmax;

// Where two NaNs meet, the first operand's, quiet; otherwise C's.
double primera_nan(double p, double q, double valor)
{
    if (std::isnan(p) && std::isnan(q))
        return std::bit_cast<double>(bits(p) | 0x0008000000000000ull);
    return valor;
}

const s_regla reglas[] = {
    {"min(x,y)", [](double x, double y) { return c_fmin(x, y); }},
    {"max(x,y)", [](double x, double y) { return c_fmax(x, y); }},
    {"min(y,x)", [](double x, double y) { return c_fmin(y, x); }},
    {"max(y,-x)", [](double x, double y) { return c_fmax(y, -x); }},
    {"x+y", [](double x, double y) { return primera_nan(x, y, x + y); }},
    {"x-y", [](double x, double y) { return primera_nan(x, y, x - y); }},
    {"x*y", [](double x, double y) { return primera_nan(x, y, x * y); }},
    {"x/y", [](double x, double y) { return primera_nan(x, y, x / y); }},
    {"y/x", [](double x, double y) { return primera_nan(y, x, y / x); }},
    {"(x+1)*(y+2)",
     [](double x, double y) { return primera_nan(x + 1, y + 2, (x + 1) * (y + 2)); }},
    {"(x+1)+(y*2)",
     [](double x, double y) { return primera_nan(x + 1, y * 2, (x + 1) + (y * 2)); }},
    {"(x*3)-(y+1)",
     [](double x, double y) { return primera_nan(x * 3, y + 1, (x * 3) - (y + 1)); }},
    {"(x-1)/(y-2)",
     [](double x, double y) { return primera_nan(x - 1, y - 2, (x - 1) / (y - 2)); }},
    {"x<y", [](double x, double y) { return x < y ? 1.0 : 0.0; }},
    {"x>=y", [](double x, double y) { return x >= y ? 1.0 : 0.0; }},
    {"x!=y", [](double x, double y) { return x != y ? 1.0 : 0.0; }},
    {"x&&y", [](double x, double y) { return x != 0.0 && y != 0.0 ? 1.0 : 0.0; }},
    {"!x||y", [](double x, double y) { return x == 0.0 || y != 0.0 ? 1.0 : 0.0; }},
    {"if(x,y,-y)", [](double x, double y) { return x != 0.0 ? y : -y; }},
    {"abs(x)-y", [](double x, double y) { return primera_nan(std::fabs(x), y, std::fabs(x) - y); }},
};

class VectorRules : public testing::TestWithParam<std::tuple<s_regla, e_juego>> {
  protected:
    void SetUp() override
    {
        if (!nativo_activo())
            GTEST_SKIP() << "no generated code in this build or this run";
    }
};

// The bits of C's fmin and fmax, NaNs and zeros included, and the first
// operand's NaN where two meet: in blocks and one value at a time alike.
TEST_P(VectorRules, GiveTheDocumentedBits)
{
    const auto &[regla, juego] = GetParam();
    function_handle h = function_create_names(regla.texto, tabla_nativa, std::size(tabla_nativa));
    ASSERT_TRUE(nativo_ahora(h)) << regla.texto;
    const s_codigo c(h, juego);
    ASSERT_TRUE(c.hay());
    const std::vector<std::vector<double>> columnas = pares();
    const size_t m = columnas[0].size();
    for (size_t tamano : {size_t{1}, size_t{3}, size_t{4}, size_t{7}, m}) {
        const std::vector<double> fx = corre(c, columnas, m, {tamano, -1, 0});
        for (size_t i = 0; i < m; i++) {
            const double v[] = {columnas[0][i], columnas[1][i], columnas[2][i]};
            const double esperado = regla.c(v[0], v[1]);
            const double uno = function_calculate_values(v, h);
            EXPECT_EQ(bits(fx[i]), bits(esperado))
                << regla.texto << " (" << nombre(juego) << ", blocks of " << tamano << ") at "
                << hex(v[0]) << ", " << hex(v[1]) << ": " << hex(fx[i]) << " instead of "
                << hex(esperado);
            EXPECT_EQ(bits(uno), bits(esperado))
                << regla.texto << " one value at a time at " << hex(v[0]) << ", " << hex(v[1]);
        }
    }
    function_destroy(h);
}

INSTANTIATE_TEST_SUITE_P(EveryRule, VectorRules,
                         testing::Combine(testing::ValuesIn(reglas), testing::ValuesIn(juegos)));

// A formula whose callbacks run only in branches, and how many calls of
// each of f, t, o and n the values x, y, z make, as C would make them.
struct s_perezosa {
    const char *texto;
    std::array<long, 4> (*llamadas)(double x, double y, double z);
};

const s_perezosa perezosas[] = {
    {"if(x<y, f(x,y), t(x,y,z))",
     [](double x, double y, double) -> std::array<long, 4> {
         return {x < y, !(x < y), 0, 0};
     }},
    {"x&&f(y,z)",
     [](double x, double, double) -> std::array<long, 4> {
         return {x != 0.0, 0, 0, 0};
     }},
    {"x||f(y,z)",
     [](double x, double, double) -> std::array<long, 4> {
         return {x == 0.0, 0, 0, 0};
     }},
    {"if(x<0, if(y<0, f(x,y), n()), o(x,y,z,x,y,z,x,y))+z",
     [](double x, double y, double) -> std::array<long, 4> {
         return {x < 0 && y < 0, 0, !(x < 0), x < 0 && !(y < 0)};
     }},
    {"if(z>0, x, f(x,y)*2)",
     [](double, double, double z) -> std::array<long, 4> {
         return {!(z > 0), 0, 0, 0};
     }},
    {"(x>y)&&(f(x,z)>0)||t(x,y,z)",
     [](double x, double y, double z) -> std::array<long, 4> {
         const bool a = x > y;
         const bool b = a && x - 2.0 * z > 0;
         return {a, !b, 0, 0};
     }},
};

class VectorLazy : public testing::TestWithParam<std::tuple<s_perezosa, e_juego>> {
  protected:
    void SetUp() override
    {
        if (!nativo_activo())
            GTEST_SKIP() << "no generated code in this build or this run";
    }
    void TearDown() override { bitacora_nativa = nullptr; }
};

// In bulk, a callback in a branch is called once for each value that takes
// the branch, never for the others, nor for lanes left idle.
TEST_P(VectorLazy, CallOnlyWhereCWould)
{
    const auto &[perezosa, juego] = GetParam();
    function_handle h =
        function_create_names(perezosa.texto, tabla_nativa, std::size(tabla_nativa));
    ASSERT_TRUE(nativo_ahora(h)) << perezosa.texto;
    const s_codigo c(h, juego);
    ASSERT_TRUE(c.hay());
    const std::vector<std::vector<double>> columnas = columnas_xyz();
    for (size_t tamano : {size_t{1}, size_t{2}, size_t{3}, size_t{5}, size_t{257}}) {
        const size_t m = cortos + tamano % 4;
        std::array<long, 4> esperadas{};
        for (size_t i = 0; i < m; i++) {
            const auto l = perezosa.llamadas(columnas[0][i], columnas[1][i], columnas[2][i]);
            for (int k = 0; k < 4; k++)
                esperadas[k] += l[k];
        }
        std::vector<s_llamada_hecha> hechas;
        bitacora_nativa = &hechas;
        corre(c, columnas, m, {tamano, -1, 0});
        bitacora_nativa = nullptr;
        std::array<long, 4> cuantas{};
        for (const s_llamada_hecha &l : hechas)
            cuantas[l.cual]++;
        EXPECT_EQ(cuantas, esperadas)
            << perezosa.texto << " (" << nombre(juego) << ", blocks of " << tamano << ")";
        EXPECT_GT(esperadas[0] + esperadas[1] + esperadas[2] + esperadas[3], 0);
    }
    function_destroy(h);
}

INSTANTIATE_TEST_SUITE_P(EveryShape, VectorLazy,
                         testing::Combine(testing::ValuesIn(perezosas), testing::ValuesIn(juegos)));

} // namespace
