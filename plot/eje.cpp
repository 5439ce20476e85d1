#include "eje.h"

#include <cmath>

double Eje::coordenada(double valor) const
{
    if (log)
        return valor > 0 ? std::log10(valor) : NAN;
    return std::ldexp(valor, -potencia);
}

double Eje::valor(double coordenada) const
{
    return log ? std::pow(10.0, coordenada) : std::ldexp(coordenada, potencia);
}

int potencia_para(double mayor_valor)
{
    int potencia = 0;
    while (mayor_valor > std::ldexp(coordenada_maxima, potencia))
        potencia += 8;
    return potencia;
}
