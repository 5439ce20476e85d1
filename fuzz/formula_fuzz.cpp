// Any text of up to 1023 bytes: it compiles to the tree a plain insertion
// builds, every report points into the text, and a formula the check passes
// evaluates without ending the process, to the same bits as a plain walk of
// its tree, one value at a time and many in one call, interpreted and then
// as the machine code the hook switches it to.
#include "funcion.h"
#include "funcion_internal.h"
#include "nativo.h"
#include "referencia.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

using namespace funcion_interno;

namespace {

int largo;
int informes;

void anota(const char *mensaje, int posicion)
{
    if (mensaje == nullptr || posicion < 0 || posicion > largo)
        std::abort();
    informes++;
}

// The evaluation rules, one node at a time, for a tree the check passed.
double calcula(const s_arbol *a, double x)
{
    switch (a->tipo) {
    case tipo_valor:
        return a->valor;
    case tipo_variable:
        return x;
    case tipo_funcion:
        return a->funcion(calcula(a->hoja2, x));
    default:
        break;
    }
    if (a->hoja1 == nullptr)
        return a->operador == '-' ? -calcula(a->hoja2, x) : calcula(a->hoja2, x);
    if (a->operador == '^') {
        const double exponente = calcula(a->hoja2, x);
        return std::pow(calcula(a->hoja1, x), exponente);
    }
    const double p = calcula(a->hoja1, x);
    const double q = calcula(a->hoja2, x);
    switch (a->operador) {
    case '+':
        return p + q;
    case '-':
        return p - q;
    case '*':
        return p * q;
    default:
        return p / q;
    }
}

bool iguales(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) ||
           (std::isnan(a) && std::isnan(b));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 1023)
        return -1;
    const std::string texto(reinterpret_cast<const char *>(data), size);
    largo = static_cast<int>(std::strlen(texto.c_str()));
    informes = 0;
    function_handle h = function_create(texto.c_str());
    if (todo_el_arbol(static_cast<const s_arbol *>(h)) != arbol_de_referencia(texto.c_str()))
        std::abort();
    function_syntax_check(h, anota);
    if (informes == 0) {
        double xs[] = {
            0.0, 1.0, 2.0, 3.0, 4.0, -1.5, 0.5, -0.0, 1e300, -1e-300, 0x1.6a09e667f3bcdp0};
        constexpr size_t n = std::size(xs);
        double muchos[n];
        function_calculate_many(xs, muchos, n, h);
        for (size_t i = 0; i < n; i++) {
            const double v = function_calculate(xs[i], h);
            if (!iguales(v, calcula(static_cast<const s_arbol *>(h), xs[i])) ||
                !iguales(v, muchos[i]))
                std::abort();
        }
        // Interpreted, then as generated code where the generator takes the
        // formula.
        nativo_ahora(h);
        for (size_t i = 0; i < n; i++)
            if (!iguales(function_calculate(xs[i], h), muchos[i]))
                std::abort();
        function_calculate_many(xs, xs, n, h); // in place
        for (size_t i = 0; i < n; i++)
            if (!iguales(xs[i], muchos[i]))
                std::abort();
    }
    function_destroy(h);
    return 0;
}
