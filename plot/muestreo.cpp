#include "muestreo.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int mitades_maximas = 60; // beyond 53 halvings two x are neighbouring doubles

double evalua(const Curva &c, double u)
{
    double v;
    evalua(c, &u, &v, 1);
    return v;
}

// Whether a pole or a jump hides between two samples. The link is halved
// again and again, keeping the half that rises most: the rise of a
// continuous curve shrinks with the interval, that of a pole or a jump does
// not. presupuesto counts the evaluations left; once spent, links stay joined.
bool es_salto(const Curva &f, double x0, double y0, double x1, double y1, double visible,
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

// Looking for a pole: the grid of points evaluated across an interval, and
// how many times it is narrowed around the most extreme of them.
constexpr int puntos_de_rejilla = 64;
constexpr int acercamientos = 4;

// Whether f has a pole between x0 and x1, in the direction signo (1 up, -1
// down). A grid across the interval is evaluated, and the interval narrowed
// to the two grid links beside the most extreme value, again and again. At
// a pole that value grows faster at every narrowing, 32 times closer to the
// pole each time; at a peak, a steep rise or an end of the range its growth
// dies away.
bool polo_entre(const Curva &f, double x0, double x1, double signo)
{
    double x[puntos_de_rejilla + 1];
    double anterior = -INFINITY; // the most extreme value so far, times signo
    double subida_anterior = 0;
    for (int vuelta = 0; vuelta < acercamientos; vuelta++) {
        for (int k = 0; k <= puntos_de_rejilla; k++)
            x[k] = x_de(x0, x1, static_cast<std::size_t>(k), puntos_de_rejilla);
        double y[puntos_de_rejilla + 1];
        evalua(f, x, y, puntos_de_rejilla + 1);
        int mejor = -1;
        for (int k = 0; k <= puntos_de_rejilla; k++)
            if (!std::isnan(y[k]) && (mejor < 0 || signo * y[k] > signo * y[mejor]))
                mejor = k;
        if (mejor < 0)
            return false;
        const double valor = signo * y[mejor];
        if (valor == INFINITY)
            return true;
        const double subida = valor - anterior;
        if (vuelta >= 2 && !(subida > 2 * subida_anterior && subida_anterior > 0))
            return false;
        anterior = valor;
        subida_anterior = vuelta == 0 ? 0 : subida;
        const double nuevo0 = x[std::max(mejor - 1, 0)];
        x1 = x[std::min(mejor + 1, puntos_de_rejilla)];
        x0 = nuevo0;
    }
    return true;
}

// Whether f has a pole beside sample i, in the direction signo.
bool polo_junto_a(const Curva &f, const Muestreo &m, std::size_t i, double signo)
{
    const std::size_t n = m.y.size() - 1;
    return polo_entre(f, x_de(m.desde, m.hasta, i == 0 ? 0 : i - 1, n),
                      x_de(m.desde, m.hasta, std::min(i + 1, n), n), signo);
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
    Enlaces(const Curva &f, const Muestreo &m, double visible)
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
    const Curva &f_;
    const Muestreo &m_;
    double visible_;
    std::size_t presupuesto_; // extra evaluations left
};

// A curve whose samples all lie within visible of each other drawn flat:
// rounding noise around a constant is no shape.
void aplana(std::vector<Tramo> &tramos, double visible)
{
    double menor = INFINITY, mayor = -INFINITY;
    for (const Tramo &t : tramos) {
        menor = std::min(menor, t.menor);
        mayor = std::max(mayor, t.mayor);
    }
    if (!(mayor - menor < visible))
        return;
    const double medio = menor / 2 + mayor / 2;
    for (Tramo &t : tramos)
        t.primero = t.ultimo = t.menor = t.mayor = medio;
}

} // namespace

void evalua(const Curva &c, const double *u, double *v, std::size_t n)
{
    const double *x = u;
    if (c.x.log) {
        for (std::size_t i = 0; i < n; i++)
            v[i] = c.x.valor(u[i]);
        x = v;
    }
    function_calculate_many(x, v, n, c.f);
    if (c.y.log || c.y.potencia != 0)
        for (std::size_t i = 0; i < n; i++)
            v[i] = c.y.coordenada(v[i]);
}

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

Muestreo muestrea(const Curva &c, double desde, double hasta, int columnas)
{
    Muestreo m{desde, hasta, columnas, valores_x(desde, hasta, columnas)};
    evalua(c, m.y.data(), m.y.data(), m.y.size());
    return m;
}

Polos polos(const Curva &f, const Muestreo &m)
{
    std::size_t mayor = m.y.size();
    std::size_t menor = m.y.size();
    for (std::size_t i = 0; i < m.y.size(); i++) {
        if (!std::isfinite(m.y[i]))
            continue;
        if (mayor == m.y.size() || m.y[i] > m.y[mayor])
            mayor = i;
        if (menor == m.y.size() || m.y[i] < m.y[menor])
            menor = i;
    }
    if (mayor == m.y.size())
        return {false, false};
    return {polo_junto_a(f, m, mayor, 1), polo_junto_a(f, m, menor, -1)};
}

std::vector<Tramo> tramos(const Curva &f, const Muestreo &m, double salto_visible)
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
    aplana(r, salto_visible);
    return r;
}
