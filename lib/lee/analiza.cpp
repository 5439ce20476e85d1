// The compiler of the wider language of function_create_names: a recursive
// descent over the tokens of lee_token that builds the same kind of tree as
// function_create's, and records every fault with the index of its
// character, going on after each so that one compile finds them all.
#include "compila.h"
#include "forma/formula.h"
#include "forma/nodo.h"
#include "lee/nombres.h"

#include <algorithm>
#include <array>
#include <cstring>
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

struct s_analisis {
    s_formula *f;
    const char *texto;
    const function_name *tabla;
    size_t cuantos;
    s_token t;                  // the next token
    std::vector<bool> grupos;   // for each open parenthesis, whether it holds arguments
    int llamadas;               // calls of the caller's functions and of if
    std::vector<int> nombrados; // the caller's entries it names, as found
};

void falla(s_analisis &a, const char *mensaje, int posicion)
{
    a.f->nombres->errores.push_back({mensaje, posicion});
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
    s_arbol *n = arbol_crea(a.f);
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

s_arbol *expresion(s_analisis &a, int minima, bool inicio);

// argumentos := "(" [ expresion { "," expresion } ] ")"
// Returns the list of arguments, counted into cuantos.
s_arbol *argumentos(s_analisis &a, int *cuantos)
{
    const int abre = a.t.inicio;
    avanza(a);
    a.grupos.push_back(true);
    s_arbol *lista = nullptr, **cola = &lista;
    *cuantos = 0;
    if (es_operador(a, ')')) {
        avanza(a);
        a.grupos.pop_back();
        return nullptr;
    }
    for (;;) {
        if (a.t.tipo == token_fin)
            break;
        s_arbol *argumento;
        if (es_operador(a, ',') || es_operador(a, ')')) {
            falla(a, "Empty Argument", a.t.inicio);
            argumento = sustituto(a, a.t.inicio);
        } else if ((argumento = expresion(a, 1, true)) == nullptr) {
            argumento = sustituto(a, a.t.inicio); // reported where it was found
        }
        s_arbol *l = nodo(a, tipo_lista, argumento->cursor);
        l->hoja1 = argumento;
        *cola = l;
        cola = &l->hoja2;
        ++*cuantos;
        if (es_operador(a, ',')) {
            avanza(a);
            continue;
        }
        if (es_operador(a, ')')) {
            avanza(a);
            a.grupos.pop_back();
            return lista;
        }
    }
    falla(a, "Unmatched Parenthesis", abre);
    a.grupos.pop_back();
    return lista;
}

// nombre := name [ argumentos ]
s_arbol *nombre(s_analisis &a)
{
    const s_token t = a.t;
    const s_significado s = busca_nombre(a.tabla, a.cuantos, a.texto + t.inicio, t.fin - t.inicio);
    avanza(a);
    const bool llama = es_operador(a, '(');
    int cuantos = 0;
    s_arbol *lista = llama ? argumentos(a, &cuantos) : nullptr;
    if (s.entrada >= 0)
        a.nombrados.push_back(s.entrada);
    switch (s.clase) {
    case nombre_desconocido:
        falla(a, "Unknown Name", t.inicio);
        return sustituto(a, t.inicio);
    case nombre_numero:
    case nombre_variable: {
        if (llama)
            falla(a, "Not A Function", t.inicio);
        s_arbol *n = nodo(a, s.clase == nombre_numero ? tipo_valor : tipo_variable, t.inicio);
        n->valor = s.valor;
        n->indice = s.indice;
        n->entrada = s.entrada;
        return n;
    }
    case nombre_funcion:
    case nombre_usuario:
        break;
    }
    if (!llama)
        falla(a, "Missing Parenthesis After Function", t.inicio);
    else if (cuantos == 0 && s.aridad > 0)
        falla(a, "Missing Argument", t.inicio);
    else if (cuantos != s.aridad)
        falla(a, "Wrong Number Of Arguments", t.inicio);
    s_arbol *n = nodo(a, s.clase == nombre_funcion ? tipo_llamada : tipo_usuario, t.inicio);
    n->indice = s.indice;
    n->entrada = s.entrada;
    n->hoja2 = lista;
    a.llamadas +=
        s.clase == nombre_usuario || fila(static_cast<e_operacion>(s.indice)).calculo == calculo_si;
    return n;
}

// grupo := "(" expresion ")"
s_arbol *grupo(s_analisis &a)
{
    const int abre = a.t.inicio;
    avanza(a);
    a.grupos.push_back(false);
    s_arbol *e = expresion(a, 1, true);
    a.grupos.pop_back();
    if (es_operador(a, ')'))
        avanza(a);
    else
        falla(a, "Unmatched Parenthesis", abre);
    if (e != nullptr)
        return e;
    falla(a, "Bad Tree", abre);
    return sustituto(a, abre);
}

// primario := number | nombre | grupo
// Null, with nothing read, where no operand starts.
s_arbol *primario(s_analisis &a)
{
    if (a.t.tipo == token_numero) {
        s_arbol *n = nodo(a, tipo_valor, a.t.inicio);
        n->valor = a.t.valor;
        avanza(a);
        return n;
    }
    if (a.t.tipo == token_nombre)
        return nombre(a);
    if (es_operador(a, '('))
        return grupo(a);
    return nullptr;
}

// operando := ( "-" | "+" | "!" ) operand | primario
// A sign takes what follows up to the next operator looser than "^"; but
// "-" and "+" opening an expression take a whole product, as in the
// language of function_create, where -x*y is -(x*y).
s_arbol *operando(s_analisis &a, bool inicio)
{
    if (a.t.tipo != token_operador || !es_signo(a.t.operador))
        return primario(a);
    const s_token signo = a.t;
    avanza(a);
    const bool producto = inicio && signo.operador != '!';
    s_arbol *hoja = expresion(a, producto ? prioridad_producto : prioridad_signo + 1, false);
    if (hoja == nullptr) {
        falla(a, "Missing Second Operator", signo.inicio);
        hoja = sustituto(a, signo.inicio);
    }
    return operacion(a, signo.operador, nullptr, hoja, signo.inicio);
}

// expresion := operando { binary-operator expresion }
// with the operators of at least priority minima, grouped from the left.
// inicio: the expression opens the text, a parenthesis or an argument.
// Null where it has no operand at all.
s_arbol *expresion(s_analisis &a, int minima, bool inicio)
{
    s_arbol *izquierda = operando(a, inicio);
    if (izquierda == nullptr && !inicio)
        return nullptr; // the operator before reports it
    if (izquierda == nullptr && a.t.tipo == token_operador && prioridad_binaria(a.t.operador) > 0)
        falla(a, "Missing First Operator", a.t.inicio);
    bool coma = false; // whether a misplaced comma was passed over just before
    for (;;) {
        const s_token t = a.t;
        if (t.tipo == token_fin)
            return izquierda;
        if (t.tipo == token_operador) {
            if (const int p = prioridad_binaria(t.operador); p > 0) {
                if (p < minima)
                    return izquierda;
                avanza(a);
                s_arbol *derecha = expresion(a, p + 1, false);
                if (derecha == nullptr) {
                    falla(a, "Missing Second Operator", t.inicio);
                    derecha = sustituto(a, t.inicio);
                }
                izquierda = operacion(a, t.operador, izquierda, derecha, t.inicio);
                coma = false;
                continue;
            }
            if (t.operador == ')' || t.operador == ',') {
                const bool en_grupo = !a.grupos.empty();
                const bool en_llamada = en_grupo && a.grupos.back();
                if (t.operador == ')' ? en_grupo : en_llamada)
                    return izquierda;
                falla(a, t.operador == ')' ? "Unmatched Parenthesis" : "Misplaced Comma", t.inicio);
                avanza(a);
                coma = t.operador == ',';
                continue;
            }
        }
        // An operand where an operator should be; after a misplaced comma,
        // the comma was the fault.
        if (!coma)
            falla(a, "Missing Operator", t.inicio);
        coma = false;
        s_arbol *otro = operando(a, false);
        izquierda = operacion(a, '*', izquierda, otro, t.inicio);
    }
}

// The entries of the table that the formula names, each once, by index.
void copia_entradas(std::vector<int> &nombrados, const function_name *tabla,
                    std::vector<s_entrada> &entradas)
{
    // Comparisons of the library's own: an instantiation of std::sort's
    // default one, where the compiler does not inline it, is exported.
    std::sort(nombrados.begin(), nombrados.end(), [](int a, int b) { return a < b; });
    nombrados.erase(
        std::unique(nombrados.begin(), nombrados.end(), [](int a, int b) { return a == b; }),
        nombrados.end());
    int variable = 0, i = 0;
    for (int n : nombrados) {
        for (; i < n; i++)
            variable += tabla[i].kind == FUNCTION_VARIABLE;
        const function_name &e = tabla[n];
        entradas.push_back(
            {n, e.name, static_cast<int>(e.kind), e.value, variable, e.arity, e.callback, e.data});
    }
}

} // namespace

