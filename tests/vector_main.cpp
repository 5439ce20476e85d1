// The library's tests once more, every handle switched to generated code at
// its first evaluation (as nativo_main.cpp does), and each handle checked,
// before it is destroyed, in code for blocks against its code of one value:
// at the values the tests evaluated it at one at a time, in blocks of 1 to
// 17, 255, 256, 257 and 4099 values, in place and not, with AVX2 and with
// SSE2, bit for bit. The entry points are wrapped at link time (--wrap), so
// that every formula of every test is seen. Handles whose formulas call the
// caller's functions are left to vector_test.cpp, since a test's callbacks
// may count or keep state of their own.
#include "ejecuta/genera_nativo.h"
#include "ejecuta/nativo.h"
#include "forma/formula.h"
#include "forma/programa.h"
#include "funcion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <unordered_map>
#include <vector>

using namespace funcion_interno;

extern "C" {
double __real_function_calculate(double x, function_handle funcion);
double __real_function_calculate_values(const double *values, function_handle funcion);
void __real_function_destroy(function_handle funcion);
}

namespace {

constexpr size_t vistas_maximas = 48; // evaluations kept per handle

std::mutex cerrojo;
std::unordered_map<function_handle, std::vector<double>> vistos; // the variables' values, in turn

s_formula *formula(function_handle h) { return formula_de(static_cast<const s_arbol *>(h)); }

// The values of the variables the formula reads, after a call that
// returned: a formula that reads none may have been given none.
void anota(function_handle h, const double *v)
{
    const size_t variables = static_cast<size_t>(formula(h)->programa->leidas);
    if (variables == 0)
        return;
    const std::lock_guard<std::mutex> con(cerrojo);
    std::vector<double> &l = vistos[h];
    if (l.size() < vistas_maximas * std::max<size_t>(variables, 1))
        l.insert(l.end(), v, v + variables);
}

// The first value of n at fx that differs in any bit from esperados.
long diferente(const double *fx, const std::vector<double> &esperados, size_t n)
{
    for (size_t i = 0; i < n; i++)
        if (std::bit_cast<std::uint64_t>(fx[i]) != std::bit_cast<std::uint64_t>(esperados[i]))
            return static_cast<long>(i);
    return -1;
}

// The code at codigo over n values: the tuples of valores taken in turn from
// the first, by blocks of tamano, in place over the first variable or not.
void compara(const void *codigo, f_nativo uno, const std::vector<double> &valores, int variables,
             size_t n, size_t tamano, bool en_sitio, const char *juego)
{
    const size_t v = static_cast<size_t>(std::max(variables, 1)), tuplas = valores.size() / v;
    std::vector<std::vector<double>> columnas(v, std::vector<double>(n));
    std::vector<double> esperados(n), propia(n);
    for (size_t i = 0; i < n; i++) {
        for (size_t j = 0; j < v; j++)
            columnas[j][i] = valores[(i % tuplas) * v + j];
        esperados[i] = uno(&valores[(i % tuplas) * v]);
    }
    double *fx = en_sitio ? columnas[0].data() : propia.data();
    std::vector<const double *> p(v);
    for (size_t inicio = 0; inicio < n; inicio += tamano) {
        for (size_t j = 0; j < v; j++)
            p[j] = columnas[j].data() + inicio;
        corre_vector(codigo, p.data(), variables, fx + inicio, std::min(tamano, n - inicio));
    }
    const long i = diferente(fx, esperados, n);
    if (i >= 0)
        ADD_FAILURE() << "code for blocks (" << juego << ", blocks of " << tamano
                      << (en_sitio ? ", in place" : "") << ") gives " << std::hexfloat << fx[i]
                      << " where the code of one value gives " << esperados[i];
}

void comprueba(function_handle h)
{
    std::vector<double> valores;
    {
        const std::lock_guard<std::mutex> con(cerrojo);
        const auto visto = vistos.find(h);
        if (visto == vistos.end())
            return;
        valores.swap(visto->second);
        vistos.erase(visto);
    }
    s_formula *f = formula(h);
    const f_nativo uno = nativo_de(f);
    if (uno == nullptr || f->programa->llamadas > 0 || valores.empty())
        return;
    const int leidas = f->programa->leidas;
    const size_t tuplas = valores.size() / static_cast<size_t>(leidas);
    for (e_juego juego : {juego_mejor, juego_sse2}) {
        const char *nombre = juego == juego_mejor ? "best" : "SSE2";
        void *codigo = genera_vector(f->programa, juego);
        if (codigo == nullptr) {
            ADD_FAILURE() << "no code for blocks where there is code of one value";
            continue;
        }
        for (size_t tamano :
             {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 255, 256, 257, 4099})
            for (bool en_sitio : {false, true}) {
                compara(codigo, uno, valores, leidas, std::max(tuplas, tamano), tamano, en_sitio,
                        nombre);
                if (tamano <= 17) // and blocks over the values once each
                    compara(codigo, uno, valores, leidas, tuplas, tamano, en_sitio, nombre);
            }
        libera_vector(codigo);
    }
}

} // namespace

extern "C" {

double __wrap_function_calculate(double x, function_handle funcion)
{
    const double r = __real_function_calculate(x, funcion);
    anota(funcion, &x);
    return r;
}

double __wrap_function_calculate_values(const double *values, function_handle funcion)
{
    const double r = __real_function_calculate_values(values, funcion);
    anota(funcion, values);
    return r;
}

void __wrap_function_destroy(function_handle funcion)
{
    if (funcion != nullptr)
        comprueba(funcion);
    __real_function_destroy(funcion);
}
}

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    umbral_nativo = 1;
    return RUN_ALL_TESTS();
}
