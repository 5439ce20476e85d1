#include "rango.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

constexpr double valor_maximo = 1e300;  // keeps every difference of two ends finite
constexpr double cola = 0.05;           // the share of samples left out at each end
constexpr double dispersion_maxima = 4; // full spread over central spread, to show all
constexpr double margen = 0.05;         // the widening, a share of the height

// Percentiles need a copy to reorder; a few thousand samples spread evenly
// over the range estimate them as well as all of them would, at a fraction
// of the cost.
constexpr std::size_t muestras_para_percentiles = 4096;

bool util(double v) { return std::fabs(v) <= valor_maximo; }

// Every paso-th of the useful samples.
std::vector<double> muestra_de(const std::vector<double> &y, std::size_t utiles)
{
    const std::size_t paso = std::max<std::size_t>(1, utiles / muestras_para_percentiles);
    std::vector<double> r;
    r.reserve(utiles / paso + 1);
    std::size_t n = 0;
    for (double v : y)
        if (util(v) && n++ % paso == 0)
            r.push_back(v);
    return r;
}

double percentil(std::vector<double> &v, double p)
{
    const auto k = static_cast<std::ptrdiff_t>(std::lround(p * static_cast<double>(v.size() - 1)));
    std::nth_element(v.begin(), v.begin() + k, v.end());
    return v[static_cast<std::size_t>(k)];
}

// The narrowest stretch that holds a share 1 - 2 * cola of the samples v,
// sorted: where a pole's tail is heavy, as that of tan(x)^2, this keeps to
// the bulk of the curve better than the percentiles do.
Rango mas_estrecho(const std::vector<double> &v)
{
    const auto k =
        static_cast<std::size_t>(std::ceil((1 - 2 * cola) * static_cast<double>(v.size() - 1)));
    Rango r{v.front(), v[k]};
    for (std::size_t i = 0; i + k < v.size(); i++)
        if (v[i + k] - v[i] < r.mayor - r.menor)
            r = {v[i], v[i + k]};
    return r;
}

// A range around a single value c, wide enough to read.
Rango alrededor(double c)
{
    const double medio = std::max(std::fabs(c), 1.0) / 2;
    return {c - medio, c + medio};
}

} // namespace

Rango rango_automatico(const std::vector<double> &y, Polos polos)
{
    double bajo = INFINITY;
    double alto = -INFINITY;
    std::size_t utiles = 0;
    for (double v : y) {
        if (util(v)) {
            bajo = std::min(bajo, v);
            alto = std::max(alto, v);
            utiles++;
        }
    }
    if (utiles == 0)
        return {-1, 1};
    std::vector<double> v = muestra_de(y, utiles);
    const double p_bajo = percentil(v, cola);
    const double p_alto = percentil(v, 1 - cola);
    // A pole sends a few samples far away; the bulk of the curve, 90 % of
    // the samples, is what is worth seeing. Towards a pole on one side only,
    // the other side keeps the curve's extreme.
    if (alto - bajo > dispersion_maxima * (p_alto - p_bajo)) {
        if (polos.arriba && polos.abajo) {
            std::sort(v.begin(), v.end());
            const Rango r = mas_estrecho(v);
            bajo = r.menor;
            alto = r.mayor;
        } else if (polos.arriba) {
            alto = percentil(v, 1 - 2 * cola);
        } else if (polos.abajo) {
            bajo = percentil(v, 2 * cola);
        }
    }
    const double altura = alto - bajo;
    if (altura <= 1e-12 * std::max(std::fabs(bajo), std::fabs(alto)))
        return alrededor((bajo + alto) / 2); // rounding noise is no shape
    return {bajo - margen * altura, alto + margen * altura};
}

Rango rango_y(const std::vector<double> &y, std::optional<double> ymin, std::optional<double> ymax,
              Polos polos)
{
    if (ymin && ymax)
        return {*ymin, *ymax};
    Rango r = rango_automatico(y, polos);
    if (ymin) {
        r.menor = *ymin;
        if (!(r.mayor > r.menor))
            r.mayor = r.menor + std::max(std::fabs(r.menor), 1.0);
    }
    if (ymax) {
        r.mayor = *ymax;
        if (!(r.menor < r.mayor))
            r.menor = r.mayor - std::max(std::fabs(r.mayor), 1.0);
    }
    return r;
}
