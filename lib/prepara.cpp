// Derives a compiled tree's evaluation form: folds every well-formed subtree
// without x into the number it always gives, and picks each remaining
// node's routines for its operation and the kinds of its operands.
#include "formula.h"
#include "nodo.h"

namespace funcion_interno {

namespace {

// An operand as its parent reads it.
struct s_operando {
    e_hoja clase;
    double valor;       // when it is a number
    const s_nodo *nodo; // when it has a node of its own
    int indice;         // when it is a variable
};

constexpr s_operando numero(double v) { return {hoja_valor, v, nullptr, 0}; }
constexpr s_operando variable(int i) { return {hoja_variable, 0.0, nullptr, i}; }
constexpr s_operando ninguno = numero(0.0); // the first operand of an operation of one

struct s_preparacion {
    s_nodo *siguiente; // where the next node goes
};

int libres_de(s_operando u, s_operando v)
{
    const int p = tiene_nodo(u.clase) ? u.nodo->libres : 0;
    const int q = tiene_nodo(v.clase) ? v.nodo->libres : 0;
    if (tiene_nodo(u.clase) && tiene_nodo(v.clase)) // one operand waits in a block of its own
        return p == q ? p + 1 : (p > q ? p : q);
    return p > q ? p : q;
}

// A block reads every operand with a node through that node's routine.
e_hoja en_bloque(e_hoja k) { return k == hoja_simple ? hoja_arbol : k; }

// Appends the node of op on u and v, both already laid out: v's node, if it
// has one, just before this one. A node whose operands are numbers or x is
// read in place by its parent.
s_operando emite(s_preparacion &p, e_operacion op, s_operando u, s_operando v)
{
    s_nodo *n = p.siguiente++;
    n->calcula = rutina_calculo(op, u.clase, v.clase);
    n->bloque = rutina_bloque(op, en_bloque(u.clase), en_bloque(v.clase));
    if (tiene_nodo(u.clase) && tiene_nodo(v.clase))
        n->hoja1 = u.nodo;
    else
        n->valor = v.clase == hoja_valor ? v.valor : u.valor;
    n->libres = libres_de(u, v);
    n->forma = forma_de(op, u.clase, v.clase);
    n->var1 = u.indice;
    n->var2 = v.indice;
    const bool hojas = !tiene_nodo(u.clase) && !tiene_nodo(v.clase);
    const bool simple = hojas && op != op_mal && op != op_numero && op != op_variable;
    return {simple ? hoja_simple : hoja_arbol, 0.0, n, 0};
}

s_operando mal(s_preparacion &p) { return emite(p, op_mal, ninguno, ninguno); }

e_operacion operacion_binaria(char operador)
{
    switch (operador) {
    case '+':
        return op_mas;
    case '-':
        return op_menos;
    case '*':
        return op_por;
    case '/':
        return op_entre;
    case '^':
        return op_potencia;
    default:
        return op_mal;
    }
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
    if (a->hoja1 == nullptr) { // a sign
        if (a->operador == '+')
            return prepara(p, a->hoja2);
        if (a->operador == '-')
            return prepara_operacion(p, op_opuesto, ninguno, prepara(p, a->hoja2));
        return mal(p);
    }
    const e_operacion op = operacion_binaria(a->operador);
    if (op == op_mal)
        return mal(p);
    const s_operando u = prepara(p, a->hoja1);
    return prepara_operacion(p, op, u, prepara(p, a->hoja2));
}

s_operando prepara(s_preparacion &p, const s_arbol *a)
{
    switch (a->tipo) {
    case tipo_valor: // numbers and x do not look at operands they should not have
        return numero(a->valor);
    case tipo_variable:
        return variable(0);
    case tipo_operador:
        return prepara_operador(p, a);
    case tipo_funcion:
        if (const e_operacion op = operacion_de(a->funcion);
            op != op_mal && a->hoja1 == nullptr && a->hoja2 != nullptr)
            return prepara_operacion(p, op, ninguno, prepara(p, a->hoja2));
        return mal(p);
    default:
        return mal(p);
    }
}

} // namespace

e_operacion operacion_de(f_matematica f)
{
    constexpr e_operacion funciones[] = {op_sqrt, op_abs,  op_log10, op_log, op_exp, op_sinh,
                                         op_cosh, op_tanh, op_sin,   op_cos, op_tan};
    for (e_operacion op : funciones)
        if (funcion_de(op) == f)
            return op;
    return op_mal;
}

double opera(e_operacion op, double p, double q)
{
    switch (op) {
    case op_mas:
        return resultado<op_mas>(p, q);
    case op_menos:
        return resultado<op_menos>(p, q);
    case op_por:
        return resultado<op_por>(p, q);
    case op_entre:
        return resultado<op_entre>(p, q);
    case op_potencia:
        return resultado<op_potencia>(p, q);
    case op_opuesto:
        return resultado<op_opuesto>(p, q);
    default:
        return funcion_de(op)(q);
    }
}

void arbol_prepara(s_arbol *raiz)
{
    s_formula *f = formula_de(raiz);
    s_preparacion p{nodos_de(f)};
    const s_operando r = prepara(p, raiz);
    if (r.clase == hoja_valor)
        emite(p, op_numero, ninguno, r);
    else if (r.clase == hoja_variable)
        emite(p, op_variable, ninguno, r);
    f->evalua = p.siguiente - 1;
}

} // namespace funcion_interno
