// The names of the wider language: the caller's table and the built-ins.
#ifndef NOMBRES_H
#define NOMBRES_H

#include "funcion.h"

#include <cstddef>

namespace funcion_interno {

enum e_nombre {
    nombre_desconocido,
    nombre_numero,   // a constant, whose value is valor
    nombre_variable, // variable number indice
    nombre_funcion,  // the built-in operation indice
    nombre_usuario,  // the caller's function at index indice of its table
};

struct s_significado {
    e_nombre clase;
    double valor;
    int indice;
    int aridad;  // for the functions
    int entrada; // the caller's entry; -1 for a built-in
};

// Ends the process when the table is itself wrong.
void valida_tabla(const function_name *tabla, size_t cuantos);

// What the largo characters at nombre stand for: the caller's names first.
s_significado busca_nombre(const function_name *tabla, size_t cuantos, const char *nombre,
                           int largo);

} // namespace funcion_interno

#endif
