#include "leyenda.h"

#include "renglon.h"

std::string muestra(int curva, bool ascii)
{
    const std::string raya = ascii ? "-" : "─";
    const std::string marca = marcas_de_curva[curva];
    return raya + (marca.empty() ? raya : marca) + raya;
}

std::vector<Entrada> reparte_leyenda(const std::vector<std::string> &formulas, int margen,
                                     int ancho, const char *corte)
{
    int juntas = -2;
    for (const std::string &f : formulas)
        juntas += ancho_de_muestra + 1 + largo(f) + 2;
    const bool una = juntas <= ancho - margen;
    std::vector<Entrada> r;
    int linea = 0;
    int columna = una ? margen : 0;
    for (const std::string &f : formulas) {
        const std::string texto = recorta(f, ancho - ancho_de_muestra - 1, corte);
        const int largo_entrada = ancho_de_muestra + 1 + largo(texto);
        if (columna > 0 && columna + largo_entrada > ancho) {
            linea++;
            columna = 0;
        }
        r.push_back({linea, columna, texto});
        columna += largo_entrada + 2;
    }
    return r;
}
