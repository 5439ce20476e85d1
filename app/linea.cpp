#include "linea.h"

bool lee_linea(std::FILE *entrada, char *linea, std::size_t tamano)
{
    // One character past the room is stored too: it may be the "\r" of a
    // "\r\n", which makes the line fit after all.
    std::size_t n = 0; // characters read, stored or not
    int c;
    while (n <= tamano && (c = std::getc(entrada)) != EOF && c != '\n') {
        if (n < tamano)
            linea[n] = static_cast<char>(c);
        n++;
    }
    if (n > 0 && n <= tamano && linea[n - 1] == '\r')
        n--;
    if (n >= tamano)
        return false;
    linea[n] = '\0';
    return true;
}

std::string lee_linea_entera(std::FILE *entrada)
{
    std::string linea;
    int c;
    while ((c = std::getc(entrada)) != EOF && c != '\n')
        linea.push_back(static_cast<char>(c));
    if (c == '\n' && !linea.empty() && linea.back() == '\r')
        linea.pop_back();
    return linea;
}
