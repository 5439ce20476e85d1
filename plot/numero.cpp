#include "numero.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

std::string con_precision(double v, int digitos)
{
    if (v == 0)
        v = 0; // no "-0"
    char texto[32];
    std::snprintf(texto, sizeof texto, "%.*g", digitos, v);
    return texto;
}

} // namespace

std::string etiqueta(double v)
{
    std::string s = con_precision(v, 3);
    for (int digitos = 2; s.size() > largo_de_etiqueta && digitos >= 1; digitos--)
        s = con_precision(v, digitos);
    return s;
}

std::string etiqueta_de_marca(double v, double paso)
{
    if (std::fabs(v) < paso / 2)
        return "0"; // a sum of steps may miss zero by a rounding
    const int digitos =
        static_cast<int>(std::floor(std::log10(std::fabs(v))) - std::floor(std::log10(paso))) + 1;
    return con_precision(v, std::clamp(digitos, 1, 17));
}
