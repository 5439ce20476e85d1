// The names of the wider language: checking the caller's table, and finding
// what a name stands for among the caller's names, then the built-ins.
#include "lee/nombres.h"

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

struct s_incorporado {
    std::string_view nombre;
    e_nombre clase;
    e_operacion operacion;
    int aridad;
    double valor;
};

// The built-in constants.
constexpr s_incorporado constantes[] = {
    {"pi", nombre_numero, op_mal, 0, M_PI},
    {"e", nombre_numero, op_mal, 0, M_E},
};

// The functions of the operation table in all their spellings, then the
// constants.
constexpr int cuantos_incorporados = [] {
    int n = static_cast<int>(std::size(constantes));
    for (const s_operacion &o : operaciones)
        for (const char *g : o.nombres)
            n += g != nullptr;
    return n;
}();

constexpr auto incorporados = [] {
    std::array<s_incorporado, cuantos_incorporados> t{};
    int n = 0;
    for (int op = 0; op < cuantas_operaciones; op++)
        for (const char *g : operaciones[op].nombres)
            if (g != nullptr)
                t[n++] = {g, nombre_funcion, static_cast<e_operacion>(op), operaciones[op].aridad,
                          0.0};
    for (const s_incorporado &c : constantes)
        t[n++] = c;
    return t;
}();

bool entrada_valida(const function_name &n)
{
    if (!es_nombre(n.name))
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
    std::array<s_incorporado, incorporados.size()> t = incorporados;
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
static_assert(incorporados.size() < 256);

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
                return {nombre_variable, 0.0, variables, 0, static_cast<int>(i)};
            case FUNCTION_CONSTANT:
                return {nombre_numero, n.value, 0, 0, static_cast<int>(i)};
            case FUNCTION_CALLBACK:
                return {nombre_usuario, 0.0, static_cast<int>(i), n.arity, static_cast<int>(i)};
            }
        }
        variables += n.kind == FUNCTION_VARIABLE;
    }
    if (const s_incorporado *b = incorporado(nombre, largo))
        return {b->clase, b->valor, b->operacion, b->aridad, -1};
    return {nombre_desconocido, 0.0, 0, 0, -1};
}

} // namespace funcion_interno
