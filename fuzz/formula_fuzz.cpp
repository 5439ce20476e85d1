// Any text: up to 1023 bytes, it compiles to the tree a plain insertion
// builds, every report points into the text, and a formula the check passes
// evaluates without ending the process, to the same bits as a plain walk of
// its tree, one value at a time and many in one call, interpreted and then
// as the machine code the hook switches it to; and then in code for blocks
// of both vector widths, over every stretch of the values, in place and
// not, to the bits of the machine code of one value. The same text in the
// wider language of function_create_names, with a fixed table of names: its
// reports point into the text, a formula it accepts gives the same bits one
// value at a time and in bulk, and where function_create accepted the text
// too, the same bits as function_create but for the documented differences:
// the texts the wider language reports (unbalanced or empty parentheses, a
// parenthesis right after an operand) and a sign after blanks. A longer
// text goes to function_create_names alone. Values are compared to the
// bit, NaNs included: where two NaNs meet, the first operand's comes out on
// every path. Every accepted formula of either language, and its derivative
// by each variable, writes a text that function_create_names reads back,
// with the same table, into the same bits and the same text; a rejected one
// writes none, and its derivative reports that it was rejected.
#include "compila.h"
#include "ejecuta/genera_nativo.h"
#include "ejecuta/nativo.h"
#include "forma/aritmetica.h"
#include "forma/formula.h"
#include "forma/programa.h"
#include "funcion.h"
#include "referencia.h"

#include <bit>
#include <cctype>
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
    // The four operations as the library computes them, the first
    // operand's NaN coming out where two meet.
    const double p = calcula(a->hoja1, x);
    const double q = calcula(a->hoja2, x);
    switch (a->operador) {
    case '+':
        return suma(p, q);
    case '-':
        return resta(p, q);
    case '*':
        return producto(p, q);
    default:
        return cociente(p, q);
    }
}

