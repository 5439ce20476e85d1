// The names of the wider language: checking the caller's table, and finding
// what a name stands for among the caller's names, then the built-ins.
#include "nombres.h"

#include "nodo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

namespace funcion_interno {

namespace {

struct s_incorporado {
    std::string_view nombre;
    e_nombre clase;
    e_operacion operacion;
    int aridad;
    double valor;
};

constexpr s_incorporado funcion(const char *nombre, e_operacion op, int aridad = 1)
{
    return {nombre, nombre_funcion, op, aridad, 0.0};
}

// The functions of function_create in all their spellings, then the rest.
constexpr s_incorporado incorporados[] = {
    funcion("sqrt", op_sqrt),
    funcion("Sqrt", op_sqrt),
    funcion("SQRT", op_sqrt),
    funcion("abs", op_abs),
    funcion("Abs", op_abs),
    funcion("ABS", op_abs),
    funcion("log10", op_log10),
    funcion("Log10", op_log10),
    funcion("LOG10", op_log10),
    funcion("log", op_log),
    funcion("Log", op_log),
    funcion("LOG", op_log),
    funcion("exp", op_exp),
    funcion("Exp", op_exp),
    funcion("EXP", op_exp),
    funcion("sinh", op_sinh),
    funcion("SinH", op_sinh),
    funcion("SINH", op_sinh),
    funcion("senh", op_sinh),
    funcion("SenH", op_sinh),
    funcion("SENH", op_sinh),
    funcion("cosh", op_cosh),
    funcion("CosH", op_cosh),
    funcion("COSH", op_cosh),
    funcion("tanh", op_tanh),
    funcion("TanH", op_tanh),
    funcion("TANH", op_tanh),
    funcion("sin", op_sin),
    funcion("Sin", op_sin),
    funcion("SIN", op_sin),
    funcion("sen", op_sin),
    funcion("Sen", op_sin),
    funcion("SEN", op_sin),
    funcion("cos", op_cos),
    funcion("Cos", op_cos),
    funcion("COS", op_cos),
    funcion("tan", op_tan),
    funcion("Tan", op_tan),
    funcion("TAN", op_tan),
    funcion("asin", op_asin),
    funcion("acos", op_acos),
    funcion("atan", op_atan),
    funcion("asinh", op_asinh),
    funcion("acosh", op_acosh),
    funcion("atanh", op_atanh),
    funcion("cbrt", op_cbrt),
    funcion("log2", op_log2),
    funcion("exp2", op_exp2),
    funcion("log1p", op_log1p),
    funcion("expm1", op_expm1),
    funcion("erf", op_erf),
    funcion("erfc", op_erfc),
    funcion("tgamma", op_tgamma),
    funcion("lgamma", op_lgamma),
    funcion("floor", op_floor),
    funcion("ceil", op_ceil),
    funcion("round", op_round),
    funcion("trunc", op_trunc),
    funcion("atan2", op_atan2, 2),
    funcion("hypot", op_hypot, 2),
    funcion("pow", op_potencia, 2),
    funcion("fmod", op_fmod, 2),
    funcion("min", op_min, 2),
    funcion("max", op_max, 2),
    funcion("if", op_si, 3),
    {"pi", nombre_numero, op_mal, 0, M_PI},
    {"e", nombre_numero, op_mal, 0, M_E},
};

bool es_letra(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool es_digito(char c) { return c >= '0' && c <= '9'; }

bool nombre_valido(const char *s)
{
    if (s == nullptr || !es_letra(s[0]))
        return false;
    for (; *s != '\0'; s++)
        if (!es_letra(*s) && !es_digito(*s))
            return false;
    return true;
}

bool entrada_valida(const function_name &n)
{
    if (!nombre_valido(n.name))
        return false;
    switch (n.kind) {
    case FUNCTION_VARIABLE:
    case FUNCTION_CONSTANT:
        return true;
    case FUNCTION_CALLBACK:
        return n.arity >= 0 && n.arity <= aridad_maxima && n.callback != nullptr;
    }
    return false;
}

// Whether the caller's name texto is the largo characters at nombre.
bool es(const char *texto, const char *nombre, int largo)
{
    int i = 0;
    while (i < largo && texto[i] == nombre[i]) // stops at texto's end too
        i++;
    return i == largo && texto[largo] == '\0';
}

// The built-ins in the order of their names.
constexpr auto ordenados = [] {
    std::array<s_incorporado, std::size(incorporados)> t{};
    std::copy(std::begin(incorporados), std::end(incorporados), t.begin());
    std::sort(t.begin(), t.end(),
              [](const s_incorporado &a, const s_incorporado &b) { return a.nombre < b.nombre; });
    return t;
}();

// For each first character, where its names start in ordenados; they end
// where the next character's start.
constexpr auto por_inicial = [] {
    std::array<unsigned char, 257> inicio{};
    size_t i = 0;
    for (int c = 0; c <= 256; c++) {
        while (i < ordenados.size() && static_cast<unsigned char>(ordenados[i].nombre[0]) < c)
            i++;
        inicio[c] = static_cast<unsigned char>(i);
    }
    return inicio;
}();
static_assert(std::size(incorporados) < 256);

bool mismos(std::string_view a, const char *b)
{
    for (size_t i = 0; i < a.size(); i++)
        if (a[i] != b[i])
            return false;
    return true;
}

// The built-in of the largo characters at nombre: among the few of its first
// character, by length, then character by character.
const s_incorporado *incorporado(const char *nombre, int largo)
{
    const unsigned char c = static_cast<unsigned char>(nombre[0]);
    for (int i = por_inicial[c]; i < por_inicial[c + 1]; i++)
        if (ordenados[i].nombre.size() == static_cast<size_t>(largo) &&
            mismos(ordenados[i].nombre, nombre))
            return &ordenados[i];
    return nullptr;
}

// Whether two of the table's names are the same: by comparing every pair
// for a short table, which allocates nothing, by sorting for a long one.
// Comparisons of the library's own, so that no instantiation of the
// standard library's templates leaves the shared library exported.
bool repetidos(const function_name *tabla, size_t cuantos)
{
    constexpr size_t corta = 16;
    if (cuantos <= corta) {
        for (size_t i = 0; i < cuantos; i++)
            for (size_t j = 0; j < i; j++)
                if (std::strcmp(tabla[i].name, tabla[j].name) == 0)
                    return true;
        return false;
    }
    std::vector<std::string_view> nombres;
    nombres.reserve(cuantos);
    for (size_t i = 0; i < cuantos; i++)
        nombres.emplace_back(tabla[i].name);
    const auto antes = [](std::string_view a, std::string_view b) { return a < b; };
    const auto igual = [](std::string_view a, std::string_view b) { return a == b; };
    std::sort(nombres.begin(), nombres.end(), antes);
    return std::adjacent_find(nombres.begin(), nombres.end(), igual) != nombres.end();
}

} // namespace

void valida_tabla(const function_name *tabla, size_t cuantos)
{
    if (cuantos > 0 && tabla == nullptr)
        termina();
    for (size_t i = 0; i < cuantos; i++)
        if (!entrada_valida(tabla[i]))
            termina();
    if (repetidos(tabla, cuantos))
        termina();
}

s_significado busca_nombre(const function_name *tabla, size_t cuantos, const char *nombre,
                           int largo)
{
    int variables = 0;
    for (size_t i = 0; i < cuantos; i++) {
        const function_name &n = tabla[i];
        if (es(n.name, nombre, largo)) {
            switch (n.kind) {
            case FUNCTION_VARIABLE:
                return {nombre_variable, 0.0, variables, 0};
            case FUNCTION_CONSTANT:
                return {nombre_numero, n.value, 0, 0};
            case FUNCTION_CALLBACK:
                return {nombre_usuario, 0.0, static_cast<int>(i), n.arity};
            }
        }
        variables += n.kind == FUNCTION_VARIABLE;
    }
    if (const s_incorporado *b = incorporado(nombre, largo))
        return {b->clase, b->valor, b->operacion, b->aridad};
    return {nombre_desconocido, 0.0, 0, 0};
}

} // namespace funcion_interno
