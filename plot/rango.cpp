#include "rango.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double cola = 0.05;           // the share of samples left out at each end
constexpr double dispersion_maxima = 4; // full spread over central spread, to show all
constexpr double margen = 0.05;         // the widening, a share of the height
// The range is at most this many times the height of the poles' bulk:
// under about a tenth of the height the bulk is no longer read, while 1/x
// beside x, whose bulk is a tenth of their union, is still shown whole.
constexpr double aplastamiento = 12;

// Percentiles need a copy to reorder; a few thousand samples spread evenly
// over the range estimate them as well as all of them would, at a fraction
// of the cost.
constexpr std::size_t muestras_para_percentiles = 4096;

constexpr Rango vacio{INFINITY, -INFINITY};

bool es_vacio(const Rango &r) { return !(r.menor <= r.mayor); }
Rango une(const Rango &a, const Rango &b)
{
    return {std::min(a.menor, b.menor), std::max(a.mayor, b.mayor)};
}
double alto(const Rango &r) { return r.mayor - r.menor; }

// Every paso-th of the finite samples.
std::vector<double> muestra_de(std::span<const double> y, std::size_t finitos)
{
    const std::size_t paso = std::max<std::size_t>(1, finitos / muestras_para_percentiles);
    std::vector<double> r;
    r.reserve(finitos / paso + 1);
    std::size_t n = 0;
    for (double v : y)
        if (std::isfinite(v) && n++ % paso == 0)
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

// The bulk of a curve with poles, from its finite samples whose extremes
// are bajo and alto: a pole sends a few samples far away, and 90 % of them
// is what is worth seeing. Towards a pole on one side only, the other side
// keeps the curve's extreme.
Rango bulto(std::span<const double> y, std::size_t finitos, Rango todo, Polos polos)
{
    std::vector<double> v = muestra_de(y, finitos);
    const double p_bajo = percentil(v, cola);
    const double p_alto = percentil(v, 1 - cola);
    if (!(alto(todo) > dispersion_maxima * (p_alto - p_bajo)))
        return todo;
    if (polos.arriba && polos.abajo) {
        std::sort(v.begin(), v.end());
        return mas_estrecho(v);
    }
    if (polos.arriba)
        return {todo.menor, percentil(v, 1 - 2 * cola)};
    return {percentil(v, 2 * cola), todo.mayor};
}

// The range nucleo grown to the height altura, within todo: half of the
// growth on each side, or what one side lacks given to the other.
Rango crece(const Rango &nucleo, const Rango &todo, double altura)
{
    const double extra = altura - alto(nucleo);
    const double abajo = nucleo.menor - todo.menor;
    const double arriba = todo.mayor - nucleo.mayor;
    const double sube = std::min(arriba, std::max(extra / 2, extra - abajo));
    const double baja = std::min(abajo, extra - sube);
    return {nucleo.menor - baja, nucleo.mayor + sube};
}

} // namespace

Rango extension(std::span<const double> y, Polos polos)
{
    Rango todo = vacio;
    std::size_t finitos = 0;
    for (double v : y) {
        if (std::isfinite(v)) {
            todo = {std::min(todo.menor, v), std::max(todo.mayor, v)};
            finitos++;
        }
    }
    if (finitos == 0 || !(polos.arriba || polos.abajo))
        return todo;
    return bulto(y, finitos, todo, polos);
}

Eleccion rango_automatico(const std::vector<Serie> &series)
{
    Rango con_polos = vacio;
    Rango sin_polos = vacio;
    std::vector<Rango> extensiones;
    for (const Serie &s : series) {
        extensiones.push_back(extension(s.y, s.polos));
        Rango &parte = s.polos.arriba || s.polos.abajo ? con_polos : sin_polos;
        if (!es_vacio(extensiones.back()))
            parte = une(parte, extensiones.back());
    }
    Eleccion e{une(con_polos, sin_polos), {}};
    if (es_vacio(e.y))
        return {{-1, 1}, {}};
    // The curves without poles are shown whole, unless the poles' bulk
    // would be left a sliver of the height.
    const double nucleo = alto(con_polos);
    if (!es_vacio(sin_polos) && nucleo > 0 && alto(e.y) > aplastamiento * nucleo) {
        e.y = crece(con_polos, e.y, aplastamiento * nucleo);
        for (std::size_t k = 0; k < series.size(); k++)
            if (!(series[k].polos.arriba || series[k].polos.abajo) && !es_vacio(extensiones[k]) &&
                (extensiones[k].menor < e.y.menor || extensiones[k].mayor > e.y.mayor))
                e.cortadas.push_back(k);
    }
    const double altura = alto(e.y);
    if (altura <= 1e-12 * std::max(std::fabs(e.y.menor), std::fabs(e.y.mayor)))
        e.y = alrededor(e.y.menor / 2 + e.y.mayor / 2); // rounding noise is no shape
    else
        e.y = {e.y.menor - margen * altura, e.y.mayor + margen * altura};
    return e;
}

Rango rango_automatico(std::span<const double> y, Polos polos)
{
    return rango_automatico(std::vector<Serie>{{y, polos}}).y;
}

Eleccion rango_y(const std::vector<Serie> &series, std::optional<double> ymin,
                 std::optional<double> ymax)
{
    if (ymin && ymax)
        return {{*ymin, *ymax}, {}};
    Eleccion e = rango_automatico(series);
    Rango &r = e.y;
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
    return e;
}
