// The funcion library: tokenizer, compiler by priority numbers, syntax check
// and evaluator of formulas in one variable x.
#include "funcion_internal.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace funcion_interno {

char copia[1024];
int cursor;
int inc = 0;
int prioridad_global;
double x;
function_error f_error;

namespace {

// For failures no formula can cause: a malformed tree, an over-long text,
// an exhausted heap. Formula errors go through the check instead.
[[noreturn]] void termina() { std::exit(-1); }

// Wrappers rather than the library's own addresses: they pick the double
// overload and let the compiler inline sqrt and fabs.
double f_sqrt(double v) { return std::sqrt(v); }
double f_abs(double v) { return std::fabs(v); }
double f_log10(double v) { return std::log10(v); }
double f_log(double v) { return std::log(v); }
double f_exp(double v) { return std::exp(v); }
double f_sinh(double v) { return std::sinh(v); }
double f_cosh(double v) { return std::cosh(v); }
double f_tanh(double v) { return std::tanh(v); }
double f_sin(double v) { return std::sin(v); }
double f_cos(double v) { return std::cos(v); }
double f_tan(double v) { return std::tan(v); }

struct s_nombre {
    const char *texto;
    f_matematica funcion;
};

// First match wins, so a name comes before every shorter name it starts with.
const s_nombre nombres[] = {
    {"sqrt", f_sqrt}, {"Sqrt", f_sqrt},   {"SQRT", f_sqrt},   {"abs", f_abs},     {"Abs", f_abs},
    {"ABS", f_abs},   {"log10", f_log10}, {"Log10", f_log10}, {"LOG10", f_log10}, {"log", f_log},
    {"Log", f_log},   {"LOG", f_log},     {"exp", f_exp},     {"Exp", f_exp},     {"EXP", f_exp},
    {"sinh", f_sinh}, {"SinH", f_sinh},   {"SINH", f_sinh},   {"senh", f_sinh},   {"SenH", f_sinh},
    {"SENH", f_sinh}, {"cosh", f_cosh},   {"CosH", f_cosh},   {"COSH", f_cosh},   {"tanh", f_tanh},
    {"TanH", f_tanh}, {"TANH", f_tanh},   {"sin", f_sin},     {"Sin", f_sin},     {"SIN", f_sin},
    {"sen", f_sin},   {"Sen", f_sin},     {"SEN", f_sin},     {"cos", f_cos},     {"Cos", f_cos},
    {"COS", f_cos},   {"tan", f_tan},     {"Tan", f_tan},     {"TAN", f_tan},
};

bool es_digito(char c) { return c >= '0' && c <= '9'; }

// Decimal order of magnitude m of a scanned number, which lies in
// [10^(m-1), 10^m); it tells an overflow from an underflow.
long magnitud(const char *p, const char *fin, long exponente)
{
    long enteros = 0;
    for (; p < fin && *p != '.'; p++)
        if (enteros > 0 || *p != '0')
            enteros++;
    if (enteros > 0)
        return exponente + enteros;
    if (p < fin)
        p++; // the decimal point
    long ceros = 0;
    for (; p < fin && *p == '0'; p++)
        ceros++;
    return exponente - ceros;
}

// Reads "[blanks][sign]digits[.digits][e[sign]digits]" at s. Returns the
// characters consumed, 0 when there is no digit. An exponent marker and its
// sign are consumed even without digits, which then count for nothing.
int lee_numero(const char *s, double *valor)
{
    int i = 0;
    while (s[i] == ' ' || s[i] == '\t')
        i++;
    const bool negativo = s[i] == '-';
    if (s[i] == '+' || s[i] == '-')
        i++;
    const int mantisa = i;
    int digitos = 0;
    bool punto = false;
    for (; es_digito(s[i]) || (s[i] == '.' && !punto); i++) {
        punto = punto || s[i] == '.';
        digitos += es_digito(s[i]);
    }
    if (digitos == 0) {
        *valor = 0.0;
        return 0;
    }
    const int fin_mantisa = i;
    int fin = i;
    long exponente = 0;
    if (s[i] == 'e' || s[i] == 'E') {
        i++;
        const bool exp_negativo = s[i] == '-';
        if (s[i] == '+' || s[i] == '-')
            i++;
        const int inicio = i;
        for (; es_digito(s[i]); i++)
            if (exponente < 100000) // saturate: far beyond any double anyway
                exponente = exponente * 10 + (s[i] - '0');
        if (i > inicio)
            fin = i;
        exponente = exp_negativo ? -exponente : exponente;
    }
    // from_chars is correctly rounded and ignores the locale; it takes no "+".
    double v = 0.0;
    auto r = std::from_chars(s + mantisa, s + fin, v);
    if (r.ec == std::errc::result_out_of_range)
        v = magnitud(s + mantisa, s + fin_mantisa, exponente) > 0 ? HUGE_VAL : 0.0;
    *valor = negativo ? -v : v;
    return i;
}

bool es_operador(char c) { return c != '\0' && std::strchr("()*+-/^", c) != nullptr; }

void informa(const char *mensaje, int posicion)
{
    if (f_error != nullptr)
        f_error(mensaje, posicion);
}

// A number or x with an operand: the operator that should join them is missing.
void comprueba_hoja_de_sobra(const s_arbol *arbol, const s_arbol *hoja)
{
    if (hoja == nullptr)
        return;
    informa("Missing Operator", arbol->cursor);
    arbol_comprueba(hoja);
}

} // namespace

