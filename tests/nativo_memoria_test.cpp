// A million handles, each compiled, evaluated past the threshold of the
// switch to generated code and destroyed: the process does not grow, so
// function_destroy frees every handle's code, for one value and for blocks.
// And a process that can map no more memory keeps its handles interpreted. Left out of the
// sanitizer builds, whose runtimes keep memory of their own.
#include "ejecuta/nativo.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <fstream>

using namespace funcion_interno;

namespace {

// Virtual and resident size, in pages, from /proc/self/statm.
struct s_tamano {
    long virtual_ = 0;
    long residente = 0;
};

s_tamano tamano()
{
    s_tamano t;
    std::ifstream("/proc/self/statm") >> t.virtual_ >> t.residente;
    return t;
}

// Compiles, evaluates past the threshold, checks that the handle switched,
// destroys.
bool ciclo(double x)
{
    function_handle h = function_create("sqrt(x*x+1)/(1+abs(sin(x)))+(x+1)^2");
    double suma = 0.0;
    for (long i = 0; i <= umbral_nativo.load(); i++)
        suma += function_calculate(x + i, h);
    const bool cambio = formula_de(static_cast<const s_arbol *>(h))->nativo != nullptr;
    function_destroy(h);
    return cambio && suma > 0.0;
}

TEST(NativeMemory, AMillionHandlesDoNotGrowTheProcess)
{
    if (!nativo_activo())
        GTEST_SKIP() << "no generated code in this build or this run";
    umbral_nativo = 1;
    for (int i = 0; i < 10000; i++)
        ASSERT_TRUE(ciclo(i * 0.001));
    const s_tamano antes = tamano();
    int sin_codigo = 0;
    for (int i = 0; i < 1000000; i++)
        sin_codigo += !ciclo(i * 0.001);
    const s_tamano despues = tamano();
    EXPECT_EQ(sin_codigo, 0);
    // A page per handle left behind would be 4 GB; a byte, a megabyte.
    constexpr long holgura = 64; // pages: what the heap may still settle
    EXPECT_LE(despues.virtual_, antes.virtual_ + holgura);
    EXPECT_LE(despues.residente, antes.residente + holgura);
}

// The same with code for blocks, made by a bulk call after the switch: a
// hundred thousand handles, whose pages left behind would be 400 MB.
TEST(NativeMemory, CodeForBlocksIsFreedToo)
{
    if (!nativo_activo())
        GTEST_SKIP() << "no generated code in this build or this run";
    const auto ciclo_en_bloque = [](double x) {
        function_handle h = function_create("sqrt(x*x+1)/(1+abs(sin(x)))+(x+1)^2");
        nativo_ahora(h);
        double xs[5] = {x, x + 1, x + 2, x + 3, x + 4}, fx[5];
        function_calculate_many(xs, fx, 5, h);
        const void *codigo = formula_de(static_cast<const s_arbol *>(h))->vector;
        const bool hecho = codigo != nullptr && codigo != &nativo_sin_vector &&
                           fx[4] == function_calculate(x + 4, h);
        function_destroy(h);
        return hecho;
    };
    for (int i = 0; i < 1000; i++)
        ASSERT_TRUE(ciclo_en_bloque(i * 0.001));
    const s_tamano antes = tamano();
    int sin_codigo = 0;
    for (int i = 0; i < 100000; i++)
        sin_codigo += !ciclo_en_bloque(i * 0.001);
    const s_tamano despues = tamano();
    EXPECT_EQ(sin_codigo, 0);
    constexpr long holgura = 64;
    EXPECT_LE(despues.virtual_, antes.virtual_ + holgura);
    EXPECT_LE(despues.residente, antes.residente + holgura);
}

// Where no memory can be mapped for the code, the switch fails: the handle
// stays interpreted and gives the interpreter's values, and the process goes
// on. The address space is capped at what the process already has; run in a
// child process, which exits with 0 when all went so.
[[noreturn]] void sin_memoria()
{
    const char *texto = "sqrt(x*x+1)/(1+abs(sin(x)))+(x+1)^2";
    function_handle h = function_create(texto);
    function_handle referencia = function_create(texto);
    formula_de(static_cast<const s_arbol *>(referencia))->por_evaluar = -1;
    const rlim_t ya =
        static_cast<rlim_t>(tamano().virtual_) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    const rlimit tope{ya, RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &tope);
    bool bien = !nativo_ahora(h);
    for (int i = 0; i < 100000; i++) {
        const double x = i * 0.001;
        bien = bien && std::bit_cast<std::uint64_t>(function_calculate(x, h)) ==
                           std::bit_cast<std::uint64_t>(function_calculate(x, referencia));
    }
    bien = bien && formula_de(static_cast<const s_arbol *>(h))->nativo == nullptr;
    std::_Exit(bien ? 0 : 1);
}

TEST(NativeMemoryDeathTest, WithoutRoomForCodeTheHandleStaysInterpreted)
{
    if (!nativo_activo())
        GTEST_SKIP() << "no generated code in this build or this run";
    EXPECT_EXIT(sin_memoria(), testing::ExitedWithCode(0), "");
}

// A handle past its switch, for whose code for blocks no memory can be
// mapped: its bulk calls stay in the interpreter of blocks, with its values,
// and it does not try again.
[[noreturn]] void sin_memoria_para_bloques()
{
    const char *texto = "sqrt(x*x+1)/(1+abs(sin(x)))+(x+1)^2";
    function_handle h = function_create(texto);
    function_handle referencia = function_create(texto);
    formula_de(static_cast<const s_arbol *>(referencia))->por_evaluar = -1;
    bool bien = nativo_ahora(h);
    const rlim_t ya =
        static_cast<rlim_t>(tamano().virtual_) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    const rlimit tope{ya, RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &tope);
    static double xs[1000], fx[1000], esperados[1000];
    for (int i = 0; i < 1000; i++)
        xs[i] = i * 0.001;
    function_calculate_many(xs, esperados, 1000, referencia);
    for (int vuelta = 0; vuelta < 3; vuelta++) {
        function_calculate_many(xs, fx, 1000, h);
        for (int i = 0; i < 1000; i++)
            bien = bien && std::bit_cast<std::uint64_t>(fx[i]) ==
                               std::bit_cast<std::uint64_t>(esperados[i]);
    }
    bien = bien && formula_de(static_cast<const s_arbol *>(h))->vector == &nativo_sin_vector;
    std::_Exit(bien ? 0 : 1);
}

TEST(NativeMemoryDeathTest, WithoutRoomForCodeForBlocksBulkCallsStayInterpreted)
{
    if (!nativo_activo())
        GTEST_SKIP() << "no generated code in this build or this run";
    EXPECT_EXIT(sin_memoria_para_bloques(), testing::ExitedWithCode(0), "");
}

} // namespace
