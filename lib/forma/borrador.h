// The evaluation form while it is being made: instructions whose registers
// are virtual, one per value, before they are given the few registers an
// evaluation reuses. Between prepara.cpp, which walks the tree into it, and
// registros.cpp, which allocates the registers and lays out the program.
#ifndef BORRADOR_H
#define BORRADOR_H

#include "forma/programa.h"

#include <vector>

namespace funcion_interno {

struct s_paso {
    e_operacion op;
    s_operando p;    // the first operand, or the condition of si and fin_si
    s_operando q;    // the second, or the value that rama and fin_si take
    int destino;     // the virtual register written; -1: none
    int salto = 0;   // si: the step of the second branch; rama: the step after fin_si
    int fin = 0;     // si: the step after fin_si
    int llamada = 0; // llamada: the index of its call
    bool llama = false;
};

struct s_borrador {
    std::vector<s_paso> pasos;
    std::vector<s_llamada> llamadas; // their arguments' registers virtual
    int virtuales = 0;               // virtual registers made
    s_operando resultado{};
};

// The program of the borrador: registers allocated, routines picked,
// jumps relative. One allocation, which the caller frees with std::free.
s_programa *programa_de(s_borrador &b);

} // namespace funcion_interno

#endif
