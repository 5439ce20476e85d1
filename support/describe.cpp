#include "describe.h"

#include <cmath>
#include <cstdio>

using namespace funcion_interno;

namespace {

struct s_conocida {
    const char *nombre;
    double (*f)(double);
};

const s_conocida conocidas[] = {
    {"sqrt", [](double v) { return std::sqrt(v); }},
    {"abs", [](double v) { return std::fabs(v); }},
    {"log10", [](double v) { return std::log10(v); }},
    {"log", [](double v) { return std::log(v); }},
    {"exp", [](double v) { return std::exp(v); }},
    {"sinh", [](double v) { return std::sinh(v); }},
    {"cosh", [](double v) { return std::cosh(v); }},
    {"tanh", [](double v) { return std::tanh(v); }},
    {"sin", [](double v) { return std::sin(v); }},
    {"cos", [](double v) { return std::cos(v); }},
    {"tan", [](double v) { return std::tan(v); }},
};

} // namespace

std::string nombre_de(f_matematica f)
{
    if (f == nullptr)
        return "?";
    // The eleven functions differ from each other at both probes.
    for (const s_conocida &c : conocidas)
        if (f(0.5) == c.f(0.5) && f(2.0) == c.f(2.0))
            return c.nombre;
    return "<other>";
}

std::string describe(e_tipo tipo, double valor, char operador, f_matematica f)
{
    char texto[64];
    switch (tipo) {
    case tipo_nul:
        return "nul";
    case tipo_valor:
        std::snprintf(texto, sizeof texto, "%g", valor);
        return texto;
    case tipo_variable:
        return "x";
    case tipo_operador:
        return std::string("\"") + operador + "\"";
    case tipo_funcion:
        return nombre_de(f);
    case tipo_llamada: // the wider language's kinds, never in these trees
    case tipo_usuario:
    case tipo_lista:
        break;
    }
    return "<bad kind>";
}

std::string describe(const s_arbol *arbol)
{
    if (arbol == nullptr)
        return "none";
    std::string s = describe(arbol->tipo, arbol->valor, arbol->operador, arbol->funcion) + ":" +
                    std::to_string(arbol->cursor);
    if (arbol->hoja1 != nullptr || arbol->hoja2 != nullptr)
        s += " (" + describe(arbol->hoja1) + ", " + describe(arbol->hoja2) + ")";
    return s;
}
