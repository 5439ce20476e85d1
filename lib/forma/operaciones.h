// The operations of the evaluation form, each described once, in one row of
// one table: its names in each language, its operands, what it computes and
// how each back end treats it. The rest of the library derives from these
// rows: the function names of both languages, the wider language's
// operators and their priorities, folding, and the dispatch of the
// interpreter, the block interpreter and the machine code generators.
//
// An operation is the index of its row, and nothing depends on that index:
// code that treats an operation of its own names it by its key (op_de), and
// every other difference is a column. The checks at the end of this file
// fail the build when a row lacks what a back end needs.
//
// A function of one argument from <math.h> is one row: its spellings, its C
// function, nativo_llama1. The rows of the built-in names keep no order: the
// tokenizer of function_create takes the longest spelling that matches.
#ifndef OPERACIONES_H
#define OPERACIONES_H

#include "forma/aritmetica.h"
#include "forma/cuadrado.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <string_view>

namespace funcion_interno {

using f_matematica = double (*)(double);
using f_binaria = double (*)(double, double);

// How the interpreters run it. if(c, a, b) is three instructions: si, at
// the start of a's code, jumps to b's where c is 0; rama, at the end of a's,
// takes a's value and jumps past fin_si; fin_si, at the end of b's, takes
// b's value. "&&" and "||" whose second operand has code become the same.
enum e_calculo : unsigned char {
    calculo_valor,   // from its operands' values, through funcion or funcion2
    calculo_si,      // jumps to the second branch where its operand is 0
    calculo_rama,    // the first branch's value, and a jump past fin_si
    calculo_fin_si,  // the second branch's value
    calculo_llamada, // a call of the caller's function
    calculo_mal,     // a malformed node: evaluating it ends the process
};

// How the block interpreter runs it, besides what calculo says.
enum e_bloque : unsigned char {
    bloque_elementos, // element by element, in a loop the compiler vectorizes
    bloque_cuadrados, // the squares' own loops (cuadrados.cpp)
    bloque_propio,    // a routine of its own, for its calculo
};

// Whether it evaluates its second operand only where the first does not
// decide, as C's "&&" and "||" do.
enum e_corte : unsigned char {
    corte_ninguno, // evaluates both
    corte_en_cero, // "&&": a first operand of 0 gives 0
    corte_en_otro, // "||": any other first operand gives 1
};

// What the machine code generator emits for it.
enum e_nativo : unsigned char {
    nativo_suma,     // addsd
    nativo_resta,    // subsd
    nativo_producto, // mulsd
    nativo_cociente, // divsd
    nativo_raiz,     // sqrtsd
    nativo_absoluto, // andpd with a mask
    nativo_signo,    // xorpd with the sign bit
    nativo_no,       // cmpeqsd with zero
    nativo_menor,    // the comparisons: cmpsd, 1 or 0
    nativo_menor_igual,
    nativo_mayor,
    nativo_mayor_igual,
    nativo_igual,
    nativo_distinto,
    nativo_y, // on operands without code: cmpneqsd, andpd, orpd
    nativo_o,
    nativo_llama1,   // a call of funcion
    nativo_llama2,   // a call of funcion2
    nativo_cuadrado, // b*b, checked, and pow out of line
    nativo_si,       // the control of if(): jumps
    nativo_rama,
    nativo_fin_si,
    nativo_llamada,
    nativo_ninguno, // the generator leaves the formula interpreted
};

// How the derivative (forma/deriva.cpp) treats a node of the operation. The
// row's texts are in the wider language, in u, v and w, its operands; f, the
// operation's own value; and du, dv and dw, the operands' derivatives.
enum e_derivada : unsigned char {
    derivada_falta,   // no rule given: the build stops
    derivada_fuera,   // never in a tree that the derivative reads
    derivada_suma,    // a term per operand that the variable reaches, summed left to right;
                      // a term written with a leading "-" is subtracted
    derivada_entera,  // one text; an operand's derivative that is zero stands as 0 in it
    derivada_cero,    // 0: the operation is piecewise constant
    derivada_no,      // "Not Differentiable" where the variable reaches an operand
    derivada_llamada, // the caller's function: 0 if the variable reaches no argument, else
                      // "Not Differentiable"
};

struct s_derivada {
    e_derivada clase = derivada_falta;
    std::array<const char *, 3> textos{}; // derivada_suma: a term per operand; derivada_entera: one
};

// What the generator of blocks of values emits for it: nativo's instruction
// on every value of a vector at once (addpd for addsd, ...), a call per
// value for a call, or one of these.
enum e_vector : unsigned char {
    vector_como_nativo,
    vector_minimo, // fmin: minpd where no operand is NaN and they agree, else fmin per value
    vector_maximo, // fmax: maxpd likewise
};

struct s_operacion {
    std::string_view clave;                // how the library's code names it
    std::array<const char *, 6> nombres{}; // a function's spellings; the first is its name
    bool clasica =
        false; // function_create's language has it: the operator, or the function in every spelling
    const char *simbolo = "";  // an operator's text in the wider language
    char codigo = 0;           // the operador of its tree nodes
    int aridad = 0;            // its operands; -1: those of the caller's function
    int prioridad = 0;         // a binary operator's in the wider language, higher tighter
    int prioridad_clasica = 0; // an operator's in function_create's, lower tighter
    bool pliega = false;       // on numbers, folds into the number it gives
    e_corte corte =
        corte_ninguno; // evaluates the second operand only where the first does not decide
    bool segundo_primero = false;   // evaluates its second operand before the first
    f_matematica funcion = nullptr; // of one operand: what it gives, the C function where one is
    f_binaria funcion2 = nullptr;   // of two, first and second
    e_calculo calculo = calculo_valor;
    e_bloque bloque = bloque_elementos;
    e_nativo nativo = nativo_ninguno;
    s_derivada derivada{};
    e_vector vector = vector_como_nativo;
};

constexpr double verdad(bool b) { return b ? 1.0 : 0.0; }

namespace filas {

// The derivative rules of the rows.
constexpr s_derivada terminos(const char *du, const char *dv = nullptr)
{
    return {derivada_suma, {du, dv}};
}
constexpr s_derivada entera(const char *texto) { return {derivada_entera, {texto}}; }
constexpr s_derivada cero{derivada_cero, {}};
constexpr s_derivada no_derivable{derivada_no, {}};
constexpr s_derivada fuera{derivada_fuera, {}};

// lgamma writes the sign of the gamma function to the global signgam, which
// threads would share: the reentrant form gives the same value.
inline double lgamma_del_hilo(double v)
{
    int signo;
    return ::lgamma_r(v, &signo);
}

constexpr s_operacion funcion_c(const char *nombre, f_matematica f, s_derivada d)
{
    return {.clave = nombre,
            .nombres = {nombre},
            .aridad = 1,
            .pliega = true,
            .funcion = f,
            .nativo = nativo_llama1,
            .derivada = d};
}

constexpr s_operacion funcion_c2(const char *nombre, f_binaria f, s_derivada d)
{
    return {.clave = nombre,
            .nombres = {nombre},
            .aridad = 2,
            .pliega = true,
            .funcion2 = f,
            .nativo = nativo_llama2,
            .derivada = d};
}

// A row whose vectors the generator of blocks treats in a way of its own.
constexpr s_operacion con_vector(s_operacion o, e_vector vector)
{
    o.vector = vector;
    return o;
}

// A function of function_create's language, in all its spellings.
constexpr s_operacion clasica(std::array<const char *, 6> nombres, f_matematica f, s_derivada d,
                              e_nativo nativo = nativo_llama1)
{
    return {.clave = nombres[0],
            .nombres = nombres,
            .clasica = true,
            .aridad = 1,
            .pliega = true,
            .funcion = f,
            .nativo = nativo,
            .derivada = d};
}

// A binary operator of the wider language only, giving 1 or 0: its
// derivative is 0.
constexpr s_operacion comparacion(std::string_view clave, const char *simbolo, char codigo,
                                  int prioridad, f_binaria f, e_nativo nativo)
{
    return {.clave = clave,
            .simbolo = simbolo,
            .codigo = codigo,
            .aridad = 2,
            .prioridad = prioridad,
            .pliega = true,
            .funcion2 = f,
            .nativo = nativo,
            .derivada = cero};
}

// One of function_create's arithmetic operators.
constexpr s_operacion aritmetica(std::string_view clave, const char *simbolo, int prioridad,
                                 int prioridad_clasica, f_binaria f, e_nativo nativo, s_derivada d)
{
    return {.clave = clave,
            .clasica = true,
            .simbolo = simbolo,
            .codigo = simbolo[0],
            .aridad = 2,
            .prioridad = prioridad,
            .prioridad_clasica = prioridad_clasica,
            .pliega = true,
            .funcion2 = f,
            .nativo = nativo,
            .derivada = d};
}

} // namespace filas

// The table. Each row's comment says what it computes where that is not its
// C function.
inline constexpr s_operacion operaciones[] = {
    // A malformed node, which only a formula with faults has.
    {.clave = "mal", .calculo = calculo_mal, .bloque = bloque_propio, .derivada = filas::fuera},
    // The four operations, with the first operand's NaN where two meet
    // (aritmetica.h).
    filas::aritmetica("mas", "+", 5, 4, suma, nativo_suma, filas::terminos("du", "dv")),
    filas::aritmetica("menos", "-", 5, 4, resta, nativo_resta, filas::terminos("du", "-dv")),
    filas::aritmetica("por", "*", 6, 2, producto, nativo_producto, filas::terminos("du*v", "u*dv")),
    // (u/v)' = du/v - (u/v)*dv/v: no square of v to overflow.
    filas::aritmetica("entre", "/", 6, 2, cociente, nativo_cociente,
                      filas::terminos("du/v", "-f*dv/v")),
    // The term of the base is v*u^(v-1)*du rather than f*v*du/u, which is
    // NaN where u is 0.
    {.clave = "potencia",
     .nombres = {"pow"},
     .clasica = true,
     .simbolo = "^",
     .codigo = '^',
     .aridad = 2,
     .prioridad = 8,
     .prioridad_clasica = 1,
     .pliega = true,
     .segundo_primero = true,
     .funcion2 = ::pow,
     .nativo = nativo_llama2,
     .derivada = filas::terminos("v*u^(v-1)*du", "f*log(u)*dv")},
    // "^" with the exponent 2 as its first operand and the base as its
    // second: pow's bits without calling pow where it can (cuadrado.h).
    // Made while preparing, never read from a text.
    {.clave = "cuadrado",
     .aridad = 2,
     .funcion2 = [](double dos, double b) { return cuadrado(b, dos); },
     .bloque = bloque_cuadrados,
     .nativo = nativo_cuadrado,
     .derivada = filas::fuera},
    // A sign "-": the operand with its sign flipped, 0 giving -0.
    {.clave = "opuesto",
     .clasica = true,
     .simbolo = "-",
     .codigo = '-',
     .aridad = 1,
     .pliega = true,
     .funcion = [](double q) { return -q; },
     .nativo = nativo_signo,
     .derivada = filas::terminos("-du")},
    filas::clasica({"sqrt", "Sqrt", "SQRT"}, ::sqrt, filas::terminos("du/(2*f)"), nativo_raiz),
    // The sign of u: 0 at 0, where abs has no derivative, and at NaN.
    filas::clasica({"abs", "Abs", "ABS"}, ::fabs, filas::terminos("((u>0)-(u<0))*du"),
                   nativo_absoluto),
    filas::clasica({"log10", "Log10", "LOG10"}, ::log10, filas::terminos("du/(u*log(10))")),
    filas::clasica({"log", "Log", "LOG"}, ::log, filas::terminos("du/u")),
    filas::clasica({"exp", "Exp", "EXP"}, ::exp, filas::terminos("f*du")),
    filas::clasica({"sinh", "SinH", "SINH", "senh", "SenH", "SENH"}, ::sinh,
                   filas::terminos("cosh(u)*du")),
    filas::clasica({"cosh", "CosH", "COSH"}, ::cosh, filas::terminos("sinh(u)*du")),
    // 1/cosh(u)^2 rather than 1-f*f, which is 0 once tanh rounds to 1.
    filas::clasica({"tanh", "TanH", "TANH"}, ::tanh, filas::terminos("du/cosh(u)^2")),
    filas::clasica({"sin", "Sin", "SIN", "sen", "Sen", "SEN"}, ::sin, filas::terminos("cos(u)*du")),
    filas::clasica({"cos", "Cos", "COS"}, ::cos, filas::terminos("-sin(u)*du")),
    filas::clasica({"tan", "Tan", "TAN"}, ::tan, filas::terminos("(1+f*f)*du")),
    // (1-u)*(1+u) rather than 1-u*u, which cancels near 1.
    filas::funcion_c("asin", ::asin, filas::terminos("du/sqrt((1-u)*(1+u))")),
    filas::funcion_c("acos", ::acos, filas::terminos("-du/sqrt((1-u)*(1+u))")),
    filas::funcion_c("atan", ::atan, filas::terminos("du/(1+u*u)")),
    // hypot and two square roots: no square of u to overflow.
    filas::funcion_c("asinh", ::asinh, filas::terminos("du/hypot(u,1)")),
    filas::funcion_c("acosh", ::acosh, filas::terminos("du/(sqrt(u-1)*sqrt(u+1))")),
    filas::funcion_c("atanh", ::atanh, filas::terminos("du/((1-u)*(1+u))")),
    filas::funcion_c("cbrt", ::cbrt, filas::terminos("du/(3*f*f)")),
    filas::funcion_c("log2", ::log2, filas::terminos("du/(u*log(2))")),
    filas::funcion_c("exp2", ::exp2, filas::terminos("f*log(2)*du")),
    filas::funcion_c("log1p", ::log1p, filas::terminos("du/(1+u)")),
    // exp(u) rather than f+1, which cancels where expm1 nears -1.
    filas::funcion_c("expm1", ::expm1, filas::terminos("exp(u)*du")),
    filas::funcion_c("erf", ::erf, filas::terminos("2/sqrt(pi)*exp(-(u*u))*du")),
    filas::funcion_c("erfc", ::erfc, filas::terminos("-2/sqrt(pi)*exp(-(u*u))*du")),
    // Their derivatives need the digamma function, which the C library lacks.
    filas::funcion_c("tgamma", ::tgamma, filas::no_derivable),
    filas::funcion_c("lgamma", filas::lgamma_del_hilo, filas::no_derivable),
    // Steps: 0, also at the jumps.
    filas::funcion_c("floor", ::floor, filas::cero),
    filas::funcion_c("ceil", ::ceil, filas::cero),
    filas::funcion_c("round", ::round, filas::cero),
    filas::funcion_c("trunc", ::trunc, filas::cero),
    filas::funcion_c("rint", ::rint, filas::cero),
    // hypot twice rather than u*u+v*v, which overflows.
    filas::funcion_c2("atan2", ::atan2,
                      filas::terminos("v/hypot(u,v)/hypot(u,v)*du", "-u/hypot(u,v)/hypot(u,v)*dv")),
    // At (0, 0), where hypot has no derivative, 0, as abs gives at 0.
    filas::funcion_c2("hypot", ::hypot, filas::terminos("if(f,u/f,0)*du", "if(f,v/f,0)*dv")),
    // fmod(u, v) = u - n*v for the integer n that (u-f)/v rounds to.
    filas::funcion_c2("fmod", ::fmod, filas::terminos("du", "round((f-u)/v)*dv")),
    // The C library's fmin and fmax, whose choice between 0 and -0 the
    // compiler may not change. The derivative is that of the operand they
    // return: the other where one is NaN, the first where both are equal.
    filas::con_vector(filas::funcion_c2("min", ::fmin, filas::entera("if(v<u||u!=u,dv,du)")),
                      vector_minimo),
    filas::con_vector(filas::funcion_c2("max", ::fmax, filas::entera("if(u<v||u!=u,dv,du)")),
                      vector_maximo),
    filas::comparacion(
        "menor", "<", '<', 4, [](double p, double q) { return verdad(p < q); }, nativo_menor),
    filas::comparacion(
        "menor_igual", "<=", 'l', 4, [](double p, double q) { return verdad(p <= q); },
        nativo_menor_igual),
    filas::comparacion(
        "mayor", ">", '>', 4, [](double p, double q) { return verdad(p > q); }, nativo_mayor),
    filas::comparacion(
        "mayor_igual", ">=", 'g', 4, [](double p, double q) { return verdad(p >= q); },
        nativo_mayor_igual),
    filas::comparacion(
        "igual", "==", '=', 3, [](double p, double q) { return verdad(p == q); }, nativo_igual),
    filas::comparacion(
        "distinto", "!=", 'd', 3, [](double p, double q) { return verdad(p != q); },
        nativo_distinto),
    {.clave = "y",
     .simbolo = "&&",
     .codigo = '&',
     .aridad = 2,
     .prioridad = 2,
     .pliega = true,
     .corte = corte_en_cero,
     .funcion2 = [](double p, double q) { return verdad(p != 0.0 && q != 0.0); },
     .nativo = nativo_y,
     .derivada = filas::cero},
    {.clave = "o",
     .simbolo = "||",
     .codigo = '|',
     .aridad = 2,
     .prioridad = 1,
     .pliega = true,
     .corte = corte_en_otro,
     .funcion2 = [](double p, double q) { return verdad(p != 0.0 || q != 0.0); },
     .nativo = nativo_o,
     .derivada = filas::cero},
    // "!": 1 where the operand is 0, else 0.
    {.clave = "no",
     .simbolo = "!",
     .codigo = '!',
     .aridad = 1,
     .pliega = true,
     .funcion = [](double q) { return verdad(q == 0.0); },
     .nativo = nativo_no,
     .derivada = filas::cero},
    // if(c, a, b): a where c is not 0 (NaN included), else b. A number c
    // picks its branch while preparing. Its instructions take one operand
    // each (e_calculo). The derivative is that of the branch c picks.
    {.clave = "si",
     .nombres = {"if"},
     .aridad = 3,
     .calculo = calculo_si,
     .bloque = bloque_propio,
     .nativo = nativo_si,
     .derivada = filas::entera("if(u,dv,dw)")},
    {.clave = "rama",
     .calculo = calculo_rama,
     .bloque = bloque_propio,
     .nativo = nativo_rama,
     .derivada = filas::fuera},
    {.clave = "fin_si",
     .calculo = calculo_fin_si,
     .bloque = bloque_propio,
     .nativo = nativo_fin_si,
     .derivada = filas::fuera},
    // The caller's function, never folded.
    {.clave = "llamada",
     .aridad = -1,
     .calculo = calculo_llamada,
     .bloque = bloque_propio,
     .nativo = nativo_llamada,
     .derivada = {derivada_llamada, {}}},
};

// An operation: the index of its row.
enum e_operacion : unsigned char {};

inline constexpr int cuantas_operaciones = static_cast<int>(std::size(operaciones));

constexpr const s_operacion &fila(e_operacion op) { return operaciones[op]; }

// The operation whose key is clave; not a constant expression, so no
// build, for a key no row has.
consteval e_operacion op_de(std::string_view clave)
{
    for (int i = 0; i < cuantas_operaciones; i++)
        if (operaciones[i].clave == clave)
            return static_cast<e_operacion>(i);
    throw "no operation has this key";
}

// Those the library's code treats in a way of its own.
inline constexpr e_operacion op_mal = op_de("mal"), op_potencia = op_de("potencia"),
                             op_cuadrado = op_de("cuadrado"), op_distinto = op_de("distinto"),
                             op_si = op_de("si"), op_rama = op_de("rama"),
                             op_fin_si = op_de("fin_si"), op_llamada = op_de("llamada");

// The operator of code codigo taking aridad operands, looked up in one
// step; op_mal for none.
namespace filas {
inline constexpr auto por_codigo = [] {
    std::array<std::array<unsigned char, 2>, 256> t{};
    for (auto &fila_de_codigo : t)
        fila_de_codigo = {op_mal, op_mal};
    for (int i = 0; i < cuantas_operaciones; i++)
        if (operaciones[i].codigo != 0 &&
            (operaciones[i].aridad == 1 || operaciones[i].aridad == 2))
            t[static_cast<unsigned char>(operaciones[i].codigo)][operaciones[i].aridad - 1] =
                static_cast<unsigned char>(i);
    return t;
}();
} // namespace filas

constexpr e_operacion operacion_de_operador(char codigo, int aridad)
{
    if (aridad != 1 && aridad != 2)
        return op_mal;
    return static_cast<e_operacion>(
        filas::por_codigo[static_cast<unsigned char>(codigo)][aridad - 1]);
}

// The operation of a tree node of function_create's language that holds
// the math function f; op_mal for none.
e_operacion operacion_de(f_matematica f);

// What op gives for the operands p and q; one of one operand takes q.
// Folding computes with it, and the interpreters with resultado<op>.
double opera(e_operacion op, double p, double q);

template <e_operacion op> inline double resultado(double p, double q)
{
    if constexpr (fila(op).aridad == 2) {
        constexpr f_binaria f = fila(op).funcion2;
        return f(p, q);
    } else {
        constexpr f_matematica f = fila(op).funcion;
        static_cast<void>(p);
        return f(q);
    }
}

// What the derivative needs of a row: its rule, with a term per operand for
// a sum, one text for a whole, and no text otherwise.
consteval bool comprueba_derivada(const s_operacion &o)
{
    const s_derivada &d = o.derivada;
    if (d.clase == derivada_falta)
        throw "an operation lacks its derivative rule";
    int textos = 0;
    for (const char *t : d.textos)
        textos += t != nullptr && t[0] != '\0';
    if (d.clase == derivada_suma && (o.aridad < 1 || textos != o.aridad))
        throw "a derivative that is a sum needs a term for every operand";
    if (d.clase == derivada_entera && textos != 1)
        throw "a derivative that is whole needs its one text";
    if (d.clase != derivada_suma && d.clase != derivada_entera && textos != 0)
        throw "only a derivative that is a sum or whole has texts";
    if (d.clase == derivada_llamada && o.calculo != calculo_llamada)
        throw "only the caller's function derives as the caller's function";
    return true;
}

// What each back end needs of a row, checked for every row at build time:
// a row that lacks it stops the build with the reason.
consteval bool comprueba_fila(const s_operacion &o)
{
    if (o.calculo == calculo_valor && o.aridad == 1 && o.funcion == nullptr)
        throw "an operation of one operand computes nothing";
    if (o.calculo == calculo_valor && o.aridad == 2 && o.funcion2 == nullptr)
        throw "an operation of two operands computes nothing";
    if (o.calculo == calculo_valor && o.aridad != 1 && o.aridad != 2)
        throw "an operation computed from its operands takes one or two";
    const bool nativo_propio = o.nativo == nativo_si || o.nativo == nativo_rama ||
                               o.nativo == nativo_fin_si || o.nativo == nativo_llamada ||
                               o.nativo == nativo_ninguno;
    const bool calculo_propio = o.calculo != calculo_valor;
    if (nativo_propio != calculo_propio || (o.bloque == bloque_propio) != calculo_propio)
        throw "an operation of its own needs routines of its own in every back end";
    if (o.nativo == nativo_llama1 && (o.aridad != 1 || o.funcion == nullptr))
        throw "the machine code calls a function of one argument that the row lacks";
    if (o.nativo == nativo_llama2 && (o.aridad != 2 || o.funcion2 == nullptr))
        throw "the machine code calls a function of two arguments that the row lacks";
    // minpd and maxpd give fmin's and fmax's values on operands without NaN
    // (the generator checks which zero the C library returns), and nothing
    // else's.
    if (o.vector == vector_minimo &&
        (o.nativo != nativo_llama2 || o.funcion2 != static_cast<f_binaria>(::fmin)))
        throw "only fmin is minpd in vectors";
    if (o.vector == vector_maximo &&
        (o.nativo != nativo_llama2 || o.funcion2 != static_cast<f_binaria>(::fmax)))
        throw "only fmax is maxpd in vectors";
    if ((o.codigo != 0) != (o.simbolo[0] != '\0'))
        throw "an operator needs both its code and its symbol";
    if (o.prioridad != 0 && o.aridad != 2)
        throw "only a binary operator has a priority";
    if (o.corte != corte_ninguno && o.aridad != 2)
        throw "only a binary operation is lazy";
    return comprueba_derivada(o);
}

consteval bool comprueba_operaciones()
{
    for (const s_operacion &o : operaciones)
        comprueba_fila(o);
    for (const s_operacion &a : operaciones)
        for (const s_operacion &b : operaciones) {
            if (&a == &b)
                continue;
            if (a.clave == b.clave)
                throw "two operations share a key";
            if (a.codigo != 0 && a.codigo == b.codigo && a.aridad == b.aridad)
                throw "two operators share a code";
            for (const char *n : a.nombres)
                for (const char *m : b.nombres)
                    if (n != nullptr && m != nullptr && std::string_view(n) == m)
                        throw "two functions share a name";
        }
    return cuantas_operaciones <= 256;
}

static_assert(comprueba_operaciones());

} // namespace funcion_interno

#endif
