// Inside of the funcion library: the node record, the module state, the
// tokenizer and the tree routines. Not installed; only the library and its
// tests include it.
#ifndef FUNCION_INTERNAL_H
#define FUNCION_INTERNAL_H

#include "funcion.h"

#include <cmath>

namespace funcion_interno {

enum e_tipo {
    tipo_nul = 0,      // empty root: the text yielded no node
    tipo_valor = 1,    // a number in valor
    tipo_variable = 2, // the variable x
    tipo_operador = 3, // "^", "*", "/", "+" or "-" in operador
    tipo_funcion = 4,  // funcion applied to hoja2; null funcion: unknown name
    // Only in the wider language of function_create_names:
    tipo_llamada = 5, // the built-in operation indice on the arguments listed from hoja2
    tipo_usuario = 6, // the caller's function at index indice of its table, likewise
    tipo_lista = 7,   // an argument: hoja1 its formula, hoja2 the next argument's tipo_lista
};

using f_matematica = double (*)(double);

struct s_arbol {
    e_tipo tipo;
    char operador;
    int prioridad; // lower binds tighter
    double valor;
    char variable;
    f_matematica funcion;
    s_arbol *hoja1; // first operand
    s_arbol *hoja2; // second operand, or the argument of a function
    int cursor;     // index in the text of the token that made the node
    int indice;     // a variable's index; tipo_llamada's and tipo_usuario's, above
};

// Module state. Every thread has its own set, so that threads compiling,
// checking and evaluating never see each other's; a compiled tree is never
// written after function_create returns. The variables use the initial-exec
// model, a fixed offset from the thread pointer even in a shared library, so
// that reading them costs no call. That puts the library's whole thread-local
// block into the small static reserve that dlopen draws on, which is why the
// copy of the text lives on the heap, one buffer per thread made on the
// thread's first compile. constinit: no variable needs a dynamic initializer,
// so no access goes through a wrapper call.
constexpr int largo_copia = 1024; // 1023 characters and the terminator
// The text being tokenized, the index of its next character, and the length
// of the name matched last.
[[gnu::tls_model("initial-exec")]] extern thread_local constinit char *copia;
[[gnu::tls_model("initial-exec")]] extern thread_local constinit int cursor;
[[gnu::tls_model("initial-exec")]] extern thread_local constinit int inc;
// The priority offset of the current parenthesis depth.
[[gnu::tls_model("initial-exec")]] extern thread_local constinit int prioridad_global;
// The value of x last evaluated, and the check's callback.
[[gnu::tls_model("initial-exec")]] extern thread_local constinit double x;
[[gnu::tls_model("initial-exec")]] extern thread_local constinit function_error f_error;

// For failures no formula can cause: a malformed tree, an over-long text,
// an exhausted heap. Formula errors go through the check instead.
[[noreturn]] void termina();

// The math functions of the name table. Wrappers rather than the library's
// own addresses: they pick the double overload, and the evaluator's routines
// inline them.
inline double f_sqrt(double v) { return std::sqrt(v); }
inline double f_abs(double v) { return std::fabs(v); }
inline double f_log10(double v) { return std::log10(v); }
inline double f_log(double v) { return std::log(v); }
inline double f_exp(double v) { return std::exp(v); }
inline double f_sinh(double v) { return std::sinh(v); }
inline double f_cosh(double v) { return std::cosh(v); }
inline double f_tanh(double v) { return std::tanh(v); }
inline double f_sin(double v) { return std::sin(v); }
inline double f_cos(double v) { return std::cos(v); }
inline double f_tan(double v) { return std::tan(v); }
// And those of the wider language only.
inline double f_asin(double v) { return std::asin(v); }
inline double f_acos(double v) { return std::acos(v); }
inline double f_atan(double v) { return std::atan(v); }
inline double f_asinh(double v) { return std::asinh(v); }
inline double f_acosh(double v) { return std::acosh(v); }
inline double f_atanh(double v) { return std::atanh(v); }
inline double f_cbrt(double v) { return std::cbrt(v); }
inline double f_log2(double v) { return std::log2(v); }
inline double f_exp2(double v) { return std::exp2(v); }
inline double f_log1p(double v) { return std::log1p(v); }
inline double f_expm1(double v) { return std::expm1(v); }
inline double f_erf(double v) { return std::erf(v); }
inline double f_erfc(double v) { return std::erfc(v); }
inline double f_tgamma(double v) { return std::tgamma(v); }
// lgamma writes the sign of the gamma function to the global signgam, which
// threads would share: the reentrant form gives the same value.
inline double f_lgamma(double v)
{
    int signo;
    return ::lgamma_r(v, &signo);
}
inline double f_floor(double v) { return std::floor(v); }
inline double f_ceil(double v) { return std::ceil(v); }
inline double f_round(double v) { return std::round(v); }
inline double f_trunc(double v) { return std::trunc(v); }

// Tokenizer.
bool equal(const char *s2);
void parsea(const char *texto, e_tipo *tipo, double *valor, char *variable, char *operador,
            f_matematica *funcion);

// A token of the wider language of function_create_names.
enum e_token {
    token_fin,
    token_numero,
    token_nombre,
    token_operador, // one of ( ) , + - * / ^ ! < > or of the two-character ones below
    token_desconocido,
};

// The characters that stand for the operators of two characters.
constexpr char operador_menor_igual = 'l', operador_mayor_igual = 'g', operador_igual = '=',
               operador_distinto = 'd', operador_y = '&', operador_o = '|';

struct s_token {
    e_token tipo;
    int inicio;    // the index of its first character
    int fin;       // the index just past its last
    double valor;  // a number's
    char operador; // an operator's character
};

// The token of the wider language that starts at s[i] or after the blanks
// there, into t; a token_fin at the terminator.
void lee_token(const char *s, int i, s_token *t);

// Compiler. A tree's nodes come from the block of its formula; the first
// is its root, which is the formula's handle.
struct s_formula;
int prioridad_de(char c);
s_arbol *arbol_crea(s_formula *f);  // a node with every field zero
void arbol_destruye(s_arbol *raiz); // frees the whole formula

// The right edge of a tree being built, from its root down.
struct s_borde {
    s_arbol *nodos[largo_copia + 1];
    int alto;
};
void arbol_mete(s_borde &borde, s_arbol *a);

// Check and evaluation.
void arbol_comprueba(const s_arbol *arbol);
void arbol_prepara(s_arbol *raiz); // once the tree is complete

} // namespace funcion_interno

#endif
