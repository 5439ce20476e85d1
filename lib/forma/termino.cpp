// The nodes of the derivative's trees: sharing, folding and the rewritings
// that change no bit.
#include "forma/termino.h"

#include "forma/programa.h"

#include <bit>
#include <cmath>

namespace funcion_interno {

namespace {

constexpr e_operacion op_mas = op_de("mas"), op_menos = op_de("menos"), op_por = op_de("por"),
                      op_entre = op_de("entre"), op_opuesto = op_de("opuesto");

// The fields, each spread by an odd multiplier, then mixed into every bit
// (murmur3's finalizer), as the numbers the derivative makes often differ in
// their exponent bits alone.
std::uint64_t dispersa(const s_termino &t)
{
    std::uint64_t h = std::bit_cast<std::uint64_t>(t.valor);
    h ^= (static_cast<std::uint64_t>(t.tipo) | static_cast<std::uint64_t>(t.operador) << 8 |
          static_cast<std::uint64_t>(t.indice) << 16) *
         0x9e3779b97f4a7c15u;
    h ^= static_cast<std::uint64_t>(t.entrada) * 0xc2b2ae3d27d4eb4fu;
    h ^= static_cast<std::uint64_t>(t.hoja1) * 0x165667b19e3779f9u;
    h ^= static_cast<std::uint64_t>(t.hoja2) * 0xd6e8feb86659fd93u;
    h = (h ^ (h >> 33)) * 0xff51afd7ed558ccdu;
    h = (h ^ (h >> 33)) * 0xc4ceb9fe1a85ec53u;
    return h ^ (h >> 33);
}

bool mismo(const s_termino &a, const s_termino &b)
{
    return a.tipo == b.tipo && a.operador == b.operador && a.indice == b.indice &&
           a.entrada == b.entrada && a.hoja1 == b.hoja1 && a.hoja2 == b.hoja2 &&
           std::bit_cast<std::uint64_t>(a.valor) == std::bit_cast<std::uint64_t>(b.valor);
}

} // namespace

int s_obra::agrega(const s_termino &t)
{
    nodos.push_back(t);
    const int i = static_cast<int>(nodos.size()) - 1;
    if (t.tipo != tipo_usuario)
        busca(t, i);
    return i;
}

void s_obra::reserva(size_t n)
{
    nodos.reserve(n);
    if (unicos.size() < 2 * n && ocupados == 0)
        unicos.assign(std::bit_ceil(2 * n), nulo);
}

void s_obra::crece()
{
    std::vector<int> antes(unicos.size() * 2, nulo);
    antes.swap(unicos);
    const size_t mascara = unicos.size() - 1;
    for (int i : antes)
        if (i != nulo) {
            size_t k = dispersa(nodos[i]) & mascara;
            while (unicos[k] != nulo)
                k = (k + 1) & mascara;
            unicos[k] = i;
        }
}

int s_obra::busca(const s_termino &t, int nuevo)
{
    if (2 * (ocupados + 1) > unicos.size())
        crece();
    const size_t mascara = unicos.size() - 1;
    size_t k = dispersa(t) & mascara;
    for (; unicos[k] != nulo; k = (k + 1) & mascara)
        if (mismo(nodos[unicos[k]], t))
            return unicos[k];
    if (nuevo == nulo) {
        nodos.push_back(t);
        nuevo = static_cast<int>(nodos.size()) - 1;
    }
    unicos[k] = nuevo;
    ocupados++;
    return nuevo;
}

int s_obra::unico(const s_termino &t) { return busca(t, nulo); }

bool s_obra::es(int i, double v) const
{
    return es_numero(i) &&
           std::bit_cast<std::uint64_t>(nodos[i].valor) == std::bit_cast<std::uint64_t>(v);
}

int s_obra::numero(double v, int cursor)
{
    s_termino t;
    t.valor = v;
    t.cursor = cursor;
    return unico(t);
}

// Folding gives what preparing would, so it changes no value. A NaN is
// left unfolded: the text has no number for every NaN, and preparing folds
// the operation to the same bits anyway.
int s_obra::pliega(e_operacion op, double p, double q, int cursor)
{
    const double v = opera(op, p, q);
    return std::isnan(v) ? nulo : numero(v, cursor);
}

int s_obra::signo(char operador, int a, int cursor)
{
    if (operador == '+')
        return a;
    const e_operacion op = operacion_de_operador(operador, 1);
    if (es_numero(a))
        if (const int n = pliega(op, 0.0, nodos[a].valor, cursor); n != nulo)
            return n;
    // -(-a) is a, to the bit: two flips of the sign.
    const s_termino &n = nodos[a];
    if (op == op_opuesto && n.tipo == tipo_operador && n.operador == '-' && n.hoja1 == nulo)
        return n.hoja2;
    s_termino t;
    t.tipo = tipo_operador;
    t.operador = operador;
    t.hoja2 = a;
    t.cursor = cursor;
    return unico(t);
}

// a*1, 1*a, a/1, a-0, a+(-0) and -0+a are a, to the bit, -0 and a quiet
// NaN included; a^0 is 1 for every a, NaN included, as C defines pow. But
// a^1 stays: pow gives a for every number, yet clears a NaN's sign.
int s_obra::binaria(char operador, int a, int b, int cursor)
{
    const e_operacion op = operacion_de_operador(operador, 2);
    if ((op == op_por && es(b, 1.0)) || (op == op_entre && es(b, 1.0)) ||
        (op == op_menos && es(b, 0.0)) || (op == op_mas && es(b, -0.0)))
        return a;
    if ((op == op_por && es(a, 1.0)) || (op == op_mas && es(a, -0.0)))
        return b;
    if (op == op_potencia && (es(b, 0.0) || es(b, -0.0)))
        return numero(1.0, cursor);
    if (es_numero(a) && es_numero(b))
        if (const int n = pliega(op, nodos[a].valor, nodos[b].valor, cursor); n != nulo)
            return n;
    s_termino t;
    t.tipo = tipo_operador;
    t.operador = operador;
    t.hoja1 = a;
    t.hoja2 = b;
    t.cursor = cursor;
    return unico(t);
}

int s_obra::lista(int argumento, int siguiente, int cursor)
{
    s_termino t;
    t.tipo = tipo_lista;
    t.hoja1 = argumento;
    t.hoja2 = siguiente;
    t.cursor = cursor;
    return unico(t);
}

// if(c, a, b) with a number c, or a and b the same node, is a branch, as
// preparing picks it; a function of numbers folds.
int s_obra::llamada(e_operacion op, int lista, int cursor)
{
    s_termino t;
    t.tipo = tipo_llamada;
    t.indice = op;
    t.hoja2 = lista;
    t.cursor = cursor;
    const int l = unico(t);
    int args[aridad_maxima];
    const int n = operandos_de(*this, l, args);
    if (fila(op).calculo == calculo_si && n == 3) {
        if (es_numero(args[0]))
            return nodos[args[0]].valor != 0.0 ? args[1] : args[2];
        if (args[1] == args[2])
            return args[1];
        return l;
    }
    bool numeros = fila(op).calculo == calculo_valor && n == fila(op).aridad;
    for (int k = 0; k < n; k++)
        numeros = numeros && es_numero(args[k]);
    if (!numeros)
        return l;
    const int r = pliega(op, n == 2 ? nodos[args[0]].valor : 0.0, nodos[args[n - 1]].valor, cursor);
    return r != nulo ? r : l;
}

int operandos_de(const s_obra &o, int i, int *operandos)
{
    const s_termino &t = o.nodos[i];
    int n = 0;
    if (t.tipo == tipo_operador) {
        if (t.hoja1 != nulo)
            operandos[n++] = t.hoja1;
        operandos[n++] = t.hoja2;
        return n;
    }
    if (t.tipo != tipo_llamada && t.tipo != tipo_usuario)
        return 0;
    for (int l = t.hoja2; l != nulo && n < aridad_maxima; l = o.nodos[l].hoja2)
        operandos[n++] = o.nodos[l].hoja1;
    return n;
}

} // namespace funcion_interno
