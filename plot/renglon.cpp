#include "renglon.h"

#include <algorithm>

namespace {

bool continua(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

} // namespace

int largo(const std::string &s)
{
    return static_cast<int>(std::count_if(s.begin(), s.end(), [](char c) { return !continua(c); }));
}

std::string recorta(const std::string &s, int n, const char *corte)
{
    if (largo(s) <= n)
        return s;
    std::string r;
    int celdas = 0;
    for (std::size_t i = 0; i < s.size(); i++) {
        if (!continua(s[i]) && ++celdas > n - 1)
            break;
        r += s[i];
    }
    return r + corte;
}

Renglon::Renglon(int ancho)
    : celdas_(static_cast<std::size_t>(std::max(ancho, 0)), {" ", sin_color})
{
}

void Renglon::pon(int columna, std::string glifo, int color)
{
    if (columna >= 0 && columna < static_cast<int>(celdas_.size()))
        celdas_[static_cast<std::size_t>(columna)] = {std::move(glifo), color};
}

void Renglon::escribe(int columna, const std::string &s, int color)
{
    for (std::size_t i = 0; i < s.size(); columna++) {
        std::size_t n = 1;
        while (i + n < s.size() && continua(s[i + n]))
            n++;
        pon(columna, s.substr(i, n), color);
        i += n;
    }
}

std::string Renglon::texto(bool con_color) const
{
    std::size_t fin = celdas_.size();
    while (fin > 0 && celdas_[fin - 1].glifo == " ")
        fin--;
    std::string s;
    int actual = sin_color;
    for (std::size_t i = 0; i < fin; i++) {
        const int color = con_color ? celdas_[i].color : sin_color;
        if (color != actual)
            s += color == sin_color ? "\x1b[0m" : "\x1b[" + std::to_string(color) + "m";
        actual = color;
        s += celdas_[i].glifo;
    }
    if (actual != sin_color)
        s += "\x1b[0m";
    return s + "\n";
}
