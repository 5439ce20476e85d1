// The labels of the terminal picture's ranges: the ends, 0, and round
// values between them, kept apart.
#include "celdas.h"
#include "marcas.h"
#include "numero.h"
#include "renglon.h"
#include "terminal.h"

#include <algorithm>

namespace {

constexpr int filas_entre_etiquetas = 2;   // round y labels leave a row between them
constexpr int blancos_entre_etiquetas = 2; // and x labels two blanks
constexpr int centros_x_minimos = 7;       // between the centres of round x labels, in cells

// A y label: its row, its value, and whether it is an end or 0, always
// shown.
struct Candidata {
    int fila;
    double valor;
    bool fija;
};

} // namespace

std::vector<EtiquetaY> etiquetas_y(const Rango &y, const Eje &e, int filas, bool ascii)
{
    const int puntos = forma(ascii).alto;
    const auto fila = [&](double valor) {
        return punto_de(e.coordenada(valor), y.menor, y.mayor, filas * puntos, true) / puntos;
    };
    // Round values, increasing, stand in rows that decrease.
    const std::vector<double> redondas = marcas(
        y.menor, y.mayor, e, filas / filas_entre_etiquetas + 1, [&](const std::vector<double> &v) {
            for (std::size_t k = 1; k < v.size(); k++)
                if (fila(v[k - 1]) - fila(v[k]) < filas_entre_etiquetas)
                    return false;
            return true;
        });
    std::vector<Candidata> c{{0, e.valor(y.mayor), true}};
    if (filas > 1)
        c.push_back({filas - 1, e.valor(y.menor), true});
    const auto pon = [&](double valor, bool fija) {
        const int f = fila(valor);
        for (Candidata &k : c) {
            if (k.fila == f) { // a round value takes the place of an end in its row
                k.valor = valor;
                k.fija = k.fija || fija;
                return;
            }
        }
        for (const Candidata &k : c)
            if (!fija && std::abs(k.fila - f) < filas_entre_etiquetas)
                return;
        c.push_back({f, valor, fija});
    };
    if (!e.log && y.menor <= 0 && 0 <= y.mayor)
        pon(0, true);
    for (double valor : redondas)
        pon(valor, false);
    std::sort(c.begin(), c.end(),
              [](const Candidata &a, const Candidata &b) { return a.fila < b.fila; });
    // A label at an end may round outwards by a quarter of a row, no more
    // than a dot of braille: 1.1 stands for 1.0999999.
    const double alto_de_fila = (y.mayor - y.menor) / filas;
    std::vector<Intervalo> dentro;
    for (const Candidata &k : c) {
        const double fuera = alto_de_fila / 4;
        const double bajo =
            y.mayor - (k.fila + 1) * alto_de_fila - (k.fila == filas - 1 ? fuera : 0);
        const double alto = y.mayor - k.fila * alto_de_fila + (k.fila == 0 ? fuera : 0);
        dentro.push_back({e.valor(bajo), e.valor(alto)});
    }
    std::vector<double> valores;
    for (const Candidata &k : c)
        valores.push_back(k.valor);
    const std::vector<std::string> textos = etiquetas(valores, dentro);
    std::vector<EtiquetaY> r;
    for (std::size_t k = 0; k < c.size(); k++)
        r.push_back({c[k].fila, textos[k]});
    return r;
}

int ancho_de(const std::vector<EtiquetaY> &etiquetas)
{
    int r = 0;
    for (const EtiquetaY &e : etiquetas)
        r = std::max(r, largo(e.texto));
    return r;
}

namespace {

// An x label: an end of the range, or a round value in a column of the
// plotting area.
struct CandidataX {
    enum Tipo { izquierda, redonda, derecha } tipo;
    int columna;
    double valor;
};

// The x labels' places in the line: the ends under the frame's corners,
// the right one ending at the line's end, each round value centred on its
// column.
class LugaresX {
  public:
    LugaresX(const Ventana &v, const Marco &m, bool ascii)
        : v_(v), m_(m), puntos_(forma(ascii).ancho), total_(m.margen + m.celdas + 2),
          celda_((v.hasta - v.desde) / m.celdas)
    {
    }

    // The ends and the round values between, in order. A round value
    // within half a cell of an end is the end's label already: kept, it
    // would only ask both for the digits that tell them apart.
    std::vector<CandidataX> candidatas(const std::vector<double> &redondas) const
    {
        std::vector<CandidataX> c{{CandidataX::izquierda, 0, v_.eje_x.valor(v_.desde)}};
        for (double valor : redondas) {
            const double u = v_.eje_x.coordenada(valor);
            if (u - v_.desde >= celda_ / 2 && v_.hasta - u >= celda_ / 2)
                c.push_back({CandidataX::redonda, columna(valor), valor});
        }
        c.push_back({CandidataX::derecha, m_.celdas - 1, v_.eje_x.valor(v_.hasta)});
        return c;
    }