s_arbol *arbol_crea()
{
    s_arbol *a = new (std::nothrow) s_arbol{};
    if (a == nullptr)
        termina();
    return a;
}

void arbol_destruye(s_arbol *arbol)
{
    if (arbol->hoja1 != nullptr)
        arbol_destruye(arbol->hoja1);
    if (arbol->hoja2 != nullptr)
        arbol_destruye(arbol->hoja2);
    delete arbol;
}

bool equal(const char *s2)
{
    size_t n = std::strlen(s2);
    if (std::strncmp(copia + cursor, s2, n) != 0)
        return false;
    inc = static_cast<int>(n);
    return true;
}

void parsea(const char *texto, e_tipo *tipo, double *valor, char *variable, char *operador,
            f_matematica *funcion)
{
    if (texto != nullptr) {
        size_t largo = strnlen(texto, sizeof copia);
        if (largo == sizeof copia)
            termina();
        std::memcpy(copia, texto, largo + 1);
        cursor = 0;
    }
    const char c = copia[cursor]; // cursor never passes the terminator
    if (c == '\0') {
        *tipo = tipo_nul;
        return;
    }
    if (es_operador(c)) {
        *tipo = tipo_operador;
        *operador = c;
        cursor++;
        return;
    }
    *tipo = tipo_valor;
    int leidos = lee_numero(copia + cursor, valor);
    if (leidos > 0) {
        cursor += leidos;
        return;
    }
    *tipo = tipo_funcion;
    for (const s_nombre &n : nombres) {
        if (n.texto[0] == copia[cursor] && equal(n.texto)) { // first letter: a cheap filter
            *funcion = n.funcion;
            cursor += inc;
            return;
        }
    }
    if (equal("x")) {
        *variable = 'x';
        *tipo = tipo_variable;
        cursor += inc;
        return;
    }
    *funcion = nullptr;
    cursor++;
}

int prioridad_de(char c)
{
    switch (c) {
    case '^':
        return 1;
    case '*':
    case '/':
        return 2;
    case '+':
    case '-':
        return 4;
    default:
        return -1;
    }
}

void arbol_mete(s_arbol *arbol, s_arbol *a)
{
    if (arbol->tipo == tipo_nul) {
        if (a->hoja1 != nullptr || a->hoja2 != nullptr)
            termina();
        *arbol = *a; // the root keeps its address: it is the caller's handle
        delete a;
        return;
    }
    s_arbol *p = arbol, *p_old = nullptr;
    while (p != nullptr && a->prioridad < p->prioridad) {
        p_old = p;
        p = p->hoja2;
    }
    if (p == nullptr) {
        p_old->hoja2 = a;
        return;
    }
    if (a->hoja1 != nullptr || a->hoja2 != nullptr)
        termina();
    // a takes the whole subtree that began at p as its first operand.
    s_arbol *abajo = arbol_crea();
    *abajo = *p;
    a->hoja1 = abajo;
    if (p_old != nullptr) {
        p_old->hoja2 = a;
        delete p;
    } else {
        *arbol = *a;
        delete a;
    }
}

