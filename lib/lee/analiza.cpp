// The compiler of the wider language of function_create_names: a descent
// over the tokens of lee_token that builds the same kind of tree as
// function_create's, and records every fault with the index of its
// character, going on after each so that one compile finds them all.
//
// Each rule of the grammar below is a routine that runs in steps: where it
// would call another rule, it pushes that rule's frame on a stack of its own
// and returns, and takes up again at its next step once the rule it called
// has left its result in devuelto. So the nesting of a text costs heap, not
// the caller's stack, however deep it goes.
#include "compila.h"
#include "forma/arena.h"
#include "forma/del_hilo.h"
#include "forma/formula.h"
#include "lee/nombres.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <vector>

namespace funcion_interno {

namespace {

// Priorities of the binary operators, higher binding tighter. A sign binds
// between "*" and "^".
constexpr int prioridad_producto = 6, prioridad_signo = 7;

// The binary operators' priorities, from the operation table; 0 for a
// character that is none.
constexpr auto prioridades = [] {
    std::array<int, 256> t{};
    for (const s_operacion &o : operaciones)
        if (o.aridad == 2 && o.codigo != 0)
            t[static_cast<unsigned char>(o.codigo)] = o.prioridad;
    return t;
}();

int prioridad_binaria(char operador) { return prioridades[static_cast<unsigned char>(operador)]; }
static_assert(fila(operacion_de_operador('*', 2)).prioridad == prioridad_producto &&
              fila(operacion_de_operador('^', 2)).prioridad == prioridad_signo + 1);

// "+", which leaves its operand as it is, or an operator of one operand.
bool es_signo(char operador)
{
    return operador == '+' || operacion_de_operador(operador, 1) != op_mal;
}

enum e_regla : unsigned char {
    regla_expresion,
    regla_operando,
    regla_nombre,
    regla_argumentos,
    regla_grupo
};

// A rule in progress: where it is, and what it keeps between its steps.
struct s_marco {
    e_regla regla;
    unsigned char paso = 0;
    bool inicio = false; // expresion, operando: it opens the text, a parenthesis or an argument
    bool coma = false;   // expresion: a misplaced comma was passed over; nombre: a "(" follows
    int minima = 0;      // expresion: the loosest operator it takes
    int posicion = 0;    // the character its operator, sign, name or "(" stands at
    char operador = 0;   // expresion: the operator; operando: the sign
    s_arbol *arbol = nullptr; // expresion: its left operand; argumentos: the list
    s_arbol **cola = nullptr; // argumentos: where the next argument goes
    int cuantos = 0;          // argumentos: how many so far
    s_significado s{};        // nombre: what it names
};

using s_pila = std::deque<s_marco>; // frames never move while the stack grows

// The stacks of a compile, the thread's (del_hilo.h).
struct s_pilas {
    std::vector<bool> grupos;   // for each open parenthesis, whether it holds arguments
    s_pila pila;                // the rules in progress
    std::vector<bool> nombrado; // by entry, whether nombrados has it
};

struct s_analisis {
    s_arena &arena;
    std::vector<s_error> &errores;
    std::vector<int> &nombrados; // the caller's entries it names, each once, as found
    const s_tabla &tabla;
    const char *texto;
    std::vector<bool> &grupos;
    s_pila &pila;
    std::vector<bool> &nombrado;
    s_token t{token_fin, 0, 0, 0.0, 0}; // the next token
    s_arbol *devuelto = nullptr;        // what the rule that ended last gives
    int argumentos = 0;                 // and, for argumentos, how many it read
};

void falla(s_analisis &a, const char *mensaje, int posicion)
{
    a.errores.push_back({mensaje, posicion});
}

// Moves to the next token; a character that no token takes is reported
// and passed over.
void avanza(s_analisis &a)
{
    lee_token(a.texto, a.t.fin, &a.t);
    while (a.t.tipo == token_desconocido) {
        falla(a, "Unknow Function", a.t.inicio);
        lee_token(a.texto, a.t.fin, &a.t);
    }
}

bool es_operador(const s_analisis &a, char operador)
{
    return a.t.tipo == token_operador && a.t.operador == operador;
}

s_arbol *nodo(s_analisis &a, e_tipo tipo, int posicion)
{
    s_arbol *n = a.arena.nuevo();
    n->tipo = tipo;
    n->cursor = posicion;
    return n;
}

// Stands for an operand that was reported already.
s_arbol *sustituto(s_analisis &a, int posicion) { return nodo(a, tipo_valor, posicion); }

s_arbol *operacion(s_analisis &a, char operador, s_arbol *hoja1, s_arbol *hoja2, int posicion)
{
    s_arbol *n = nodo(a, tipo_operador, posicion);
    n->operador = operador;
    n->hoja1 = hoja1;
    n->hoja2 = hoja2;
    return n;
}

void llama(s_analisis &a, e_regla regla, int minima = 0, bool inicio = false)
{
    s_marco m{regla};
    m.minima = minima;
    m.inicio = inicio;
    a.pila.push_back(m);
}

void devuelve(s_analisis &a, s_arbol *arbol)
{
    a.devuelto = arbol;
    a.pila.pop_back();
}

// A ")" or "," after an operand ends the expression inside a group, or
// inside an argument list for ","; anywhere else it is reported and passed
// over. Whether it ends the expression.
bool cierra(s_analisis &a, s_marco &m, const s_token &t)
{
    const bool en_grupo = !a.grupos.empty();
    const bool en_llamada = en_grupo && a.grupos.back();
    if (t.operador == ')' ? en_grupo : en_llamada)
        return true;
    falla(a, t.operador == ')' ? "Unmatched Parenthesis" : "Misplaced Comma", t.inicio);
    avanza(a);
    m.coma = t.operador == ',';
    return false;
}

// expresion := operando { binary-operator expresion }
// with the operators of at least priority minima, grouped from the left.
// Null where it has no operand at all.
void expresion(s_analisis &a, s_marco &m)
{
    switch (m.paso) {
    case 0:
        m.paso = 1;
        return llama(a, regla_operando, 0, m.inicio);
    case 1:
        m.arbol = a.devuelto;
        if (m.arbol == nullptr && !m.inicio)
            return devuelve(a, nullptr); // the operator before reports it
        if (m.arbol == nullptr && a.t.tipo == token_operador && prioridad_binaria(a.t.operador) > 0)
            falla(a, "Missing First Operator", a.t.inicio);
        break;
    case 2: { // the right operand of m.operador
        s_arbol *derecha = a.devuelto;
        if (derecha == nullptr) {
            falla(a, "Missing Second Operator", m.posicion);
            derecha = sustituto(a, m.posicion);
        }
        m.arbol = operacion(a, m.operador, m.arbol, derecha, m.posicion);
        m.coma = false;
        break;
    }
    default: // an operand where an operator should have been
        m.arbol = operacion(a, '*', m.arbol, a.devuelto, m.posicion);
        break;
    }
    for (;;) {
        const s_token t = a.t;
        if (t.tipo == token_fin)
            return devuelve(a, m.arbol);
        if (t.tipo == token_operador) {
            if (const int p = prioridad_binaria(t.operador); p > 0) {
                if (p < m.minima)
                    return devuelve(a, m.arbol);
                avanza(a);
                m.operador = t.operador;
                m.posicion = t.inicio;
                m.paso = 2;
                return llama(a, regla_expresion, p + 1, false);
            }
            if (t.operador == ')' || t.operador == ',') {
                if (cierra(a, m, t))
                    return devuelve(a, m.arbol);
                continue;
            }
        }
        // An operand where an operator should be; after a misplaced comma,
        // the comma was the fault.
        if (!m.coma)
            falla(a, "Missing Operator", t.inicio);
        m.coma = false;
        m.posicion = t.inicio;
        m.paso = 3;
        return llama(a, regla_operando, 0, false);
    }
}

// operando := ( "-" | "+" | "!" ) operand | number | nombre | grupo
// A sign takes what follows up to the next operator looser than "^"; but
// "-" and "+" opening an expression take a whole product, as in the
// language of function_create, where -x*y is -(x*y). Null, with nothing
// read, where no operand starts.
void operando(s_analisis &a, s_marco &m)
{
    if (m.paso == 1) {
        s_arbol *hoja = a.devuelto;
        if (hoja == nullptr) {
            falla(a, "Missing Second Operator", m.posicion);
            hoja = sustituto(a, m.posicion);
        }
        return devuelve(a, operacion(a, m.operador, nullptr, hoja, m.posicion));
    }
    if (a.t.tipo == token_operador && es_signo(a.t.operador)) {
        m.operador = a.t.operador;
        m.posicion = a.t.inicio;
        avanza(a);
        const bool producto = m.inicio && m.operador != '!';
        m.paso = 1;
        return llama(a, regla_expresion, producto ? prioridad_producto : prioridad_signo + 1);
    }
    if (a.t.tipo == token_numero) {
        s_arbol *n = nodo(a, tipo_valor, a.t.inicio);
        n->valor = a.t.valor;
        avanza(a);
        return devuelve(a, n);
    }
    if (a.t.tipo == token_nombre)
        m.regla = regla_nombre; // the frame goes on as the rule it names
    else if (es_operador(a, '('))
        m.regla = regla_grupo;
    else
        devuelve(a, nullptr);
}

// The node of a name that is a number or a variable.
s_arbol *hoja_nombrada(s_analisis &a, const s_marco &m)
{
    if (m.coma)
        falla(a, "Not A Function", m.posicion);
    s_arbol *n = nodo(a, m.s.clase == nombre_numero ? tipo_valor : tipo_variable, m.posicion);
    n->valor = m.s.valor;
    n->indice = m.s.indice;
    n->entrada = m.s.entrada;
    return n;
}

// nombre := name [ argumentos ]
void nombre(s_analisis &a, s_marco &m)
{
    if (m.paso == 0) {
        m.posicion = a.t.inicio;
        m.s = busca_nombre(a.tabla, a.texto + a.t.inicio, a.t.fin - a.t.inicio);
        avanza(a);
        m.coma = es_operador(a, '(');
        m.paso = 1;
        a.devuelto = nullptr;
        a.argumentos = 0;
        if (m.coma)
            return llama(a, regla_argumentos);
    }
    s_arbol *lista = a.devuelto;
    const int cuantos = a.argumentos;
    if (m.s.entrada >= 0 && !a.nombrado[m.s.entrada]) {
        a.nombrado[m.s.entrada] = true;
        a.nombrados.push_back(m.s.entrada);
    }
    switch (m.s.clase) {
    case nombre_desconocido:
        falla(a, "Unknown Name", m.posicion);
        return devuelve(a, sustituto(a, m.posicion));
    case nombre_numero:
    case nombre_variable:
        return devuelve(a, hoja_nombrada(a, m));
    case nombre_funcion:
    case nombre_usuario:
        break;
    }
    if (!m.coma)
        falla(a, "Missing Parenthesis After Function", m.posicion);
    else if (cuantos == 0 && m.s.aridad > 0)
        falla(a, "Missing Argument", m.posicion);
    else if (cuantos != m.s.aridad)
        falla(a, "Wrong Number Of Arguments", m.posicion);
    s_arbol *n = nodo(a, m.s.clase == nombre_funcion ? tipo_llamada : tipo_usuario, m.posicion);
    n->indice = m.s.indice;
    n->entrada = m.s.entrada;
    n->hoja2 = lista;
    devuelve(a, n);
}

// The list of a call ends; its length for nombre.
void acaba_lista(s_analisis &a, s_marco &m)
{
    a.grupos.pop_back();
    a.argumentos = m.cuantos;
    devuelve(a, m.arbol);
}

// argumentos := "(" [ expresion { "," expresion } ] ")"
void argumentos(s_analisis &a, s_marco &m)
{
    if (m.paso == 0) {
        m.posicion = a.t.inicio;
        avanza(a);
        a.grupos.push_back(true);
        m.cola = &m.arbol;
        if (es_operador(a, ')')) {
            avanza(a);
            return acaba_lista(a, m);
        }
    }
    for (;;) {
        s_arbol *argumento = nullptr;
        if (m.paso == 1) { // an argument's expression has ended
            argumento = a.devuelto != nullptr ? a.devuelto : sustituto(a, a.t.inicio);
        } else if (a.t.tipo == token_fin) {
            falla(a, "Unmatched Parenthesis", m.posicion);
            return acaba_lista(a, m);
        } else if (es_operador(a, ',') || es_operador(a, ')')) {
            falla(a, "Empty Argument", a.t.inicio);
            argumento = sustituto(a, a.t.inicio);
        } else {
            m.paso = 1;
            return llama(a, regla_expresion, 1, true);
        }
        m.paso = 2;
        s_arbol *l = nodo(a, tipo_lista, argumento->cursor);
        l->hoja1 = argumento;
        *m.cola = l;
        m.cola = &l->hoja2;
        m.cuantos++;
        if (es_operador(a, ',')) {
            avanza(a);
        } else if (es_operador(a, ')')) {
            avanza(a);
            return acaba_lista(a, m);
        }
    }
}

// grupo := "(" expresion ")"
void grupo(s_analisis &a, s_marco &m)
{
    if (m.paso == 0) {
        m.posicion = a.t.inicio;
        avanza(a);
        a.grupos.push_back(false);
        m.paso = 1;
        return llama(a, regla_expresion, 1, true);
    }
    s_arbol *e = a.devuelto;
    a.grupos.pop_back();
    if (es_operador(a, ')'))
        avanza(a);
    else
        falla(a, "Unmatched Parenthesis", m.posicion);
    if (e != nullptr)
        return devuelve(a, e);
    falla(a, "Bad Tree", m.posicion);
    devuelve(a, sustituto(a, m.posicion));
}

void paso(s_analisis &a, s_marco &m)
{
    switch (m.regla) {
    case regla_expresion:
        return expresion(a, m);
    case regla_operando:
        return operando(a, m);
    case regla_nombre:
        return nombre(a, m);
    case regla_argumentos:
        return argumentos(a, m);
    case regla_grupo:
        return grupo(a, m);
    }
}

} // namespace

s_arbol *analiza(s_arena &arena, const char *texto, const s_tabla &tabla,
                 std::vector<s_error> &errores, std::vector<int> &nombrados)
{
    s_pilas &pilas = del_hilo<s_pilas>();
    vacia(pilas.grupos);
    vacia(pilas.nombrado);
    pilas.pila.clear();
    pilas.nombrado.resize(tabla.cuantos);
    s_analisis a{arena,
                 errores,
                 nombrados,
                 tabla,
                 texto,
                 pilas.grupos,
                 pilas.pila,
                 pilas.nombrado,
                 {token_fin, 0, 0, 0.0, 0},
                 nullptr,
                 0};
    avanza(a);
    llama(a, regla_expresion, 1, true);
    while (!a.pila.empty())
        paso(a, a.pila.back());
    s_arbol *raiz = a.devuelto;
    if (raiz == nullptr) {
        falla(a, "Bad Tree", static_cast<int>(std::strlen(texto)));
        raiz = sustituto(a, 0);
    }
    std::stable_sort(errores.begin(), errores.end(),
                     [](const s_error &p, const s_error &q) { return p.posicion < q.posicion; });
    return raiz;
}

} // namespace funcion_interno
