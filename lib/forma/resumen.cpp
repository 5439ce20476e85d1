// The summary of the caller's table that a formula of names keeps.
#include "forma/resumen.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace funcion_interno {

namespace {

struct s_grafia {
    std::string_view texto;
    e_operacion operacion;
    int indice; // among the row's nombres
};

constexpr int cuantas_grafias = [] {
    int n = 0;
    for (const s_operacion &o : operaciones)
        for (const char *g : o.nombres)
            n += g != nullptr;
    return n;
}();

// Every spelling of a built-in function, in the order of their texts, so
// that a name is looked up by halving.
constexpr auto grafias = [] {
    std::array<s_grafia, cuantas_grafias> t{};
    int n = 0;
    for (int op = 0; op < cuantas_operaciones; op++)
        for (int j = 0; j < static_cast<int>(operaciones[op].nombres.size()); j++)
            if (const char *g = operaciones[op].nombres[j])
                t[n++] = {g, static_cast<e_operacion>(op), j};
    std::sort(t.begin(), t.end(),
              [](const s_grafia &a, const s_grafia &b) { return a.texto < b.texto; });
    return t;
}();

constexpr size_t grafia_mas_larga = [] {
    size_t n = 0;
    for (const s_grafia &g : grafias)
        n = std::max(n, g.texto.size());
    return n;
}();

constexpr size_t grafia_mas_corta = [] {
    size_t n = grafia_mas_larga;
    for (const s_grafia &g : grafias)
        n = std::min(n, g.texto.size());
    return n;
}();

// The characters that start a spelling.
constexpr auto iniciales = [] {
    std::array<bool, 256> t{};
    for (const s_grafia &g : grafias)
        t[static_cast<unsigned char>(g.texto[0])] = true;
    return t;
}();

// The spelling that is the whole of nombre; null for none. Most names are
// told apart by their first character or their length.
const s_grafia *grafia_de(const char *nombre)
{
    if (!iniciales[static_cast<unsigned char>(nombre[0])])
        return nullptr;
    const size_t largo = strnlen(nombre, grafia_mas_larga + 1);
    if (largo > grafia_mas_larga || largo < grafia_mas_corta)
        return nullptr;
    const std::string_view n(nombre, largo);
    const auto i =
        std::lower_bound(grafias.begin(), grafias.end(), n,
                         [](const s_grafia &g, std::string_view b) { return g.texto < b; });
    return i != grafias.end() && i->texto == n ? &*i : nullptr;
}

} // namespace

s_resumen resume_tabla(const function_name *tabla, size_t cuantos, const std::vector<bool> &malas)
{
    s_resumen t;
    t.entradas = cuantos;
    if (cuantos > 64)
        t.mas_variables.resize(cuantos - 64);
    for (size_t i = 0; i < cuantos; i++) {
        if (!malas.empty() && malas[i])
            continue;
        const bool variable = tabla[i].kind == FUNCTION_VARIABLE;
        if (i < 64)
            t.variables |= static_cast<std::uint64_t>(variable) << i;
        else
            t.mas_variables[i - 64] = variable;
        if (const s_grafia *g = grafia_de(tabla[i].name))
            t.ocultas.push_back({g->operacion, g->indice, static_cast<int>(i)});
    }
    return t;
}

s_resumen resumen_clasico() { return {1, 1, {}, {}}; }

bool es_variable(const s_resumen &t, size_t entrada)
{
    if (entrada >= t.entradas)
        return false;
    return entrada < 64 ? (t.variables >> entrada & 1) != 0 : t.mas_variables[entrada - 64];
}

int entrada_que_oculta(const s_resumen &t, e_operacion op, int grafia)
{
    for (const s_oculta &o : t.ocultas)
        if (o.operacion == op && o.grafia == grafia)
            return o.entrada;
    return -1;
}

int grafia_visible(const s_resumen *t, e_operacion op)
{
    const auto &nombres = fila(op).nombres;
    for (int j = 0; j < static_cast<int>(nombres.size()) && nombres[j] != nullptr; j++)
        if (t == nullptr || entrada_que_oculta(*t, op, j) < 0)
            return j;
    return -1;
}

} // namespace funcion_interno
