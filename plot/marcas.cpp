#include "marcas.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double entero_exacto = 0x1p52; // beyond, a multiple's index is no longer exact

// The multiples of paso from menor to mayor, or nothing when they are too
// many or their indices too large for a double to count them.
std::vector<double> multiplos(double menor, double mayor, double paso, int limite, bool &sirve)
{
    const double primero = std::ceil(menor / paso);
    const double ultimo = std::floor(mayor / paso);
    sirve = std::fabs(primero) <= entero_exacto && std::fabs(ultimo) <= entero_exacto &&
            ultimo - primero + 1 <= limite;
    std::vector<double> r;
    if (!sirve)
        return r;
    for (double k = primero; k <= ultimo; k++)
        r.push_back(k * paso);
    return r;
}

// The next round step after paso: 1, 2, 5, 10, 20...
double siguiente(double paso)
{
    const double potencia = std::pow(10.0, std::floor(std::log10(paso) + 1e-9));
    const double m = std::round(paso / potencia);
    return m < 2 ? 2 * potencia : m < 5 ? 5 * potencia : 10 * potencia;
}

// The least round step that gives at most about maximo ticks over the
// values from menor to mayor, whose difference may exceed the doubles.
double primer_paso(double menor, double mayor, int maximo)
{
    const double log_bruto = std::log10((mayor / 2 - menor / 2) / maximo) + std::log10(2.0);
    const double potencia = std::floor(log_bruto);
    for (double m : {1.0, 2.0, 5.0})
        if (log_bruto <= potencia + std::log10(m) + 1e-12)
            return m * std::pow(10.0, potencia);
    return std::pow(10.0, potencia + 1);
}

std::vector<double> lineales(double menor, double mayor, int maximo, const Caben &caben)
{
    if (!(menor < mayor))
        return {};
    double paso = primer_paso(menor, mayor, maximo);
    for (int intento = 0; intento < 64 && std::isfinite(paso); intento++, paso = siguiente(paso)) {
        bool sirve = false;
        const std::vector<double> v = multiplos(menor, mayor, paso, 4 * maximo, sirve);
        if (!sirve)
            continue;
        if (v.empty())
            return {};
        if (caben(v))
            return v;
        if (v.size() == 1)
            return {};
    }
    return {};
}

// The values m * 10^n within the coordinates desde..hasta of a log axis,
// for each m of mantisas and each n that is a multiple of cada.
std::vector<double> potencias(double desde, double hasta, const std::vector<double> &mantisas,
                              int cada)
{
    std::vector<double> r;
    const double primera = std::floor(desde / cada) * cada;
    for (double n = primera; n <= hasta; n += cada)
        for (double m : mantisas) {
            const double u = n + std::log10(m);
            if (u >= desde && u <= hasta)
                r.push_back(m * std::pow(10.0, n));
        }
    return r;
}

// Powers of ten, every one or every few; where fewer than two lie inside,
// 1 to 9 or 1, 2 and 5 times each power, so that a narrow range still gets
// ticks.
std::vector<double> logaritmicas(double desde, double hasta, int maximo, const Caben &caben)
{
    const double decadas = hasta - desde;
    if (std::floor(hasta) - std::ceil(desde) < 1) {
        for (const std::vector<double> &mantisas :
             {std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}, std::vector<double>{1, 2, 5}}) {
            if ((decadas + 1) * static_cast<double>(mantisas.size()) > 4.0 * maximo)
                continue;
            const std::vector<double> v = potencias(desde, hasta, mantisas, 1);
            if (!v.empty() && caben(v))
                return v;
        }
    }
    for (int cada = 1; cada < 1000; cada = static_cast<int>(siguiente(cada))) {
        if (decadas / cada + 1 > 4.0 * maximo)
            continue;
        const std::vector<double> v = potencias(desde, hasta, {1}, cada);
        if (v.empty())
            return {};
        if (caben(v))
            return v;
    }
    return {};
}

} // namespace

std::vector<double> marcas(double menor, double mayor, const Eje &e, int maximo, const Caben &caben)
{
    maximo = std::max(maximo, 1);
    if (e.log)
        return logaritmicas(menor, mayor, maximo, caben);
    return lineales(e.valor(menor), e.valor(mayor), maximo, caben);
}
