// The names of the wider language: the caller's table and the built-ins.
#ifndef NOMBRES_H
#define NOMBRES_H

#include "funcion.h"

#include <cstddef>
#include <vector>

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

// The caller's table as the compiler reads it. An entry with a fault is
// left out of every lookup.
struct s_tabla {
    const function_name *nombres;
    size_t cuantos;
    std::vector<bool> malas; // by entry, whether it has a fault; empty where none has
};

struct s_error;

// The table, its faults reported into errores at position -1 - i for entry
// i, in the order of the entries.
s_tabla valida_tabla(const function_name *tabla, size_t cuantos, std::vector<s_error> &errores);

// The kind of an entry as the integer the caller wrote, which may be none
// of the enumeration's.
int clase_de(const function_name &n);

// What the largo characters at nombre stand for: the caller's names first.
s_significado busca_nombre(const s_tabla &tabla, const char *nombre, int largo);

} // namespace funcion_interno

#endif