    // Each label's text: a value of its column, or a little beyond it for
    // the ends, neighbours told apart.
    std::vector<std::string> textos(const std::vector<CandidataX> &c) const
    {
        std::vector<double> valores;
        std::vector<Intervalo> dentro;
        const Eje &e = v_.eje_x;
        for (const CandidataX &k : c) {
            valores.push_back(k.valor);
            if (k.tipo == CandidataX::izquierda)
                dentro.push_back({e.valor(v_.desde - celda_ / 4), e.valor(v_.desde + celda_)});
            else if (k.tipo == CandidataX::derecha)
                dentro.push_back({e.valor(v_.hasta - celda_), e.valor(v_.hasta + celda_ / 4)});
            else
                dentro.push_back({e.valor(v_.desde + k.columna * celda_),
                                  e.valor(v_.desde + (k.columna + 1) * celda_)});
        }
        return etiquetas(valores, dentro);
    }

    // Where each label's text starts.
    std::vector<int> inicios(const std::vector<CandidataX> &c,
                             const std::vector<std::string> &t) const
    {
        int derecha = total_;
        for (std::size_t k = 0; k < c.size(); k++)
            if (c[k].tipo == CandidataX::derecha)
                derecha = total_ - largo(t[k]);
        std::vector<int> r;
        for (std::size_t k = 0; k < c.size(); k++) {
            const int n = largo(t[k]);
            if (c[k].tipo == CandidataX::izquierda)
                r.push_back(std::max(0, std::min(m_.margen, derecha - 1 - n)));
            else if (c[k].tipo == CandidataX::derecha)
                r.push_back(derecha);
            else
                r.push_back(m_.margen + 1 + c[k].columna - n / 2);
        }
        return r;
    }

    int total() const { return total_; }

  private:
    int columna(double valor) const
    {
        return punto_de(v_.eje_x.coordenada(valor), v_.desde, v_.hasta, m_.celdas * puntos_,
                        false) /
               puntos_;
    }

    const Ventana &v_;
    const Marco &m_;
    int puntos_;
    int total_;
    double celda_;
};

// Whether round x labels, centred on their columns, keep their distance
// from each other.
bool apartadas(const std::vector<CandidataX> &c, const std::vector<std::string> &t)
{
    for (std::size_t k = 2; k + 1 < c.size(); k++) {
        const int n = (largo(t[k - 1]) + largo(t[k]) + 1) / 2;
        if (c[k].columna - c[k - 1].columna <
            std::max(centros_x_minimos, n + blancos_entre_etiquetas))
            return false;
    }
    return true;
}

} // namespace

LineaX etiquetas_x(const Ventana &v, const Marco &m, bool ascii)
{
    const LugaresX lugares(v, m, ascii);
    const std::vector<double> redondas =
        marcas(v.desde, v.hasta, v.eje_x, m.celdas / centros_x_minimos + 1,
               [&](const std::vector<double> &valores) {
                   const std::vector<CandidataX> c = lugares.candidatas(valores);
                   return apartadas(c, lugares.textos(c));
               });
    // The ends first, the right one only clear of the left; then each round
    // value clear of the labels kept so far and inside the line.
    const std::vector<CandidataX> c = lugares.candidatas(redondas);
    const std::vector<std::string> t = lugares.textos(c);
    const std::vector<int> inicio = lugares.inicios(c, t);
    std::vector<std::pair<int, int>> ocupado{{inicio.front(), inicio.front() + largo(t.front())}};
    const bool derecha = inicio.front() + largo(t.front()) < inicio.back();
    if (derecha)
        ocupado.push_back({inicio.back(), inicio.back() + largo(t.back())});
    std::vector<CandidataX> kept{c.front()};
    for (std::size_t k = 1; k + 1 < c.size(); k++) {
        const int a = inicio[k] - blancos_entre_etiquetas;
        const int b = inicio[k] + largo(t[k]) + blancos_entre_etiquetas;
        const bool choca = std::any_of(ocupado.begin(), ocupado.end(),
                                       [&](const auto &o) { return a < o.second && o.first < b; });
        if (inicio[k] < 0 || inicio[k] + largo(t[k]) > lugares.total() || choca)
            continue;
        kept.push_back(c[k]);
        ocupado.push_back({inicio[k], inicio[k] + largo(t[k])});
    }
    if (derecha)
        kept.push_back(c.back());
    // The texts again, now that fewer neighbours may need fewer digits;
    // none grows, so none moves into another.
    const std::vector<std::string> textos = lugares.textos(kept);
    const std::vector<int> inicios = lugares.inicios(kept, textos);
    LineaX r;
    for (std::size_t k = 0; k < kept.size(); k++) {
        r.etiquetas.push_back({inicios[k], textos[k]});
        if (kept[k].tipo == CandidataX::redonda)
            r.marcas.push_back(kept[k].columna);
    }
    return r;
}
