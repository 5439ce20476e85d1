// The names of the wider language: checking the caller's table, and finding
// what a name stands for among the caller's names, then the built-ins.
#include "lee/nombres.h"

#include "forma/formula.h"
#include "forma/grafias.h"
#include "forma/programa.h"
#include "lee/lexico.h"
#include "termina.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

namespace funcion_interno {

namespace {

// The built-in constants.
struct s_constante {
    std::string_view nombre;
    double valor;
};
constexpr s_constante constantes[] = {{"pi", M_PI}, {"e", M_E}};

// Whether the caller's name texto is the largo characters at nombre.
bool es(const char *texto, const char *nombre, int largo)
{
    int i = 0;
    while (i < largo && texto[i] == nombre[i]) // stops at texto's end too
        i++;
    return i == largo && texto[largo] == '\0';
}

// The built-in of the largo characters at nombre: a function of the
// operation table in any of its spellings, or a constant.
s_significado incorporado(const char *nombre, int largo)
{
    const auto n = static_cast<size_t>(largo);
    if (const s_grafia *g = grafia_de(nombre, n))
        return {nombre_funcion, 0.0, g->operacion, fila(g->operacion).aridad, -1};
    for (const s_constante &c : constantes)
        if (c.nombre == std::string_view(nombre, n))
            return {nombre_numero, c.valor, 0, 0, -1};
    return {nombre_desconocido, 0.0, 0, 0, -1};
}

// For each entry of a long table, whether its name came before: by sorting
// the names. Comparisons of the library's own, so that no instantiation of
// the standard library's templates leaves the shared library exported.
std::vector<bool> repetidos_por_orden(const function_name *tabla, size_t cuantos)
{
    std::vector<size_t> orden;
    for (size_t i = 0; i < cuantos; i++)
        if (tabla[i].name != nullptr)
            orden.push_back(i);
    const auto antes = [&](size_t i, size_t j) {
        const int c = std::strcmp(tabla[i].name, tabla[j].name);
        return c != 0 ? c < 0 : i < j;
    };
    std::sort(orden.begin(), orden.end(), antes);
    std::vector<bool> repetido(cuantos, false);
    for (size_t k = 1; k < orden.size(); k++)
        if (std::strcmp(tabla[orden[k]].name, tabla[orden[k - 1]].name) == 0)
            repetido[orden[k]] = true;
    return repetido;
}

// Whether entry i's name came before in the table: every pair for a short
// table, which allocates nothing.
bool repetido(const function_name *tabla, size_t i, const std::vector<bool> &largos)
{
    if (!largos.empty())
        return largos[i];
    if (tabla[i].name == nullptr)
        return false;
    for (size_t j = 0; j < i; j++)
        if (tabla[j].name != nullptr && std::strcmp(tabla[i].name, tabla[j].name) == 0)
            return true;
    return false;
}

// Reports the faults of entry i; whether it has any.
bool comprueba_entrada(const function_name *tabla, size_t i, const std::vector<bool> &largos,
                       std::vector<s_error> &errores)
{
    const function_name &n = tabla[i];
    const int posicion = -1 - static_cast<int>(std::min<size_t>(i, INT32_MAX - 1));
    const size_t antes = errores.size();
    if (!es_nombre(n.name))
        errores.push_back({"Bad Name", posicion});
    else if (repetido(tabla, i, largos))
        errores.push_back({"Name Given Twice", posicion});
    const int clase = clase_de(n);
    if (clase != FUNCTION_VARIABLE && clase != FUNCTION_CONSTANT && clase != FUNCTION_CALLBACK)
        errores.push_back({"Unknown Kind", posicion});
    if (clase == FUNCTION_CALLBACK && (n.arity < 0 || n.arity > aridad_maxima))
        errores.push_back({"Bad Arity", posicion});
    if (clase == FUNCTION_CALLBACK && n.callback == nullptr)
        errores.push_back({"Missing Callback", posicion});
    return errores.size() > antes;
}

} // namespace

int clase_de(const function_name &n)
{
    static_assert(sizeof n.kind == sizeof(int));
    int clase;
    std::memcpy(&clase, &n.kind, sizeof clase);
    return clase;
}

s_tabla valida_tabla(const function_name *tabla, size_t cuantos, std::vector<s_error> &errores)
{
    if (tabla == nullptr && cuantos > 0) {
        errores.push_back({"Missing Table", -1});
        return {nullptr, 0, {}};
    }
    s_tabla t{tabla, cuantos, {}};
    constexpr size_t corta = 16; // compared pair by pair, allocating nothing
    const std::vector<bool> largos =
        cuantos > corta ? repetidos_por_orden(tabla, cuantos) : std::vector<bool>{};
    for (size_t i = 0; i < cuantos; i++)
        if (comprueba_entrada(tabla, i, largos, errores)) {
            t.malas.resize(cuantos, false);
            t.malas[i] = true;
        }
    return t;
}

s_significado busca_nombre(const s_tabla &tabla, const char *nombre, int largo)
{
    int variables = 0;
    for (size_t i = 0; i < tabla.cuantos; i++) {
        const function_name &n = tabla.nombres[i];
        const int clase = clase_de(n);
        const bool buena = tabla.malas.empty() || !tabla.malas[i];
        if (buena && es(n.name, nombre, largo)) {
            const int e = static_cast<int>(i);
            if (clase == FUNCTION_VARIABLE)
                return {nombre_variable, 0.0, variables, 0, e};
            if (clase == FUNCTION_CONSTANT)
                return {nombre_numero, n.value, 0, 0, e};
            return {nombre_usuario, 0.0, e, n.arity, e};
        }
        variables += clase == FUNCTION_VARIABLE;
    }
    return incorporado(nombre, largo);
}

} // namespace funcion_interno
