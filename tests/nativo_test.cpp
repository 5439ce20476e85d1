// Generated code against the interpreter, bit for bit: the same formula as
// two handles, one switched at once through the hook, one kept interpreted.
// Also the pages the code lives in, the run-time off switch, and threads
// racing to switch one handle.
#include "ejecuta/nativo.h"
#include "forma/formula.h"
#include "formulas_nativas.h"
#include "funcion.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace funcion_interno;

namespace {

s_formula *formula(function_handle h) { return formula_de(static_cast<const s_arbol *>(h)); }

// A handle that never switches, whatever it evaluates.
function_handle interpretada(const char *texto)
{
    function_handle h = function_create(texto);
    formula(h)->por_evaluar = -1;
    return h;
}

bool iguales(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) ||
           (std::isnan(a) && std::isnan(b));
}

class Native : public testing::TestWithParam<std::string> {
  protected:
    void SetUp() override
    {
        if (!nativo_activo())
            GTEST_SKIP() << "no generated code in this build or this run";
    }
};

TEST_P(Native, GivesTheInterpretersBits)
{
    const char *texto = GetParam().c_str();
    function_handle nativa = function_create(texto), interpretada_ = interpretada(texto);
    ASSERT_TRUE(nativo_ahora(nativa)) << texto;
    const std::vector<double> xs = muestras_nativas();
    std::vector<double> muchos(xs.size());
    function_calculate_many(xs.data(), muchos.data(), xs.size(), nativa);
    int diferentes = 0;
    for (size_t i = 0; i < xs.size(); i++) {
        const double v = function_calculate(xs[i], nativa);
        const double w = function_calculate(xs[i], interpretada_);
        if ((!iguales(v, w) || !iguales(muchos[i], w)) && diferentes++ < 3)
            ADD_FAILURE() << texto << " at x=" << std::hexfloat << xs[i] << ": " << v << " and "
                          << muchos[i] << " instead of " << w;
    }
    EXPECT_EQ(diferentes, 0);
    function_destroy(nativa);
    function_destroy(interpretada_);
}

INSTANTIATE_TEST_SUITE_P(EveryFormula, Native, testing::ValuesIn(formulas_nativas()));

// The wider language (formulas_con_nombres): the callbacks count their
// calls, which must be the interpreter's too: a branch not taken calls
// nothing.
class NativeNames : public testing::TestWithParam<const char *> {
  protected:
    void SetUp() override
    {
        if (!nativo_activo())
            GTEST_SKIP() << "no generated code in this build or this run";
    }
};

TEST_P(NativeNames, GiveTheInterpretersBitsAndCalls)
{
    const char *texto = GetParam();
    function_handle nativa = function_create_names(texto, tabla_nativa, std::size(tabla_nativa));
    function_handle interpretada_ =
        function_create_names(texto, tabla_nativa, std::size(tabla_nativa));
    formula(interpretada_)->por_evaluar = -1;
    ASSERT_TRUE(nativo_ahora(nativa)) << texto;
    const std::vector<double> xs = muestras_nativas();
    int diferentes = 0;
    long llamadas_nativa = 0, llamadas_interpretada = 0;
    for (size_t i = 0; i + 2 < xs.size(); i++) {
        // Small values too, so that comparisons and if() go either way.
        const double v[] = {xs[i], i % 3 ? xs[i + 1] : std::floor(xs[i] * 2), xs[i + 2]};
        llamadas_nativas = 0;
        const double a = function_calculate_values(v, nativa);
        llamadas_nativa += llamadas_nativas;
        llamadas_nativas = 0;
        const double b = function_calculate_values(v, interpretada_);
        llamadas_interpretada += llamadas_nativas;
        if (!iguales(a, b) && diferentes++ < 3)
            ADD_FAILURE() << texto << " at " << std::hexfloat << v[0] << ", " << v[1] << ", "
                          << v[2] << ": " << a << " instead of " << b;
    }
    EXPECT_EQ(diferentes, 0);
    EXPECT_EQ(llamadas_nativa, llamadas_interpretada);
    function_destroy(nativa);
    function_destroy(interpretada_);
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, NativeNames, testing::ValuesIn(formulas_con_nombres()));

// A formula the check rejects has a node the generator does not take: it
// stays interpreted and still ends the process when evaluated.
TEST(NativeDeathTest, LeavesARejectedFormulaInterpreted)
{
    if (!nativo_activo())
        GTEST_SKIP() << "no generated code in this build or this run";
    for (const char *texto : {"", "3-", "sin", "1+y(x)", "x*x-(x*x-(y))"}) {
        function_handle h = function_create(texto);
        EXPECT_FALSE(nativo_ahora(h)) << texto;
        EXPECT_EXIT(function_calculate(1.0, h), testing::ExitedWithCode(255), "") << texto;
        function_destroy(h);
    }
}

// The permissions of the mapping that holds address a, from /proc/self/maps,
// and whether any mapping is writable and executable at once.
struct s_mapas {
    std::string permisos_del_codigo;
    bool alguno_escribible_y_ejecutable = false;
};

s_mapas lee_mapas(std::uintptr_t a)
{
    s_mapas m;
    std::ifstream maps("/proc/self/maps");
    std::string linea;
    while (std::getline(maps, linea)) {
        std::istringstream campos(linea);
        std::string rango, permisos;
        campos >> rango >> permisos;
        const std::uintptr_t desde = std::stoull(rango.substr(0, rango.find('-')), nullptr, 16);
        const std::uintptr_t hasta = std::stoull(rango.substr(rango.find('-') + 1), nullptr, 16);
        if (desde <= a && a < hasta)
            m.permisos_del_codigo = permisos;
        if (permisos.find('w') != std::string::npos && permisos.find('x') != std::string::npos)
            m.alguno_escribible_y_ejecutable = true;
    }
    return m;
}