void arbol_comprueba(const s_arbol *arbol)
{
    switch (arbol->tipo) {
    case tipo_nul:
        informa("Bad Tree", cursor);
        return;
    case tipo_valor:
    case tipo_variable:
        comprueba_hoja_de_sobra(arbol, arbol->hoja1);
        comprueba_hoja_de_sobra(arbol, arbol->hoja2);
        return;
    case tipo_operador:
        if (arbol->hoja2 == nullptr)
            informa("Missing Second Operator", arbol->cursor);
        else
            arbol_comprueba(arbol->hoja2);
        if (arbol->hoja1 != nullptr)
            arbol_comprueba(arbol->hoja1);
        else if (arbol->operador != '+' && arbol->operador != '-')
            informa("Missing First Operator", arbol->cursor);
        return;
    case tipo_funcion:
        if (arbol->funcion == nullptr)
            informa("Unknow Function", arbol->cursor);
        if (arbol->hoja1 != nullptr)
            informa("Missing Operator", arbol->cursor);
        if (arbol->hoja2 == nullptr)
            informa("Missing Argument", arbol->cursor);
        else
            arbol_comprueba(arbol->hoja2);
        return;
    }
}

// Evaluation. Each node of a finished tree holds the routine that evaluates
// it, picked once by arbol_prepara for its kind, its operator and its
// operands, so that a call does no dispatch: numbers and x are read in place
// rather than through a call of their own, and a malformed node gets a
// routine that ends the process.
namespace {

// How an operand is read.
enum e_hoja { hoja_valor, hoja_variable, hoja_arbol };

e_hoja clase_de(const s_arbol *hoja)
{
    return hoja->tipo == tipo_valor      ? hoja_valor
           : hoja->tipo == tipo_variable ? hoja_variable
                                         : hoja_arbol;
}

template <e_hoja k> double lee(const s_arbol *hoja)
{
    if constexpr (k == hoja_valor)
        return hoja->valor;
    else if constexpr (k == hoja_variable)
        return x;
    else
        return hoja->calcula(hoja);
}

double calcula_mal(const s_arbol *) { termina(); }
double calcula_valor(const s_arbol *a) { return a->valor; }
double calcula_variable(const s_arbol *) { return x; }

template <e_hoja k> double calcula_funcion(const s_arbol *a)
{
    return a->funcion(lee<k>(a->hoja2));
}
template <e_hoja k> double calcula_mas(const s_arbol *a) { return lee<k>(a->hoja2); }
template <e_hoja k> double calcula_menos(const s_arbol *a) { return -lee<k>(a->hoja2); }

// The first operand is evaluated first, but for "^".
template <char op, e_hoja k1, e_hoja k2> double calcula_binario(const s_arbol *a)
{
    if constexpr (op == '^') {
        const double exponente = lee<k2>(a->hoja2);
        return std::pow(lee<k1>(a->hoja1), exponente);
    } else {
        const double p = lee<k1>(a->hoja1);
        const double q = lee<k2>(a->hoja2);
        if constexpr (op == '+')
            return p + q;
        else if constexpr (op == '-')
            return p - q;
        else if constexpr (op == '*')
            return p * q;
        else
            return p / q;
    }
}

// Routines by the e_hoja of the operands.
using f_unario = f_calculo[3];
constexpr f_unario funciones = {calcula_funcion<hoja_valor>, calcula_funcion<hoja_variable>,
                                calcula_funcion<hoja_arbol>};
constexpr f_unario signos_mas = {calcula_mas<hoja_valor>, calcula_mas<hoja_variable>,
                                 calcula_mas<hoja_arbol>};
constexpr f_unario signos_menos = {calcula_menos<hoja_valor>, calcula_menos<hoja_variable>,
                                   calcula_menos<hoja_arbol>};

template <char op>
constexpr f_calculo binarios[3][3] = {
    {calcula_binario<op, hoja_valor, hoja_valor>, calcula_binario<op, hoja_valor, hoja_variable>,
     calcula_binario<op, hoja_valor, hoja_arbol>},
    {calcula_binario<op, hoja_variable, hoja_valor>,
     calcula_binario<op, hoja_variable, hoja_variable>,
     calcula_binario<op, hoja_variable, hoja_arbol>},
    {calcula_binario<op, hoja_arbol, hoja_valor>, calcula_binario<op, hoja_arbol, hoja_variable>,
     calcula_binario<op, hoja_arbol, hoja_arbol>},
};

f_calculo rutina_de_operador(const s_arbol *a)
{
    if (a->hoja2 == nullptr)
        return calcula_mal;
    const e_hoja k2 = clase_de(a->hoja2);
    if (a->hoja1 == nullptr) // a sign
        return a->operador == '+'   ? signos_mas[k2]
               : a->operador == '-' ? signos_menos[k2]
                                    : calcula_mal;
    const e_hoja k1 = clase_de(a->hoja1);
    switch (a->operador) {
    case '+':
        return binarios<'+'>[k1][k2];
    case '-':
        return binarios<'-'>[k1][k2];
    case '*':
        return binarios<'*'>[k1][k2];
    case '/':
        return binarios<'/'>[k1][k2];
    case '^':
        return binarios<'^'>[k1][k2];
    default:
        return calcula_mal;
    }
}

f_calculo rutina_de(const s_arbol *a)
{
    switch (a->tipo) {
    case tipo_valor:
        return calcula_valor;
    case tipo_variable:
        return calcula_variable;
    case tipo_operador:
        return rutina_de_operador(a);
    case tipo_funcion:
        if (a->funcion == nullptr || a->hoja1 != nullptr || a->hoja2 == nullptr)
            return calcula_mal;
        return funciones[clase_de(a->hoja2)];
    default:
        return calcula_mal;
    }
}

} // namespace

