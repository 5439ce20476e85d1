// Derives a compiled tree's evaluation form: folds every well-formed subtree
// without variables or calls of the caller's functions into the number it
// always gives, and picks each remaining node's routines for its operation
// and the kinds of its operands.
#include "compila.h"
#include "forma/formula.h"
#include "forma/nodo.h"

#include <algorithm>

namespace funcion_interno {

namespace {

// An operand as its parent reads it.
struct s_operando {
    e_hoja clase;
    double valor;       // when it is a number
    const s_nodo *nodo; // when it has a node of its own
    int indice;         // when it is a variable
    bool llama;         // whether evaluating it calls the caller's functions
};

constexpr s_operando numero(double v) { return {hoja_valor, v, nullptr, 0, false}; }
constexpr s_operando variable(int i) { return {hoja_variable, 0.0, nullptr, i, false}; }
constexpr s_operando ninguno = numero(0.0); // the first operand of an operation of one

struct s_preparacion {
    s_nodo *siguiente;        // where the next node goes
    s_llamada *llamadas;      // where the next call's arguments go
    const s_nombres *nombres; // those of a formula of function_create_names
};

int libres_de(s_operando u) { return tiene_nodo(u.clase) ? u.nodo->libres : 0; }

int libres_de(s_operando u, s_operando v)
{
    const int p = libres_de(u), q = libres_de(v);
    if (tiene_nodo(u.clase) && tiene_nodo(v.clase)) // one operand waits in a block of its own
        return p == q ? p + 1 : std::max(p, q);
    return std::max(p, q);
}

// A block reads every operand with a node through that node's routine.
e_hoja en_bloque(e_hoja k) { return k == hoja_simple ? hoja_arbol : k; }

// Appends a node of op, with no routines yet.
s_nodo *nuevo(s_preparacion &p, e_operacion op, s_operando u, s_operando v)
{
    s_nodo *n = p.siguiente++;
    n->calcula = rutina_calculo(op, u.clase, v.clase);
    n->forma = static_cast<short>(forma_de(op, u.clase, v.clase));
    n->var1 = u.indice;
    n->var2 = v.indice;
    return n;
}

// Appends the node of op on u and v, both already laid out: v's node, if it
// has one, just before this one. A node whose operands are numbers or
// variables is read in place by its parent.
s_operando emite(s_preparacion &p, e_operacion op, s_operando u, s_operando v)
{
    s_nodo *n = nuevo(p, op, u, v);
    n->bloque = rutina_bloque(op, en_bloque(u.clase), en_bloque(v.clase), v.llama);
    if (tiene_nodo(u.clase) && tiene_nodo(v.clase))
        n->hoja1 = u.nodo;
    else
        n->valor = v.clase == hoja_valor ? v.valor : u.valor;
    n->libres = static_cast<short>(libres_de(u, v));
    const bool hojas = !tiene_nodo(u.clase) && !tiene_nodo(v.clase);
    const bool simple = hojas && op != op_mal && op != op_numero && op != op_variable;
    return {simple ? hoja_simple : hoja_arbol, 0.0, n, 0, u.llama || v.llama};
}

s_operando mal(s_preparacion &p) { return emite(p, op_mal, ninguno, ninguno); }

// An operand given a node of its own, just after its other nodes.
s_operando con_nodo(s_preparacion &p, s_operando u)
{
    if (u.clase == hoja_valor)
        return emite(p, op_numero, ninguno, u);
    if (u.clase == hoja_variable)
        return emite(p, op_variable, ninguno, u);
    return u;
}

s_operando prepara(s_preparacion &p, const s_arbol *a);

// An operation of two operands, or of one when q is all there is.
s_operando prepara_operacion(s_preparacion &p, e_operacion op, s_operando u, s_operando v)
{
    if (u.clase == hoja_valor && v.clase == hoja_valor)
        return numero(opera(op, u.valor, v.valor));
    if (op == op_potencia && v.clase == hoja_valor && v.valor == 2.0)
        return emite(p, op_cuadrado, v, u);
    return emite(p, op, u, v);
}

s_operando prepara_operador(s_preparacion &p, const s_arbol *a)
{
    if (a->hoja2 == nullptr)
        return mal(p);
    if (a->hoja1 == nullptr) { // a sign; "+" leaves its operand as it is
        if (a->operador == '+')
            return prepara(p, a->hoja2);
        const e_operacion op = operacion_de_operador(a->operador, 1);
        if (op == op_mal)
            return mal(p);
        return prepara_operacion(p, op, ninguno, prepara(p, a->hoja2));
    }
    const e_operacion op = operacion_de_operador(a->operador, 2);
    if (op == op_mal)
        return mal(p);
    const s_operando u = prepara(p, a->hoja1);
    return prepara_operacion(p, op, u, prepara(p, a->hoja2));
}

// The arguments listed from lista, at most aridad_maxima.
int argumentos_de(const s_arbol *lista, const s_arbol *argumentos[aridad_maxima])
{
    int n = 0;
    for (; lista != nullptr && n < aridad_maxima; lista = lista->hoja2)
        argumentos[n++] = lista->hoja1;
    return lista == nullptr ? n : -1;
}

// if(c, a, b): only the branch a constant condition takes is laid out.
s_operando prepara_si(s_preparacion &p, const s_arbol *const *args)
{
    const s_operando c = prepara(p, args[0]);
    if (c.clase == hoja_valor)
        return prepara(p, args[c.valor != 0.0 ? 1 : 2]);
    const s_operando c_nodo = con_nodo(p, c);
    const s_operando a = con_nodo(p, prepara(p, args[1]));
    const s_operando b = con_nodo(p, prepara(p, args[2]));
    const bool llama = a.llama || b.llama;
    s_llamada *l = p.llamadas++;
    *l = {nullptr, nullptr, 3, {c_nodo.nodo, a.nodo, b.nodo}};
    s_nodo *n = nuevo(p, op_si, a, b);
    n->bloque = rutina_bloque(op_si, hoja_arbol, hoja_arbol, llama);
    n->llamada = l;
    n->libres =
        static_cast<short>(std::max({libres_de(c_nodo), libres_de(a) + 1, libres_de(b) + 2}));
    return {hoja_arbol, 0.0, n, 0, c.llama || llama};
}

s_operando prepara_funcion(s_preparacion &p, e_operacion op, const s_arbol *lista)
{
    const s_arbol *args[aridad_maxima];
    const int n = argumentos_de(lista, args);
    if (fila(op).calculo == calculo_si && n == 3)
        return prepara_si(p, args);
    if (fila(op).calculo != calculo_valor || n != fila(op).aridad)
        return mal(p);
    if (n == 1)
        return prepara_operacion(p, op, ninguno, prepara(p, args[0]));
    if (n == 2) {
        const s_operando u = prepara(p, args[0]);
        return prepara_operacion(p, op, u, prepara(p, args[1]));
    }
    return mal(p);
}

// A call of the caller's function: never folded, whatever its arguments.
s_operando prepara_usuario(s_preparacion &p, const s_arbol *a)
{
    const s_entrada *nombre = entrada_de(*p.nombres, a->entrada);
    const s_arbol *args[aridad_maxima];
    const int n = argumentos_de(a->hoja2, args);
    if (nombre == nullptr || n != nombre->aridad)
        return mal(p);
    s_llamada *l = p.llamadas++;
    l->funcion = nombre->callback;
    l->datos = nombre->datos;
    l->aridad = n;
    int libres = 0;
    s_operando ultimo = ninguno;
    for (int k = 0; k < n; k++) {
        ultimo = con_nodo(p, prepara(p, args[k]));
        l->argumentos[k] = ultimo.nodo;
        libres = std::max(libres, libres_de(ultimo) + k + 1);
    }
    s_nodo *nodo = nuevo(p, op_llamada, ninguno, ultimo);
    nodo->bloque = rutina_bloque(op_llamada, hoja_arbol, hoja_arbol, true);
    nodo->llamada = l;
    nodo->libres = static_cast<short>(libres);
    return {hoja_arbol, 0.0, nodo, 0, true};
}

s_operando prepara(s_preparacion &p, const s_arbol *a)
{
    switch (a->tipo) {
    case tipo_valor: // numbers and variables do not look at operands they should not have
        return numero(a->valor);
    case tipo_variable:
        return variable(a->indice);
    case tipo_operador:
        return prepara_operador(p, a);
    case tipo_funcion:
        if (const e_operacion op = operacion_de(a->funcion);
            op != op_mal && a->hoja1 == nullptr && a->hoja2 != nullptr)
            return prepara_operacion(p, op, ninguno, prepara(p, a->hoja2));
        return mal(p);
    case tipo_llamada:
        return prepara_funcion(p, static_cast<e_operacion>(a->indice), a->hoja2);
    case tipo_usuario:
        return prepara_usuario(p, a);
    default:
        return mal(p);
    }
}

} // namespace

e_operacion operacion_de(f_matematica f)
{
    for (int op = 0; op < cuantas_operaciones; op++)
        if (operaciones[op].clasica && operaciones[op].simbolo[0] == '\0' &&
            operaciones[op].funcion == f)
            return static_cast<e_operacion>(op);
    return op_mal;
}

double opera(e_operacion op, double p, double q)
{
    return fila(op).aridad == 2 ? fila(op).funcion2(p, q) : fila(op).funcion(q);
}

void arbol_prepara(s_arbol *raiz)
{
    s_formula *f = formula_de(raiz);
    s_preparacion p{nodos_de(f), nullptr, nullptr};
    if (f->nombres != nullptr) {
        p.llamadas = f->nombres->llamadas.data();
        p.nombres = f->nombres;
    }
    // A formula with faults of the wider language is never evaluated.
    const bool fallida = f->nombres != nullptr && !f->nombres->errores.empty();
    const s_operando r = fallida ? mal(p) : prepara(p, raiz);
    if (r.clase == hoja_valor)
        emite(p, op_numero, ninguno, r);
    else if (r.clase == hoja_variable)
        emite(p, op_variable, ninguno, r);
    f->evalua = p.siguiente - 1;
}

} // namespace funcion_interno
