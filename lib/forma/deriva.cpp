// The derivative of a formula, in three walks over its nodes laid out in
// post-order, none of which recurses: which nodes the variable reaches
// (forward), which nodes' derivatives the result needs and which of them
// have none (backward from the root), and the needed derivatives, each
// from its operands' (forward). Each rule is a text of the operation
// table, read once per process into nodes and instantiated on the
// formula's nodes and their derivatives.
#include "forma/deriva.h"

#include "compila.h"
#include "forma/programa.h"
#include "forma/termino.h"
#include "forma/texto.h"
#include "termina.h"

#include <algorithm>
#include <array>
#include <climits>

namespace funcion_interno {

namespace {

// The placeholders of the rules' texts, the variables of the table they are
// read with, in its order.
enum e_marcador { marca_u, marca_v, marca_w, marca_f, marca_du, marca_dv, marca_dw, marcas };

constexpr function_name tabla_de_reglas[marcas] = {
    {"u", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr},
    {"v", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr},
    {"w", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr},
    {"f", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr},
    {"du", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr},
    {"dv", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr},
    {"dw", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr},
};

// A rule's text as nodes in post-order, its root at raiz.
struct s_regla {
    std::vector<s_termino> nodos;
    int raiz = nulo;
    bool resta = false;        // a term written "-t": raiz is t's, subtracted
    std::array<bool, 3> usa{}; // whether it names du, dv, dw
};

using t_reglas = std::array<std::array<s_regla, 3>, cuantas_operaciones>;

// The node a of function_create's language, whose operands are h1 and h2
// already, in the wider language's kinds: a function is a call on a list,
// x is entry 0.
int importa_clasico(s_obra &o, const s_arbol &a, int h1, int h2)
{
    s_termino t;
    t.tipo = a.tipo;
    t.cursor = a.cursor;
    t.valor = a.valor;
    t.operador = a.operador;
    t.hoja1 = h1;
    t.hoja2 = h2;
    if (a.tipo == tipo_variable) {
        t.indice = 0;
        t.entrada = 0;
    } else if (a.tipo == tipo_funcion) {
        s_termino l;
        l.tipo = tipo_lista;
        l.cursor = a.cursor;
        l.hoja1 = h2;
        t.tipo = tipo_llamada;
        t.indice = operacion_de(a.funcion);
        t.hoja1 = nulo;
        t.hoja2 = o.agrega(l);
    }
    return o.agrega(t);
}

int importa_ancho(s_obra &o, const s_arbol &a, int h1, int h2)
{
    s_termino t;
    t.tipo = a.tipo;
    t.operador = a.operador;
    t.indice = a.indice;
    t.entrada = a.entrada;
    t.cursor = a.cursor;
    t.valor = a.valor;
    t.hoja1 = h1;
    t.hoja2 = h2;
    return o.agrega(t);
}

// Appends the nodes of the accepted formula f to o in post-order, each node
// reached twice (a derivative's tree shares them) once; returns its root's.
int importa(s_obra &o, const s_formula *f)
{
    std::vector<int> hecho(f->usados, nulo);
    const auto indice = [&](const s_arbol *a) { return a ? hecho[indice_de(f, a)] : nulo; };
    struct s_paso {
        const s_arbol *a;
        int paso; // 0: its first operand next, 1: its second, 2: itself
    };
    std::vector<s_paso> pila{{&f->raiz, 0}};
    while (!pila.empty()) {
        s_paso &p = pila.back();
        if (p.paso < 2) {
            const s_arbol *h = p.paso++ == 0 ? p.a->hoja1 : p.a->hoja2;
            if (h != nullptr && indice(h) == nulo)
                pila.push_back({h, 0}); // p is not used past this
            continue;
        }
        const s_arbol &a = *p.a;
        pila.pop_back();
        const int h1 = indice(a.hoja1), h2 = indice(a.hoja2);
        hecho[indice_de(f, &a)] =
            f->nombres == nullptr ? importa_clasico(o, a, h1, h2) : importa_ancho(o, a, h1, h2);
    }
    return hecho[0];
}

s_regla lee_regla(const char *texto)
{
    s_formula *f = compila_nombres(texto, tabla_de_reglas, marcas);
    if (!f->nombres->errores.empty())
        termina(); // a fault in the table's own rules: the tests find it
    s_regla r;
    s_obra o;
    r.raiz = importa(o, f);
    arbol_destruye(&f->raiz);
    const s_termino &raiz = o.nodos[r.raiz];
    if (raiz.tipo == tipo_operador && raiz.operador == '-' && raiz.hoja1 == nulo) {
        r.resta = true;
        r.raiz = raiz.hoja2;
    }
    for (const s_termino &t : o.nodos)
        if (t.tipo == tipo_variable && t.indice >= marca_du)
            r.usa[t.indice - marca_du] = true;
    r.nodos = std::move(o.nodos);
    return r;
}

const t_reglas &reglas()
{
    static const t_reglas r = [] {
        t_reglas t;
        for (int op = 0; op < cuantas_operaciones; op++)
            for (int k = 0; k < 3; k++)
                if (const char *texto = operaciones[op].derivada.textos[k])
                    t[op][k] = lee_regla(texto);
        return t;
    }();
    return r;
}

} // namespace

namespace {

// A derivative being built: the formula's nodes, then the derivative's.
struct s_derivacion {
    s_obra obra;
    int raiz = nulo;            // the formula's root
    int entrada = 0;            // the entry of the variable
    const s_resumen *resumen;   // what the formula keeps of its table
    std::vector<char> depende;  // whether the variable reaches the node
    std::vector<char> necesita; // whether the result needs its derivative
    std::vector<int> d;         // its derivative; nulo for 0
    std::vector<s_error> errores;
    std::vector<int> hechos; // instancia's
};

// The operation of node t; op_mal for the sign "+", which has none.
e_operacion operacion_del_nodo(const s_termino &t)
{
    switch (t.tipo) {
    case tipo_operador:
        return operacion_de_operador(t.operador, t.hoja1 == nulo ? 1 : 2);
    case tipo_llamada:
        return static_cast<e_operacion>(t.indice);
    case tipo_usuario:
        return op_llamada;
    default:
        return op_mal;
    }
}

bool es_mas(const s_termino &t)
{
    return t.tipo == tipo_operador && t.operador == '+' && t.hoja1 == nulo;
}

// u^0 and 1^v are 1, as C defines pow, whatever the other operand.
bool constante_por_c(const s_obra &o, int i)
{
    int args[aridad_maxima];
    if (operacion_del_nodo(o.nodos[i]) != op_potencia || operandos_de(o, i, args) != 2)
        return false;
    return o.es(args[1], 0.0) || o.es(args[1], -0.0) || o.es(args[0], 1.0);
}

void marca_dependencias(s_derivacion &s)
{
    const std::vector<s_termino> &n = s.obra.nodos;
    s.depende.assign(s.raiz + 1, false);
    for (int i = 0; i <= s.raiz; i++) {
        const s_termino &t = n[i];
        if (t.tipo == tipo_variable)
            s.depende[i] = t.entrada == s.entrada;
        else if (t.tipo != tipo_valor)
            s.depende[i] =
                (t.hoja1 != nulo && s.depende[t.hoja1]) || (t.hoja2 != nulo && s.depende[t.hoja2]);
        if (s.depende[i] && constante_por_c(s.obra, i))
            s.depende[i] = false;
    }
}

// From the root down: the nodes whose derivatives the result needs, and a
// report for each of them that has none.
void marca_necesarias(s_derivacion &s)
{
    s.necesita.assign(s.raiz + 1, false);
    s.necesita[s.raiz] = s.depende[s.raiz];
    for (int i = s.raiz; i >= 0; i--) {
        const s_termino &t = s.obra.nodos[i];
        if (!s.necesita[i] || t.tipo == tipo_variable)
            continue;
        int args[aridad_maxima];
        const int n = operandos_de(s.obra, i, args);
        const e_operacion op = operacion_del_nodo(t);
        const s_derivada &regla = fila(op).derivada;
        const e_derivada clase = es_mas(t) ? derivada_suma : regla.clase;
        if (clase == derivada_no || clase == derivada_llamada)
            s.errores.push_back({"Not Differentiable", t.cursor});
        for (int k = 0; k < n; k++)
            if (clase == derivada_suma || (clase == derivada_entera && reglas()[op][0].usa[k]))
                s.necesita[args[k]] = s.necesita[args[k]] || s.depende[args[k]];
    }
}

// A function that a rule brings, every spelling of which the table hides.
void comprueba_visible(s_derivacion &s, e_operacion op)
{
    if (s.resumen != nullptr && grafia_visible(s.resumen, op) < 0) {
        const int i = entrada_que_oculta(*s.resumen, op, 0);
        s.errores.push_back({"Hidden Function", -1 - i});
    }
}

// The rule r on the nodes sustitutos, its placeholders'; a placeholder of a
// derivative that is 0 stands as 0.
int instancia(s_derivacion &s, const s_regla &r, const std::array<int, marcas> &sustitutos,
              int cursor)
{
    s_obra &o = s.obra;
    std::vector<int> &h = s.hechos;
    h.assign(r.raiz + 1, nulo);
    for (int k = 0; k <= r.raiz; k++) {
        const s_termino &t = r.nodos[k];
        const int h1 = t.hoja1 != nulo ? h[t.hoja1] : nulo,
                  h2 = t.hoja2 != nulo ? h[t.hoja2] : nulo;
        switch (t.tipo) {
        case tipo_variable:
            h[k] = sustitutos[t.indice] != nulo ? sustitutos[t.indice] : o.numero(0.0, cursor);
            break;
        case tipo_operador:
            h[k] = t.hoja1 == nulo ? o.signo(t.operador, h2, cursor)
                                   : o.binaria(t.operador, h1, h2, cursor);
            break;
        case tipo_lista:
            h[k] = o.lista(h1, h2, cursor);
            break;
        case tipo_llamada:
            h[k] = o.llamada(static_cast<e_operacion>(t.indice), h2, cursor);
            if (o.nodos[h[k]].tipo == tipo_llamada)
                comprueba_visible(s, static_cast<e_operacion>(t.indice));
            break;
        default:
            h[k] = o.numero(t.valor, cursor);
            break;
        }
    }
    return h[r.raiz];
}

// The sum of the terms of the operands whose derivatives are not 0.
int suma_de_terminos(s_derivacion &s, e_operacion op, int n,
                     const std::array<int, marcas> &sustitutos, int cursor)
{
    int total = nulo;
    for (int k = 0; k < n; k++) {
        if (sustitutos[marca_du + k] == nulo)
            continue;
        const s_regla &r = reglas()[op][k];
        const int t = instancia(s, r, sustitutos, cursor);
        if (total == nulo)
            total = r.resta ? s.obra.signo('-', t, cursor) : t;
        else
            total = s.obra.binaria(r.resta ? '-' : '+', total, t, cursor);
    }
    return total;
}

int derivada_de(s_derivacion &s, int i)
{
    const s_termino t = s.obra.nodos[i];
    if (t.tipo == tipo_variable)
        return s.obra.numero(1.0, t.cursor);
    int args[aridad_maxima];
    const int n = operandos_de(s.obra, i, args);
    if (es_mas(t))
        return s.d[args[0]];
    const e_operacion op = operacion_del_nodo(t);
    const e_derivada clase = fila(op).derivada.clase;
    std::array<int, marcas> sustitutos;
    sustitutos.fill(nulo);
    sustitutos[marca_f] = i;
    bool alguna = false; // whether the derivative of an operand that the rule names is not 0
    for (int k = 0; k < n && k < 3; k++) {
        sustitutos[marca_u + k] = args[k];
        if (clase == derivada_suma || reglas()[op][0].usa[k])
            sustitutos[marca_du + k] = s.necesita[args[k]] ? s.d[args[k]] : nulo;
        alguna = alguna || sustitutos[marca_du + k] != nulo;
    }
    if (!alguna)
        return nulo;
    switch (clase) {
    case derivada_suma:
        return suma_de_terminos(s, op, n, sustitutos, t.cursor);
    case derivada_entera: {
        const s_regla &r = reglas()[op][0];
        const int d = instancia(s, r, sustitutos, t.cursor);
        return r.resta ? s.obra.signo('-', d, t.cursor) : d;
    }
    default:
        return nulo;
    }
}

void deriva_necesarias(s_derivacion &s)
{
    s.d.assign(s.raiz + 1, nulo);
    for (int i = 0; i <= s.raiz; i++)
        if (s.necesita[i])
            s.d[i] = derivada_de(s, i);
}

} // namespace

namespace {

// What the new formula keeps of the formula derived f: its variables and
// what it keeps of its table; and of f's entries, those its own nodes name
// (all of f's where its tree is still to be made, usadas null).
void copia_nombres(s_formula *d, const s_formula *f, const std::vector<char> *usadas)
{
    d->variables = f != nullptr ? f->variables : 0;
    if (f == nullptr)
        return;
    if (f->nombres == nullptr) {
        if (usadas == nullptr || (!usadas->empty() && (*usadas)[0]))
            d->nombres->entradas.push_back(
                {0, "x", FUNCTION_VARIABLE, 0.0, 0, 0, nullptr, nullptr});
        d->nombres->resumen = resumen_clasico();
        return;
    }
    for (const s_entrada &e : f->nombres->entradas)
        if (usadas == nullptr || (static_cast<size_t>(e.indice) < usadas->size() &&
                                  (*usadas)[static_cast<size_t>(e.indice)]))
            d->nombres->entradas.push_back(e);
    d->nombres->resumen = f->nombres->resumen;
}

// A formula whose check gives the reports errores, in the order of their
// positions; its tree is the number 0, never evaluated, and it names no
// entry.
s_formula *rechazada(const s_formula *f, std::vector<s_error> errores)
{
    s_formula *d = formula_crea(0, true);
    d->raiz.tipo = tipo_valor;
    std::sort(errores.begin(), errores.end(), [](const s_error &a, const s_error &b) {
        return a.posicion != b.posicion ? a.posicion < b.posicion
                                        : std::string_view(a.mensaje) < b.mensaje;
    });
    errores.erase(std::unique(errores.begin(), errores.end(),
                              [](const s_error &a, const s_error &b) {
                                  return a.posicion == b.posicion &&
                                         std::string_view(a.mensaje) == b.mensaje;
                              }),
                  errores.end());
    d->nombres->errores = std::move(errores);
    const std::vector<char> ninguna;
    copia_nombres(d, f, &ninguna);
    return d;
}

void copia_nodo(s_arbol &a, const s_termino &t, const std::vector<s_arbol *> &destino)
{
    a = s_arbol{};
    a.tipo = t.tipo;
    a.operador = t.operador;
    a.valor = t.valor;
    a.cursor = t.cursor;
    a.indice = t.indice;
    a.entrada = t.entrada;
    a.hoja1 = t.hoja1 != nulo ? destino[t.hoja1] : nullptr;
    a.hoja2 = t.hoja2 != nulo ? destino[t.hoja2] : nullptr;
}

// The formula of the nodes of o that the root raiz reaches, each once, in a
// block of just their number; nombrada: the formula derived. Its
// evaluation form computes a node reached twice once (prepara.cpp).
s_formula *construye(const s_obra &o, int raiz, const s_formula *nombrada)
{
    if (raiz < 0) // never: the root is a node, which g++ cannot tell
        return rechazada(nombrada, {});
    std::vector<char> usado(raiz + 1, false), usadas;
    usado[raiz] = true;
    int nodos = 0;
    for (int i = raiz; i >= 0; i--) {
        if (!usado[i])
            continue;
        nodos++;
        for (int h : {o.nodos[i].hoja1, o.nodos[i].hoja2})
            if (h != nulo)
                usado[h] = true;
        if (const int e = o.nodos[i].entrada; e >= 0) {
            usadas.resize(std::max(usadas.size(), static_cast<size_t>(e) + 1), false);
            usadas[e] = true;
        }
    }
    s_formula *f = formula_crea(nodos - 1, true);
    std::vector<s_arbol *> destino(raiz + 1, nullptr);
    destino[raiz] = &f->raiz;
    for (int i = 0; i < raiz; i++)
        if (usado[i])
            destino[i] = arbol_crea(f);
    for (int i = 0; i <= raiz; i++)
        if (usado[i])
            copia_nodo(*destino[i], o.nodos[i], destino);
    copia_nombres(f, nombrada, &usadas);
    return f;
}

} // namespace

s_formula *deriva(const s_formula *f, size_t entrada)
{
    if (!aceptada(f))
        return rechazada(f, {{"Rejected Formula", 0}});
    const s_resumen clasica = resumen_clasico();
    const s_resumen &tabla = f->nombres != nullptr ? f->nombres->resumen : clasica;
    if (!es_variable(tabla, entrada)) {
        const int posicion = entrada < INT_MAX ? -1 - static_cast<int>(entrada) : INT_MIN;
        return rechazada(f, {{"Not A Variable", posicion}});
    }
    s_derivacion s;
    s.entrada = static_cast<int>(entrada);
    s.resumen = f->nombres != nullptr ? &f->nombres->resumen : nullptr;
    s.obra.reserva(3 * static_cast<size_t>(f->usados)); // its nodes, and as many twice over
    s.raiz = importa(s.obra, f);
    marca_dependencias(s);
    marca_necesarias(s);
    if (s.errores.empty())
        deriva_necesarias(s);
    if (!s.errores.empty())
        return rechazada(f, std::move(s.errores));
    const int d = s.necesita[s.raiz] && s.d[s.raiz] != nulo ? s.d[s.raiz] : s.obra.numero(0.0, 0);
    return construye(s.obra, d, f);
}

} // namespace funcion_interno
