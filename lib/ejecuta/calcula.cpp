// Evaluation of one value: a loop over the program's instructions, each
// routine reading its operands in place and writing its register.
#include "ejecuta/prestamo.h"
#include "forma/programa.h"
#include "termina.h"

namespace funcion_interno {

namespace {

// Registers an evaluation keeps on its stack; more are lent (prestamo.h).
constexpr int registros_en_pila = 64;

template <e_hoja k> double lee(const s_instruccion *i, int indice, const double *r, const double *v)
{
    if constexpr (k == hoja_valor)
        return i->valor;
    else if constexpr (k == hoja_variable)
        return v[indice];
    else
        return r[indice];
}

double lee(const s_operando &o, const double *r, const double *v)
{
    switch (o.clase) {
    case hoja_valor:
        return o.valor;
    case hoja_variable:
        return v[o.indice];
    case hoja_registro:
        return r[o.indice];
    }
    return 0.0;
}

// The caller's function: its arguments, left to right, then the call.
const s_instruccion *llama(const s_instruccion *i, double *r, const double *v)
{
    const s_llamada &l = *i->llamada;
    double argumentos[aridad_maxima];
    for (int k = 0; k < l.aridad; k++)
        argumentos[k] = lee(l.argumentos[k], r, v);
    r[i->destino] = llama_protegida(&l, argumentos);
    return i + 1;
}

template <e_operacion op, e_hoja k1, e_hoja k2> struct s_calculo {
    static const s_instruccion *rutina(const s_instruccion *i, double *r, const double *v)
    {
        constexpr s_operacion o = operaciones[op];
        if constexpr (o.calculo == calculo_valor) {
            r[i->destino] = resultado<op>(lee<k1>(i, i->a, r, v), lee<k2>(i, i->b, r, v));
            return i + 1;
        } else if constexpr (o.calculo == calculo_si) {
            return lee<k1>(i, i->a, r, v) != 0.0 ? i + 1 : i + i->salto;
        } else if constexpr (o.calculo == calculo_rama) {
            r[i->destino] = lee<k2>(i, i->b, r, v);
            return i + i->salto;
        } else if constexpr (o.calculo == calculo_fin_si) {
            r[i->destino] = lee<k2>(i, i->b, r, v);
            return i + 1;
        } else if constexpr (o.calculo == calculo_llamada) {
            return llama(i, r, v);
        } else {
            termina();
        }
    }
};

} // namespace

double llama_protegida(const s_llamada *l, const double *argumentos)
{
    try {
        return l->funcion(argumentos, l->datos);
    } catch (...) {
        termina();
    }
}

f_calculo rutina_calculo(e_operacion op, e_hoja k1, e_hoja k2)
{
    return rutina_de<s_calculo>(op, k1, k2);
}

namespace {

// A program without jumps runs its instructions in order, without waiting
// for each to say which comes next.
void corre(const s_programa *p, double *r, const double *v)
{
    const s_instruccion *i = p->codigo, *fin = i + p->cuantas;
    if (p->saltos) {
        while (i != fin)
            i = i->calcula(i, r, v);
        return;
    }
    for (; i != fin; i++)
        i->calcula(i, r, v);
}

// A program of more registers than the stack keeps, in room the thread lends.
[[gnu::noinline]] double con_prestamo(const s_programa *p, const double *v)
{
    const s_prestamo prestamo(static_cast<size_t>(p->registros));
    corre(p, prestamo.datos(), v);
    return lee(p->resultado, prestamo.datos(), v);
}

} // namespace

double calcula_programa(const s_programa *p, const double *v)
{
    if (p->registros > registros_en_pila)
        return con_prestamo(p, v);
    if (p->resultado.clase != hoja_registro) // a number or a variable: no instruction
        return lee(p->resultado, nullptr, v);
    double r[registros_en_pila];
    corre(p, r, v);
    return r[p->resultado.indice];
}

} // namespace funcion_interno