void arbol_prepara(s_arbol *arbol)
{
    if (arbol->hoja1 != nullptr)
        arbol_prepara(arbol->hoja1);
    if (arbol->hoja2 != nullptr)
        arbol_prepara(arbol->hoja2);
    arbol->calcula = rutina_de(arbol);
}

double arbol_calcula(const s_arbol *arbol) { return arbol->calcula(arbol); }

} // namespace funcion_interno

using namespace funcion_interno;

namespace {

s_arbol *nodo_de_token(e_tipo tipo, double valor, char variable, char operador,
                       f_matematica funcion, int cursor_old)
{
    s_arbol *a = arbol_crea();
    a->tipo = tipo;
    a->valor = valor;
    a->variable = variable;
    a->operador = operador;
    a->funcion = funcion;
    a->prioridad = (tipo == tipo_operador ? prioridad_de(operador) : 0) + prioridad_global;
    a->cursor = cursor_old;
    return a;
}

// A null handle stands for the empty tree.
const s_arbol vacio{};

const s_arbol *raiz_de(function_handle funcion)
{
    return funcion != nullptr ? static_cast<const s_arbol *>(funcion) : &vacio;
}

} // namespace

function_handle function_create(const char *function_string)
{
    prioridad_global = 0;
    s_arbol *raiz = arbol_crea();
    int cursor_old = 0;
    // Out-parameters keep what the tokenizer does not write, as each node
    // copies all of them whatever its kind.
    e_tipo tipo = tipo_nul;
    double valor = 0.0;
    char variable = 0, operador = 0;
    f_matematica funcion = nullptr;
    const char *texto = function_string != nullptr ? function_string : "";
    do {
        parsea(texto, &tipo, &valor, &variable, &operador, &funcion);
        texto = nullptr;
        if (tipo == tipo_operador && (operador == '(' || operador == ')'))
            prioridad_global += operador == '(' ? -10 : 10;
        else if (tipo != tipo_nul)
            arbol_mete(raiz, nodo_de_token(tipo, valor, variable, operador, funcion, cursor_old));
        cursor_old = cursor;
    } while (tipo != tipo_nul);
    arbol_prepara(raiz);
    return raiz;
}

void function_syntax_check(function_handle funcion, function_error n_error)
{
    f_error = n_error;
    arbol_comprueba(raiz_de(funcion));
}

double function_calculate(double nx, function_handle funcion)
{
    if (funcion == nullptr)
        termina();
    x = nx;
    return arbol_calcula(static_cast<const s_arbol *>(funcion));
}

void function_calculate_many(const double *nx, double *fx, size_t n, function_handle funcion)
{
    for (size_t i = 0; i < n; i++)
        fx[i] = function_calculate(nx[i], funcion);
}

void function_destroy(function_handle funcion)
{
    if (funcion != nullptr)
        arbol_destruye(static_cast<s_arbol *>(funcion));
}