TEST(NativeMemory, NoPageIsWritableAndExecutable)
{
    if (!nativo_activo())
        GTEST_SKIP() << "no generated code in this build or this run";
    std::vector<function_handle> hs;
    for (const std::string &texto : formulas_nativas()) {
        hs.push_back(function_create(texto.c_str()));
        ASSERT_TRUE(nativo_ahora(hs.back())) << texto;
        double x = 0.5, fx = 0.0; // and its code for blocks
        function_calculate_many(&x, &fx, 1, hs.back());
        ASSERT_NE(formula(hs.back())->vector, nullptr) << texto;
        ASSERT_NE(formula(hs.back())->vector, &nativo_sin_vector) << texto;
    }
    for (function_handle h : hs)
        for (void *codigo : {formula(h)->nativo, formula(h)->vector}) {
            const s_mapas m = lee_mapas(reinterpret_cast<std::uintptr_t>(codigo));
            EXPECT_EQ(m.permisos_del_codigo.substr(0, 3), "r-x");
            EXPECT_FALSE(m.alguno_escribible_y_ejecutable);
        }
    for (function_handle h : hs)
        function_destroy(h);
}

// FUNCION_JIT=0 in the environment: CTest runs this test once without it and
// once with it.
TEST(NativeSwitch, FollowsTheEnvironment)
{
    const char *jit = std::getenv("FUNCION_JIT");
    const bool apagado = jit != nullptr && std::strcmp(jit, "0") == 0;
    if (!apagado && !nativo_activo())
        GTEST_SKIP() << "no generated code in this build";
    function_handle h = function_create("x^2+1");
    EXPECT_EQ(nativo_ahora(h), !apagado);
    function_destroy(h);
    // Evaluated well past the threshold, one value and many at a time.
    h = function_create("2*(x+1)^2");
    std::vector<double> xs(1000, 0.5);
    for (long i = 0; i < 2 * umbral_nativo.load(); i++)
        function_calculate(0.5 + i / 1000.0, h);
    for (int i = 0; i < 10; i++)
        function_calculate_many(xs.data(), xs.data(), xs.size(), h);
    EXPECT_EQ(formula(h)->nativo != nullptr, !apagado);
    EXPECT_EQ(formula(h)->vector != nullptr, !apagado); // bulk calls in code for blocks
    EXPECT_EQ(function_calculate(0.5, h), 4.5);
    function_destroy(h);
}

// The threshold the second run of the library's tests sets: every formula,
// short or long, then switches at its first evaluation.
TEST(NativeSwitch, AThresholdOfOneSwitchesEveryFormulaAtOnce)
{
    if (!nativo_activo())
        GTEST_SKIP() << "no generated code in this build or this run";
    const long antes = umbral_nativo.exchange(1);
    for (const std::string &texto : formulas_nativas()) {
        function_handle h = function_create(texto.c_str());
        function_calculate(0.5, h);
        EXPECT_NE(formula(h)->nativo, nullptr) << texto;
        function_destroy(h);
    }
    umbral_nativo = antes;
}

// One bulk call of enough values switches the handle at once.
TEST(NativeSwitch, ABulkCallPastTheThresholdSwitches)
{
    if (!nativo_activo())
        GTEST_SKIP() << "no generated code in this build or this run";
    function_handle h = function_create("x^2+1");
    std::vector<double> xs(static_cast<size_t>(umbral_nativo.load()), 3.0);
    function_calculate_many(xs.data(), xs.data(), xs.size(), h);
    EXPECT_NE(formula(h)->nativo, nullptr);
    EXPECT_EQ(xs.back(), 10.0);
    function_destroy(h);
}

// Threads start together on a fresh handle and cross the threshold at about
// the same time: one code is published, the others are freed, and every
// value, before and after the switch, is the interpreter's.
TEST(NativeThreads, RaceToSwitchOneHandle)
{
    constexpr int hilos = 8;
    const char *texto = "sqrt(x*x+1)/(1+abs(sin(x)))-exp(-x/4)*cos(2*x)+log(x+2)^2";
    function_handle referencia = interpretada(texto);
    const long umbral = umbral_nativo.load();
    const int valores = static_cast<int>(2 * umbral); // each, as counts may be lost
    std::vector<double> esperados(static_cast<size_t>(valores));
    for (int i = 0; i < valores; i++)
        esperados[i] = function_calculate(0.5 + i / 1000.0, referencia);
    for (int vuelta = 0; vuelta < 4; vuelta++) {
        function_handle h = function_create(texto);
        std::atomic<int> listos{0};
        std::vector<int> distintos(hilos, 0);
        std::vector<std::thread> grupo;
        for (int t = 0; t < hilos; t++)
            grupo.emplace_back([&, t] {
                listos.fetch_add(1);
                while (listos.load() < hilos) {
                }
                for (int i = 0; i < valores; i++)
                    distintos[t] += !iguales(function_calculate(0.5 + i / 1000.0, h), esperados[i]);
            });
        for (std::thread &t : grupo)
            t.join();
        for (int t = 0; t < hilos; t++)
            EXPECT_EQ(distintos[t], 0) << "thread " << t;
        EXPECT_EQ(formula(h)->nativo != nullptr, nativo_activo());
        function_destroy(h);
    }
    function_destroy(referencia);
}

} // namespace
