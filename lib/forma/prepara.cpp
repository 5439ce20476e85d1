// Derives a compiled tree's evaluation form (programa.h): folds every
// well-formed part without variables or calls of the caller's functions into
// the number it always gives, computes a part reached twice only once, and
// lays out the rest as instructions. Both walks of the tree keep their own
// stack on the heap, so that no depth of a formula costs the caller's stack.
#include "compila.h"
#include "forma/borrador.h"
#include "forma/del_hilo.h"
#include "forma/formula.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>

namespace funcion_interno {

namespace {

// What a tree node computes, as its parent sees it.
enum e_clase_nodo {
    nodo_hoja,      // a number or a variable, read in place
    nodo_identidad, // a sign "+": its operand
    nodo_operacion, // an operation of the table on its operands
    nodo_si,        // if(c, a, b)
    nodo_usuario,   // a call of the caller's function
    nodo_mal,       // malformed: evaluating it ends the process
};

struct s_lectura {
    e_clase_nodo clase = nodo_mal;
    e_operacion op = op_mal;
    int n = 0;                           // operands
    const s_arbol *hijos[aridad_maxima]; // the first n
};

// The arguments listed from lista into l; false for more than it takes.
bool argumentos(const s_arbol *lista, s_lectura &l)
{
    for (; lista != nullptr; lista = lista->hoja2) {
        if (l.n == aridad_maxima)
            return false;
        l.hijos[l.n++] = lista->hoja1;
    }
    return true;
}

s_lectura operador(const s_arbol *a)
{
    s_lectura l;
    if (a->hoja2 == nullptr)
        return l;
    if (a->hoja1 == nullptr) { // a sign
        l.hijos[l.n++] = a->hoja2;
        l.op = operacion_de_operador(a->operador, 1);
        l.clase = a->operador == '+' ? nodo_identidad : l.op != op_mal ? nodo_operacion : nodo_mal;
        return l;
    }
    l.op = operacion_de_operador(a->operador, 2);
    l.hijos[l.n++] = a->hoja1;
    l.hijos[l.n++] = a->hoja2;
    l.clase = l.op != op_mal ? nodo_operacion : nodo_mal;
    return l;
}

s_lectura llamada(const s_arbol *a)
{
    s_lectura l;
    l.op = static_cast<e_operacion>(a->indice);
    if (!argumentos(a->hoja2, l) || l.n != fila(l.op).aridad)
        l.clase = nodo_mal;
    else if (fila(l.op).calculo == calculo_si)
        l.clase = nodo_si;
    else if (fila(l.op).calculo == calculo_valor)
        l.clase = nodo_operacion;
    return l;
}

s_lectura lee_nodo(const s_arbol *a, const s_nombres *nombres)
{
    s_lectura l;
    switch (a->tipo) {
    case tipo_valor: // numbers and variables do not look at operands they should not have
    case tipo_variable:
        l.clase = nodo_hoja;
        return l;
    case tipo_operador:
        return operador(a);
    case tipo_funcion:
        l.op = operacion_de(a->funcion);
        if (l.op != op_mal && a->hoja1 == nullptr && a->hoja2 != nullptr) {
            l.clase = nodo_operacion;
            l.hijos[l.n++] = a->hoja2;
        }
        return l;
    case tipo_llamada:
        return llamada(a);
    case tipo_usuario: {
        const s_entrada *e = nombres != nullptr ? entrada_de(*nombres, a->entrada) : nullptr;
        if (e != nullptr && argumentos(a->hoja2, l) && l.n == e->aridad)
            l.clase = nodo_usuario;
        return l;
    }
    case tipo_nul:
    case tipo_lista:
        return l;
    }
    return l;
}

// What the first walk learns of each node, for the order of the second.
struct s_info {
    int necesidad = 0;  // registers its evaluation needs; 0 for a number or a variable
    bool llama = false; // whether it calls the caller's functions
    bool vista = false; // whether the first walk reached it
    std::array<unsigned char, aridad_maxima> orden{}; // its operands' order of evaluation
};

// The second walk's frame (below).
struct s_marco {
    const s_arbol *a;
    int paso = 0; // how far it got
    int si = -1;  // if(): the steps of si and rama, and its value's register
    int rama = -1;
    int destino = -1;
};

using s_valores = std::vector<s_operando>;

// Both walks' work space, the thread's (del_hilo.h).
struct s_preparacion {
    const s_formula *f = nullptr;
    std::vector<s_info> info; // by indice_de
    s_borrador b;
    // The part reached twice: the operand a node gave, while the branch
    // that computed it lasts.
    std::vector<s_operando> hecho;
    std::vector<char> hay_hecho;
    bool comparte = false;            // whether a node is reached twice, as in a derivative
    std::vector<int> hechos_en_orden; // the nodes given an operand, for leaving branches
    std::vector<size_t> ambitos;      // where each open branch's started
    std::vector<std::pair<const s_arbol *, bool>> pila_de_analisis;
    std::vector<s_marco> pila;
    s_valores valores;

