#include "compila.h"

#include <algorithm>

namespace {

void anota(const char *mensaje, int posicion, void *errores)
{
    static_cast<std::vector<Error> *>(errores)->push_back({mensaje, posicion});
}

Compilada comprobada(function_handle f)
{
    Compilada c{f, {}};
    function_syntax_check_data(c.f, anota, &c.errores);
    return c;
}

} // namespace

// The wider language, with x the one variable, so that function_calculate_many
// evaluates it, and each constant a name of its own.
Compilada compila(const std::string &texto, const std::vector<Constante> &constantes)
{
    std::vector<function_name> nombres{{"x", FUNCTION_VARIABLE, 0, 0, nullptr, nullptr}};
    for (const Constante &k : constantes)
        nombres.push_back({k.nombre.c_str(), FUNCTION_CONSTANT, k.valor, 0, nullptr, nullptr});
    return comprobada(function_create_names(texto.c_str(), nombres.data(), nombres.size()));
}

Compilada deriva(function_handle f) { return comprobada(function_derivative(f, 0)); }

Seleccion elige_errores(std::vector<Error> errores)
{
    std::stable_sort(errores.begin(), errores.end(),
                     [](const Error &a, const Error &b) { return a.posicion < b.posicion; });
    errores.erase(
        std::unique(errores.begin(), errores.end(),
                    [](const Error &a, const Error &b) { return a.posicion == b.posicion; }),
        errores.end());
    const int mas = std::max(static_cast<int>(errores.size()) - errores_mostrados, 0);
    errores.resize(errores.size() - static_cast<std::size_t>(mas));
    return {errores, mas};
}
