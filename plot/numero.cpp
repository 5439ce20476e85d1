#include "numero.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int digitos_minimos = 3;
constexpr int digitos_maximos = 17; // enough to tell any two doubles apart
constexpr int potencia_plana_minima = -4;
constexpr int potencia_plana_maxima = 6;

// Drops the zeros that end a fraction, and its point when nothing is left.
std::string sin_ceros(std::string s)
{
    if (s.find('.') == std::string::npos)
        return s;
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.')
        s.pop_back();
    return s;
}

struct Partes {
    std::string mantisa; // "-2.5"
    int potencia;        // of ten
};

// v as d significant digits times a power of ten, rounded once.
Partes en_cientifica(double v, int d)
{
    char texto[48];
    std::snprintf(texto, sizeof texto, "%.*e", d - 1, v);
    const std::string s = texto;
    const std::size_t e = s.find('e');
    return {sin_ceros(s.substr(0, e)), std::stoi(s.substr(e + 1))};
}

bool plana(int potencia)
{
    return potencia >= potencia_plana_minima && potencia <= potencia_plana_maxima;
}

std::string plano(double v, int d, int potencia)
{
    char texto[48];
    std::snprintf(texto, sizeof texto, "%.*f", std::max(d - 1 - potencia, 0), v);
    return sin_ceros(texto);
}

std::string superindice(int n)
{
    static const char *const cifras[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
    const std::string digitos = std::to_string(std::abs(n));
    std::string r = n < 0 ? "⁻" : "";
    for (char c : digitos)
        r += cifras[c - '0'];
    return r;
}

// A picture writes its minus sign as typeset, U+2212, in every label alike.
std::string con_menos(const std::string &s) { return s[0] == '-' ? "−" + s.substr(1) : s; }

std::string con_digitos_svg(double v, int d)
{
    if (v == 0)
        return "0";
    const Partes p = en_cientifica(v, d);
    if (plana(p.potencia))
        return con_menos(plano(v, d, p.potencia));
    const std::string potencia = "10" + superindice(p.potencia);
    return p.mantisa == "1"    ? potencia
           : p.mantisa == "-1" ? "−" + potencia
                               : con_menos(p.mantisa) + "×" + potencia;
}

// Whether each label names a number in its interval, when there are intervals.
bool dentro_de(const std::vector<std::string> &textos, const std::vector<Intervalo> &dentro)
{
    for (std::size_t i = 0; i < dentro.size(); i++) {
        const double v = std::strtod(textos[i].c_str(), nullptr);
        if (!(dentro[i].menor <= v && v <= dentro[i].mayor))
            return false;
    }
    return true;
}

// The fewest digits from digitos_minimos on that tell neighbours apart and
// keep each label in its interval; with all 17, each names its value exactly.
template <class Formato>
std::vector<std::string> distintas(const std::vector<double> &valores, Formato formato,
                                   const std::vector<Intervalo> &dentro)
{
    std::vector<std::string> r;
    for (int d = digitos_minimos; d <= digitos_maximos; d++) {
        r.clear();
        for (double v : valores)
            r.push_back(formato(v, d));
        bool distinguidas = true;
        for (std::size_t i = 1; i < r.size(); i++)
            distinguidas = distinguidas && (r[i] != r[i - 1] || valores[i] == valores[i - 1]);
        if (distinguidas && dentro_de(r, dentro))
            break;
    }
    return r;
}

} // namespace

std::string con_digitos(double v, int d)
{
    if (v == 0)
        return "0"; // no "-0"
    const Partes p = en_cientifica(v, d);
    if (plana(p.potencia))
        return plano(v, d, p.potencia);
    char potencia[16];
    std::snprintf(potencia, sizeof potencia, "e%+03d", p.potencia);
    return p.mantisa + potencia;
}

std::vector<std::string> etiquetas(const std::vector<double> &valores,
                                   const std::vector<Intervalo> &dentro)
{
    return distintas(valores, con_digitos, dentro);
}

std::vector<std::string> etiquetas_svg(const std::vector<double> &valores)
{
    return distintas(valores, con_digitos_svg, {});
}
