#include "muestreo.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int mitades_maximas = 60; // beyond 53 halvings two x are neighbouring doubles

double evalua(function_handle f, double x)
{
    double y;
    function_calculate_many(&x, &y, 1, f);
    return y;
}

// Whether a pole or a jump hides between two samples. The link is halved
// again and again, keeping the half that rises most: the rise of a
// continuous curve shrinks with the interval, that of a pole or a jump does
// not. presupuesto counts the evaluations left; once spent, links stay joined.
bool es_salto(function_handle f, double x0, double y0, double x1, double y1, double visible,
              std::size_t &presupuesto)
{
    for (int paso = 0; paso < mitades_maximas; paso++) {
        if (std::fabs(y1 - y0) <= visible)
            return false;
        const double xm = x0 + (x1 - x0) / 2;
        if (xm <= x0 || xm >= x1)
            return true; // no double lies between: the leap is real
        if (presupuesto == 0)
            return false;
        presupuesto--;
        const double ym = evalua(f, xm);
        if (!std::isfinite(ym))
            return true; // a gap inside the link
        if (std::fabs(ym - y0) >= std::fabs(y1 - ym)) {
            x1 = xm;
            y1 = ym;
        } else {
            x0 = xm;
            y0 = ym;
        }
    }
    return true;
}

// Whether link i (sample i to i+1) deserves a closer look: it rises by a
// visible step and against both neighbouring links, as across the pole of
// tan(x), or much more steeply than they do, as across a jump. A smooth
// curve sampled finely does neither, so it costs no extra evaluation.
bool sospechoso(const std::vector<double> &y, std::size_t i, double visible)
{
    const double subida = y[i + 1] - y[i];
    if (!(std::fabs(subida) > visible))
        return false;
    double vecinas[2];
    int n = 0;
    if (i > 0 && std::isfinite(y[i - 1]))
        vecinas[n++] = y[i] - y[i - 1];
    if (i + 2 < y.size() && std::isfinite(y[i + 2]))
        vecinas[n++] = y[i + 2] - y[i + 1];
    bool contraria = n > 0;
    double mayor = 0;
    for (int k = 0; k < n; k++) {
        contraria = contraria && vecinas[k] * subida < 0;
        mayor = std::max(mayor, std::fabs(vecinas[k]));
    }
    return contraria || std::fabs(subida) > 4 * mayor;
}

// Whether the curve runs from sample i to sample i + 1; each link is asked
// about once, so nothing is kept.
class Enlaces {
  public:
    Enlaces(function_handle f, const Muestreo &m, double visible)
        : f_(f), m_(m), visible_(visible), presupuesto_(m.y.size())
    {
    }

    bool unido(std::size_t i)
    {
        const std::vector<double> &y = m_.y;
        if (!std::isfinite(y[i]) || !std::isfinite(y[i + 1]))
            return false;
        if (!sospechoso(y, i, visible_))
            return true;
        const std::size_t n = y.size() - 1;
        return !es_salto(f_, x_de(m_.desde, m_.hasta, i, n), y[i],
                         x_de(m_.desde, m_.hasta, i + 1, n), y[i + 1], visible_, presupuesto_);
    }

  private:
    function_handle f_;
    const Muestreo &m_;
    double visible_;
    std::size_t presupuesto_; // extra evaluations left
};

} // namespace

double x_de(double desde, double hasta, std::size_t i, std::size_t n)
{
    return std::lerp(desde, hasta, static_cast<double>(i) / static_cast<double>(n));
}

std::vector<double> valores_x(double desde, double hasta, int columnas)
{
    const std::size_t n = static_cast<std::size_t>(columnas) * muestras_por_columna;
    std::vector<double> x(n + 1);
    for (std::size_t i = 0; i <= n; i++)
        x[i] = x_de(desde, hasta, i, n);
    return x;
}

Muestreo muestrea(function_handle f, double desde, double hasta, int columnas)
{
    Muestreo m{desde, hasta, columnas, valores_x(desde, hasta, columnas)};
    function_calculate_many(m.y.data(), m.y.data(), m.y.size(), f);
    return m;
}

std::vector<Tramo> tramos(function_handle f, const Muestreo &m, double salto_visible)
{
    Enlaces enlaces(f, m, salto_visible);
    const std::vector<double> &y = m.y;
    std::vector<Tramo> r;
    r.reserve(static_cast<std::size_t>(m.columnas)); // most columns hold one piece
    for (int c = 0; c < m.columnas; c++) {
        const std::size_t fin = static_cast<std::size_t>(c + 1) * muestras_por_columna;
        for (std::size_t i = fin - muestras_por_columna; i <= fin; i++) {
            if (!std::isfinite(y[i]))
                continue;
            Tramo t{c, i, i, y[i], y[i], y[i], y[i]};
            while (i < fin && enlaces.unido(i)) {
                i++;
                t.menor = std::min(t.menor, y[i]);
                t.mayor = std::max(t.mayor, y[i]);
            }
            t.hasta = i;
            t.ultimo = y[i];
            r.push_back(t);
        }
    }
    return r;
}
