// Code for blocks of values: the widths the processor runs, the switch and
// the first bulk call after it, threads racing to make it, formulas of more
// registers than the stack's room holds, and the stack a bulk call takes.
#include "bloques.h"
#include "ejecuta/cuadrados.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

using namespace funcion_interno;
using namespace bloques;

namespace {

// The best vectors are AVX2's 4 values where the processor has AVX2 and
// FMA, SSE2's 2 elsewhere; SSE2 is 2 values everywhere.
TEST(VectorCode, TakesTheWidestVectorsTheProcessorRuns)
{
    if (!nativo_activo())
        GTEST_SKIP() << "no generated code in this build or this run";
    function_handle h = function_create("x^2+1");
    ASSERT_TRUE(nativo_ahora(h));
    EXPECT_EQ(s_codigo(h, juego_mejor).carriles(), con_avx2() ? 4u : 2u);
    EXPECT_EQ(s_codigo(h, juego_sse2).carriles(), 2u);
    function_destroy(h);
}

// A handle's bulk calls run the interpreter of blocks until it switches,
// then code for blocks made at the first bulk call after the switch, of
// the vectors juego_vector says.
TEST(VectorCode, IsMadeAtTheFirstBulkCallAfterTheSwitch)
{
    if (!nativo_activo())
        GTEST_SKIP() << "no generated code in this build or this run";
    for (e_juego juego : juegos) {
        juego_vector = juego;
        function_handle h = function_create("sqrt(x)*2+x^2");
        std::vector<double> xs(64, 2.0), fx(64);
        function_calculate_many(xs.data(), fx.data(), xs.size(), h);
        EXPECT_EQ(formula(h)->vector, nullptr);
        ASSERT_TRUE(nativo_ahora(h));
        EXPECT_EQ(formula(h)->vector, nullptr);
        function_calculate_many(xs.data(), fx.data(), xs.size(), h);
        ASSERT_NE(formula(h)->vector, nullptr);
        ASSERT_NE(formula(h)->vector, &nativo_sin_vector);
        EXPECT_EQ(carriles_vector(formula(h)->vector), s_codigo(h, juego).carriles());
        EXPECT_EQ(fx[63], function_calculate(2.0, h));
        function_destroy(h);
    }
    juego_vector = juego_mejor;
}

// Threads start together on a fresh handle past its switch and race to
// make its code for blocks: one is published, the others freed, and every
// value is the one of one call at a time.
TEST(VectorThreads, RaceToMakeTheCodeForBlocks)
{
    if (!nativo_activo())
        GTEST_SKIP() << "no generated code in this build or this run";
    constexpr int hilos = 8;
    const char *texto = "sqrt(x*x+1)/(1+abs(sin(x)))-exp(-x/4)*cos(2*x)+log(x+2)^2";
    std::vector<double> xs(1000);
    for (size_t i = 0; i < xs.size(); i++)
        xs[i] = 0.5 + static_cast<double>(i) / 1000;
    for (int vuelta = 0; vuelta < 4; vuelta++) {
        function_handle h = function_create(texto);
        ASSERT_TRUE(nativo_ahora(h));
        std::vector<double> esperados;
        for (double x : xs)
            esperados.push_back(function_calculate(x, h));
        std::atomic<int> listos{0};
        std::vector<int> distintos(hilos, 0);
        std::vector<std::thread> grupo;
        for (int t = 0; t < hilos; t++)
            grupo.emplace_back([&, t] {
                std::vector<double> fx(xs.size());
                listos.fetch_add(1);
                while (listos.load() < hilos) {
                }
                for (int k = 0; k < 20; k++) {
                    function_calculate_many(xs.data(), fx.data(), xs.size() - t, h);
                    for (size_t i = 0; i + t < xs.size(); i++)
                        distintos[t] += bits(fx[i]) != bits(esperados[i]);
                }
            });
        for (std::thread &t : grupo)
            t.join();
        for (int t = 0; t < hilos; t++)
            EXPECT_EQ(distintos[t], 0) << "thread " << t;
        EXPECT_NE(formula(h)->vector, nullptr);
        function_destroy(h);
    }
}

// The lowest address of a local of the callbacks below, which note it.
std::uintptr_t mas_bajo = 0;

void anota_pila()
{
    volatile char aqui = 0;
    const auto direccion = reinterpret_cast<std::uintptr_t>(&aqui);
    if (mas_bajo == 0 || direccion < mas_bajo)
        mas_bajo = direccion;
}

double hondura(const double *a, void *)
{
    anota_pila();
    return a[0] - a[1] * 0.5;
}

double ocho_pila(const double *a, void *)
{
    anota_pila();
    return a[0] + a[7] * 0.5;
}

double nada_pila(const double *, void *datos)
{
    anota_pila();
    return *static_cast<const double *>(datos);
}

double cuarto = 0.25;

const function_name tabla_pila[] = {
    {"x", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr},
    {"y", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr},
    {"f", FUNCTION_CALLBACK, 0.0, 2, hondura, nullptr},
    {"o", FUNCTION_CALLBACK, 0.0, 8, ocho_pila, nullptr},
    {"n", FUNCTION_CALLBACK, 0.0, 0, nada_pila, &cuarto},
};

// o(n(), n(), ..., o(...)) niveles deep: each call of n waits in a register
// while the arguments after it are evaluated, seven a level.
std::string llamadas_que_esperan(int niveles)
{
    std::string s = "f(x,y)";
    for (int i = 0; i < niveles; i++)
        s = "o(n(),n(),n(),n(),n(),n(),n()," + s + ")";
    return s;
}

// The documented bound: what a bulk call past the switch takes of the
// thread's stack, besides the C library's functions and the caller's. The
// sanitizers' runtimes widen every frame; their builds check it looser.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool con_sanitizers = true;
#elif defined(__has_feature)
constexpr bool con_sanitizers = __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
constexpr bool con_sanitizers = false;
#endif
constexpr std::uintptr_t pila_documentada = con_sanitizers ? 2 * 4608 : 4608;

} // namespace