    void vacia()
    {
        funcion_interno::vacia(b.pasos);
        funcion_interno::vacia(b.llamadas);
        funcion_interno::vacia(info);
        funcion_interno::vacia(hecho);
        funcion_interno::vacia(hay_hecho);
        funcion_interno::vacia(hechos_en_orden);
        funcion_interno::vacia(ambitos);
        funcion_interno::vacia(pila_de_analisis);
        funcion_interno::vacia(pila);
        funcion_interno::vacia(valores);
        b.virtuales = 0;
    }
};

s_info &info_de(s_preparacion &p, const s_arbol *a) { return p.info[indice_de(p.f, a)]; }

// The order in which the operands of l are evaluated, into orden. The first
// operand goes first, the second first for "^", as C's order of calls would
// have it where an operand calls the caller's functions. Operands without
// calls may go anywhere: those needing more registers go first, so that
// fewer values wait in registers at once.
void orden_de(s_preparacion &p, const s_lectura &l, std::array<unsigned char, aridad_maxima> &orden)
{
    for (int k = 0; k < l.n; k++)
        orden[k] = static_cast<unsigned char>(k);
    if (l.clase == nodo_operacion && l.n == 2 && fila(l.op).segundo_primero)
        std::swap(orden[0], orden[1]);
    // The calling ones keep their order, before the others: an insertion
    // sort, stable, of at most eight.
    const auto antes = [&](int i, int j) {
        const s_info &u = info_de(p, l.hijos[i]), &v = info_de(p, l.hijos[j]);
        if (u.llama != v.llama)
            return u.llama;
        return !u.llama && u.necesidad > v.necesidad;
    };
    for (int k = 1; k < l.n; k++)
        for (int j = k; j > 0 && antes(orden[j], orden[j - 1]); j--)
            std::swap(orden[j], orden[j - 1]);
}

// The registers of l's operands evaluated in order, each waiting for the
// rest; one more for the value of an operation.
int necesidad_de(s_preparacion &p, const s_lectura &l,
                 const std::array<unsigned char, aridad_maxima> &orden)
{
    int n = 0, esperan = 0;
    for (int k = 0; k < l.n; k++) {
        const int h = info_de(p, l.hijos[orden[k]]).necesidad;
        n = std::max(n, esperan + h);
        esperan += h > 0;
    }
    return std::min(std::max(n, 1), 1 << 20);
}

// The first walk, in post-order: what each node calls and needs.
void analiza_nodos(s_preparacion &p, const s_arbol *raiz)
{
    auto &pila = p.pila_de_analisis;
    pila.push_back({raiz, false});
    while (!pila.empty()) {
        auto [a, listo] = pila.back();
        pila.pop_back();
        s_info &i = info_de(p, a);
        if (i.vista && !listo) {
            p.comparte = true;
            continue;
        }
        const s_lectura l = lee_nodo(a, p.f->nombres);
        if (!listo) {
            i.vista = true;
            pila.push_back({a, true});
            for (int k = 0; k < l.n; k++)
                pila.push_back({l.hijos[k], false});
            continue;
        }
        i.llama = l.clase == nodo_usuario;
        for (int k = 0; k < l.n; k++)
            i.llama = i.llama || info_de(p, l.hijos[k]).llama;
        if (l.clase == nodo_identidad)
            i.necesidad = info_de(p, l.hijos[0]).necesidad;
        else if (l.clase == nodo_si) // c waits through both branches, a's value through b
            i.necesidad =
                std::max({info_de(p, l.hijos[0]).necesidad, 1 + info_de(p, l.hijos[1]).necesidad,
                          2 + info_de(p, l.hijos[2]).necesidad});
        else if (l.clase != nodo_hoja) {
            orden_de(p, l, i.orden);
            i.necesidad = necesidad_de(p, l, i.orden);
        }
    }
}

// The second walk. A node's frame (s_marco) evaluates its operands one by
// one, each leaving its operand on a stack of values, then takes them and
// leaves its own.

constexpr s_operando numero(double v) { return {hoja_valor, 0, v}; }
constexpr s_operando registro(int v) { return {hoja_registro, v, 0.0}; }
constexpr s_operando ninguno = numero(0.0); // the first operand of an operation of one

s_operando saca(s_valores &valores)
{
    const s_operando o = valores.back();
    valores.pop_back();
    return o;
}

bool ya_hecho(const s_preparacion &p, const s_arbol *a, s_operando &o)
{
    if (!p.comparte)
        return false;
    const int i = indice_de(p.f, a);
    if (!p.hay_hecho[i])
        return false;
    o = p.hecho[i];
    return true;
}

void recuerda(s_preparacion &p, const s_arbol *a, s_operando o)
{
    if (!p.comparte)
        return;
    const int i = indice_de(p.f, a);
    if (p.hay_hecho[i])
        return;
    p.hay_hecho[i] = 1;
    p.hecho[i] = o;
    p.hechos_en_orden.push_back(i);
}

// A branch of if() computes what is used in it only: leaving it forgets
// what it computed.
void abre_ambito(s_preparacion &p) { p.ambitos.push_back(p.hechos_en_orden.size()); }

void cierra_ambito(s_preparacion &p)
{
    for (size_t k = p.ambitos.back(); k < p.hechos_en_orden.size(); k++)
        p.hay_hecho[p.hechos_en_orden[k]] = 0;
    p.hechos_en_orden.resize(p.ambitos.back());
    p.ambitos.pop_back();
}

int anade(s_preparacion &p, const s_paso &paso)
{
    p.b.pasos.push_back(paso);
    return static_cast<int>(p.b.pasos.size()) - 1;
}

int nuevo_registro(s_preparacion &p) { return p.b.virtuales++; }

// op on the operands p and q (q alone for an operation of one): the number
// it gives where they are numbers, else a step.
s_operando opera_en(s_preparacion &pr, e_operacion op, s_operando p, s_operando q)
{
    const bool numeros = q.clase == hoja_valor && (fila(op).aridad == 1 || p.clase == hoja_valor);
    if (numeros && fila(op).pliega)
        return numero(opera(op, p.valor, q.valor));
    if (op == op_potencia && q.clase == hoja_valor && q.valor == 2.0) {
        op = op_cuadrado; // the exponent first, the base second
        std::swap(p, q);
    }
    const int v = nuevo_registro(pr);
    anade(pr, {op, p, q, v});
    return registro(v);
}

s_operando mal(s_preparacion &p) { return opera_en(p, op_mal, ninguno, ninguno); }

// Points si and rama past fin_si, si's second branch after rama.
void une_saltos(s_preparacion &p, const s_marco &m, int fin_si)
{
    p.b.pasos[m.si].salto = m.rama + 1;
    p.b.pasos[m.si].fin = fin_si + 1;
    p.b.pasos[m.rama].salto = fin_si + 1;
}

// The operands of an operation or of a call, in the order orden_de gives,
// then the step that takes them. Returns the next operand to evaluate, or
// null once its value is on the stack.
const s_arbol *operacion(s_preparacion &p, s_marco &m, const s_lectura &l, s_valores &valores)
{
    const auto &orden = info_de(p, m.a).orden;
    if (m.paso < l.n)
        return l.hijos[orden[m.paso++]];
    s_operando o[aridad_maxima];
    for (int k = l.n - 1; k >= 0; k--)
        o[orden[k]] = saca(valores);
    if (l.clase == nodo_operacion) {
        valores.push_back(l.n == 1 ? opera_en(p, l.op, ninguno, o[0])
                                   : opera_en(p, l.op, o[0], o[1]));
        return nullptr;
    }
    const s_entrada &e = *entrada_de(*p.f->nombres, m.a->entrada);
    s_llamada c{e.callback, e.datos, l.n, 0, {}};
    std::copy(o, o + l.n, c.argumentos);
    p.b.llamadas.push_back(c);
    const int v = nuevo_registro(p);
    s_paso paso{op_llamada, ninguno, ninguno, v};
    paso.llamada = static_cast<int>(p.b.llamadas.size()) - 1;
    anade(p, paso);
    valores.push_back(registro(v));
    return nullptr;
}

// if(c, a, b): the branch that a number c picks, or both behind jumps.
const s_arbol *si(s_preparacion &p, s_marco &m, const s_lectura &l, s_valores &valores)
{
    const bool llama = info_de(p, l.hijos[1]).llama || info_de(p, l.hijos[2]).llama;
    switch (m.paso++) {
    case 0:
        return l.hijos[0];
    case 1:
        if (valores.back().clase == hoja_valor) {
            m.paso = 9;
            return l.hijos[saca(valores).valor != 0.0 ? 1 : 2];
        }
        m.si = anade(p, {op_si, valores.back(), ninguno, -1, 0, 0, 0, llama});
        abre_ambito(p);
        return l.hijos[1];
    case 2:
        m.destino = nuevo_registro(p);
        m.rama = anade(p, {op_rama, ninguno, saca(valores), m.destino, 0, 0, 0, llama});
        cierra_ambito(p);
        abre_ambito(p);
        return l.hijos[2];
    case 3: {
        const s_operando b = saca(valores);
        une_saltos(p, m, anade(p, {op_fin_si, saca(valores), b, m.destino, 0, 0, 0, llama}));
        cierra_ambito(p);
        valores.push_back(registro(m.destino));
        return nullptr;
    }
    default: // the branch a number picked
        return nullptr;
    }
}

// "&&" and "||" whose second operand has steps of its own: that operand
// only where C evaluates it, as if(a, b != 0, 0) and if(a, 1, b != 0).
const s_arbol *perezosa(s_preparacion &p, s_marco &m, const s_lectura &l, s_valores &valores)
{
    const bool y = fila(l.op).corte == corte_en_cero, llama = info_de(p, l.hijos[1]).llama;
    const auto verdad_de = [&](s_operando b) { return opera_en(p, op_distinto, b, numero(0.0)); };
    switch (m.paso++) {
    case 0:
        return l.hijos[0];
    case 1:
        if (valores.back().clase == hoja_valor) {
            const bool decide = (saca(valores).valor == 0.0) == y;
            m.paso = 4;
            if (!decide)
                return l.hijos[1];
            valores.push_back(numero(verdad(!y)));
            return nullptr;
        }
        m.si = anade(p, {op_si, valores.back(), ninguno, -1, 0, 0, 0, llama});
        m.destino = nuevo_registro(p);
        abre_ambito(p);
        if (y)
            return l.hijos[1];
        m.rama = anade(p, {op_rama, ninguno, numero(1.0), m.destino, 0, 0, 0, llama});
        cierra_ambito(p);
        abre_ambito(p);
        return l.hijos[1];
    case 2: { // the second operand, in the branch C evaluates it in
        const s_operando b = verdad_de(saca(valores));
        if (y) {
            m.rama = anade(p, {op_rama, ninguno, b, m.destino, 0, 0, 0, llama});
            cierra_ambito(p);
            abre_ambito(p);
        }
        const s_operando c = saca(valores);
        const int fin = anade(p, {op_fin_si, c, y ? numero(0.0) : b, m.destino, 0, 0, 0, llama});
        une_saltos(p, m, fin);
        cierra_ambito(p);
        valores.push_back(registro(m.destino));
        return nullptr;
    }
    case 4: // a number first operand that does not decide
        valores.push_back(verdad_de(saca(valores)));
        return nullptr;
    default:
        return nullptr;
    }
}

// One step of the frame m; the next node to evaluate, or null once m's
// value is on the stack.
const s_arbol *avanza(s_preparacion &p, s_marco &m, s_valores &valores)
{
    const s_lectura l = lee_nodo(m.a, p.f->nombres);
    switch (l.clase) {
    case nodo_hoja:
        valores.push_back(m.a->tipo == tipo_valor ? numero(m.a->valor)
                                                  : s_operando{hoja_variable, m.a->indice, 0.0});
        return nullptr;
    case nodo_identidad:
        return m.paso++ == 0 ? l.hijos[0] : nullptr;
    case nodo_operacion:
        if (fila(l.op).corte != corte_ninguno && info_de(p, l.hijos[1]).necesidad > 0)
            return perezosa(p, m, l, valores);
        return operacion(p, m, l, valores);
    case nodo_usuario:
        return operacion(p, m, l, valores);
    case nodo_si:
        return si(p, m, l, valores);
    case nodo_mal:
        valores.push_back(mal(p));
        return nullptr;
    }
    return nullptr;
}

s_operando emite(s_preparacion &p, const s_arbol *raiz)
{
    auto &pila = p.pila;
    auto &valores = p.valores;
    pila.push_back({raiz});
    while (!pila.empty()) {
        s_operando o;
        if (pila.back().paso == 0 && ya_hecho(p, pila.back().a, o)) {
            valores.push_back(o);
            pila.pop_back();
        } else if (const s_arbol *hijo = avanza(p, pila.back(), valores)) {
            pila.push_back({hijo});
        } else {
            recuerda(p, pila.back().a, valores.back());
            pila.pop_back();
        }
    }
    return valores.back();
}

} // namespace

namespace {

// function_create's functions and their operations, for the nodes that
// hold the function.
struct s_funcion_clasica {
    f_matematica f;
    e_operacion op;
};

constexpr int cuantas_clasicas = [] {
    int n = 0;
    for (const s_operacion &o : operaciones)
        n += o.clasica && o.simbolo[0] == '\0';
    return n;
}();

constexpr auto clasicas = [] {
    std::array<s_funcion_clasica, cuantas_clasicas> t{};
    int n = 0;
    for (int op = 0; op < cuantas_operaciones; op++)
        if (operaciones[op].clasica && operaciones[op].simbolo[0] == '\0')
            t[n++] = {operaciones[op].funcion, static_cast<e_operacion>(op)};
    return t;
}();

} // namespace

e_operacion operacion_de(f_matematica f)
{
    for (const s_funcion_clasica &c : clasicas)
        if (c.f == f)
            return c.op;
    return op_mal;
}

double opera(e_operacion op, double p, double q)
{
    return fila(op).aridad == 2 ? fila(op).funcion2(p, q) : fila(op).funcion(q);
}

void arbol_prepara(s_arbol *raiz)
{
    s_formula *f = formula_de(raiz);
    s_preparacion &p = del_hilo<s_preparacion>();
    p.vacia();
    p.f = f;
    const size_t nodos = static_cast<size_t>(f->usados);
    p.info.resize(nodos);
    p.comparte = false;
    // A formula with faults of the wider language is never evaluated.
    if (f->nombres != nullptr && !f->nombres->errores.empty()) {
        p.b.resultado = mal(p);
    } else {
        analiza_nodos(p, raiz);
        if (p.comparte) {
            p.hecho.resize(nodos);
            p.hay_hecho.assign(nodos, 0);
        }
        p.b.resultado = emite(p, raiz);
    }
    std::free(f->programa);
    f->programa = programa_de(p.b);
    f->llama = f->programa->llamadas > 0;
}

} // namespace funcion_interno
