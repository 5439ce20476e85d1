// Compiling the formulas with the library, and choosing which of their
// errors to show.
#ifndef FXPLOT_COMPILA_H
#define FXPLOT_COMPILA_H

#include "funcion.h"
#include "opciones.h"

#include <string>
#include <vector>

struct Error {
    std::string mensaje;
    int posicion; // of the character at fault, from 0
    bool operator==(const Error &) const = default;
};

struct Compilada {
    function_handle f; // to be destroyed by the caller, errors or not
    std::vector<Error> errores;
};

// The formula in x, with the names of the constants given those values;
// every error its check reports, in the library's order.
Compilada compila(const std::string &texto, const std::vector<Constante> &constantes);

// The derivative of a compiled formula in x, with the faults its check
// reports (a function without a derivative, at its place in the text).
Compilada deriva(function_handle f);

// The errors worth showing: one per position, the first reported there, in
// the order of the positions in the text, at most errores_mostrados of them;
// and how many more positions hold errors.
constexpr int errores_mostrados = 5;
struct Seleccion {
    std::vector<Error> errores;
    int mas;
};
Seleccion elige_errores(std::vector<Error> errores);

#endif