bool iguales(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Past the switch, code for blocks of either vectors over every stretch of
// the n values of the columns (there are hay), into an array of its own and
// in place over the first, gives what the machine code of one value gives
// each.
void prueba_bloques(function_handle h, double *const *columnas, int hay, size_t n)
{
    s_formula *f = formula_de(static_cast<const s_arbol *>(h));
    const f_nativo uno = nativo_de(f);
    const int variables = f->variables;
    if (uno == nullptr)
        return;
    if (variables > hay)
        std::abort();
    double esperados[16], fx[16], copia[16], tupla[8];
    for (size_t i = 0; i < n; i++) {
        for (int j = 0; j < variables; j++)
            tupla[j] = columnas[j][i];
        esperados[i] = uno(tupla);
    }
    for (e_juego juego : {juego_mejor, juego_sse2}) {
        void *codigo = genera_vector(f->programa, juego);
        if (codigo == nullptr) // the generator of one value took it
            std::abort();
        for (size_t inicio = 0; inicio < n; inicio++)
            for (size_t largo = 1; inicio + largo <= n; largo++) {
                const double *v[8];
                for (int j = 0; j < variables; j++)
                    v[j] = columnas[j] + inicio;
                corre_vector(codigo, v, variables, fx, largo);
                std::memcpy(copia, columnas[0] + inicio, largo * sizeof(double));
                v[0] = copia;
                corre_vector(codigo, v, variables, copia, largo);
                for (size_t i = 0; i < largo; i++)
                    if (!iguales(fx[i], esperados[inicio + i]) ||
                        !iguales(copia[i], esperados[inicio + i]))
                        std::abort();
            }
        libera_vector(codigo);
    }
}

// Counts its calls through its data; a + 2b - c.
double llamada(const double *a, void *datos)
{
    ++*static_cast<long *>(datos);
    return a[0] + 2.0 * a[1] - a[2];
}

long llamadas = 0;

const function_name tabla[] = {
    {"x", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr},
    {"y", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr},
    {"c", FUNCTION_CONSTANT, 0.75, 0, nullptr, nullptr},
    {"f", FUNCTION_CALLBACK, 0.0, 3, llamada, &llamadas},
};

const function_name solo_x[] = {{"x", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr}};

std::string texto_de(function_handle h)
{
    std::string t(function_text(h, nullptr, 0) + 1, '\0');
    if (function_text(h, t.data(), t.size()) != t.size() - 1 || t.back() != '\0')
        std::abort();
    t.pop_back();
    return t;
}

// h's text, read back with the table it was compiled with, gives the same
// bits at every point and the same text. A derivative's text may be far
// longer than its formula: past 64 KiB it is left, as reading it back costs
// the fuzzer more than it finds.
void vuelve(function_handle h, const function_name *nombres, size_t cuantos)
{
    const std::string texto = texto_de(h);
    if (texto.size() > 1 << 16)
        return;
    const int antes = informes;
    function_handle otra = function_create_names(texto.c_str(), nombres, cuantos);
    function_syntax_check(otra, [](const char *, int) { std::abort(); });
    if (texto_de(otra) != texto)
        std::abort();
    const double xs[] = {0.0, 1.0, 2.0, -1.5, 0.5, -0.0, 1e300, -1e-300, 0x1.6a09e667f3bcdp0};
    const double ys[] = {3.0, -2.0, 0.25, 0.0, 7.0, -0.0, 1.0, 2.0, -3.5};
    for (size_t i = 0; i < std::size(xs); i++) {
        const double v[] = {xs[i], ys[i]};
        if (!iguales(function_calculate_values(v, h), function_calculate_values(v, otra)))
            std::abort();
    }
    function_destroy(otra);
    informes = antes;
}

// The derivative of h by entry e of its table: a report of a function
// without one where the formula was accepted, else a formula whose bulk
// and single values agree and whose text reads back; a rejected formula's
// derivative is rejected, and writes no text.
void deriva_y_vuelve(function_handle h, size_t e, bool aceptada, const function_name *nombres,
                     size_t cuantos)
{
    const int antes = informes;
    informes = 0;
    function_handle d = function_derivative(h, e);
    if (!aceptada) {
        function_syntax_check(d, [](const char *mensaje, int posicion) {
            if (std::strcmp(mensaje, "Rejected Formula") != 0 || posicion != 0)
                std::abort();
            informes++;
        });
        if (informes != 1 || function_text(d, nullptr, 0) != 0)
            std::abort();
    } else {
        function_syntax_check(d, anota);
    }
    if (aceptada && informes == 0) {
        const double xs[] = {0.0, 1.0, -1.5, 0.5, -0.0, 1e300, 0x1.6a09e667f3bcdp0};
        const double ys[] = {3.0, -2.0, 0.0, 7.0, 1.0, 2.0, -3.5};
        constexpr size_t n = std::size(xs);
        double muchos[n];
        const double *columnas[] = {xs, ys};
        function_calculate_many_values(columnas, muchos, n, d);
        for (size_t i = 0; i < n; i++) {
            const double v[] = {xs[i], ys[i]};
            if (!iguales(function_calculate_values(v, d), muchos[i]))
                std::abort();
        }
        nativo_ahora(d);
        for (size_t i = 0; i < n; i++) {
            const double v[] = {xs[i], ys[i]};
            if (!iguales(function_calculate_values(v, d), muchos[i]))
                std::abort();
        }
        vuelve(d, nombres, cuantos);
    }
    function_destroy(d);
    informes = antes;
}

bool termina_operando(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == ')';
}

// Whether the wider language may read the text otherwise than
// function_create: unbalanced or empty parentheses, one right after an
// operand (which function_create takes where it is empty or never
// closed: "2()" and "2(" are 2), or a sign after a blank.
bool lectura_distinta(const std::string &texto)
{
    if (std::strstr(texto.c_str(), "()") != nullptr)
        return true;
    int abiertos = 0;
    for (size_t i = 0; i < texto.size() && texto[i] != '\0'; i++) {
        if (i > 0 && texto[i] == '(' && termina_operando(texto[i - 1]))
            return true;
        abiertos += texto[i] == '(' ? 1 : texto[i] == ')' ? -1 : 0;
        if (abiertos < 0)
            return true;
        if ((texto[i] == ' ' || texto[i] == '\t') && i + 1 < texto.size() &&
            (texto[i + 1] == '-' || texto[i + 1] == '+'))
            return true;
    }
    return abiertos != 0;
}

void prueba_nombres(const std::string &texto, function_handle clasica, bool clasica_limpia)
{
    informes = 0;
    function_handle h = function_create_names(texto.c_str(), tabla, std::size(tabla));
    function_syntax_check(h, anota);
    if (informes == 0) {
        double xs[] = {0.0, 1.0, 2.0, -1.5, 0.5, -0.0, 1e300, -1e-300, 0x1.6a09e667f3bcdp0};
        double ys[] = {3.0, -2.0, 0.25, 0.0, 7.0, -0.0, 1.0, 2.0, -3.5};
        constexpr size_t n = std::size(xs);
        double muchos[n];
        const double *columnas[] = {xs, ys};
        function_calculate_many_values(columnas, muchos, n, h);
        for (size_t i = 0; i < n; i++) {
            const double v[] = {xs[i], ys[i]};
            if (!iguales(function_calculate_values(v, h), muchos[i]))
                std::abort();
        }
        // And as generated code.
        nativo_ahora(h);
        for (size_t i = 0; i < n; i++) {
            const double v[] = {xs[i], ys[i]};
            if (!iguales(function_calculate_values(v, h), muchos[i]))
                std::abort();
        }
        double *const columnas_bloques[] = {xs, ys};
        prueba_bloques(h, columnas_bloques, 2, n);
        double despues[n]; // a bulk call past the switch: the handle's code for blocks
        function_calculate_many_values(columnas, despues, n, h);
        for (size_t i = 0; i < n; i++)
            if (!iguales(despues[i], muchos[i]))
                std::abort();
        vuelve(h, tabla, std::size(tabla));
    } else if (function_text(h, nullptr, 0) != 0) {
        std::abort();
    }
    for (size_t e : {0, 1})
        deriva_y_vuelve(h, e, informes == 0, tabla, std::size(tabla));
    // With x declared alone, a text both languages accept gives the same bits.
    if (clasica_limpia && !lectura_distinta(texto)) {
        informes = 0;
        function_handle solo_x = function_create_names(texto.c_str(), tabla, 1);
        function_syntax_check(solo_x, anota);
        if (informes != 0)
            std::abort();
        for (double x : {0.0, 1.0, -2.5, 0.5, 3.0})
            if (!iguales(function_calculate(x, solo_x), function_calculate(x, clasica)))
                std::abort();
        function_destroy(solo_x);
    }
    function_destroy(h);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string texto(reinterpret_cast<const char *>(data), size);
    largo = static_cast<int>(std::strlen(texto.c_str()));
    if (largo > FUNCTION_MAX_TEXT) {
        prueba_nombres(texto, nullptr, false);
        return 0;
    }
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
        double *const columnas[] = {xs};
        prueba_bloques(h, columnas, 1, n);
        function_calculate_many(xs, xs, n, h); // in place, in code for blocks
        for (size_t i = 0; i < n; i++)
            if (!iguales(xs[i], muchos[i]))
                std::abort();
    }
    if (informes == 0)
        vuelve(h, solo_x, 1);
    deriva_y_vuelve(h, 0, informes == 0, solo_x, 1);
    prueba_nombres(texto, h, informes == 0);
    function_destroy(h);
    return 0;
}
