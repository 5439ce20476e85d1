// A line of the terminal picture, cell by cell, each with its colour; and
// the width of texts in cells.
#ifndef FXPLOT_RENGLON_H
#define FXPLOT_RENGLON_H

#include <string>
#include <vector>

constexpr int sin_color = -1;

// The cells a UTF-8 text takes: one for each character.
int largo(const std::string &s);

// s cut to at most n cells, the cut marked with corte, itself one cell.
std::string recorta(const std::string &s, int n, const char *corte);

class Renglon {
  public:
    explicit Renglon(int ancho);

    // A glyph of one cell at the column; nothing outside the line.
    void pon(int columna, std::string glifo, int color = sin_color);

    // Each character of s, a cell each, from the column on.
    void escribe(int columna, const std::string &s, int color = sin_color);

    // The text, without trailing blanks and ended by "\n", its ANSI colours
    // switched only where they change.
    std::string texto(bool con_color) const;

  private:
    struct Celda {
        std::string glifo;
        int color;
    };
    std::vector<Celda> celdas_;
};

// The ANSI colour code of each curve, by its order, as the number after
// "\x1b[": blue, red, green, magenta, yellow, cyan, grey and bright blue,
// all of them readable on dark and light backgrounds.
constexpr int colores_ansi[] = {34, 31, 32, 35, 33, 36, 90, 94};

#endif