// A formula of more registers than the room on the stack holds (4 KiB) runs
// in room the thread lends, with the same bits.
TEST(VectorCode, ManyRegistersRunInRoomTheThreadLends)
{
    if (!nativo_activo())
        GTEST_SKIP() << "no generated code in this build or this run";
    const std::string texto = llamadas_que_esperan(40);
    function_handle h = function_create_names(texto.c_str(), tabla_pila, std::size(tabla_pila));
    ASSERT_TRUE(nativo_ahora(h));
    std::vector<std::vector<double>> xy = {equis(), {}};
    std::vector<double> esperados;
    for (size_t i = 0; i < cortos; i++) {
        xy[1].push_back(0.25 * static_cast<double>(i));
        const double v[] = {xy[0][i], xy[1][i]};
        esperados.push_back(function_calculate_values(v, h));
    }
    for (e_juego juego : juegos) {
        const s_codigo c(h, juego);
        ASSERT_TRUE(c.hay());
        // 280 registers: more than 4 KiB of vectors of 2 values and of 4.
        EXPECT_GT(c.sala(), 4096u) << nombre(juego);
        for (size_t tamano : {size_t{1}, size_t{2}, size_t{3}, size_t{257}}) {
            const std::vector<double> fx = corre(c, xy, cortos, {tamano, -1, 0});
            EXPECT_EQ(primera_diferencia(fx, esperados), -1)
                << nombre(juego) << ", blocks of " << tamano;
        }
    }
    function_destroy(h);
}

// What a bulk call takes of the thread's stack down to a callback it calls:
// bounded, and the same whatever the formula, its registers and nested ifs,
// the vectors and the number of values.
TEST(VectorCode, TakesABoundedStack)
{
    if (!nativo_activo())
        GTEST_SKIP() << "no generated code in this build or this run";
    std::uintptr_t menor = ~std::uintptr_t{0}, mayor = 0;
    std::string anidada = "f(x,y)";
    for (int i = 0; i < 200; i++)
        anidada = "if(x<" + std::to_string(i) + "," + anidada + ",f(y,x))";
    for (const std::string &texto : {std::string("f(x,y)"), llamadas_que_esperan(40), anidada}) {
        function_handle h = function_create_names(texto.c_str(), tabla_pila, std::size(tabla_pila));
        ASSERT_TRUE(nativo_ahora(h));
        for (e_juego juego : juegos) {
            juego_vector = juego;
            std::vector<double> xs(1000), ys(1000, 0.5), fx(1000);
            for (size_t i = 0; i < xs.size(); i++)
                xs[i] = static_cast<double>(i) / 10;
            const double *columnas[] = {xs.data(), ys.data()};
            for (size_t n : {size_t{1}, size_t{3}, xs.size()}) {
                volatile char aqui = 0;
                mas_bajo = 0;
                function_calculate_many_values(columnas, fx.data(), n, h);
                const std::uintptr_t usada = reinterpret_cast<std::uintptr_t>(&aqui) - mas_bajo;
                EXPECT_LE(usada, pila_documentada)
                    << texto.substr(0, 40) << " (" << nombre(juego) << ", " << n << " values)";
                EXPECT_GT(mas_bajo, 0u);
                menor = std::min(menor, usada);
                mayor = std::max(mayor, usada);
            }
            // Each run makes code of the vectors juego_vector says.
            libera_vector(formula(h)->vector);
            formula(h)->vector = nullptr;
        }
        juego_vector = juego_mejor;
        function_destroy(h);
    }
    EXPECT_LE(mayor - menor, 64u) << "from " << menor << " to " << mayor << " bytes";
}
