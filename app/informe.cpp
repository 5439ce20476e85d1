#include "informe.h"

void escribe_informe(std::FILE *salida, const char *mensaje, const char *formula, int posicion)
{
    std::fprintf(salida, "Error:%s\n", mensaje);
    std::fprintf(salida, "f(x)=%s\n", formula);
    std::fprintf(salida, "     "); // the width of "f(x)=", so the caret meets the text
    for (int i = 0; i < posicion; i++)
        std::fputc(' ', salida);
    std::fprintf(salida, "^\n");
}