void analiza(s_formula *f, const char *texto, const function_name *tabla, size_t cuantos)
{
    s_analisis a{f, texto, tabla, cuantos, s_token{token_fin, 0, 0, 0.0, 0}, {}, 0, {}};
    avanza(a);
    s_arbol *raiz = expresion(a, 1, true);
    if (raiz == nullptr) {
        falla(a, "Bad Tree", static_cast<int>(std::strlen(texto)));
        raiz = sustituto(a, 0);
    }
    f->raiz = *raiz;
    std::stable_sort(f->nombres->errores.begin(), f->nombres->errores.end(),
                     [](const s_error &p, const s_error &q) { return p.posicion < q.posicion; });
    f->nombres->llamadas.resize(a.llamadas);
    copia_entradas(a.nombrados, tabla, f->nombres->entradas);
}

namespace {

int variables_de(const function_name *tabla, size_t cuantos)
{
    int n = 0;
    for (size_t i = 0; i < cuantos; i++)
        n += tabla[i].kind == FUNCTION_VARIABLE;
    return n;
}

// The thread's draft of a tree in the wider language, with room for the
// longest text's: a node per token, one per argument, and one per operand
// or operator that a fault makes up. Made on the thread's first compile of
// names and freed when the thread ends; a formula then takes just the
// nodes its tree has, so that a short one is a small block.
struct s_dueno_de_borrador {
    s_formula *borrador = nullptr;
    ~s_dueno_de_borrador()
    {
        if (borrador != nullptr)
            arbol_destruye(&borrador->raiz);
    }
};

s_formula *borrador_del_hilo()
{
    static thread_local s_dueno_de_borrador dueno;
    if (dueno.borrador == nullptr)
        dueno.borrador = formula_crea(3 * (largo_copia - 1) + 2, true);
    return dueno.borrador;
}

} // namespace

s_formula *compila_nombres(const char *texto, const function_name *tabla, size_t cuantos)
{
    s_formula *borrador = borrador_del_hilo();
    formula_vacia(borrador);
    analiza(borrador, texto, tabla, cuantos);
    s_formula *f = formula_copia(borrador);
    f->variables = variables_de(tabla, cuantos);
    f->nombres->tabla = resume_tabla(tabla, cuantos);
    arbol_prepara(&f->raiz);
    return f;
}

} // namespace funcion_interno
