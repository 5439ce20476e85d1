// The evaluation form of a formula: a program of instructions run one after
// another, each computing one operation of the table from at most two
// operands, numbers, variables or registers, into a register. Subtrees
// without variables or calls of the caller's functions are folded into
// numbers, and a part of the tree reached twice is computed once. Evaluating
// walks the program in a loop, never recursing, so that the depth of a
// formula costs no stack. if(), "&&" and "||" jump over what C would not
// evaluate. Registers are reused once their value is read for the last
// time, so that a formula needs few of them (the evaluation order of
// operands without side effects is chosen for that).
//
// Each instruction holds the routines that run it, one value at a time and
// a block of values at a time, picked for its operation and the kinds of its
// operands: the interpreters are a loop over them.
#ifndef PROGRAMA_H
#define PROGRAMA_H

#include "forma/operaciones.h"
#include "funcion.h"

#include <array>
#include <cstddef>
#include <type_traits>
#include <utility>

namespace funcion_interno {

// How an operand is read.
enum e_hoja : unsigned char {
    hoja_valor,    // a number
    hoja_variable, // variable i, v[i]
    hoja_registro, // register i, r[i]
};

struct s_operando {
    e_hoja clase;
    int indice;   // the variable's or register's
    double valor; // the number's
};

struct s_instruccion;
struct s_llamada;

// Runs the instruction for one value, where variable i has the value v[i]
// and register i is r[i]; returns the instruction to run next.
using f_calculo = const s_instruccion *(*)(const s_instruccion *, double *r, const double *v);

// A block of values: register i's are r + i * paso, variable i's v[i] +
// inicio. The instruction ultima, the program's last where it computes
// the formula's value, writes to salida instead, sparing a copy.
struct s_bloque {
    double *r;
    size_t paso;
    const double *const *v;
    size_t inicio;
    const s_instruccion *ultima = nullptr;
    double *salida = nullptr;
};

// Runs the instruction for the m values of a block; returns the next.
using f_bloque = const s_instruccion *(*)(const s_instruccion *, const s_bloque &b, int m);

constexpr int largo_bloque = 256; // values per block at most

struct s_instruccion {
    f_calculo calcula;
    f_bloque bloque;
    union {
        double valor;             // the operand that is a number; there is at most one
        const s_llamada *llamada; // llamada's operands
    };
    int a;       // the first operand's variable or register
    int b;       // the second's
    int destino; // the register of its value
    // si jumps by salto to its second branch and by fin past fin_si; rama
    // jumps by salto past fin_si. Relative, so that a block of code runs
    // wherever it lies.
    int salto;
    int fin;
    e_operacion op;
    e_hoja k1, k2;
    bool llama;          // si, rama and fin_si: a branch calls the caller's functions
    unsigned char muere; // bit 0: a is read here for the last time; bit 1: b
};

// The operands of a call of the caller's function.
constexpr int aridad_maxima = 8;
struct s_llamada {
    function_callback funcion;
    void *datos;
    int aridad;
    unsigned muere; // bit k: argument k is read here for the last time
    s_operando argumentos[aridad_maxima];
};

// One allocation: the header, the instructions, then the calls.
struct s_programa {
    int cuantas;           // instructions
    int registros;         // registers an evaluation needs
    int llamadas;          // calls of the caller's functions
    bool saltos;           // whether an instruction jumps
    int leidas;            // 1 + the highest variable it reads; 0 for none
    s_operando resultado;  // the formula's value once every instruction ran
    s_instruccion *codigo; // the instructions, right after the header
    s_llamada *tabla;      // the calls, after the instructions
};

// Calls the caller's function of l with its arguments. A C++ exception
// that the function throws ends the process with status -1: no caller in C
// could catch it, and no evaluation could go on.
double llama_protegida(const s_llamada *l, const double *argumentos);

// The routines of op for operands of kinds k1 and k2; an operation of one
// operand takes it as the second.
f_calculo rutina_calculo(e_operacion op, e_hoja k1, e_hoja k2);
f_bloque rutina_bloque(e_operacion op, e_hoja k1, e_hoja k2);

// The routines of R<op, k1, k2>::rutina for every operation and every two
// kinds, looked up in one step while preparing.
template <template <e_operacion, e_hoja, e_hoja> class R, size_t... ops>
constexpr auto tabla_de(std::index_sequence<ops...>)
{
    using f_rutina = decltype(&R<op_mal, hoja_valor, hoja_valor>::rutina);
    std::array<std::array<std::array<std::remove_cv_t<f_rutina>, 3>, 3>, sizeof...(ops)> t{};
    const auto fila_de = [&t]<size_t op>() {
        constexpr e_operacion o = static_cast<e_operacion>(op);
        t[op] = {
            {{R<o, hoja_valor, hoja_valor>::rutina, R<o, hoja_valor, hoja_variable>::rutina,
              R<o, hoja_valor, hoja_registro>::rutina},
             {R<o, hoja_variable, hoja_valor>::rutina, R<o, hoja_variable, hoja_variable>::rutina,
              R<o, hoja_variable, hoja_registro>::rutina},
             {R<o, hoja_registro, hoja_valor>::rutina, R<o, hoja_registro, hoja_variable>::rutina,
              R<o, hoja_registro, hoja_registro>::rutina}}};
    };
    (fila_de.template operator()<ops>(), ...);
    return t;
}

template <template <e_operacion, e_hoja, e_hoja> class R>
auto rutina_de(e_operacion op, e_hoja k1, e_hoja k2)
{
    static constexpr auto tabla = tabla_de<R>(std::make_index_sequence<cuantas_operaciones>());
    return tabla[op][k1][k2];
}

// The formula's value where variable i has the value v[i].
double calcula_programa(const s_programa *p, const double *v);

// The formula for n values of its variables: variable i's are v[i][0] to
// v[i][n-1]. fx may be one of the arrays; otherwise none may overlap it.
void calcula_bloques(const s_programa *p, const double *const *v, double *fx, size_t n);

} // namespace funcion_interno

#endif
