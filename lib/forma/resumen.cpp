// The summary of the caller's table that a formula of names keeps.
#include "forma/resumen.h"

#include "forma/grafias.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace funcion_interno {

namespace {

// The spelling that is the whole of nombre; null for none.
const s_grafia *grafia_entera(const char *nombre)
{
    const size_t largo = strnlen(nombre, grafias::mas_larga + 1);
    return largo <= grafias::mas_larga ? grafia_de(nombre, largo) : nullptr;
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
        if (const s_grafia *g = grafia_entera(tabla[i].name))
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
