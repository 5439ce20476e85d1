// What the tests of code for blocks share (bloques.h).
#include "bloques.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

using namespace funcion_interno;

namespace bloques {

s_formula *formula(function_handle h) { return formula_de(static_cast<const s_arbol *>(h)); }

std::uint64_t bits(double d) { return std::bit_cast<std::uint64_t>(d); }

std::string hex(double d)
{
    char texto[64];
    std::snprintf(texto, sizeof texto, "%a (%016llx)", d, static_cast<unsigned long long>(bits(d)));
    return texto;
}

const std::vector<size_t> &tamanos()
{
    static const std::vector<size_t> t = {1,  2,  3,  4,  5,  6,  7,   8,   9,   10,  11,
                                          12, 13, 14, 15, 16, 17, 255, 256, 257, 4099};
    return t;
}

const char *nombre(e_juego j) { return j == juego_mejor ? "best" : "SSE2"; }

s_codigo::s_codigo(function_handle h, e_juego juego)
    : codigo_(genera_vector(formula(h)->programa, juego)), variables_(formula(h)->variables)
{
}

s_codigo::~s_codigo()
{
    if (codigo_ != nullptr)
        libera_vector(codigo_);
}

void s_codigo::corre(const double *const *v, double *fx, size_t n) const
{
    corre_vector(codigo_, v, variables_, fx, n);
}

std::vector<double> corre(const s_codigo &c, const std::vector<std::vector<double>> &columnas,
                          size_t m, const s_corrida &corrida)
{
    std::vector<std::vector<double>> copias;
    for (const std::vector<double> &columna : columnas) {
        copias.emplace_back(m + 8, 0.0);
        std::copy(columna.begin(), columna.begin() + static_cast<long>(m),
                  copias.back().begin() + static_cast<long>(corrida.desfase));
    }
    std::vector<double> propia(m + 8, 0.0);
    double *fx = (corrida.en_sitio >= 0 ? copias[corrida.en_sitio] : propia).data();
    fx += corrida.desfase;
    std::vector<const double *> v(columnas.size());
    for (size_t inicio = 0; inicio < m; inicio += corrida.tamano) {
        for (size_t i = 0; i < columnas.size(); i++)
            v[i] = copias[i].data() + corrida.desfase + inicio;
        c.corre(v.data(), fx + inicio, std::min(corrida.tamano, m - inicio));
    }
    return {fx, fx + m};
}

std::vector<s_corrida> corridas(int variables)
{
    std::vector<s_corrida> todas;
    for (size_t tamano : tamanos())
        for (int en_sitio = -1; en_sitio < variables; en_sitio++)
            todas.push_back({tamano, en_sitio, tamano % 2 == 0 ? size_t{1} : size_t{0}});
    return todas;
}

long primera_diferencia(const std::vector<double> &fx, const std::vector<double> &esperados)
{
    for (size_t i = 0; i < fx.size(); i++)
        if (bits(fx[i]) != bits(esperados[i]))
            return static_cast<long>(i);
    return -1;
}

std::vector<double> equis()
{
    std::vector<double> xs = muestras_nativas();
    std::rotate(xs.begin(), xs.end() - 16, xs.end());
    xs.resize(4099 + 257);
    return xs;
}

std::vector<std::vector<double>> columnas_xyz()
{
    const std::vector<double> xs = equis();
    std::vector<std::vector<double>> c(3);
    for (size_t i = 0; i + 2 < xs.size(); i++) {
        c[0].push_back(xs[i]);
        c[1].push_back(i % 3 ? xs[i + 1] : std::floor(xs[i] * 2));
        c[2].push_back(xs[i + 2]);
    }
    return c;
}

std::vector<std::array<std::uint64_t, 9>> ordenadas(const std::vector<s_llamada_hecha> &l)
{
    std::vector<std::array<std::uint64_t, 9>> claves;
    for (const s_llamada_hecha &a : l) {
        std::array<std::uint64_t, 9> k{};
        k[0] = static_cast<std::uint64_t>(a.cual);
        for (int i = 0; i < 8; i++)
            k[i + 1] = bits(a.argumentos[i]);
        claves.push_back(k);
    }
    std::sort(claves.begin(), claves.end());
    return claves;
}

} // namespace bloques
